/*
 * Moves settings between a QSettings store and the typed Settings record. One table, FIELDS, pairs
 * each store key with the record member that holds it; reading, writing, comparing and key lookup
 * walk that table, so a new member takes part only once it has a row there. The member's type
 * picks how it is read or written. Key bindings differ in form: they fill a group of entries, one
 * per changed command, and are checked against each other after loading.
 */
#include "app/settings_store.h"

#include <QDir>

#include <algorithm>
#include <optional>

#include <variant>

namespace tavrinel {

// Goes through text, so a number stored as text or as a number reads the same: " 12 " gives 12,
// while "12.5", an empty text or a number too large for int gives the default.
int read_int_setting(const QSettings &settings, const QString &key, int default_value)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return default_value;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : default_value;
}

// A store may hand back a real bool or, as an INI file does, text. " TRUE " and "1" give true, "0"
// gives false and "yes" gives the default.
bool read_bool_setting(const QSettings &settings, const QString &key, bool default_value)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return default_value;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return default_value;
}

// Only a missing key gives the default; a stored empty text stays empty.
QString read_text_setting(const QSettings &settings, const QString &key, const QString &default_value)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return default_value;
    return value.toString();
}

namespace {

// One stored key: empty for a place left without a key, nothing for a text
// that is not one key.
std::optional<QKeySequence> stored_key(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QKeySequence();
    const QKeySequence key = QKeySequence::fromString(trimmed, QKeySequence::PortableText);
    // The count is tested first, since key[0] needs at least one key. It also turns away a
    // sequence of several strokes.
    if (key.count() != 1 || key[0].key() == Qt::Key_unknown)
        return std::nullopt;
    return key;
}

// Whether one of the command's keys may not be where it is.
bool takes_a_refused_key(const KeyBindings &bindings, CommandId id)
{
    const QList<QKeySequence> keys = bindings.chosen.value(id);
    for (qsizetype slot = 0; slot < keys.size(); ++slot) {
        if (!key_refusal(bindings, id, slot, keys.at(slot), QStringLiteral("Ctrl")).isEmpty())
            return true;
    }
    return false;
}

} // namespace

KeyBindings read_key_bindings(const QSettings &store)
{
    KeyBindings bindings;
    for (const Command &row : command_table()) {
        const QString key = settings_keys::keys + QLatin1Char('/') + row.name;
        if (!store.contains(key))
            continue;
        const QVariant value = store.value(key);
        // QSettings returns an INI value with commas as a list or, when it was quoted, as one
        // text. "F7, F8" ends as two texts either way, and stored_key() trims the blank.
        const QStringList texts = value.typeId() == QMetaType::QStringList
                                      ? value.toStringList()
                                      : value.toString().split(QLatin1Char(','));
        const qsizetype places = key_slots(row).size();
        QList<QKeySequence> keys;
        for (const QString &text : texts) {
            if (const std::optional<QKeySequence> one = stored_key(text))
                keys.append(*one);
        }
        // Both counts matter. For a command with two places, F7, F8 and a third text that is no
        // key leave two keys out of three texts; the second test alone would let that pass.
        if (keys.size() == texts.size() && keys.size() == places)
            bindings.chosen.insert(row.id, keys);
    }
    // Keys that clash are left out, one command at a time and the first in
    // the table first, until none does.
    for (bool left_out = true; left_out;) {
        left_out = false;
        for (auto it = bindings.chosen.keyBegin(); it != bindings.chosen.keyEnd(); ++it) {
            if (takes_a_refused_key(bindings, *it)) {
                // Dropping a command puts it back on its default keys, which can change the
                // verdict on the others, and the removal invalidates the iterator. So the search
                // starts over; each such round removes one entry, so it ends.
                bindings.chosen.remove(*it);
                left_out = true;
                break;
            }
        }
    }
    return bindings;
}

void write_key_bindings(QSettings &store, const KeyBindings &bindings)
{
    // The whole group goes first, so a command that is back on its default keys leaves no old
    // entry behind.
    store.remove(settings_keys::keys);
    for (auto it = bindings.chosen.cbegin(); it != bindings.chosen.cend(); ++it) {
        QStringList texts;
        for (const QKeySequence &key : it.value())
            texts.append(key.toString(QKeySequence::PortableText));
        const QString name = settings_keys::keys + QLatin1Char('/') + command(it.key()).name;
        if (texts.size() == 1)
            store.setValue(name, texts.constFirst());
        else
            store.setValue(name, texts);
    }
}

