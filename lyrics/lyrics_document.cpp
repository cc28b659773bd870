/*
 * Keeps a list of lyric lines, with their metadata and voices, as a Qt list model in which changes
 * go through an undo stack. A public edit checks its arguments, works out the new text and pushes
 * a command; the push calls redo() at once, which calls back into one of the row or swap methods.
 * Those change the data, refresh the times read from the lines and the time index, and then emit
 * the signals. Lines, times and voices are matched by row, so a change in the number of rows must
 * reach them together; an empty voice list stands for plain lines.
 */
#include "lyrics/lyrics_document.h"

#include "lyrics/singer_edits.h"
#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"

#include <utility>

namespace tavrinel {

// A step of the document's history; it knows which row to select after it
// has been undone or redone.
class LyricsDocument::Command : public QUndoCommand
{
public:
    Command(LyricsDocument &document, const QString &name)
        : QUndoCommand(name)
        , m_document(document)
    {
    }

    // Asked after the step has been redone, so the answer may depend on the number of rows the
    // document has by then. No value means the step names no row.
    [[nodiscard]] virtual std::optional<int> row_after_redo() const = 0;
    [[nodiscard]] virtual std::optional<int> row_after_undo() const = 0;

protected:
    LyricsDocument &m_document;
};

// Changes the text of one line. The row count stays the same, so the stored row remains valid in
// both directions.
class LyricsDocument::SetLineCommand : public Command
{
public:
    SetLineCommand(LyricsDocument &document, int row, QString text, const QString &name, Merge merge,
                   std::optional<int> row_after)
        : Command(document, name)
        , m_row(row)
        , m_other(std::move(text))
        , m_merge(merge)
        , m_row_after(row_after)
    {
    }

    // The line and the stored text trade places, so undo and redo are the same move.
    void redo() override
    {
        // The current text is copied before write_line() overwrites it. After the trade m_other
        // holds whichever text the document does not show.
        QString current = m_document.m_lines.at(m_row);
        m_document.write_line(m_row, m_other);
        m_other = std::move(current);
    }
    void undo() override { redo(); }

    // QUndoStack never merges commands whose id is -1, so a Single edit stays a step of its own.
    // The other kinds merge only with a neighbour of the same kind, and Qt starts a new step after
    // the clean state.
    [[nodiscard]] int id() const override { return m_merge == Merge::Single ? -1 : static_cast<int>(m_merge); }

    // The stack has already run redo() of the newer command when it calls this, and deletes that
    // command after a merge. This step keeps its own m_other, so one undo goes back to the text
    // before the first of the merged edits.
    bool mergeWith(const QUndoCommand *other) override
    {
        // The cast holds because the stack offers only commands with an equal id, and no other
        // command class here overrides id(). A new mergeable command class would need an id apart
        // from the Merge values.
        const auto *next = static_cast<const SetLineCommand *>(other);
        if (next->m_row != m_row)
            return false;
        // m_other holds the text before this step; the line already shows the
        // newer text, so only a return to the start makes the step obsolete.
        setObsolete(m_document.m_lines.at(m_row) == m_other);
        return true;
    }

    [[nodiscard]] std::optional<int> row_after_redo() const override
    {
        // The wanted row may lie past the end: after stamping row 9 of 10 lines with row 10 asked
        // for, existing_row() gives row 9.
        return m_row_after ? m_document.existing_row(*m_row_after) : m_row;
    }
    [[nodiscard]] std::optional<int> row_after_undo() const override { return m_row; }

private:
    int m_row = 0;
    // The text before the step while it is done, the text after it while it is undone.
    QString m_other;
    Merge m_merge = Merge::Single;
    std::optional<int> m_row_after;
};

// Inserts lines without voices. It keeps its own list of them, so redo can insert the same lines
// again and undo can drop what take_rows() returns.
class LyricsDocument::InsertLinesCommand : public Command
{
public:
    InsertLinesCommand(LyricsDocument &document, int row, QStringList new_lines, const QString &name,
                       std::optional<int> row_after)
        : Command(document, name)
        , m_row(row)
        , m_lines(std::move(new_lines))
        , m_row_after(row_after)
    {
    }

    void redo() override { m_document.insert_rows(m_row, m_lines); }
    void undo() override { (void)m_document.take_rows(m_row, static_cast<int>(m_lines.size())); }

