#pragma once

// Commands that have no footer button: the draft of the whole song, the singers, space conversion, the follow switch,
// the plain-text export, the export as subtitles or karaoke, the lyrics
// written into the song's tags, the stamp corrections (shift, offset, the next line
// to check) and the measurement of the stamp delay. The dialog only says what
// was asked for.

#include <QDialog>

namespace tavrinel {

class ExtraFunctionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExtraFunctionsDialog(QWidget *parent = nullptr);

signals:
    // The dialog closes, so that the draft's progress and the drafted lines can be seen.
    void draft_requested(bool words);
    // The dialog stays open after a conversion and after the text export.
    void convert_spaces_requested();
    void save_text_requested();
    // The dialog stays open after the other formats' export and the writing into the song.
    void export_other_format_requested();
    void embed_in_song_requested();
    // The dialog closes after the follow switch.
    void toggle_follow_requested();
    // The dialog stays open after a shift and after applying the offset.
    void shift_stamps_requested(const QString &ms_text, bool from_selected_line);
    void apply_offset_requested();
    // The dialog closes, so that the chosen line can be looked at.
    void next_timing_issue_requested();
    // The dialog closes before the measurement of the stamp delay opens.
    void stamp_calibration_requested();
    // The dialog closes before the singers dialog opens.
    void singers_requested();
};

} // namespace tavrinel
