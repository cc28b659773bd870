// libFuzzer target: first_tag_to_ms, remove_leading_tags (all four trim
// settings) and ms_to_tag on arbitrary text and times, and the same text as
// a line with word tags (parsing, removing, rewriting, word stamping).

#include "fuzz/fuzz_checks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString failure = tavrinel::fuzz::check_time_tag_bytes(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "check failed: %s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
