// libFuzzer target: mutated WAV, FLAC, Ogg and MP3 files through the
// in-process decoders, load_audio_any (ffmpeg kept out of reach) and the
// drawing of whatever samples come out.

#include "fuzz/fuzz_checks.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString work_dir;

void remove_work_dir()
{
    QDir(work_dir).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char pattern[] = "/tmp/tavrinel-fuzz-audio-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        std::abort();
    }
    work_dir = QFile::decodeName(pattern);
    std::atexit(remove_work_dir);
    // Only the in-process decoders are under test; a search path without
    // ffmpeg makes the fallback end at once with its message.
    setenv("PATH", pattern, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString failure = tavrinel::fuzz::check_audio_bytes(
        QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), work_dir);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "check failed: %s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
