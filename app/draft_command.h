#pragma once

// The song draft without a window (tavrinel --draft): reads the lyrics and
// the song, hears the song as the render does, drafts every line without a
// stamp and writes the LRC the window opens. The lines' stamps are kept as
// they are and anchor the draft.

#include "app/open_arguments.h"
#include "timing/song_draft.h"

#include <QStringList>

#include <cstdio>
#include <vector>

namespace tavrinel {

// What the draft reads of each lyric line: its text without tags, whether it
// is blank, and its stamp (the first line tag, else its first word tag).
[[nodiscard]] std::vector<DraftLineInput> draft_inputs(const QStringList &lines);

// The lines with the drafted stamps written in: a drafted line gets its line
// tag and, when words were drafted, a word tag before each word segment (in
// place of its '|'). Lines not drafted stay exactly as they were.
[[nodiscard]] QStringList with_draft(const QStringList &lines, const DraftResult &draft,
                                     WordSplit split = WordSplit::words);

// Carries out the request; the LRC goes to out when the request's output is
// "-", messages (one line each) and, when err is a terminal, the progress to
// err. Returns the exit status: 0 when written.
int run_draft_command(const DraftCommand &request, std::FILE *out, std::FILE *err);

// Drafts every song of folder beside itself, one after another: a line per
// song on out that names it and says whether it was drafted, skipped or
// failed and why. Returns 1 when any song failed, else 0.
int run_draft_all_command(const QString &folder, bool words, std::FILE *out, std::FILE *err);

} // namespace tavrinel
