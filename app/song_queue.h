#pragma once

// The songs of an album (or any list of songs) timed one after the other:
// each song with where its lyrics are and how far they are timed, which one
// is being timed now, the next and the previous one, and a file that keeps it
// all over a restart. What a song's files hold is read off the GUI thread; a
// song is shown at once and its state follows. A file that changed since it
// was read is read again, one that vanished is shown as missing: nothing kept
// is trusted without a look at the file's size and time.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class QJsonObject;
class QThread;

namespace tavrinel {

// Where a song's lyrics are.
enum class LyricsPlace { unknown, none, lrc, txt, tags };

// What is known of one song's files; unknown (known == false) until read.
struct SongFacts {
    QString path;
    bool known = false;
    bool present = true;
    qint64 size = -1;
    QDateTime modified;
    LyricsPlace place = LyricsPlace::unknown;
    QString lyrics_path; // the .lrc or .txt beside the song; empty for tags or none
    qint64 lyrics_size = -1;
    QDateTime lyrics_modified;
    int lines = 0;   // lyric lines (blank lines and bare stamps are none)
    int stamped = 0; // of them, those that begin with a stamp
    QString read_error; // why the lyrics could not be read; empty when they could

    bool operator==(const SongFacts &) const = default;
};

// A drafted line as the queue keeps it until the person has checked the
// song: its row among the lyric lines, the drafted stamp and how sure the
// draft was (0..1).
struct KeptDraftLine {
    int row = 0;
    qint64 ms = 0;
    double confidence = 0.0;

    bool operator==(const KeptDraftLine &) const = default;
};

// How far a song is.
enum class SongState { reading, missing, no_lyrics, unstamped, partly_stamped, drafted, done };

// A song's lyrics as the person has them now: the state follows them.
struct LyricsProgress {
    int lines = 0;
    int stamped = 0;
    bool saved = true;
};

// The lyric lines of lines and how many of them begin with a stamp.
[[nodiscard]] LyricsProgress count_stamped_lines(const QStringList &lines);

// The first lyric line without a stamp, where timing goes on; nothing when
// every lyric line has one.
[[nodiscard]] std::optional<int> first_unstamped_line(const QStringList &lines);

// What song's files hold, read now; known facts are kept when neither the
// song nor its lyrics file changed size or time and no lyrics file came or
// went beside it. Safe to call off the GUI thread.
[[nodiscard]] SongFacts read_song_facts(const QString &song, const std::optional<SongFacts> &known = std::nullopt);

class SongQueue : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { name_column, lyrics_column, state_column, column_count };
    // The state of a row as a number (SongState), for filters and tests.
    static constexpr int state_role = Qt::UserRole + 1;

    // file: where the queue is kept; empty keeps it nowhere.
    explicit SongQueue(const QString &file = {}, QObject *parent = nullptr);
    // Waits for a read still running.
    ~SongQueue() override;

    // ---- the songs
    // Adds the songs not yet in the queue at its end; the count added.
    int add_songs(const QStringList &songs);
    void clear();
    [[nodiscard]] int size() const { return int(m_songs.size()); }
    [[nodiscard]] bool isEmpty() const { return m_songs.isEmpty(); }
    [[nodiscard]] const SongFacts &facts(int row) const { return m_songs.at(row).facts; }
    [[nodiscard]] QString path(int row) const { return m_songs.at(row).facts.path; }
    [[nodiscard]] int row_of(const QString &song) const;
    [[nodiscard]] SongState state(int row) const;
    // "12 / 40 行" and the like.
    [[nodiscard]] static QString state_text(SongState state, int lines, int stamped);
    [[nodiscard]] QString state_text(int row) const;
    [[nodiscard]] static QString place_text(LyricsPlace place);
    // Whether every song's files have been read.
    [[nodiscard]] bool all_read() const;

    // ---- the song being timed
    [[nodiscard]] int current() const { return m_current; }
    void set_current(int row);
    // The song after (direction > 0) or before row that may be opened: a
    // missing song is passed over, and so is a done one when only_not_done.
    // Nothing at either end.
    [[nodiscard]] std::optional<int> step(int row, int direction, bool only_not_done) const;

    // ---- what the window tells of the song being timed
    // The lyrics of song as they are now (stamped, saved or not).
    void note_progress(const QString &song, const LyricsProgress &progress);
    // Reads the song's files again (after a save, before opening it).
    void recheck(int row);
    // Reads every song's files again.
    void recheck_all();
    // A draft of the song's stamps was made, not yet checked by the person;
    // checked ends it.
    void mark_drafted(const QString &song);
    // The same, keeping the drafted lines of the LRC lrc as it is now (its
    // size and time), for the review when the song is opened.
    void mark_drafted(const QString &song, const QList<KeptDraftLine> &lines, const QString &lrc);
    void mark_checked(const QString &song);
    // The drafted lines kept for song while its LRC is unchanged since; none
    // once it changed, vanished or the song was checked.
    [[nodiscard]] QList<KeptDraftLine> kept_draft(const QString &song) const;
    [[nodiscard]] bool drafted(int row) const { return m_songs.at(row).drafted; }

    // ---- the file
    [[nodiscard]] const QString &file() const { return m_file; }
    // Reads the queue from its file and then each song's files again; a
    // missing file is an empty queue. A file that is not one the queue
    // wrote is set aside under another name (nothing is lost) and the
    // message says so; empty when all went well.
    [[nodiscard]] QString load();
    // Writes the queue now (it is also written a moment after each change);
    // the error in words, empty when written.
    QString save();

    // ---- the model
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void current_changed(int row);
    // Every song added or rechecked so far has been read.
    void all_read_now();
    // The queue file could not be written.
    void save_failed(const QString &message);

private:
    struct Entry {
        SongFacts facts;
        bool drafted = false;
        // The lyrics in the window, while they differ from the file.
        std::optional<LyricsProgress> unsaved;
        // The drafted lines and the LRC they were written into.
        QList<KeptDraftLine> draft_lines;
        QString draft_lrc;
        qint64 draft_lrc_size = -1;
        QDateTime draft_lrc_modified;
    };

    static void read_kept_draft(const QJsonObject &draft, Entry &entry);
    void queue_reads(const QList<int> &rows);
    void start_reader();
    void take_facts(const QList<SongFacts> &read);
    // The rows by path, and by the path the file system resolves it to.
    void index_rows();
    void index_row(int row);
    void emit_row_changed(int row);
    void schedule_save();

    QString m_file;
    QList<Entry> m_songs;
    QHash<QString, int> m_row_of_path;
    QHash<QString, int> m_row_of_canonical;
    int m_current = -1;
    // Songs waiting for a read, with what was known of them.
    QList<std::pair<QString, std::optional<SongFacts>>> m_to_read;
    // Songs handed to the running reader and not yet reported.
    int m_in_reader = 0;
    QThread *m_reader = nullptr;
    QTimer m_save_timer;
};

// The queue's rows, all or only the songs not done.
class NotDoneFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void set_only_not_done(bool on);
    [[nodiscard]] bool only_not_done() const { return m_only_not_done; }

protected:
    [[nodiscard]] bool filterAcceptsRow(int source_row, const QModelIndex &source_parent) const override;

private:
    bool m_only_not_done = false;
};

} // namespace tavrinel
