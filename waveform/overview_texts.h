#pragma once

// What the whole-song view says to a screen reader: its accessible name and
// description for each thing it can show.

#include <QString>

namespace tavrinel {

enum class OverviewState { no_song, drawing, drawn, failed };

struct OverviewTexts {
    QString name;
    QString description;
};

// song_name: the file name of the song drawn or being drawn; error: what the
// failed drawing said.
[[nodiscard]] OverviewTexts overview_texts(OverviewState state, const QString &song_name = {},
                                           const QString &error = {});

} // namespace tavrinel
