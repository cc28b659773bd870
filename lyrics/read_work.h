#pragma once

// How many characters the text readers have searched on this thread. The
// readers add what each search looks at, so that a test can hold a reading
// to a cost in proportion to its input (a line of many "<" must not cost the
// square of its length) without timing anything.

#include <QtGlobal>

namespace tavrinel::read_work {

[[nodiscard]] qint64 searched();
void add(qint64 characters);

} // namespace tavrinel::read_work