    [[nodiscard]] std::optional<int> row_after_redo() const override
    {
        return m_row_after ? m_document.existing_row(*m_row_after) : m_row;
    }
    // The inserted rows are gone by now. The line that follows them has moved back to m_row, or
    // the last line is chosen when they stood at the end.
    [[nodiscard]] std::optional<int> row_after_undo() const override { return m_document.existing_row(m_row); }

private:
    int m_row = 0;
    QStringList m_lines;
    std::optional<int> m_row_after;
};

// Removes a block of rows and keeps their texts and voices, since undo has no other source for
// them.
class LyricsDocument::RemoveLinesCommand : public Command
{
public:
    RemoveLinesCommand(LyricsDocument &document, int row, int count, const QString &name)
        : Command(document, name)
        , m_row(row)
        , m_count(count)
    {
    }

    // take_rows() fills the voices only when the document has a voice list; otherwise they stay
    // empty and undo brings back plain rows.
    void redo() override { m_removed = m_document.take_rows(m_row, m_count, &m_removed_voices); }
    void undo() override
    {
        m_document.insert_rows(m_row, m_removed, m_removed_voices);
        // The rows belong to the document again, so the history lets go of its copies. The next
        // redo takes them anew, in the state they have then.
        m_removed.clear();
        m_removed_voices.clear();
    }

    // Removing rows 3 and 4 of 5 leaves 3 lines, and existing_row() turns row 3 into row 2. When
    // no line is left there is no row to select.
    [[nodiscard]] std::optional<int> row_after_redo() const override { return m_document.existing_row(m_row); }
    [[nodiscard]] std::optional<int> row_after_undo() const override { return m_row; }

private:
    int m_row = 0;
    int m_count = 0;
    QStringList m_removed;
    QList<LineVoice> m_removed_voices;
};

// Replaces the whole list, the metadata, or both. The command holds the other
// version and trades it with the document's, so that the document's list is
// never shared with the history and a later edit of one line copies nothing.
class LyricsDocument::SwapContentCommand : public Command
{
public:
    // in_place: the lines keep their rows and only their texts change.
    SwapContentCommand(LyricsDocument &document, std::optional<QStringList> new_lines,
                       std::optional<LyricsMetadata> new_metadata, const QString &name, int focus_row,
                       bool in_place = false, std::optional<LyricsVoices> new_voices = std::nullopt)
        : Command(document, name)
        , m_lines(std::move(new_lines))
        , m_metadata(std::move(new_metadata))
        , m_voices(std::move(new_voices))
        , m_focus_row(focus_row)
        , m_in_place(in_place)
    {
    }

    void redo() override
    {
        // The lines come before the voices because swap_voices() announces changes for as many
        // rows as m_lines has at that moment.
        if (m_lines && m_in_place)
            m_document.swap_line_texts(*m_lines);
        else if (m_lines)
            m_document.swap_lines(*m_lines);
        if (m_voices)
            m_document.swap_voices(m_voices->lines, m_voices->singers);
        if (m_metadata)
            m_document.swap_metadata(*m_metadata);
    }
    void undo() override { redo(); }

    [[nodiscard]] std::optional<int> row_after_redo() const override { return focus(); }
    [[nodiscard]] std::optional<int> row_after_undo() const override { return focus(); }

private:
    [[nodiscard]] std::optional<int> focus() const
    {
        // A change of metadata alone touches no line, so it names no row, whatever focus row it
        // was given.
        if (!m_lines)
            return std::nullopt;
        return m_document.existing_row(m_focus_row);
    }

    // Set only for the parts the step changes. Which parts are set never changes afterwards; only
    // their contents trade places.
    std::optional<QStringList> m_lines;
    std::optional<LyricsMetadata> m_metadata;
    std::optional<LyricsVoices> m_voices;
    int m_focus_row = 0;
    // Must be true only when both lists have the same length, because swap_line_texts() announces
    // no inserted or removed rows. rewrite_lines() checks this before it pushes.
    bool m_in_place = false;
};

// One line's voice, and the declared singers when the change declares one.
class LyricsDocument::SetVoiceCommand : public Command
{
public:
    SetVoiceCommand(LyricsDocument &document, int row, LineVoice voice, std::optional<QList<Singer>> singers,
                    const QString &name)
        : Command(document, name)
        , m_row(row)
        , m_other(std::move(voice))
        , m_other_singers(std::move(singers))
    {
    }

    // swap_voice() leaves the former voice and singers in these members, so the same call serves
    // undo.
    void redo() override { m_document.swap_voice(m_row, m_other, m_other_singers); }
    void undo() override { redo(); }

