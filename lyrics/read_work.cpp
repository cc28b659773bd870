/*
 * Keeps one running total per thread; a reading's cost is the difference between two calls.
 */
#include "lyrics/read_work.h"

namespace tavrinel::read_work {

namespace {
thread_local qint64 searched_characters = 0;
} // namespace

qint64 searched()
{
    return searched_characters;
}

void add(qint64 characters)
{
    searched_characters += characters;
}

} // namespace tavrinel::read_work
