#pragma once

// The lyrics being made: the lines exactly as written (time tags, white space
// and empty lines included), what their tags say about time, and the five
// metadata values. Every change goes through one of the public setters, each
// of which pushes one step on the document's undo stack, so that views learn
// of every change through the model's signals and every change can be undone
// and redone.
//
// The document speaks time: each line's times are read once whenever it is
// written (LineTimes), an index answers which line is being sung at a time,
// and the time setters (a stamp, a line's or a word's new time, a shift, the
// offset) are its own undo commands, so a caller says what time a line gets
// and never cuts tags out of text itself.

#include "lyrics/line_time_index.h"
#include "lyrics/line_times.h"
#include "lyrics/line_voices.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/stamp_shift.h"
#include "lyrics/word_segments.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QUndoStack>

#include <optional>
#include <vector>

namespace tavrinel {

// One line's new stamp in a stamp of many lines: its time and, when any,
// the start of each of its words.
struct LineStamp {
    int row = 0;
    qint64 ms = 0;
    std::vector<qint64> word_starts_ms;
};

// A stamp after a nudge: its time, and how far it moved (less than asked
// where a bound stopped it).
struct NudgedTime {
    qint64 ms = 0;
    qint64 moved_ms = 0;
};

class LyricsDocument : public QAbstractListModel
{
    Q_OBJECT

public:
    // Changes of the same kind on the same line that follow each other merge
    // into one undo step; Single never merges.
    enum class Merge { Single, LineNudge, WordNudge };

    // What an undo or redo changed, for the window to select and report.
    struct Step {
        QString name; // a short description of the change, shown to the user
        // The row to select afterwards: after an undo the changed row, after a
        // redo the row the change selected when it was made; none when no row
        // is to move.
        std::optional<int> row;
    };

    // What the list shows of a line's voice besides its text.
    enum Role {
        SingerRole = Qt::UserRole + 1, // the index of the line's singer among the declared ones; none without
        SingerNameRole,                // the singer's short name
        BackgroundRole,                // true for background vocals
        TranslationRole,               // the translation's text
        RomanRole,                     // the romanisation's text
    };

    // The white space a stamp trims after it removes a line's leading tags.
    struct Trim {
        bool leading = true;
        bool trailing = true;
    };