    [[nodiscard]] std::optional<int> row_after_redo() const override { return m_document.existing_row(m_row); }
    [[nodiscard]] std::optional<int> row_after_undo() const override { return m_document.existing_row(m_row); }

private:
    int m_row = 0;
    LineVoice m_other;
    // Empty when the step leaves the declared singers alone; they are then not swapped in either
    // direction.
    std::optional<QList<Singer>> m_other_singers;
};

// Every line's voice at once (a pasted translation, the singers edited): one step.
class LyricsDocument::SwapVoicesCommand : public Command
{
public:
    SwapVoicesCommand(LyricsDocument &document, QList<LineVoice> voices, QList<Singer> singers, const QString &name,
                      std::optional<int> focus_row)
        : Command(document, name)
        , m_other(std::move(voices))
        , m_other_singers(std::move(singers))
        , m_focus_row(focus_row)
    {
    }

    void redo() override { m_document.swap_voices(m_other, m_other_singers); }
    void undo() override { redo(); }

    [[nodiscard]] std::optional<int> row_after_redo() const override { return row_after(); }
    [[nodiscard]] std::optional<int> row_after_undo() const override { return row_after(); }

private:
    [[nodiscard]] std::optional<int> row_after() const
    {
        // Without a focus row the step names none, as for an edit of the singers.
        return m_focus_row ? m_document.existing_row(*m_focus_row) : std::nullopt;
    }

    QList<LineVoice> m_other;
    QList<Singer> m_other_singers;
    std::optional<int> m_focus_row;
};

LyricsDocument::LyricsDocument(QObject *parent)
    : QAbstractListModel(parent)
{
    // The clean state belongs to a position in the history, so undoing back to it reports the
    // document as unmodified without comparing any text.
    connect(&m_history, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modified_changed(!clean); });
}

std::optional<qint64> LyricsDocument::line_time(int row) const
{
    if (row < 0 || row >= line_count())
        return std::nullopt;
    // Reads the time kept for the row instead of parsing the line again, so every change of a
    // line's text has to refresh m_times.
    return times(row).first_tag;
}

// Gives one entry per row, with an empty one for a line without a time. The time index is rebuilt
// from this list and needs the positions to match the rows.
std::vector<std::optional<qint64>> LyricsDocument::line_times() const
{
    std::vector<std::optional<qint64>> stamps;
    stamps.reserve(m_times.size());
    for (const LineTimes &line : m_times)
        stamps.push_back(line.first_tag);
    return stamps;
}

std::optional<int> LyricsDocument::line_at(qint64 position_ms) const
{
    // The index answers from the times it was last given. An edit that skipped m_index.set() or
    // m_index.reset() would make this point to a wrong row.
    return m_index.last_row_at_or_before(position_ms);
}

LineSegments LyricsDocument::segments(int row) const
{
    if (row < 0 || row >= line_count())
        return {};
    return segment_line(m_lines.at(row), m_word_split);
}

