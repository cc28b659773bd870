// The owner of the tests' precompiled Qt headers; it holds nothing itself.
