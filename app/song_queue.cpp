/*
 * Holds the songs as rows of a table model, works out how far each is timed from facts about its
 * files, and keeps the list in a JSON file. Rows enter through add_songs or load; queue_reads
 * passes their paths and any earlier facts to one background thread at a time, which calls
 * read_song_facts and posts batches back to take_facts. That thread works on copies, so the
 * entries, the path hashes and the current row are touched only on the model's own thread. What a
 * row shows is computed on request from the file facts, the draft mark and the unsaved counts in
 * the window. Changes to what is kept restart a timer that ends in save, and the destructor writes
 * a change still waiting.
 */
#include "app/song_queue.h"

#include "app/open_arguments.h"
#include "common/user_facing_error.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/song_tags.h"
#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace tavrinel {

namespace {

// load accepts only this name together with exactly the version below; a file with another value
// in either field is not read and load tries to rename it.
const QString FORMAT_NAME = u"tavrinel-song-queue"_s;
constexpr int FORMAT_VERSION = 1;
// Long enough that a folder read song by song is written once, short enough
// that a kill loses little.
constexpr int SAVE_DELAY_MS = 500;
// How often the reader reports what it read.
constexpr int READ_REPORT_MS = 100;

struct PlaceName {
    LyricsPlace place;
    QString name;
};

// One table serves both directions, writing and reading. The names are stored in the queue file,
// so renaming one here makes songs kept under the old name come back as unknown and be read
// afresh.
const QList<PlaceName> &place_names()
{
    static const QList<PlaceName> names = {
        {LyricsPlace::unknown, u"unknown"_s}, {LyricsPlace::none, u"none"_s}, {LyricsPlace::lrc, u"lrc"_s},
        {LyricsPlace::txt, u"txt"_s},         {LyricsPlace::tags, u"tags"_s},
    };
    return names;
}

QString place_name(LyricsPlace place)
{
    for (const PlaceName &named : place_names()) {
        if (named.place == place)
            return named.name;
    }
    return u"unknown"_s;
}

// Text that is not in the table, including the empty string of a missing key, gives unknown, which
// makes facts_of_json drop the rest of the facts.
LyricsPlace place_of_name(const QString &name)
{
    for (const PlaceName &named : place_names()) {
        if (named.name == name)
            return named.place;
    }
    return LyricsPlace::unknown;
}

// Milliseconds are kept because read_song_facts and kept_draft compare times for equality; with
// whole seconds an unchanged file would look changed after a restart. An invalid time becomes an
// empty string.
QString time_text(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// Empty or malformed text gives an invalid time, which equals no existing file's time, so the
// facts it belongs to fail the comparison and are read again.
QDateTime time_of_text(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// The kept draft of a song: its LRC as it was and the drafted lines.
QJsonObject draft_to_json(const QString &lrc, qint64 size, const QDateTime &modified,
                          const QList<KeptDraftLine> &lines)
{
    // JSON numbers are doubles, hence the casts from qint64; whole numbers up to 2^53 survive the
    // trip exactly, far beyond any stamp in a song.
    QJsonArray rows;
    for (const KeptDraftLine &line : lines)
        rows.append(QJsonObject{{u"row"_s, line.row}, {u"ms"_s, double(line.ms)}, {u"confidence"_s, line.confidence}});
    return QJsonObject{{u"lrc"_s, lrc}, {u"size"_s, double(size)}, {u"modified"_s, time_text(modified)},
                       {u"lines"_s, rows}};
}

// Facts not yet read are written as the path, the place "unknown" and the draft mark alone. Counts
// of unsaved lyrics are not passed in, so the file describes what is on disk, not what is in the
// window.
QJsonObject facts_to_json(const SongFacts &facts, bool drafted)
{
    QJsonObject song;
    song.insert(u"path"_s, facts.path);
    song.insert(u"lyrics"_s, place_name(facts.known ? facts.place : LyricsPlace::unknown));
    if (facts.known) {
        song.insert(u"present"_s, facts.present);
        song.insert(u"size"_s, double(facts.size));
        song.insert(u"modified"_s, time_text(facts.modified));
        song.insert(u"lyrics_path"_s, facts.lyrics_path);
        song.insert(u"lyrics_size"_s, double(facts.lyrics_size));
        song.insert(u"lyrics_modified"_s, time_text(facts.lyrics_modified));
        song.insert(u"lines"_s, facts.lines);
        song.insert(u"stamped"_s, facts.stamped);
        if (!facts.read_error.isEmpty())
            song.insert(u"read_error"_s, facts.read_error);
    }
    song.insert(u"drafted"_s, drafted);
    return song;
}

// A kept song's facts; what is missing or odd leaves them unknown, to be read again.
SongFacts facts_of_json(const QJsonObject &song)
{
    SongFacts facts;
    facts.path = song.value(u"path"_s).toString();
    facts.place = place_of_name(song.value(u"lyrics"_s).toString());
    const int lines = song.value(u"lines"_s).toInt(-1);
    const int stamped = song.value(u"stamped"_s).toInt(-1);
    // A missing or non-numeric count has become -1 above and fails here, as does an impossible
    // pair such as 41 stamped of 40 lines. The path is already set, so the song stays in the queue
    // and only its facts are lost.
    if (facts.place == LyricsPlace::unknown || lines < 0 || stamped < 0 || stamped > lines) {
        facts.place = LyricsPlace::unknown;
        return facts;
    }
    facts.known = true;
    facts.present = song.value(u"present"_s).toBool(true);
    // A missing size becomes -1, which no existing file has, so read_song_facts will not reuse
    // these facts.
    facts.size = qint64(song.value(u"size"_s).toDouble(-1));
    facts.modified = time_of_text(song.value(u"modified"_s).toString());
    facts.lyrics_path = song.value(u"lyrics_path"_s).toString();
    facts.lyrics_size = qint64(song.value(u"lyrics_size"_s).toDouble(-1));
    facts.lyrics_modified = time_of_text(song.value(u"lyrics_modified"_s).toString());
    facts.lines = lines;
    facts.stamped = stamped;
    facts.read_error = song.value(u"read_error"_s).toString();
    return facts;
}

void count_into(SongFacts &facts, const QStringList &lines)
{
    const LyricsProgress progress = count_stamped_lines(lines);
    facts.lines = progress.lines;
    facts.stamped = progress.stamped;
}

} // namespace

// A line counts only if text remains once its leading tags are removed. For "[00:10.00]a", "b" and
// "[00:20.00]" the result is 2 lines, 1 stamped: the last line is a bare stamp and is skipped
// before either count.
LyricsProgress count_stamped_lines(const QStringList &lines)
{
    LyricsProgress progress;
    for (const QString &line : lines) {
        if (is_blank(remove_leading_tags(line, true, true)))
            continue;
        ++progress.lines;
        if (leading_tags_length(line) > 0)
            ++progress.stamped;
    }
    return progress;
}

// Uses the same test for a lyric line as count_stamped_lines, so it returns nothing exactly when
// that function's two counts are equal, including when there are no lyric lines. The result is an
// index into the list as given, blank lines included.
std::optional<int> first_unstamped_line(const QStringList &lines)
{
    for (qsizetype row = 0; row < lines.size(); ++row) {
        const QString &line = lines.at(row);
        if (!is_blank(remove_leading_tags(line, true, true)) && leading_tags_length(line) == 0)
            return int(row);
    }
    return std::nullopt;
}

// Looks at sizes and times first and parses only if something differs from the known facts. It
// touches no shared state, which lets the reader thread call it. The result is always marked
// known, even for a missing song or unreadable lyrics, so a row does not stay in the reading
// state.
SongFacts read_song_facts(const QString &song, const std::optional<SongFacts> &known)
{
    SongFacts facts;
    facts.path = song;
    facts.known = true;
    const QFileInfo info(song);
    if (!info.isFile()) {
        facts.present = false;
        facts.place = LyricsPlace::none;
        return facts;
    }
    facts.size = info.size();
    facts.modified = info.lastModified().toUTC();

    const std::optional<QString> beside = matching_lyrics_path(song);
    QFileInfo lyrics_info;
    // Without a lyrics file these three fields keep their defaults, an empty path, -1 and an
    // invalid time. Comparing them below therefore also notices a lyrics file that appeared or
    // vanished since the last read.
    if (beside) {
        lyrics_info = QFileInfo(*beside);
        facts.lyrics_path = lyrics_info.absoluteFilePath();
        facts.lyrics_size = lyrics_info.size();
        facts.lyrics_modified = lyrics_info.lastModified().toUTC();
    }
    // Earlier facts are reused whole, read_error included, so a lyrics file that failed to parse
    // is not tried again until its size or time changes. Facts of a song that was missing are not
    // reused, since they hold nothing about its contents.
    if (known && known->known && known->present && known->size == facts.size && known->modified == facts.modified
        && known->lyrics_path == facts.lyrics_path && known->lyrics_size == facts.lyrics_size
        && known->lyrics_modified == facts.lyrics_modified) {
        SongFacts kept = *known;
        kept.path = song;
        return kept;
    }

    if (beside) {
        // A file beside the song settles the place, and its tags are then not looked at, even if
        // the file turns out to be empty or unreadable.
        facts.place = lyrics_info.suffix().compare(u"lrc"_s, Qt::CaseInsensitive) == 0 ? LyricsPlace::lrc
                                                                                      : LyricsPlace::txt;
        try {
            count_into(facts, parse_lrc_or_txt(*beside).lines);
        } catch (const UserFacingError &e) {
            // The counts stay 0, so the row shows as having no lyrics, while the lyrics column
            // still names the file type and its tooltip gives this message.
            facts.read_error = e.message();
        }
        return facts;
    }
    facts.place = LyricsPlace::none;
    try {
        if (const std::optional<SongLyrics> tags = read_lyrics_from_song(song)) {
            facts.place = LyricsPlace::tags;
            count_into(facts, tags->lyrics.lines);
        }
    } catch (const std::exception &) {
        // Tags that cannot be read hold no lyrics the window could open either.
    }
    return facts;
}

SongQueue::SongQueue(const QString &file, QObject *parent)
    : QAbstractTableModel(parent)
    , m_file(file)
{
    // Single shot, and schedule_save restarts it, so the write comes 500 ms after the last change.
    // Read reports about 100 ms apart keep pushing it back, and a long read normally ends in one
    // write.
    m_save_timer.setSingleShot(true);
    m_save_timer.setInterval(SAVE_DELAY_MS);
    connect(&m_save_timer, &QTimer::timeout, this, [this] {
        const QString error = save();
        if (!error.isEmpty())
            emit save_failed(error);
    });
}

SongQueue::~SongQueue()
{
    // An active timer means a change is not yet written. There is nobody left to tell of a
    // failure, so the error is dropped.
    if (m_save_timer.isActive())
        (void)save();
    if (m_reader) {
        // The reader's lambda holds this object's pointer, so the thread must end before the
        // object does. The interruption is checked between songs, so the wait lasts at most for
        // the song being read.
        m_reader->requestInterruption();
        m_reader->wait();
        delete m_reader;
    }
}

// Songs are first gathered without touching the model, because beginInsertRows needs the final
// count. Repeats are dropped both against the queue (row_of) and within the given list (seen).
int SongQueue::add_songs(const QStringList &songs)
{
    QList<SongFacts> added;
    QSet<QString> seen;
    for (const QString &song : songs) {
        const QString path = QFileInfo(song).absoluteFilePath();
        if (seen.contains(path) || row_of(path) >= 0)
            continue;
        seen.insert(path);
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // Both spellings are remembered, so a link and its target in one call give one row,
        // whichever comes first. A file that does not exist has no canonical path and is told
        // apart by its absolute path alone.
        if (!canonical.isEmpty() && canonical != path) {
            if (seen.contains(canonical))
                continue;
            seen.insert(canonical);
        }
        SongFacts facts;
        facts.path = path;
        added.append(facts);
    }
    // With nothing to add, the inserted range would end before it begins, which beginInsertRows
    // does not allow.
    if (added.isEmpty())
        return 0;
    const int first = size();
    beginInsertRows({}, first, first + int(added.size()) - 1);
    QList<int> rows;
    for (const SongFacts &facts : std::as_const(added)) {
        rows.append(int(m_songs.size()));
        Entry entry;
        entry.facts = facts;
        m_songs.append(entry);
        // index_row reads the path back from m_songs, so the entry must be appended first.
        index_row(rows.last());
    }
    endInsertRows();
    queue_reads(rows);
    schedule_save();
    return int(added.size());
}

// A running reader is not stopped. Its reports find no row in the emptied hashes and take_facts
// passes over them.
void SongQueue::clear()
{
    beginResetModel();
    m_songs.clear();
    index_rows();
    m_to_read.clear();
    m_current = -1;
    endResetModel();
    emit current_changed(-1);
    schedule_save();
}

// The exact path is tried first because it needs no file system access; the canonical path is
// worked out only on a miss. Returns -1 when neither is found.
int SongQueue::row_of(const QString &song) const
{
    if (const auto found = m_row_of_path.constFind(song); found != m_row_of_path.cend())
        return found.value();
    // The same file by another spelling (a link, a relative path).
    const QString canonical = QFileInfo(song).canonicalFilePath();
    return canonical.isEmpty() ? -1 : m_row_of_canonical.value(canonical, -1);
}

void SongQueue::index_rows()
{
    m_row_of_path.clear();
    m_row_of_canonical.clear();
    for (int row = 0; row < size(); ++row)
        index_row(row);
}

// The canonical path is the one valid at this moment: a file missing now gets no such entry and is
// found only by its stored path until the rows are indexed again.
void SongQueue::index_row(int row)
{
    const QString &path = m_songs.at(row).facts.path;
    m_row_of_path.insert(path, row);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        m_row_of_canonical.insert(canonical, row);
}

// The order of the tests decides: unread and missing come before any counts, and a draft mark
// comes before the counts' own verdict, so a fully stamped draft is not done until mark_checked. A
// draft mark on a song without lyric lines has no effect.
SongState SongQueue::state(int row) const
{
    const Entry &entry = m_songs.at(row);
    const SongFacts &facts = entry.facts;
    if (!facts.known)
        return SongState::reading;
    if (!facts.present)
        return SongState::missing;
    // Counts noted from the window win over the file's. They are stored only while unsaved, so a
    // song with 40 of 40 lines stamped in the window still shows as "40 / 40 行" and becomes done
    // only on the file's own facts.
    const LyricsProgress progress = entry.unsaved.value_or(LyricsProgress{facts.lines, facts.stamped, true});
    if (entry.drafted && progress.lines > 0)
        return SongState::drafted;
    if (progress.lines == 0)
        return SongState::no_lyrics;
    if (progress.stamped == 0)
        return SongState::unstamped;
    if (progress.stamped == progress.lines && progress.saved)
        return SongState::done;
    return SongState::partly_stamped;
}

QString SongQueue::state_text(SongState state, int lines, int stamped)
{
    switch (state) {
    case SongState::reading:
        return tr("確認中");
    case SongState::missing:
        return tr("見つかりません");
    case SongState::no_lyrics:
        return tr("歌詞なし");
    case SongState::unstamped:
        return tr("タイムタグなし");
    case SongState::partly_stamped:
        return tr("%1 / %2 行").arg(stamped).arg(lines);
    case SongState::drafted:
        return tr("下書き（未確認）");
    case SongState::done:
        return tr("完了");
    }
    return {};
}

QString SongQueue::state_text(int row) const
{
    const Entry &entry = m_songs.at(row);
    const LyricsProgress progress =
        entry.unsaved.value_or(LyricsProgress{entry.facts.lines, entry.facts.stamped, true});
    return state_text(state(row), progress.lines, progress.stamped);
}

QString SongQueue::place_text(LyricsPlace place)
{
    switch (place) {
    case LyricsPlace::unknown:
        return tr("確認中");
    case LyricsPlace::none:
        return tr("なし");
    case LyricsPlace::lrc:
        return u".lrc"_s;
    case LyricsPlace::txt:
        return u".txt"_s;
    case LyricsPlace::tags:
        return tr("タグ");
    }
    return {};
}

// Both the waiting list and the reader's count must be empty: during a recheck the entries keep
// their old facts, so the known flags alone would say yes too early. An empty queue counts as
// read.
bool SongQueue::all_read() const
{
    return m_to_read.isEmpty() && m_in_reader == 0
        && std::all_of(m_songs.cbegin(), m_songs.cend(), [](const Entry &e) { return e.facts.known; });
}

void SongQueue::set_current(int row)
{
    // A row out of range means no current song, stored as -1.
    const int wanted = row >= 0 && row < size() ? row : -1;
    if (wanted == m_current)
        return;
    const int before = m_current;
    // Set before the signals, since data() compares against m_current to choose the bold font;
    // both the old and the new row have to be redrawn.
    m_current = wanted;
    if (before >= 0)
        emit_row_changed(before);
    if (wanted >= 0)
        emit_row_changed(wanted);
    emit current_changed(wanted);
    schedule_save();
}

// Starts beside row and does not wrap round. A row of -1 with a positive direction therefore
// searches from the first song, and size() with a negative one from the last.
std::optional<int> SongQueue::step(int row, int direction, bool only_not_done) const
{
    if (direction == 0)
        return std::nullopt;
    const int by = direction > 0 ? 1 : -1;
    for (int candidate = row + by; candidate >= 0 && candidate < size(); candidate += by) {
        const SongState found = state(candidate);
        if (found == SongState::missing || (only_not_done && found == SongState::done))
            continue;
        return candidate;
    }
    return std::nullopt;
}

// Songs not in the queue are ignored. No save is scheduled, because these counts are not part of
// the queue file.
void SongQueue::note_progress(const QString &song, const LyricsProgress &progress)
{
    const int row = row_of(song);
    if (row < 0)
        return;
    Entry &entry = m_songs[row];
    // Lyrics the window holds as saved are the file's: the file says how far they are.
    const std::optional<LyricsProgress> unsaved = progress.saved ? std::nullopt : std::optional(progress);
    // Only the two counts are compared, as stored progress is unsaved by construction. Repeated
    // reports with the same counts do not redraw the row.
    const bool differs = !unsaved ? entry.unsaved.has_value()
                                  : !entry.unsaved || entry.unsaved->lines != unsaved->lines
                                        || entry.unsaved->stamped != unsaved->stamped;
    entry.unsaved = unsaved;
    if (differs)
        emit_row_changed(row);
}

void SongQueue::recheck(int row)
{
    if (row >= 0 && row < size())
        queue_reads({row});
}

void SongQueue::recheck_all()
{
    QList<int> rows;
    for (int row = 0; row < size(); ++row)
        rows.append(row);
    queue_reads(rows);
}

void SongQueue::mark_drafted(const QString &song)
{
    const int row = row_of(song);
    if (row < 0 || m_songs.at(row).drafted)
        return;
    m_songs[row].drafted = true;
    emit_row_changed(row);
    schedule_save();
}

// The size and time of the LRC are taken now, so call this after the drafted stamps have been
// written to it; a later write makes kept_draft return nothing.
void SongQueue::mark_drafted(const QString &song, const QList<KeptDraftLine> &lines, const QString &lrc)
{
    const int row = row_of(song);
    if (row < 0)
        return;
    Entry &entry = m_songs[row];
    const QFileInfo info(lrc);
    entry.draft_lines = lines;
    entry.draft_lrc = info.absoluteFilePath();
    entry.draft_lrc_size = info.size();
    entry.draft_lrc_modified = info.lastModified().toUTC();
    // The plain overload sets the mark, redraws the row and schedules the save. For a song already
    // marked the visible state is the same, so only the save is needed.
    if (!entry.drafted) {
        mark_drafted(song);
        return;
    }
    schedule_save();
}

// An empty list may mean no draft, a checked song, or an LRC whose size or time differs from what
// was noted. The kept lines are not deleted on a mismatch, only withheld.
QList<KeptDraftLine> SongQueue::kept_draft(const QString &song) const
{
    const int row = row_of(song);
    if (row < 0 || !m_songs.at(row).drafted || m_songs.at(row).draft_lrc.isEmpty())
        return {};
    const Entry &entry = m_songs.at(row);
    const QFileInfo info(entry.draft_lrc);
    if (!info.isFile() || info.size() != entry.draft_lrc_size || info.lastModified().toUTC() != entry.draft_lrc_modified)
        return {};
    return entry.draft_lines;
}

void SongQueue::mark_checked(const QString &song)
{
    const int row = row_of(song);
    if (row < 0 || !m_songs.at(row).drafted)
        return;
    m_songs[row].drafted = false;
    m_songs[row].draft_lines.clear();
    m_songs[row].draft_lrc.clear();
    emit_row_changed(row);
    schedule_save();
}

// The whole file is checked before the model is touched, so a file that fails leaves the rows as
// they are. A missing file, or a queue without a file name, is no error and also changes nothing.
QString SongQueue::load()
{
    if (m_file.isEmpty() || !QFileInfo::exists(m_file))
        return {};
    QFile file(m_file);
    QString why;
    QJsonArray songs;
    QString current;
    if (!file.open(QIODevice::ReadOnly)) {
        return tr("曲キューのファイル %1 を読めません: %2").arg(QDir::toNativeSeparators(m_file), file.errorString());
    }
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    const QJsonObject root = json.object();
    if (error.error != QJsonParseError::NoError)
        why = tr("JSON として読めません（%1 バイト目: %2）").arg(error.offset).arg(error.errorString());
    else if (!json.isObject() || root.value(u"format"_s).toString() != FORMAT_NAME)
        why = tr("曲キューのファイルではありません");
    else if (root.value(u"version"_s).toInt() != FORMAT_VERSION)
        why = tr("この版では読めない版です（%1）").arg(root.value(u"version"_s).toVariant().toString());
    else if (!root.value(u"songs"_s).isArray())
        why = tr("曲の一覧がありません");
    if (why.isEmpty()) {
        songs = root.value(u"songs"_s).toArray();
        current = root.value(u"current"_s).toString();
        // One item without a path rejects the whole file, rather than losing that song silently at
        // the next save.
        for (const QJsonValue &song : std::as_const(songs)) {
            if (!song.isObject() || song.toObject().value(u"path"_s).toString().isEmpty()) {
                why = tr("曲の項目が読めません");
                break;
            }
        }
    }
    if (!why.isEmpty()) {
        // Set aside, not overwritten: the person may mend it by hand.
        const QString aside =
            m_file + u".unreadable-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s);
        const bool moved = QFile::rename(m_file, aside);
        return tr("曲キューのファイル %1 を読めませんでした（%2）。%3")
            .arg(QDir::toNativeSeparators(m_file), why,
                 moved ? tr("%1 に移しました").arg(QDir::toNativeSeparators(aside)) : tr("そのまま残しています"));
    }

    beginResetModel();
    m_songs.clear();
    m_to_read.clear();
    m_current = -1;
    for (const QJsonValue &song : std::as_const(songs)) {
        const QJsonObject object = song.toObject();
        SongFacts facts = facts_of_json(object);
        // A path listed twice in the file gives one row, the first, with that entry's draft mark.
        // The hash is filled as the loop goes for this test; canonical paths follow in index_rows.
        if (m_row_of_path.contains(facts.path))
            continue;
        Entry entry;
        entry.facts = facts;
        entry.drafted = object.value(u"drafted"_s).toBool(false);
        if (entry.drafted)
            read_kept_draft(object.value(u"draft"_s).toObject(), entry);
        m_songs.append(entry);
        m_row_of_path.insert(facts.path, int(m_songs.size()) - 1);
        if (facts.path == current)
            m_current = int(m_songs.size()) - 1;
    }
    index_rows();
    endResetModel();
    emit current_changed(m_current);
    // The kept facts are shown at once and then compared with the files; those that still match by
    // size and time come back without parsing.
    recheck_all();
    return {};
}

// Stopping the timer first means a direct call also covers a pending write, which then does not
// happen a second time.
QString SongQueue::save()
{
    m_save_timer.stop();
    if (m_file.isEmpty())
        return {};
    QJsonArray songs;
    for (const Entry &entry : std::as_const(m_songs)) {
        QJsonObject song = facts_to_json(entry.facts, entry.drafted);
        if (entry.drafted && !entry.draft_lrc.isEmpty())
            song.insert(u"draft"_s, draft_to_json(entry.draft_lrc, entry.draft_lrc_size, entry.draft_lrc_modified,
                                                  entry.draft_lines));
        songs.append(song);
    }
    QJsonObject root;
    root.insert(u"format"_s, FORMAT_NAME);
    root.insert(u"version"_s, FORMAT_VERSION);
    // The current song is kept by path, not by row, so load finds it even if dropped duplicates
    // shift the rows.
    root.insert(u"current"_s, m_current >= 0 ? QJsonValue(path(m_current)) : QJsonValue(QJsonValue::Null));
    root.insert(u"songs"_s, songs);
    try {
        if (!QDir().mkpath(QFileInfo(m_file).absolutePath()))
            throw UserFacingError(tr("フォルダを作れません: %1").arg(QFileInfo(m_file).absolutePath()));
        write_file_atomically(m_file, QJsonDocument(root).toJson(QJsonDocument::Indented));
    } catch (const UserFacingError &e) {
        return tr("曲キューを保存できませんでした: %1").arg(e.message());
    }
    return {};
}

int SongQueue::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : size();
}

int SongQueue::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : column_count;
}