int LyricsDocument::rowCount(const QModelIndex &parent) const
{
    // A flat list has rows only under the invalid root index. Any real item must report no
    // children, or views would treat it as a parent.
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant LyricsDocument::data(const QModelIndex &index, int role) const
{
    // An index kept from before a removal can point past the end, so the row is checked against
    // the present number of lines.
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_lines.at(index.row());
    const LineVoice &line_voice = voice(index.row());
    switch (role) {
    case SingerRole:
        for (qsizetype i = 0; i < m_singers.size(); ++i) {
            // The role gives the singer's position in m_singers, not the id. A line without a
            // singer, or with an id that is not declared, gets an empty value instead of a
            // position.
            if (!line_voice.singer.isEmpty() && m_singers.at(i).id == line_voice.singer)
                return int(i);
        }
        return {};
    case SingerNameRole:
        for (const Singer &singer : m_singers) {
            if (!line_voice.singer.isEmpty() && singer.id == line_voice.singer)
                return singer_short_name(singer);
        }
        return {};
    case BackgroundRole:
        return line_voice.background;
    case TranslationRole:
    case RomanRole: {
        const TextLayer *layer = line_voice.layer(role == TranslationRole ? LayerKind::translation : LayerKind::roman);
        // An invalid value tells the view that the line has no such layer, which differs from a
        // layer that has a text.
        return layer ? QVariant(layer->text) : QVariant();
    }
    default:
        return {};
    }
}

void LyricsDocument::set_line(int row, const QString &text, const QString &name, Merge merge,
                              std::optional<int> row_after)
{
    // An equal text pushes nothing. A push would add a step without effect and discard the steps
    // that could still be redone.
    if (row < 0 || row >= m_lines.size() || m_lines.at(row) == text)
        return;
    m_history.push(new SetLineCommand(*this, row, text, name, merge, row_after));
}

void LyricsDocument::insert_lines(int row, const QStringList &new_lines, const QString &name,
                                  std::optional<int> row_after)
{
    // A row equal to the number of lines appends. An empty list is refused because insert_rows()
    // would otherwise announce a range that ends before it starts.
    if (new_lines.isEmpty() || row < 0 || row > m_lines.size())
        return;
    m_history.push(new InsertLinesCommand(*this, row, new_lines, name, row_after));
}

void LyricsDocument::remove_lines(int row, int count, const QString &name)
{
    if (count <= 0 || row < 0 || row + count > m_lines.size())
        return;
    m_history.push(new RemoveLinesCommand(*this, row, count, name));
}

void LyricsDocument::replace_lines(const QStringList &new_lines, const QString &name, int focus_row)
{
    if (new_lines == m_lines)
        return;
    // The voices belong to rows: a list of another length has other rows.
    std::optional<LyricsVoices> voices;
    if (!m_voices.isEmpty() && new_lines.size() != m_lines.size())
        voices = LyricsVoices{m_singers, {}};
    // With voices present, going from 10 lines to 12 empties the voice list but keeps the singers
    // declared. With an equal count the voices stay on their row numbers, even where the text
    // differs.
    m_history.push(new SwapContentCommand(*this, new_lines, std::nullopt, name, focus_row, false, voices));
}

void LyricsDocument::replace_all(const QStringList &new_lines, const LyricsMetadata &new_metadata, const QString &name,
                                 const LyricsVoices &new_voices)
{
    // Recorded even when nothing differs: opening a file is a step the user
    // took, and it sets the saved state.
    LyricsVoices voices = new_voices;
    // Voices that do not match the lines one to one cannot be assigned to rows and are dropped.
    // Plain ones are emptied too, so that they compare equal to a document without voices; the
    // declared singers are kept in both cases.
    if (voices.lines.size() != new_lines.size() || voices.is_plain())
        voices.lines.clear();
    std::optional<LyricsVoices> changed_voices;
    if (voices.lines != m_voices || voices.singers != m_singers)
        changed_voices = std::move(voices);
    m_history.push(new SwapContentCommand(*this, new_lines, new_metadata, name, 0, false, std::move(changed_voices)));
}

void LyricsDocument::set_metadata(const LyricsMetadata &new_metadata, const QString &name)
{
    if (new_metadata == m_metadata)
        return;
    m_history.push(new SwapContentCommand(*this, std::nullopt, new_metadata, name, 0));
}

void LyricsDocument::rewrite_lines(const QStringList &new_lines, const std::optional<LyricsMetadata> &new_metadata,
                                   const QString &name, int focus_row)
{
    // The rows must stay the same, as the voices are left on their rows and views are only told
    // that texts changed.
    if (new_lines.size() != m_lines.size())
        return;
    const bool lines_change = new_lines != m_lines;
    const bool metadata_changes = new_metadata && *new_metadata != m_metadata;
    if (!lines_change && !metadata_changes)
        return;
    // Only the parts that differ go into the step. If just the metadata changes, the lines are
    // neither swapped nor announced, and the step names no row.
    m_history.push(new SwapContentCommand(*this, lines_change ? std::optional<QStringList>(new_lines) : std::nullopt,
                                          metadata_changes ? new_metadata : std::nullopt, name, focus_row, true));
}

std::optional<LyricsDocument::Step> LyricsDocument::undo()
{
    if (!m_history.canUndo())
        return std::nullopt;
    // The stack's index is the position of the next step to redo, so the step to undo is one
    // before it. It is fetched first because undo() moves the index. The cast needs every command
    // on the stack to derive from Command.
    const auto *step = static_cast<const Command *>(m_history.command(m_history.index() - 1));
    m_history.undo();
    // The row is asked for after the undo, when the line count that existing_row() clamps to is
    // the restored one.
    return Step{step->text(), step->row_after_undo()};
}

std::optional<LyricsDocument::Step> LyricsDocument::redo()
{
    if (!m_history.canRedo())
        return std::nullopt;
    const auto *step = static_cast<const Command *>(m_history.command(m_history.index()));
    m_history.redo();
    return Step{step->text(), step->row_after_redo()};
}

// Fits a wanted row to the lines there are: with 3 lines, row 5 gives 2. An empty document or a
// negative row gives none.
std::optional<int> LyricsDocument::existing_row(int row) const
{
    if (m_lines.isEmpty() || row < 0)
        return std::nullopt;
    return std::min(row, static_cast<int>(m_lines.size()) - 1);
}

void LyricsDocument::write_line(int row, const QString &text)
{
    m_lines[row] = text;
    LineTimes &line = m_times[static_cast<std::size_t>(row)];
    line = read_line_times(text);
    // The row count is unchanged, so one entry of the index is enough. Times and index are updated
    // before the signals, because a slot may ask for them at once.
    m_index.set(row, line.first_tag);
    const QModelIndex changed_index = index(row);
    emit dataChanged(changed_index, changed_index, {Qt::DisplayRole, Qt::EditRole});
    emit changed();
}

void LyricsDocument::insert_rows(int row, const QStringList &new_lines, const QList<LineVoice> &new_voices)
{
    beginInsertRows({}, row, row + static_cast<int>(new_lines.size()) - 1);
    if (!m_voices.isEmpty() || !new_voices.isEmpty()) {
        // Pads the voices to the present line count, before m_lines grows, so that both lists are
        // cut at the same row. Putting 2 voiced rows back at row 1 of 4 plain lines pads to 4 and
        // gives 1 + 2 + 3 = 6 voices.
        m_voices.resize(m_lines.size());
        // When the voices do not match the new lines in number, as when none are given, each new
        // line gets a plain voice.
        const QList<LineVoice> inserted =
            new_voices.size() == new_lines.size() ? new_voices : QList<LineVoice>(new_lines.size());
        m_voices = m_voices.mid(0, row) + inserted + m_voices.mid(row);
    }
    // Several lines are joined in one go, so the tail of the list is not moved once for each
    // inserted line.
    if (new_lines.size() == 1)
        m_lines.insert(row, new_lines.first());
    else
        m_lines = m_lines.mid(0, row) + new_lines + m_lines.mid(row);
    std::vector<LineTimes> inserted;
    inserted.reserve(static_cast<std::size_t>(new_lines.size()));
    for (const QString &line : new_lines)
        inserted.push_back(read_line_times(line));
    m_times.insert(m_times.begin() + row, std::make_move_iterator(inserted.begin()),
                   std::make_move_iterator(inserted.end()));
    // The rows below the insertion have new numbers, so the whole index is rebuilt instead of
    // setting single entries.
    m_index.reset(line_times());
    endInsertRows();
    emit changed();
}

// Returns the removed texts and, if asked, their voices. The caller must pass a range that lies
// within the lines and has at least one row; nothing is checked here.
QStringList LyricsDocument::take_rows(int row, int count, QList<LineVoice> *taken_voices)
{
    beginRemoveRows({}, row, row + count - 1);
    if (!m_voices.isEmpty()) {
        if (taken_voices)
            *taken_voices = m_voices.mid(row, count);
        m_voices.remove(row, count);
    }
    QStringList taken = m_lines.mid(row, count);
    m_lines.remove(row, count);
    m_times.erase(m_times.begin() + row, m_times.begin() + row + count);
    m_index.reset(line_times());
    endRemoveRows();
    emit changed();
    return taken;
}

void LyricsDocument::swap_lines(QStringList &other)
{
    // The number of lines may change, so the model is reset and views drop what they knew about
    // its rows.
    beginResetModel();
    m_lines.swap(other);
    // After the swap other holds the former lines, which are the ones m_times still belongs to.
    // That is why the times can be compared and reread only here.
    read_all_times(other);
    endResetModel();
    emit changed();
}

// Needs both lists to have the same length. Views are told of changed data instead of a reset, so
// their selection and persistent indexes stay valid.
void LyricsDocument::swap_line_texts(QStringList &other)
{
    m_lines.swap(other);
    read_all_times(other);
    if (!m_lines.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(m_lines.size()) - 1), {Qt::DisplayRole, Qt::EditRole});
    emit changed();
}

