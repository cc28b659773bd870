#pragma once

// The lyrics being made: the lines exactly as written (time tags, white space
// and empty lines included) and the five metadata values. Every change goes
// through one of the public setters, each of which pushes one step on the
// document's undo stack, so that views learn of every change through the
// model's signals and every change can be undone and redone.

#include "lyrics/lyrics_file.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QUndoStack>

#include <optional>

namespace tavrinel {

class LyricsDocument : public QAbstractListModel
{
    Q_OBJECT

public:
    // Changes of the same kind on the same line that follow each other merge
    // into one undo step; Single never merges.
    enum class Merge { Single, LineNudge };

    // What an undo or redo changed, for the window to select and report.
    struct Step {
        QString name; // a short description of the change, shown to the user
        // The row to select afterwards: after an undo the changed row, after a
        // redo the row the change selected when it was made; none when no row
        // is to move.
        std::optional<int> row;
    };

    explicit LyricsDocument(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    [[nodiscard]] const QStringList &lines() const { return m_lines; }
    [[nodiscard]] const LyricsMetadata &metadata() const { return m_metadata; }

    // Each of these is one undo step named by `name`; a change that changes
    // nothing is not recorded. row_after: the row the command that made the
    // change selected afterwards (a stamp moves on to the next line), which a
    // redo selects again; by default the changed row.
    void set_line(int row, const QString &text, const QString &name, Merge merge = Merge::Single,
                  std::optional<int> row_after = std::nullopt);
    void insert_lines(int row, const QStringList &new_lines, const QString &name,
                      std::optional<int> row_after = std::nullopt);
    void remove_lines(int row, int count, const QString &name);
    // focus_row: the row an undo or redo of this step selects.
    void replace_lines(const QStringList &new_lines, const QString &name, int focus_row = 0);
    // Lines and metadata together, as when a file is opened.
    void replace_all(const QStringList &new_lines, const LyricsMetadata &new_metadata, const QString &name);
    void set_metadata(const LyricsMetadata &new_metadata, const QString &name);
    // New texts for every line (the count stays) and, when given, new
    // metadata. The rows stay, so views keep their selection and need no
    // reset; a list of another length is refused.
    void rewrite_lines(const QStringList &new_lines, const std::optional<LyricsMetadata> &new_metadata,
                       const QString &name, int focus_row = 0);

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

private:
    class Command;
    class SetLineCommand;
    class InsertLinesCommand;
    class RemoveLinesCommand;
    class SwapContentCommand;

    [[nodiscard]] std::optional<int> existing_row(int row) const;
    void write_line(int row, const QString &text);
    void insert_rows(int row, const QStringList &new_lines);
    QStringList take_rows(int row, int count);
    void swap_lines(QStringList &other);
    void swap_line_texts(QStringList &other);
    void swap_metadata(LyricsMetadata &other);

    QStringList m_lines;
    LyricsMetadata m_metadata;
    QUndoStack m_history;
};

} // namespace tavrinel