    explicit LyricsDocument(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    [[nodiscard]] const QStringList &lines() const { return m_lines; }
    [[nodiscard]] const LyricsMetadata &metadata() const { return m_metadata; }
    [[nodiscard]] int line_count() const { return static_cast<int>(m_lines.size()); }

    // ---- time
    [[nodiscard]] const LineTimes &times(int row) const { return m_times[static_cast<std::size_t>(row)]; }
    // The line's stamp as the follow and the marks take it (its first tag).
    [[nodiscard]] std::optional<qint64> line_time(int row) const;
    // Every line's stamp, in list order.
    [[nodiscard]] std::vector<std::optional<qint64>> line_times() const;
    // The line being sung at position_ms: the last line in list order whose
    // stamp is at or before it.
    [[nodiscard]] std::optional<int> line_at(qint64 position_ms) const;

    // How lines without '|' split when their words are stamped and planned.
    void set_word_split(WordSplit split) { m_word_split = split; }
    [[nodiscard]] WordSplit word_split() const { return m_word_split; }
    // The line's words as word stamping plans and times them.
    [[nodiscard]] LineSegments segments(int row) const;

    // ---- text: each of these is one undo step named by `name`; a change that
    // changes nothing is not recorded. row_after: the row the command that
    // made the change selected afterwards (a stamp moves on to the next
    // line), which a redo selects again; by default the changed row.
    void set_line(int row, const QString &text, const QString &name, Merge merge = Merge::Single,
                  std::optional<int> row_after = std::nullopt);
    void insert_lines(int row, const QStringList &new_lines, const QString &name,
                      std::optional<int> row_after = std::nullopt);
    void remove_lines(int row, int count, const QString &name);
    // focus_row: the row an undo or redo of this step selects.
    void replace_lines(const QStringList &new_lines, const QString &name, int focus_row = 0);
    // Lines and metadata together, as when a file is opened, with the
    // file's singers and each line's voice when it has them.
    void replace_all(const QStringList &new_lines, const LyricsMetadata &new_metadata, const QString &name,
                     const LyricsVoices &new_voices = {});
    void set_metadata(const LyricsMetadata &new_metadata, const QString &name);
    // New texts for every line (the count stays) and, when given, new
    // metadata. The rows stay, so views keep their selection and need no
    // reset; a list of another length is refused.
    void rewrite_lines(const QStringList &new_lines, const std::optional<LyricsMetadata> &new_metadata,
                       const QString &name, int focus_row = 0);

    // ---- time setters, each one undo step
    // The line gets ms as its only leading tag, its old leading tags and the
    // white space `trim` asks for removed. row_after as above.
    void stamp_line(int row, qint64 ms, Trim trim, std::optional<int> row_after);
    // Many lines stamped as stamp_line stamps one, and their words when
    // given each a word tag in order (as word stamping writes them, the
    // line left without its end tag), all as one undo step named by name;
    // rows that do not exist are passed over.
    void stamp_lines(const std::vector<LineStamp> &stamps, Trim trim, const QString &name, int focus_row);
    // A line holding only the tag of ms, inserted at row.
    void insert_interlude(int row, qint64 ms, std::optional<int> row_after);
    // The line's first leading tag moved to ms (a mark dragged), its word
    // tags along; false when the line has none. A move to the time it has
    // records nothing.
    bool set_line_time(int row, qint64 ms);
    // The next step of stamping the line's words (its next word, or its end);
    // nothing for a line without words. An end selects row_after on redo.
    std::optional<WordStamp> stamp_next_word(int row, qint64 ms, std::optional<int> row_after_end);
    // Ends a partly stamped line at ms; nothing when no word is stamped or
    // the line has ended.
    std::optional<QString> end_words(int row, qint64 ms, std::optional<int> row_after);
    // The line's leading stamp with its word tags, or with `word` its last
    // stamped word alone, moved by delta_ms; a run on one line is one step.
    // Nothing when there is nothing to move; otherwise the new time and how
    // far it moved.
    std::optional<NudgedTime> nudge(int row, qint64 delta_ms, bool word);
    // Fixing the words of a line (see word_segments.h), each one step; false
    // or nothing when there was nothing to do. A run of word nudges on one
    // line is one step.
    bool split_word(int row, qsizetype pos);
    bool join_words(int row, int word);
    std::optional<NudgedTime> nudge_word(int row, int word, qint64 delta_ms);
    // A word tick dragged: the word retimed to ms within its neighbours.
    std::optional<qint64> set_word_time(int row, int word, qint64 ms);
    // Every leading tag from first_row on moved by delta_ms, as one step.
    ShiftedLines shift_times(qint64 delta_ms, int first_row, int focus_row);
    // Every leading tag less offset_ms and the [offset:] field emptied, as one step.
    ShiftedLines apply_offset(qint64 offset_ms, int focus_row);

    // ---- voices: who sings a line, background vocals, text layers. A line
    // keeps its voice when its text changes, and moves with its row; lines
    // replaced by a list of another length lose theirs.
    [[nodiscard]] const LineVoice &voice(int row) const;
    [[nodiscard]] const QList<Singer> &singers() const { return m_singers; }
    // The singers and every line's voice, for the writers and the recovery file.
    [[nodiscard]] LyricsVoices voices() const;
    // Each of these is one undo step; a change that changes nothing records
    // nothing and gives false. A singer not yet declared is declared with it.
    bool set_singer(int row, const Singer &singer);
    bool clear_singer(int row);
    bool toggle_background(int row);
    bool set_layer(int row, LayerKind kind, const QString &text, const std::optional<QString> &language = std::nullopt);
    // texts for the rows with words from first_row on, one each, as one step;
    // how many rows took one.
    int set_layer_texts(int first_row, LayerKind kind, const QStringList &texts, const QString &language);
    // The song's singers as these, as one step: a line whose singer is not
    // among them is left without one. The ids say who is who, so a renamed
    // singer keeps its lines.
    bool set_singers(const QList<Singer> &singers);

    // Nothing when there is nothing to undo or redo.
    std::optional<Step> undo();
    std::optional<Step> redo();
    [[nodiscard]] bool can_undo() const { return m_history.canUndo(); }
    [[nodiscard]] bool can_redo() const { return m_history.canRedo(); }
    [[nodiscard]] const QUndoStack &history() const { return m_history; }

    // Modified: differs from what was last opened, saved or copied as LRC.
    [[nodiscard]] bool is_modified() const { return !m_history.isClean(); }
    void mark_saved() { m_history.setClean(); }

signals:
    void metadata_changed();
    void modified_changed(bool modified);
    // Lines or metadata changed, in any way: one signal for whoever keeps
    // something of the whole document (the recovery file, the marks).
    void changed();

private:
    class Command;
    class SetLineCommand;
    class InsertLinesCommand;
    class RemoveLinesCommand;
    class SwapContentCommand;
    class SetVoiceCommand;
    class SwapVoicesCommand;

    [[nodiscard]] std::optional<int> existing_row(int row) const;
    void write_line(int row, const QString &text);
    void insert_rows(int row, const QStringList &new_lines, const QList<LineVoice> &new_voices = {});
    QStringList take_rows(int row, int count, QList<LineVoice> *taken_voices = nullptr);
    void swap_voice(int row, LineVoice &other, std::optional<QList<Singer>> &other_singers);
    void swap_voices(QList<LineVoice> &other, QList<Singer> &other_singers);
    void emit_voices_changed(int first, int last);
    bool push_voice(int row, const LineVoice &voice, const QString &name, const std::optional<QList<Singer>> &singers);
    void swap_lines(QStringList &other);
    void swap_line_texts(QStringList &other);
    void swap_metadata(LyricsMetadata &other);
    // Reads the times of every line that differs from the one it replaced
    // (before holds the lines as they were) and rebuilds the index.
    void read_all_times(const QStringList &before);

    QStringList m_lines;
    std::vector<LineTimes> m_times; // one per line, read when the line is written
    LineTimeIndex m_index;
    LyricsMetadata m_metadata;
    // Empty while no line has a voice; then one per line.
    QList<LineVoice> m_voices;
    QList<Singer> m_singers;
    QUndoStack m_history;
    WordSplit m_word_split = WordSplit::words;
};

} // namespace tavrinel