void LyricsDocument::swap_voice(int row, LineVoice &other, std::optional<QList<Singer>> &other_singers)
{
    // A document without voices gets a plain one for each line before the swap, as m_voices[row]
    // would otherwise be out of range. Undo puts the plain voice back but leaves the list at full
    // length.
    if (m_voices.isEmpty())
        m_voices.resize(m_lines.size());
    std::swap(m_voices[row], other);
    if (other_singers)
        m_singers.swap(*other_singers);
    emit_voices_changed(row, row);
}

void LyricsDocument::swap_voices(QList<LineVoice> &other, QList<Singer> &other_singers)
{
    m_voices.swap(other);
    m_singers.swap(other_singers);
    // With no lines there is no valid index to report, but the singers may have changed, so
    // changed() is still emitted.
    if (!m_lines.isEmpty())
        emit_voices_changed(0, static_cast<int>(m_lines.size()) - 1);
    else
        emit changed();
}

void LyricsDocument::emit_voices_changed(int first, int last)
{
    // Lists the roles that data() answers from the voices and singers. The text roles are left out
    // because no text has changed.
    emit dataChanged(index(first), index(last), {SingerRole, SingerNameRole, BackgroundRole, TranslationRole, RomanRole});
    emit changed();
}

// Gives a plain voice for a row out of range and for rows of an empty voice list, so callers need
// no check. The reference points into m_voices, so code that edits a voice makes a copy first.
const LineVoice &LyricsDocument::voice(int row) const
{
    static const LineVoice plain;
    return row >= 0 && row < m_voices.size() ? m_voices.at(row) : plain;
}

