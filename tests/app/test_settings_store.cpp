// The settings record read from a store: a missing key, or a value edited by
// hand into something that does not read as its kind, gives the record's own
// default for that key and leaves every other setting as stored.

#include "app/settings_store.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

class TestSettingsStore : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QSettings store(const QString &name) { return QSettings(dir.filePath(name), QSettings::IniFormat); }

    // The record read from an empty store: the defaults, the folders at home.
    static Settings defaults()
    {
        Settings expected;
        expected.last_audio_dir = QDir::homePath();
        expected.last_lyrics_dir = QDir::homePath();
        return expected;
    }

private slots:
    void an_empty_store_gives_the_defaults()
    {
        QSettings empty = store(u"empty.ini"_s);
        QCOMPARE(read_settings(empty), defaults());
    }

    void an_unreadable_value_gives_that_key_its_default_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("volume: not a number") << settings_keys::volume << u"loud"_s;
        QTest::newRow("font size: not a number") << settings_keys::lyrics_font_size << u"12pt"_s;
        QTest::newRow("follow: neither true nor false") << settings_keys::auto_follow_lyrics << u"maybe"_s;
        QTest::newRow("trim: neither true nor false") << settings_keys::trim_whitespace << u"yes please"_s;
        QTest::newRow("lead-in: not a number") << settings_keys::replay_lead_in_ms << u"1s"_s;
        QTest::newRow("stamp delay: not a number") << settings_keys::stamp_delay_ms << u"-"_s;
        QTest::newRow("spectrogram: neither true nor false") << settings_keys::show_spectrogram << u"on"_s;
        QTest::newRow("snap: neither true nor false") << settings_keys::snap_stamps_to_onsets << u"2"_s;
        QTest::newRow("snap window: not a number") << settings_keys::snap_window_ms << u"120 ms"_s;
    }
    void an_unreadable_value_gives_that_key_its_default()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QSettings edited = store(u"edited-%1.ini"_s.arg(key));
        // Every setting stored with a value other than its default...
        Settings chosen = defaults();
        chosen.volume = 40;
        chosen.lyrics_font_size = 20;
        chosen.auto_follow_lyrics = !chosen.auto_follow_lyrics;
        chosen.trim_whitespace = !chosen.trim_whitespace;
        chosen.replay_lead_in_ms = 2500;
        chosen.stamp_delay_ms = 35;
        chosen.show_spectrogram = !chosen.show_spectrogram;
        chosen.snap_stamps_to_onsets = !chosen.snap_stamps_to_onsets;
        chosen.snap_window_ms = 200;
        write_settings(edited, chosen, changed_settings(defaults(), chosen));
        // ...then one edited by hand into nonsense.
        edited.setValue(key, stored);

        const Settings read = read_settings(edited);

        QCOMPARE(changed_settings(chosen, read), QStringList{key});
        QCOMPARE(changed_settings(defaults(), read).contains(key), false);
    }
};

// The keys are read against the platform's own, which needs the GUI application.
QTEST_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