// The state is given for any column under state_role, which lets NotDoneFilter ask column 0. The
// bold font likewise applies to the whole current row.
QVariant SongQueue::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= size())
        return {};
    const int row = index.row();
    const SongFacts &song = facts(row);
    if (role == state_role)
        return int(state(row));
    if (role == Qt::FontRole && row == m_current) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case name_column:
            return QFileInfo(song.path).fileName();
        case lyrics_column:
            return place_text(song.known ? song.place : LyricsPlace::unknown);
        case state_column:
            return state_text(row);
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (index.column()) {
        case name_column:
            return QDir::toNativeSeparators(song.path);
        case lyrics_column:
            if (!song.read_error.isEmpty())
                return song.read_error;
            return song.lyrics_path.isEmpty() ? QVariant() : QVariant(QDir::toNativeSeparators(song.lyrics_path));
        default:
            return {};
        }
    }
    return {};
}

QVariant SongQueue::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case name_column:
        return tr("曲");
    case lyrics_column:
        return tr("歌詞");
    case state_column:
        return tr("状態");
    default:
        return {};
    }
}

// Facts go along only when known; read_song_facts uses them to skip parsing. The rows must be
// valid, and the paths are copied, so later changes to the rows do not disturb the jobs.
void SongQueue::queue_reads(const QList<int> &rows)
{
    for (int row : rows) {
        const SongFacts &facts = m_songs.at(row).facts;
        m_to_read.append({facts.path, facts.known ? std::optional(facts) : std::nullopt});
    }
    start_reader();
}