LyricsVoices LyricsDocument::voices() const
{
    return LyricsVoices{m_singers, m_voices};
}

bool LyricsDocument::push_voice(int row, const LineVoice &new_voice, const QString &name,
                                const std::optional<QList<Singer>> &singers)
{
    // The setters pass the row on unchecked, since voice() accepts any row; it is refused here. A
    // step is pushed only if the voice or the singers differ.
    if (row < 0 || row >= line_count() || (new_voice == voice(row) && (!singers || *singers == m_singers)))
        return false;
    m_history.push(new SetVoiceCommand(*this, row, new_voice, singers, name));
    return true;
}

bool LyricsDocument::set_singer(int row, const Singer &singer)
{
    LineVoice changed_voice = voice(row);
    changed_voice.singer = singer.id;
    std::optional<QList<Singer>> singers;
    // A singer whose id is unknown is declared in the same step, so one undo takes back both. If
    // the id is already declared, the declared entry is kept as it is.
    if (!voices().singer(singer.id)) {
        singers = m_singers;
        singers->append(singer);
    }
    return push_voice(row, changed_voice, tr("歌い手の設定"), singers);
}

bool LyricsDocument::clear_singer(int row)
{
    LineVoice changed_voice = voice(row);
    changed_voice.singer.clear();
    return push_voice(row, changed_voice, tr("歌い手の設定"), std::nullopt);
}

bool LyricsDocument::toggle_background(int row)
{
    LineVoice changed_voice = voice(row);
    changed_voice.background = !changed_voice.background;
    return push_voice(row, changed_voice, tr("背景ボーカルの切り替え"), std::nullopt);
}

bool LyricsDocument::set_layer(int row, LayerKind kind, const QString &text, const std::optional<QString> &language)
{
    LineVoice changed_voice = voice(row);
    changed_voice.set_layer(kind, text, language);
    return push_voice(row, changed_voice, kind == LayerKind::translation ? tr("翻訳の編集") : tr("読みの編集"), std::nullopt);
}

int LyricsDocument::set_layer_texts(int first_row, LayerKind kind, const QStringList &texts, const QString &language)
{
    QList<LineVoice> changed = m_voices;
    changed.resize(m_lines.size());
    int taken = 0;
    for (int row = std::max(first_row, 0); row < line_count() && taken < texts.size(); ++row) {
        // A line without text, such as an interlude stamp, uses up none of the texts. With
        // "[00:01.00]a", "[00:05.00]" and "[00:09.00]b", the texts x and y go to rows 0 and 2, and
        // the result is 2.
        if (is_blank(line_text_without_tags(m_lines.at(row), true, true)))
            continue;
        changed[row].set_layer(kind, texts.at(taken++), language);
    }
    // Also gives 0 when the voices come out as they were. Otherwise the result is the number of
    // texts placed, which is lower than the number given when the lines run out first.
    if (taken == 0 || changed == m_voices)
        return 0;
    m_history.push(new SwapVoicesCommand(*this, changed, m_singers,
                                         kind == LayerKind::translation ? tr("翻訳として貼り付け") : tr("読みとして貼り付け"),
                                         std::max(first_row, 0)));
    return taken;
}