namespace {

using Member = std::variant<int Settings::*, bool Settings::*, QString Settings::*, QRect Settings::*,
                            QByteArray Settings::*, KeyBindings Settings::*>;

// key is a reference, so a row may only name a constant that lives as long as the table, as those
// in settings_keys do.
struct Field {
    const QString &key;
    Member member;
};

// Every key with the field that holds it.
const Field FIELDS[] = {
    {settings_keys::volume, &Settings::volume},
    {settings_keys::auto_follow_lyrics, &Settings::auto_follow_lyrics},
    {settings_keys::lyrics_font_size, &Settings::lyrics_font_size},
    {settings_keys::last_audio_dir, &Settings::last_audio_dir},
    {settings_keys::last_lyrics_dir, &Settings::last_lyrics_dir},
    {settings_keys::wave_color, &Settings::wave_color},
    {settings_keys::wave_bg_color, &Settings::wave_bg_color},
    {settings_keys::trim_whitespace, &Settings::trim_whitespace},
    {settings_keys::trim_trailing_whitespace, &Settings::trim_trailing_whitespace},
    {settings_keys::newline, &Settings::newline},
    {settings_keys::ask_save_path, &Settings::ask_save_path},
    {settings_keys::last_save_txt_dir, &Settings::last_save_txt_dir},
    {settings_keys::last_save_lrc_dir, &Settings::last_save_lrc_dir},
    {settings_keys::last_export_dir, &Settings::last_export_dir},
    {settings_keys::window_geometry, &Settings::window_geometry},
    {settings_keys::splitter_state, &Settings::splitter_state},
    {settings_keys::detail_splitter_state, &Settings::detail_splitter_state},
    {settings_keys::replay_lead_in_ms, &Settings::replay_lead_in_ms},
    {settings_keys::stamp_delay_ms, &Settings::stamp_delay_ms},
    {settings_keys::lrc_without_word_tags, &Settings::lrc_without_word_tags},
    {settings_keys::hide_word_tags, &Settings::hide_word_tags},
    {settings_keys::show_spectrogram, &Settings::show_spectrogram},
    {settings_keys::show_song_queue, &Settings::show_song_queue},
    {settings_keys::snap_stamps_to_onsets, &Settings::snap_stamps_to_onsets},
    {settings_keys::snap_window_ms, &Settings::snap_window_ms},
    {settings_keys::word_split, &Settings::word_split},
    {settings_keys::language, &Settings::language},
    {settings_keys::keys, &Settings::keys},
};

// qFatal ends the program, so no return follows it; callers may only ask for keys that have a row.
const Field &field_of(const QString &key)
{
    for (const Field &field : FIELDS) {
        if (field.key == key)
            return field;
    }
    qFatal("no setting %s", qPrintable(key));
}

} // namespace

Settings read_settings(const QSettings &store)
{
    Settings settings;
    // Set before the loop, because the readers take the member's present value as their default.
    // The save and export folders get no such start and stay empty until one is stored.
    settings.last_audio_dir = QDir::homePath();
    settings.last_lyrics_dir = QDir::homePath();
    for (const Field &field : FIELDS) {
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(settings.*member)>;
                Value &value = settings.*member;
                // The branch has to be chosen at compile time, since each assigns a type that need
                // not fit the other members. Rectangles and byte arrays come to the last one.
                if constexpr (std::is_same_v<Value, int>)
                    value = read_int_setting(store, field.key, value);
                else if constexpr (std::is_same_v<Value, bool>)
                    value = read_bool_setting(store, field.key, value);
                else if constexpr (std::is_same_v<Value, QString>)
                    value = read_text_setting(store, field.key, value);
                else if constexpr (std::is_same_v<Value, KeyBindings>)
                    value = read_key_bindings(store);
                else if (store.contains(field.key))
                    value = store.value(field.key).value<Value>();
            },
            field.member);
    }
    // A stored 200 becomes 48 and a stored 3 becomes 8.
    settings.lyrics_font_size = std::clamp(settings.lyrics_font_size, SettingsLimits::lyrics_font_size_min,
                                           SettingsLimits::lyrics_font_size_max);
    return settings;
}

// Entries not named in keys are left untouched in the store, so passing the list from
// changed_settings() writes just what differs.
void write_settings(QSettings &store, const Settings &settings, const QStringList &keys)
{
    for (const QString &key : keys) {
        std::visit(
            [&](auto member) {
                // settings is const, so the member's type carries const and a reference; both are
                // stripped, or this comparison would never hold.
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(settings.*member)>, KeyBindings>)
                    write_key_bindings(store, settings.*member);
                else
                    store.setValue(key, settings.*member);
            },
            field_of(key).member);
    }
}

QString settings_key_of(QString Settings::*member)
{
    for (const Field &field : FIELDS) {
        if (const auto *text = std::get_if<QString Settings::*>(&field.member); text && *text == member)
            return field.key;
    }
    qFatal("no key for this setting");
}

// Keys come in table order. The bindings count as one value: a change to one command's keys lists
// the whole group.
QStringList changed_settings(const Settings &before, const Settings &after)
{
    QStringList keys;
    for (const Field &field : FIELDS) {
        const bool differs = std::visit([&](auto member) { return before.*member != after.*member; }, field.member);
        if (differs)
            keys.append(field.key);
    }
    return keys;
}

} // namespace tavrinel