// Does nothing while a reader exists. Songs queued meanwhile wait in m_to_read and are started by
// the finished handler, so there are never two readers at once.
void SongQueue::start_reader()
{
    if (m_reader || m_to_read.isEmpty())
        return;
    const auto jobs = std::exchange(m_to_read, {});
    m_in_reader = int(jobs.size());
    m_reader = QThread::create([this, jobs] {
        // Reported in batches, so that a thousand songs are a few changes of the model, not a thousand.
        QList<SongFacts> batch;
        QElapsedTimer since_report;
        since_report.start();
        for (const auto &[song, known] : jobs) {
            if (QThread::currentThread()->isInterruptionRequested())
                return;
            batch.append(read_song_facts(song, known));
            if (since_report.elapsed() >= READ_REPORT_MS) {
                // Queued, so take_facts runs on the model's thread. The exchange hands over the
                // batch and leaves an empty one for the next songs.
                QMetaObject::invokeMethod(this, [this, read = std::exchange(batch, {})] { take_facts(read); },
                                          Qt::QueuedConnection);
                since_report.restart();
            }
        }
        if (!batch.isEmpty())
            QMetaObject::invokeMethod(this, [this, read = std::move(batch)] { take_facts(read); }, Qt::QueuedConnection);
    });
    // With this object as context the handler runs on its thread, after the batches posted earlier
    // by the reader. So all_read() here already sees their facts, and the pointer is cleared
    // before start_reader tests it.
    connect(m_reader, &QThread::finished, this, [this] {
        m_reader->deleteLater();
        m_reader = nullptr;
        m_in_reader = 0;
        if (!m_to_read.isEmpty())
            start_reader();
        else if (all_read())
            emit all_read_now();
    });
    m_reader->start(QThread::LowPriority);
}