bool LyricsDocument::set_singers(const QList<Singer> &singers)
{
    // Changing the singers may change the voices of lines as well, so both lists are compared and
    // go into one step.
    const LyricsVoices changed = with_singers(voices(), singers);
    if (changed.singers == m_singers && changed.lines == m_voices)
        return false;
    // No row is the edit's own: the selection stays where it is.
    m_history.push(new SwapVoicesCommand(*this, changed.lines, changed.singers, tr("歌い手の編集"), std::nullopt));
    return true;
}

void LyricsDocument::swap_metadata(LyricsMetadata &other)
{
    std::swap(m_metadata, other);
    emit metadata_changed();
    emit changed();
}

// Expects m_lines to hold the new lines already and before to hold the ones m_times was read from.
void LyricsDocument::read_all_times(const QStringList &before)
{
    // Lines whose text stayed keep their times: a shift from a row on, or its
    // undo, reads only the lines it moved.
    const bool same_rows = before.size() == m_lines.size() && m_times.size() == static_cast<std::size_t>(m_lines.size());
    if (!same_rows) {
        m_times.clear();
        m_times.resize(static_cast<std::size_t>(m_lines.size()));
    }
    for (qsizetype row = 0; row < m_lines.size(); ++row) {
        // With 60 lines and a shift from row 40 on, rows 0 to 39 are skipped and at most 20 lines
        // are parsed again.
        if (same_rows && before.at(row) == m_lines.at(row))
            continue;
        m_times[static_cast<std::size_t>(row)] = read_line_times(m_lines.at(row));
    }
    m_index.reset(line_times());
}

// ---- time setters

void LyricsDocument::stamp_line(int row, qint64 ms, Trim trim, std::optional<int> row_after)
{
    // set_line() checks the row too, but m_lines.at(row) is read before that call.
    if (row < 0 || row >= line_count())
        return;
    const QString stamped = ms_to_tag(ms) + remove_leading_tags(m_lines.at(row), trim.leading, trim.trailing);
    set_line(row, stamped, tr("タイムスタンプ"), Merge::Single, row_after);
}

void LyricsDocument::stamp_lines(const std::vector<LineStamp> &stamps, Trim trim, const QString &name, int focus_row)
{
    // All stamps are written into a copy, which becomes a single undo step at the end. Two stamps
    // for one row build on each other, because each reads the line from the copy.
    QStringList stamped = m_lines;
    for (const LineStamp &stamp : stamps) {
        if (stamp.row < 0 || stamp.row >= stamped.size())
            continue;
        QString text = remove_leading_tags(stamped.at(stamp.row), trim.leading, trim.trailing);
        // Words drafted again replace the word tags the line had.
        if (!stamp.word_starts_ms.empty())
            text = remove_word_tags(text);
        QString line = ms_to_tag(stamp.ms) + text;
        for (const qint64 word_ms : stamp.word_starts_ms) {
            // The namespace is needed because the member of the same name hides the free function.
            // Each call gets the line the call before it returned, so the words are stamped one
            // after another.
            std::optional<WordStamp> word = tavrinel::stamp_next_word(line, word_ms, m_word_split);
            // A word past the line's last one would end it; the draft never ends a line.
            if (!word || word->kind == WordStampKind::end)
                break;
            line = word->line;
        }
        stamped[stamp.row] = line;
    }
    rewrite_lines(stamped, std::nullopt, name, focus_row);
}

void LyricsDocument::insert_interlude(int row, qint64 ms, std::optional<int> row_after)
{
    insert_lines(row, {ms_to_tag(ms)}, tr("間奏タイムスタンプ"), row_after);
}

bool LyricsDocument::set_line_time(int row, qint64 ms)
{
    if (row < 0 || row >= line_count())
        return false;
    const std::optional<NudgedLine> moved = retime_leading_tag(m_lines.at(row), ms);
    if (!moved)
        return false;
    // The result is true once the line could be given the time, even if its text stays the same
    // and set_line() pushes nothing.
    set_line(row, moved->line, tr("タイムスタンプの移動"));
    return true;
}

std::optional<WordStamp> LyricsDocument::stamp_next_word(int row, qint64 ms, std::optional<int> row_after_end)
{
    if (row < 0 || row >= line_count())
        return std::nullopt;
    std::optional<WordStamp> stamp = tavrinel::stamp_next_word(m_lines.at(row), ms, m_word_split);
    if (!stamp)
        return std::nullopt;
    // Only the stamp that ends the line passes on row_after_end; after any other word the step
    // names the same row, where the next word is stamped.
    if (stamp->kind == WordStampKind::end)
        set_line(row, stamp->line, tr("ワードの終わりのタイムスタンプ"), Merge::Single, row_after_end);
    else
        set_line(row, stamp->line, tr("ワードのタイムスタンプ"));
    return stamp;
}

