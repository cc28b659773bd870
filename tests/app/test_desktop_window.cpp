// The window as a desktop program: files dropped on it (and refused), the
// matching song or lyrics beside an opened file, the unsaved-changes question
// before a drop replaces the lyrics, a window that fits a laptop screen, and
// its size and place remembered across runs.

#include "app/main_window.h"
#include "app/open_arguments.h"
#include "app/settings_store.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using Choice = tavrinel::UserDialogs::SaveChoice;

namespace {

// The offscreen screen of this test, the size of a small laptop's.
constexpr QSize laptop_screen(1366, 768);

} // namespace

class TestDesktopWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    [[nodiscard]] QString file(const QString &name) const { return m_dir.filePath(name); }

    // A shown window holding the lyrics "before"; modified when asked.
    [[nodiscard]] static bool prepare(test::WindowUnderTest &t, const QString &lyrics, bool modified)
    {
        if (!test::show_exposed(*t.window))
            return false;
        if (!lyrics.isEmpty()) {
            t.dialogs->file_answers.enqueue(lyrics);
            t.window->open_lyrics();
        }
        if (modified) {
            test::set_current_row(*t.window, 0);
            t.window->insert_line();
        }
        t.dialogs->asked.clear();
        return t.window->isWindowModified() == modified;
    }

    // Drags the URLs over the window and drops them; whether the drag was accepted.
    static bool drag_and_drop(MainWindow &window, const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint middle = window.rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        return accepted;
    }

    [[nodiscard]] QList<QUrl> urls(const QStringList &names) const
    {
        QList<QUrl> result;
        for (const QString &name : names)
            result.append(name.contains(u"://"_s) ? QUrl(name) : QUrl::fromLocalFile(file(name)));
        return result;
    }

    static QString loaded_song(MainWindow &window)
    {
        const std::optional<QString> path = window.song_session().path();
        return path ? QFileInfo(*path).fileName() : QString();
    }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(m_dir.isValid());
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), laptop_screen);
        test::make_tone(file(u"song.wav"_s), 2.0);
        QVERIFY(QFile::copy(file(u"song.wav"_s), file(u"other.WAV"_s)));
        QVERIFY(QFile::copy(file(u"song.wav"_s), file(u"tune.wav"_s)));
        QVERIFY(test::write_all(file(u"before.txt"_s), "before one\nbefore two\n"));
        QVERIFY(test::write_all(file(u"words.lrc"_s), "[ti:Words]\n[00:01.00]one\n[00:02.00]two\n"));
        QVERIFY(test::write_all(file(u"tune.lrc"_s), "[00:00.50]tune line\n"));
        QVERIFY(test::write_all(file(u"tune.txt"_s), "not this one\n"));
        QVERIFY(QDir(m_dir.path()).mkdir(u"folder"_s));
    }
    void init() { test::store().clear(); }

    void drops_data()
    {
        QTest::addColumn<QStringList>("dropped"); // files of the fixture, or URLs
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("song");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("status"); // a part of the status message
        const QStringList before{u"before one"_s, u"before two"_s};
        const QStringList words{u"[00:01.00]one"_s, u"[00:02.00]two"_s};
        QTest::newRow("a song") << QStringList{u"song.wav"_s} << true << u"song.wav"_s << before << u"song.wav"_s;
        QTest::newRow("a song, extension in capitals") << QStringList{u"other.WAV"_s} << true << u"other.WAV"_s
                                                       << before << u"other.WAV"_s;
        QTest::newRow("lyrics") << QStringList{u"words.lrc"_s} << true << QString() << words << u"words.lrc"_s;
        QTest::newRow("song and lyrics") << QStringList{u"words.lrc"_s, u"song.wav"_s} << true << u"song.wav"_s
                                         << words << u"words.lrc"_s;
        QTest::newRow("a folder") << QStringList{u"folder"_s} << false << QString() << before << u"フォルダ"_s;
        QTest::newRow("a missing file") << QStringList{u"gone.lrc"_s} << false << QString() << before
                                        << u"gone.lrc"_s;
        QTest::newRow("two songs") << QStringList{u"song.wav"_s, u"tune.wav"_s} << false << QString() << before
                                   << u"曲は一度に一つだけ"_s;
        QTest::newRow("a web address") << QStringList{u"https://example.com/song.mp3"_s} << false << QString()
                                       << before << u"ローカルのファイルではありません"_s;
        QTest::newRow("lyrics with a web address") << QStringList{u"words.lrc"_s, u"ftp://example.com/a.wav"_s}
                                                   << false << QString() << before << u"ローカル"_s;
    }
    void drops()
    {
        QFETCH(QStringList, dropped);
        QFETCH(bool, accepted);
        QFETCH(QString, song);
        QFETCH(QStringList, lines);
        QFETCH(QString, status);
        auto t = test::make_window();
        QVERIFY(prepare(t, file(u"before.txt"_s), false));

        QCOMPARE(drag_and_drop(*t.window, urls(dropped)), accepted);
        QCOMPARE(loaded_song(*t.window), song);
        CHECK_LINES(*t.window, lines);
        QVERIFY2(test::status_text(*t.window).contains(status), qPrintable(test::status_text(*t.window)));
        QVERIFY(!t.window->isWindowModified());
        QCOMPARE(t.dialogs->asked.size(), 0);
    }

    void drop_settles_unsaved_changes_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QList<Choice>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("song");
        QTest::newRow("cancel keeps the lyrics and opens no song")
            << QStringList{u"words.lrc"_s, u"song.wav"_s} << QList<Choice>{Choice::Cancel} << 1 << false << QString();
        QTest::newRow("discard opens both") << QStringList{u"words.lrc"_s, u"song.wav"_s}
                                            << QList<Choice>{Choice::Discard} << 1 << true << u"song.wav"_s;
        QTest::newRow("a song alone replaces no lyrics: no question")
            << QStringList{u"song.wav"_s} << QList<Choice>{} << 0 << false << u"song.wav"_s;
    }
    void drop_settles_unsaved_changes()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QList<Choice>, answers);
        QFETCH(int, questions);
        QFETCH(bool, replaced);
        QFETCH(QString, song);
        auto t = test::make_window();
        QVERIFY(prepare(t, file(u"before.txt"_s), true));
        const QStringList modified_lines = t.window->lyric_lines();
        t.dialogs->save_changes_answers.append(answers);

        QVERIFY(drag_and_drop(*t.window, urls(dropped)));
        QCOMPARE(t.dialogs->count(u"save-changes"_s), questions);
        QCOMPARE(loaded_song(*t.window), song);
        if (replaced) {
            CHECK_LINES(*t.window, (QStringList{u"[00:01.00]one"_s, u"[00:02.00]two"_s}));
            QVERIFY(!t.window->isWindowModified());
        } else {
            CHECK_LINES(*t.window, modified_lines);
            QVERIFY(t.window->isWindowModified());
        }
    }

    // A screen reader hears what the whole-song view shows, not the hint that
    // stays under the song's picture.
    void overview_speaks_what_it_shows()
    {
        // Too near the black background to be recoloured: a redraw decodes the song again.
        test::store().setValue(u"wave_color"_s, u"#202020"_s);
        auto t = test::make_window();
        auto *view = test::child<QWidget>(*t.window, "wave_label");
        // What a screen reader asks the view for.
        const auto heard = [view] {
            QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(view);
            return spoken ? QStringList{spoken->text(QAccessible::Name), spoken->text(QAccessible::Description)}
                          : QStringList();
        };
        const QStringList no_song{u"曲全体の波形: 曲がまだありません"_s,
                                  u"「音楽ファイルを開く」か、曲のファイルをここにドロップしてください。"_s};
        QCOMPARE(heard(), no_song);

        const QString song = file(u"spoken.wav"_s);
        QVERIFY(QFile::copy(file(u"song.wav"_s), song));
        t.dialogs->file_answers.enqueue(song);
        t.window->open_audio();
        QCOMPARE(heard(), (QStringList{u"曲全体の波形: spoken.wav を描画中"_s, u"波形を描画中..."_s}));
        QTRY_VERIFY_WITH_TIMEOUT(t.window->song_session().picture().has_value(), 60000);
        QCOMPARE(heard(), (QStringList{u"曲全体の波形: spoken.wav"_s, u"クリックした位置へ再生位置を移します"_s}));

        // The song's file is gone when a new colour asks for a new picture.
        QVERIFY(QFile::remove(song));
        t.dialogs->modal_handler = [script = t.dialogs](QDialog &d) {
            script->colour_answers.enqueue(QColor(0xff, 0x88, 0x00));
            test::child<QPushButton>(d, "btn_wave")->click();
            d.accept();
            return d.result();
        };
        t.window->open_settings();
        QTRY_COMPARE_WITH_TIMEOUT(heard().value(0), u"曲全体の波形: spoken.wav を描画できません"_s, 20000);
        QVERIFY2(heard().value(1).startsWith(u"描画エラー: "_s), qPrintable(heard().value(1)));
        QCOMPARE(heard().value(1), test::status_text(*t.window)); // what the status bar said

        // A file that is no song at all leaves the open song, and the view
        // says what it said before.
        const QStringList before = heard();
        QVERIFY(test::write_all(file(u"noise.wav"_s), "no song in here"));
        t.dialogs->file_answers.enqueue(file(u"noise.wav"_s));
        t.window->open_audio();
        QTRY_COMPARE_WITH_TIMEOUT(test::status_text(*t.window),
                                  u"音声ファイルを読めません: noise.wav（音声として読み取れない形式です）。spoken.wav を開いたままにします"_s,
                                  20000);
        QCOMPARE(heard(), before);
    }

    void opens_matching_file_data()
    {
        QTest::addColumn<QString>("opened");  // through the open dialog of its kind
        QTest::addColumn<QString>("lyrics_first"); // lyrics loaded before, or empty
        QTest::addColumn<QString>("song");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("status");
        QTest::newRow("song brings its lrc") << u"tune.wav"_s << QString() << u"tune.wav"_s
                                             << QStringList{u"[00:00.50]tune line"_s} << u"tune.lrc"_s;
        QTest::newRow("song keeps lyrics already loaded")
            << u"tune.wav"_s << u"before.txt"_s << u"tune.wav"_s
            << QStringList{u"before one"_s, u"before two"_s} << QString();
        QTest::newRow("song without lyrics beside") << u"song.wav"_s << QString() << u"song.wav"_s << QStringList{}
                                                    << QString();
        QTest::newRow("lyrics bring their song") << u"tune.lrc"_s << QString() << u"tune.wav"_s
                                                 << QStringList{u"[00:00.50]tune line"_s} << u"tune.wav"_s;
        QTest::newRow("lyrics without a song beside")
            << u"words.lrc"_s << QString() << QString() << QStringList{u"[00:01.00]one"_s, u"[00:02.00]two"_s}
            << QString();
    }
    void opens_matching_file()
    {
        QFETCH(QString, opened);
        QFETCH(QString, lyrics_first);
        QFETCH(QString, song);
        QFETCH(QStringList, lines);
        QFETCH(QString, status);
        auto t = test::make_window();
        QVERIFY(prepare(t, lyrics_first.isEmpty() ? QString() : file(lyrics_first), false));
        t.window->statusBar()->clearMessage();

        t.dialogs->file_answers.enqueue(file(opened));
        if (has_audio_extension(opened))
            t.window->open_audio();
        else
            t.window->open_lyrics();
        QCOMPARE(loaded_song(*t.window), song);
        CHECK_LINES(*t.window, lines);
        QVERIFY(!t.window->isWindowModified());
        const QString shown = test::status_text(*t.window);
        QVERIFY2(status.isEmpty() ? !shown.contains(u"同じ名前"_s) : shown.contains(u"同じ名前"_s) && shown.contains(status),
                 qPrintable(shown));
    }

    void fits_the_laptop_screen_data()
    {
        QTest::addColumn<int>("font_size");
        QTest::newRow("default font") << SettingsDefaults::lyrics_font_size;
        QTest::newRow("large lyrics font") << 24;
    }
    void fits_the_laptop_screen()
    {
        QFETCH(int, font_size);
        test::store().setValue(settings_keys::lyrics_font_size, font_size);
        auto t = test::make_window();
        t.window->fit_to_screen();
        QVERIFY(test::show_exposed(*t.window));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Room for a title bar and a panel: the whole window must still work.
        const QSize room = screen.size() - QSize(32, 64);
        const QSize smallest = t.window->minimumSizeHint().expandedTo(t.window->minimumSize());
        QVERIFY2(smallest.width() <= room.width() && smallest.height() <= room.height(),
                 qPrintable(u"%1x%2"_s.arg(smallest.width()).arg(smallest.height())));
        QVERIFY2(screen.contains(t.window->frameGeometry()),
                 qPrintable(u"%1x%2"_s.arg(t.window->frameGeometry().width()).arg(t.window->frameGeometry().height())));
        const auto place = [&](const char *name) {
            // The part drawn on screen: a scrolled pane clips its children.
            auto *widget = test::child<QWidget>(*t.window, name);
            const QRect shown = widget->visibleRegion().boundingRect();
            return shown.translated(widget->mapTo(t.window.get(), QPoint(0, 0)));
        };
        const char *const controls[] = {"wave_label",    "slider",      "time_label", "btn_play_pause",
                                        "btn_rate_up",   "rate_input",  "volume_slider", "meta_box",
                                        "footer"};
        // At the size it opens with, every control is there in full.
        if (font_size == SettingsDefaults::lyrics_font_size) {
            for (const char *name : controls)
                QCOMPARE(place(name).size(), test::child<QWidget>(*t.window, name)->size());
        }
        // Laid out at its smallest, no control is drawn over another, and
        // the footer and the status bar stay inside the window.
        t.window->resize(smallest);
        QTRY_COMPARE(t.window->size(), smallest);
        for (std::size_t i = 0; i < std::size(controls); ++i) {
            for (std::size_t j = i + 1; j < std::size(controls); ++j)
                QVERIFY2(!place(controls[i]).intersects(place(controls[j])),
                         qPrintable(QString::fromUtf8(controls[i]) + u" over "_s + QString::fromUtf8(controls[j])));
        }
        QVERIFY(t.window->rect().contains(place("footer")));
        QVERIFY(t.window->rect().contains(place("status")));
        QVERIFY(!place("list_view").isEmpty());
    }

    void remembers_its_place_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("restored");
        QTest::newRow("a place on the screen") << QRect(40, 30, 1100, 680) << true;
        QTest::newRow("a place on a monitor now gone") << QRect(2000, 100, 1100, 680) << false;
        QTest::newRow("larger than the screen") << QRect(0, 0, 1800, 1000) << false;
    }
    void remembers_its_place()
    {
        QFETCH(QRect, saved);
        QFETCH(bool, restored);
        int left_width = 0;
        {
            auto first = test::make_window();
            QVERIFY(test::show_exposed(*first.window));
            first.window->setGeometry(saved);
            auto *splitter = test::child<QSplitter>(*first.window, "hsplitter");
            splitter->setSizes({500, 600});
            left_width = splitter->sizes().at(0);
            QVERIFY(first.window->close());
        }
        auto second = test::make_window();
        second.window->fit_to_screen();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        if (restored) {
            QCOMPARE(second.window->geometry(), saved);
        } else {
            QVERIFY(second.window->geometry() != saved);
            QVERIFY(screen.contains(second.window->geometry()));
        }
        QVERIFY(test::show_exposed(*second.window));
        const QList<int> sizes = test::child<QSplitter>(*second.window, "hsplitter")->sizes();
        QCOMPARE(sizes.size(), 2);
        if (restored)
            QCOMPARE(sizes.at(0), left_width);
    }
};

int main(int argc, char *argv[])
{
    // One offscreen screen of a small laptop's size.
    QTemporaryDir config_dir;
    const QString config = config_dir.filePath(u"screens.json"_s);
    if (!tavrinel::test::write_all(config, R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366,
        "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})"))
        return 1;
    qputenv("QT_QPA_PLATFORM", (u"offscreen:configfile="_s + config).toUtf8());
    QApplication app(argc, argv);
    TestDesktopWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_desktop_window.moc"
