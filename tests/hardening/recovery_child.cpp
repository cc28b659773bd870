// Helper process of the recovery kill test: the real window (offscreen)
// opens a song and lyrics, stamps two lines and retitles them, and once the
// recovery file holds that work prints "state <base64 of it>". It then makes
// one more change, prints "unsaved" straight away, well inside the autosave's
// two seconds, and waits to be killed.
//
//   recovery_child SONG LYRICS

#include "app/main_window.h"
#include "lyrics/recovery_autosave.h"
#include "lyrics/recovery_file.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

using namespace tavrinel;

namespace {

RecoverySnapshot held_by(MainWindow &window)
{
    return RecoverySnapshot{window.lyric_lines(), window.lyrics_document().metadata(), window.song_session().path(), {}};
}

bool file_holds(MainWindow &window)
{
    const QString path = window.recovery_autosave().file_path();
    if (!QFileInfo::exists(path))
        return false;
    try {
        RecoverySnapshot written = read_recovery_file(path);
        written.saved_at = {};
        return written == held_by(window);
    } catch (const UserFacingError &) {
        return false;
    }
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: recovery_child SONG LYRICS\n");
        return 2;
    }
    test::WindowUnderTest t = test::make_window();
    MainWindow &window = *t.window;
    window.show();
    if (!test::open_song(t.dialogs, window, args[1])) {
        std::fprintf(stderr, "the song did not open\n");
        return 2;
    }
    t.dialogs->file_answers.enqueue(args[2]);
    window.open_lyrics();

    test::set_current_row(window, 0);
    window.song_session().player().set_time_ms(1000);
    window.stamp_time();
    window.song_session().player().set_time_ms(2500);
    window.stamp_time();
    auto *title = test::child<QLineEdit>(window, "ti");
    title->setText(QStringLiteral("消えない題名"));
    emit title->editingFinished();
    if (!QTest::qWaitFor([&] { return file_holds(window); }, 30000)) {
        std::fprintf(stderr, "the recovery file never held the work\n");
        return 1;
    }
    RecoverySnapshot state = held_by(window);
    state.saved_at = QDateTime::currentDateTimeUtc(); // the test compares all but the time
    say("state " + encode_recovery(state).toBase64());

    test::set_current_row(window, 3);
    window.delete_line();
    say("unsaved");
    return app.exec();
}