std::optional<QString> LyricsDocument::end_words(int row, qint64 ms, std::optional<int> row_after)
{
    if (row < 0 || row >= line_count())
        return std::nullopt;
    std::optional<QString> ended = end_words_early(m_lines.at(row), ms);
    if (ended)
        set_line(row, *ended, tr("ワードの終わりのタイムスタンプ"), Merge::Single, row_after);
    return ended;
}

std::optional<NudgedTime> LyricsDocument::nudge(int row, qint64 delta_ms, bool word)
{
    if (row < 0 || row >= line_count())
        return std::nullopt;
    const QString &line = m_lines.at(row);
    std::optional<NudgedLine> nudged;
    // Both ways of nudging are brought to one type, so that the edit and the result below are
    // shared.
    if (!word)
        nudged = nudge_leading_tag(line, delta_ms);
    else if (const std::optional<NudgedWord> moved = nudge_last_word(line, delta_ms))
        nudged = NudgedLine{moved->line, moved->ms, moved->moved_ms};
    if (!nudged)
        return std::nullopt;
    // Repeated nudges of one row merge: ten of 50 ms each are undone together, and nudging back to
    // the first text removes the step. Line and last-word nudges share this kind, so they merge
    // with each other too.
    set_line(row, nudged->line,
             word ? tr("ワードのタイムスタンプの微調整") : tr("タイムスタンプの微調整"),
             Merge::LineNudge);
    return NudgedTime{nudged->ms, nudged->moved_ms};
}

bool LyricsDocument::split_word(int row, qsizetype pos)
{
    if (row < 0 || row >= line_count())
        return false;
    const std::optional<QString> split = split_word_at(m_lines.at(row), pos, m_word_split);
    if (split)
        set_line(row, *split, tr("ワードの分割"));
    return split.has_value();
}

bool LyricsDocument::join_words(int row, int word)
{
    if (row < 0 || row >= line_count())
        return false;
    const std::optional<QString> joined = join_with_next_word(m_lines.at(row), word, m_word_split);
    if (joined)
        set_line(row, *joined, tr("ワードの結合"));
    return joined.has_value();
}

std::optional<NudgedTime> LyricsDocument::nudge_word(int row, int word, qint64 delta_ms)
{
    if (row < 0 || row >= line_count())
        return std::nullopt;
    const std::optional<NudgedWord> nudged = tavrinel::nudge_word(m_lines.at(row), word, delta_ms);
    if (!nudged)
        return std::nullopt;
    // Merging compares rows, not words, so nudging word 1 and then word 2 of the same line gives
    // one undo step.
    set_line(row, nudged->line, tr("ワードのタイムスタンプの微調整"), Merge::WordNudge);
    return NudgedTime{nudged->ms, nudged->moved_ms};
}

std::optional<qint64> LyricsDocument::set_word_time(int row, int word, qint64 ms)
{
    if (row < 0 || row >= line_count())
        return std::nullopt;
    const std::optional<NudgedWord> moved = retime_word(m_lines.at(row), word, ms);
    if (!moved)
        return std::nullopt;
    set_line(row, moved->line, tr("ワードのタイムスタンプの移動"));
    // Returns the time that retime_word() reports, which is the one to show, and not simply the ms
    // passed in.
    return moved->ms;
}

ShiftedLines LyricsDocument::shift_times(qint64 delta_ms, int first_row, int focus_row)
{
    ShiftedLines shifted = shift_leading_tags(m_lines, delta_ms, first_row);
    // If no line moved, no step is made, and the caller can tell from moved_lines in the returned
    // value.
    if (shifted.moved_lines > 0)
        rewrite_lines(shifted.lines, std::nullopt, tr("タイムスタンプの一括移動"), focus_row);
    return shifted;
}

ShiftedLines LyricsDocument::apply_offset(qint64 offset_ms, int focus_row)
{
    ShiftedLines shifted = tavrinel::apply_offset(m_lines, offset_ms);
    LyricsMetadata without_offset = m_metadata;
    // The offset is cleared in the same step that works it into the times, or it would be applied
    // a second time when the lyrics are played. One undo restores both, and rewrite_lines() pushes
    // nothing if neither differs.
    without_offset.offset.clear();
    rewrite_lines(shifted.lines, without_offset, tr("オフセットの反映"), focus_row);
    return shifted;
}

} // namespace tavrinel