// Rows are looked up by path, not by number, since the queue may have been cleared or refilled
// while the reader ran. If no facts differ, nothing is redrawn or saved.
void SongQueue::take_facts(const QList<SongFacts> &read)
{
    m_in_reader = std::max(0, m_in_reader - int(read.size()));
    int first = size();
    int last = -1;
    for (const SongFacts &facts : read) {
        const auto found = m_row_of_path.constFind(facts.path);
        if (found == m_row_of_path.cend())
            continue;
        Entry &entry = m_songs[found.value()];
        if (entry.facts == facts)
            continue;
        entry.facts = facts;
        first = std::min(first, found.value());
        last = std::max(last, found.value());
    }
    if (last < 0)
        return;
    // One signal spans the first to the last changed row, rows between included: changes in rows 3
    // and 9 announce 3 to 9.
    emit dataChanged(index(first, 0), index(last, column_count - 1));
    schedule_save();
}

// The entry is filled only after each line has passed, so a bad one leaves the draft fields at
// their defaults. The drafted mark, set by load, remains, and kept_draft returns nothing because
// the LRC path is empty.
void SongQueue::read_kept_draft(const QJsonObject &draft, Entry &entry)
{
    // A kept draft that is odd in any way is none: the song opens as its file says.
    QList<KeptDraftLine> lines;
    for (const QJsonValue &value : draft.value(u"lines"_s).toArray()) {
        const QJsonObject line = value.toObject();
        const int row = line.value(u"row"_s).toInt(-1);
        const double confidence = line.value(u"confidence"_s).toDouble(-1.0);
        const double ms = line.value(u"ms"_s).toDouble(-1.0);
        if (row < 0 || ms < 0.0 || confidence < 0.0 || confidence > 1.0)
            return;
        lines.append({row, qint64(ms), confidence});
    }
    entry.draft_lines = lines;
    entry.draft_lrc = draft.value(u"lrc"_s).toString();
    entry.draft_lrc_size = qint64(draft.value(u"size"_s).toDouble(-1));
    entry.draft_lrc_modified = time_of_text(draft.value(u"modified"_s).toString());
}

void SongQueue::emit_row_changed(int row)
{
    emit dataChanged(index(row, 0), index(row, column_count - 1));
}

void SongQueue::schedule_save()
{
    if (!m_file.isEmpty())
        m_save_timer.start();
}

// The rows are filtered again only on a real change of the switch.
void NotDoneFilter::set_only_not_done(bool on)
{
    if (on == m_only_not_done)
        return;
    m_only_not_done = on;
    invalidateFilter();
}

// Asks through the model's state_role, so the filter follows the same rules as the state column;
// songs that are missing or still being read pass as not done.
bool NotDoneFilter::filterAcceptsRow(int source_row, const QModelIndex &source_parent) const
{
    if (!m_only_not_done)
        return true;
    const QModelIndex index = sourceModel()->index(source_row, 0, source_parent);
    return SongState(index.data(SongQueue::state_role).toInt()) != SongState::done;
}

} // namespace tavrinel
