/*
 * Turns a snapshot of unsaved lyrics into JSON bytes and back, and moves those bytes to and from
 * disk. Writing runs from write_recovery_file through encode_recovery into a QSaveFile; reading
 * runs from read_recovery_file through decode_recovery, which checks the format and version, then
 * the plain fields, and last the drafted stamps and the voices, because their rows are checked
 * against the number of lines. A failed check throws UserFacingError, so a caller gets a whole
 * snapshot or none. Both directions share the key names and METADATA_FIELDS, so a new field needs
 * a change on the writing and the reading side.
 */
#include "lyrics/recovery_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace tavrinel {

namespace {

// Compared exactly when a file is read, so a different name here would make the files already on
// disk unreadable.
const QString FORMAT_NAME = QStringLiteral("tavrinel-recovery");

namespace key {
// Some names serve at two levels: "lines" is the lyrics at the top and the voiced rows inside
// "voices", "row" belongs to drafted stamps and voiced lines, and "kind" to singers and layers.
// Changing one changes each place that uses it.
const QString format = QStringLiteral("format");
const QString version = QStringLiteral("version");
const QString saved_at = QStringLiteral("saved_at");
const QString audio_path = QStringLiteral("audio_path");
const QString metadata = QStringLiteral("metadata");
const QString lines = QStringLiteral("lines");
const QString drafted = QStringLiteral("drafted");
const QString row = QStringLiteral("row");
const QString ms = QStringLiteral("ms");
const QString confidence = QStringLiteral("confidence");
const QString voices = QStringLiteral("voices");
const QString singers = QStringLiteral("singers");
const QString id = QStringLiteral("id");
const QString name = QStringLiteral("name");
const QString kind = QStringLiteral("kind");
const QString singer = QStringLiteral("singer");
const QString background = QStringLiteral("background");
const QString layers = QStringLiteral("layers");
const QString language = QStringLiteral("language");
const QString text = QStringLiteral("text");
} // namespace key

// The metadata fields in the order they are written, with their members.
const std::pair<QString, QString LyricsMetadata::*> METADATA_FIELDS[] = {
    {QStringLiteral("ti"), &LyricsMetadata::ti}, {QStringLiteral("ar"), &LyricsMetadata::ar},
    {QStringLiteral("al"), &LyricsMetadata::al}, {QStringLiteral("by"), &LyricsMetadata::by},
    {QStringLiteral("offset"), &LyricsMetadata::offset},
};

// Callers count on this not returning: the code after a check uses the value as valid, as
// read_drafted does when it dereferences row and ms.
[[noreturn]] void refuse(const QString &reason)
{
    throw UserFacingError(reason);
}

// Where a key was missing or unexpected: the file's top level or its metadata.
enum class KeyPlace { file, metadata };

// Every key present and no other: a file with more or less than the writer
// writes is not one this version understands.
void require_exact_keys(const QJsonObject &object, std::initializer_list<QString> expected, KeyPlace place,
                        std::initializer_list<QString> optional = {})
{
    // Missing keys are looked for first, so a file with a misspelled key is reported by the name
    // that was expected.
    for (const QString &name : expected) {
        if (!object.contains(name))
            refuse((place == KeyPlace::file
                        ? QCoreApplication::translate("RecoveryFile", "ファイルに項目「%1」がありません")
                        : QCoreApplication::translate("RecoveryFile", "metadata に項目「%1」がありません"))
                       .arg(name));
    }
    // The second pass finds the surplus keys, which the first cannot see. An unexpected key comes
    // from the file and may be of any length, so the message shows at most 40 characters of it.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(expected.begin(), expected.end(), it.key()) == expected.end()
            && std::find(optional.begin(), optional.end(), it.key()) == optional.end())
            refuse((place == KeyPlace::file
                        ? QCoreApplication::translate("RecoveryFile", "ファイルに想定外の項目「%1」があります")
                        : QCoreApplication::translate("RecoveryFile", "metadata に想定外の項目「%1」があります"))
                       .arg(it.key().left(40)));
    }
}

// A missing key arrives here as an undefined value and is refused like a number or a null. An
// empty string passes; a caller that needs text checks for that itself, as decode_recovery does
// for the audio path.
QString require_string(const QJsonValue &value, const QString &name)
{
    if (!value.isString())
        refuse(QCoreApplication::translate("RecoveryFile", "項目「%1」が文字列ではありません").arg(name));
    return value.toString();
}

int read_version(const QJsonValue &value)
{
    const double number = value.toDouble(std::nan(""));
    // The range is settled before the cast, since converting a double that does not fit an int is
    // undefined. So 1 passes, while 1.5, 0 and "1" in quotes are refused.
    if (!value.isDouble() || !std::isfinite(number) || number != std::floor(number) || number < 1
        || number > 1'000'000)
        refuse(QCoreApplication::translate("RecoveryFile", "版の番号が読めません"));
    return static_cast<int>(number);
}

// A whole number within [low, high], or nothing.
std::optional<qint64> whole_number(const QJsonValue &value, double low, double high)
{
    // Anything but a number becomes NaN here and falls to the tests below. When high is less than
    // low no number passes, which read_drafted relies on for lyrics without lines.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(number) || number != std::floor(number) || number < low || number > high)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// Reads the drafted stamps in file order, refusing the whole file at the first bad entry. Rows
// need not ascend or be unique here, unlike those in decode_voices.
std::vector<RecoveryDraftedLine> read_drafted(const QJsonValue &value, qsizetype line_count)
{
    if (!value.isArray())
        refuse(QCoreApplication::translate("RecoveryFile", "項目「drafted」が配列ではありません"));
    std::vector<RecoveryDraftedLine> drafted;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // For an entry that is not an object this gives an empty one, so the lookups below are
        // harmless and the combined test refuses it.
        const QJsonObject entry = array.at(i).toObject();
        // The last valid row is one less than the count: with 3 lines rows 0 to 2 pass, and with
        // none the upper bound is -1, so any entry is refused.
        const std::optional<qint64> row = whole_number(entry.value(key::row), 0, double(line_count) - 1);
        // Up to 1e13 a double holds every whole number exactly, so the milliseconds survive the
        // trip through JSON.
        const std::optional<qint64> ms = whole_number(entry.value(key::ms), 0, 1e13);
        const double confidence = entry.value(key::confidence).toDouble(std::nan(""));
        // The confidence test is written as the negation of a range so that NaN, which a missing
        // or non-numeric value gives, fails it; "less than 0 or greater than 1" would let NaN
        // through. Three members with all three values readable also means there is no extra key.
        if (!array.at(i).isObject() || entry.size() != 3 || !row || !ms || !(confidence >= 0.0 && confidence <= 1.0))
            refuse(QCoreApplication::translate("RecoveryFile", "下書きの %1 番目の項目が読めません").arg(i + 1));
        drafted.push_back({static_cast<int>(*row), *ms, confidence});
    }
    return drafted;
}

// The decoder compares against these same names, so both sides stay in step. A kind other than
// translation is written as "roman", so a third kind would need a name of its own here.
QString layer_kind_name(LayerKind kind)
{
    return kind == LayerKind::translation ? QStringLiteral("translation") : QStringLiteral("roman");
}

// Only the lines that have a voice, each with its row: a song's worth of
// plain lines costs nothing.
QJsonObject encode_voices(const LyricsVoices &voices)
{
    QJsonArray singers;
    for (const Singer &singer : voices.singers)
        singers.append(QJsonObject{{key::id, singer.id}, {key::name, singer.name}, {key::kind, singer_kind_name(singer.kind)}});
    QJsonArray lines;
    // Rows go out in ascending order, which decode_voices insists on. Of three lines where only
    // the middle one has a voice, one entry with row 1 is written.
    for (qsizetype row = 0; row < voices.lines.size(); ++row) {
        const LineVoice &voice = voices.lines.at(row);
        if (voice.is_plain())
            continue;
        QJsonArray layers;
        for (const TextLayer &layer : voice.layers)
            layers.append(QJsonObject{{key::kind, layer_kind_name(layer.kind)}, {key::language, layer.language}, {key::text, layer.text}});
        lines.append(QJsonObject{{key::row, double(row)}, {key::singer, voice.singer}, {key::background, voice.background}, {key::layers, layers}});
    }
    return QJsonObject{{key::singers, singers}, {key::lines, lines}};
}

// Takes the path to the bad value, such as "lines[3].layers[0].kind". The indices count from 0 and
// are positions in the JSON array, not lyric rows.
[[noreturn]] void refuse_voices(const QString &where)
{
    refuse(QCoreApplication::translate("RecoveryFile", "項目「voices」の %1 が読めません").arg(where));
}

// Returns the object only if it has exactly the given keys. The right number of members and the
// presence of each name together rule out a surplus key, provided the list names no key twice.
QJsonObject voices_object(const QJsonValue &value, std::initializer_list<QString> keys, const QString &where)
{
    if (!value.isObject())
        refuse_voices(where);
    const QJsonObject object = value.toObject();
    if (object.size() != qsizetype(keys.size()))
        refuse_voices(where);
    for (const QString &name : keys) {
        if (!object.contains(name))
            refuse_voices(where);
    }
    return object;
}

QString voices_string(const QJsonObject &object, const QString &name, const QString &where)
{
    const QJsonValue value = object.value(name);
    if (!value.isString())
        refuse_voices(where + u'.' + name);
    return value.toString();
}

QJsonArray voices_array(const QJsonObject &object, const QString &name, const QString &where)
{
    const QJsonValue value = object.value(name);
    if (!value.isArray())
        refuse_voices(where + u'.' + name);
    return value.toArray();
}

// Rebuilds the voices, with line_count being the number of lyrics already read. The singers come
// first because each line's singer is looked up among them.
LyricsVoices decode_voices(const QJsonValue &value, qsizetype line_count)
{
    LyricsVoices voices;
    const QJsonObject root = voices_object(value, {key::singers, key::lines}, QStringLiteral("voices"));
    const QJsonArray singers = voices_array(root, key::singers, QStringLiteral("voices"));
    for (qsizetype i = 0; i < singers.size(); ++i) {
        const QString where = QStringLiteral("singers[%1]").arg(i);
        const QJsonObject object = voices_object(singers.at(i), {key::id, key::name, key::kind}, where);
        Singer singer{voices_string(object, key::id, where), voices_string(object, key::name, where)};
        const std::optional<SingerKind> kind = singer_kind_from_name(voices_string(object, key::kind, where));
        // The lookup sees only the singers added in earlier turns, so a repeated id is refused
        // where it appears the second time. An empty id is refused because on a line it means that
        // nobody is named.
        if (singer.id.isEmpty() || !kind || voices.singer(singer.id))
            refuse_voices(where);
        singer.kind = *kind;
        voices.singers.append(singer);
    }
    const QJsonArray lines = voices_array(root, key::lines, QStringLiteral("voices"));
    // Voiced entries are sparse but voices.lines is indexed by row, so it gets one element per
    // lyric before any is filled. Without entries it stays empty.
    if (!lines.isEmpty())
        voices.lines.resize(line_count);
    // Starting at -1 lets row 0 be the first entry.
    qsizetype last_row = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString where = QStringLiteral("lines[%1]").arg(i);
        const QJsonObject object =
            voices_object(lines.at(i), {key::row, key::singer, key::background, key::layers}, where);
        const double row = object.value(key::row).toDouble(-1);
        // One test keeps rows whole, in range and strictly ascending, so negatives and duplicates
        // fall out too: rows 0, 2, 2 are refused at the third entry. It has to come before the
        // cast and the indexing below.
        if (!object.value(key::row).isDouble() || row != std::floor(row) || row <= double(last_row) || row >= double(line_count))
            refuse_voices(where + u'.' + key::row);
        last_row = qsizetype(row);
        LineVoice &voice = voices.lines[last_row];
        voice.singer = voices_string(object, key::singer, where);
        // An empty singer is valid and leaves the line without one; a name that is given must be
        // among the declared singers.
        if (!voice.singer.isEmpty() && !voices.singer(voice.singer))
            refuse_voices(where + u'.' + key::singer);
        // toBool() gives false for a value of another type, so without this check a wrong type
        // would pass as "not background".
        if (!object.value(key::background).isBool())
            refuse_voices(where + u'.' + key::background);
        voice.background = object.value(key::background).toBool();
        const QJsonArray layers = voices_array(object, key::layers, where);
        for (qsizetype j = 0; j < layers.size(); ++j) {
            const QString layer_where = where + QStringLiteral(".layers[%1]").arg(j);
            const QJsonObject layer = voices_object(layers.at(j), {key::kind, key::language, key::text}, layer_where);
            const QString kind = voices_string(layer, key::kind, layer_where);
            const QString text = voices_string(layer, key::text, layer_where);
            LayerKind layer_kind = LayerKind::translation;
            // The kind starts as translation, so only roman has to be set; any third name is
            // refused rather than read as a translation.
            if (kind == layer_kind_name(LayerKind::roman))
                layer_kind = LayerKind::roman;
            else if (kind != layer_kind_name(LayerKind::translation))
                refuse_voices(layer_where + u'.' + key::kind);
            // A line has at most one layer of each kind, and a layer has text. The language, by
            // contrast, may be an empty string.
            if (text.isEmpty() || voice.layer(layer_kind))
                refuse_voices(layer_where);
            voice.set_layer(layer_kind, text, voices_string(layer, key::language, layer_where));
        }
    }
    return voices;
}

} // namespace

// Builds the file's JSON. The drafted stamps and the voices are left out when there are none,
// which is why decode_recovery treats those two keys as optional and the other six as required.
QByteArray encode_recovery(const RecoverySnapshot &snapshot)
{
    QJsonObject metadata;
    for (const auto &[name, member] : METADATA_FIELDS)
        metadata.insert(name, snapshot.metadata.*member);
    QJsonObject root;
    root.insert(key::format, FORMAT_NAME);
    root.insert(key::version, RECOVERY_FORMAT_VERSION);
    // UTC with milliseconds makes the time independent of the zone it is read in: 09:00 at +09:00
    // is written as 00:00:00.000Z.
    root.insert(key::saved_at, snapshot.saved_at.toUTC().toString(Qt::ISODateWithMs));
    // No audio is written as null rather than left out, because the decoder requires the key.
    root.insert(key::audio_path, snapshot.audio_path ? QJsonValue(*snapshot.audio_path) : QJsonValue(QJsonValue::Null));
    root.insert(key::metadata, metadata);
    root.insert(key::lines, QJsonArray::fromStringList(snapshot.lines));
    if (!snapshot.drafted.empty()) {
        QJsonArray drafted;
        for (const RecoveryDraftedLine &line : snapshot.drafted)
            drafted.append(QJsonObject{{key::row, line.row}, {key::ms, line.ms}, {key::confidence, line.confidence}});
        root.insert(key::drafted, drafted);
    }
    if (!snapshot.voices.is_plain())
        root.insert(key::voices, encode_voices(snapshot.voices));
    // One lyric a line, so that the file can be read and mended by hand.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Takes the bytes apart from the outside in, throwing at the first thing that does not fit; the
// snapshot is returned only after the last check.
RecoverySnapshot decode_recovery(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        refuse(QCoreApplication::translate("RecoveryFile", "空のファイルです"));
    // Checked here as well as in read_recovery_file, since bytes may come from another caller or
    // from a file that grew after its size was taken.
    if (bytes.size() > RECOVERY_FILE_MAX_BYTES)
        refuse(QCoreApplication::translate("RecoveryFile", "ファイルが大きすぎます（%1 バイト）").arg(bytes.size()));
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        refuse(QCoreApplication::translate("RecoveryFile", "JSON として読めません（%1 バイト目: %2）")
                   .arg(error.offset)
                   .arg(error.errorString()));
    if (!json.isObject())
        refuse(QCoreApplication::translate("RecoveryFile", "JSON のオブジェクトではありません"));
    const QJsonObject root = json.object();

    // The format and the version first, so that a newer file says so rather
    // than listing the keys it has in addition.
    if (root.value(key::format) != QJsonValue(FORMAT_NAME))
        refuse(QCoreApplication::translate("RecoveryFile", "Tavrinel の復元ファイルではありません"));
    const int version = read_version(root.value(key::version));
    // The test is for equality, so an older version is refused just as a newer one is.
    if (version != RECOVERY_FORMAT_VERSION)
        refuse(QCoreApplication::translate("RecoveryFile", "この版では読めない形式です（版 %1、読めるのは版 %2）")
                   .arg(version)
                   .arg(RECOVERY_FORMAT_VERSION));
    // From here on the six required keys are known to exist, so a null or a wrong type is the only
    // way a lookup below can fail.
    require_exact_keys(root, {key::format, key::version, key::saved_at, key::audio_path, key::metadata, key::lines},
                       KeyPlace::file, {key::drafted, key::voices});

    RecoverySnapshot snapshot;
    snapshot.saved_at = QDateTime::fromString(require_string(root.value(key::saved_at), key::saved_at),
                                              Qt::ISODateWithMs);
    if (!snapshot.saved_at.isValid())
        refuse(QCoreApplication::translate("RecoveryFile", "保存時刻が読めません"));
    // A time mended by hand may carry another offset and still means the same instant; one with no
    // offset is read as local time. Either way the snapshot holds UTC.
    snapshot.saved_at = snapshot.saved_at.toUTC();

    // Null is the one way to say there is no audio. An empty path is refused, so a path that is
    // set is never empty.
    const QJsonValue audio = root.value(key::audio_path);
    if (!audio.isNull()) {
        const QString path = require_string(audio, key::audio_path);
        if (path.isEmpty())
            refuse(QCoreApplication::translate("RecoveryFile", "音声ファイルのパスが空です"));
        snapshot.audio_path = path;
    }

    const QJsonValue metadata = root.value(key::metadata);
    if (!metadata.isObject())
        refuse(QCoreApplication::translate("RecoveryFile", "項目「metadata」がオブジェクトではありません"));
    const QJsonObject fields = metadata.toObject();
    // These names repeat those in METADATA_FIELDS. A field added only there would be written and
    // then refused here as unexpected, so both lists have to change together.
    require_exact_keys(fields, {QStringLiteral("ti"), QStringLiteral("ar"), QStringLiteral("al"), QStringLiteral("by"),
                                QStringLiteral("offset")},
                       KeyPlace::metadata);
    for (const auto &[name, member] : METADATA_FIELDS)
        snapshot.metadata.*member = require_string(fields.value(name), name);

    const QJsonValue lines = root.value(key::lines);
    if (!lines.isArray())
        refuse(QCoreApplication::translate("RecoveryFile", "項目「lines」が配列ではありません"));
    const QJsonArray array = lines.toArray();
    snapshot.lines.reserve(array.size());
    // The message counts lines from 1, as a person does, while the index starts at 0.
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue line = array.at(i);
        if (!line.isString())
            refuse(QCoreApplication::translate("RecoveryFile", "%1 行目が文字列ではありません").arg(i + 1));
        snapshot.lines.append(line.toString());
    }
    // Has to follow the loop above: the rows are checked against the number of lines read, and the
    // same goes for the voices.
    if (root.contains(key::drafted))
        snapshot.drafted = read_drafted(root.value(key::drafted), snapshot.lines.size());
    if (root.contains(key::voices))
        snapshot.voices = decode_voices(root.value(key::voices), snapshot.lines.size());
    return snapshot;
}

// Encodes first, so nothing on disk is touched until the bytes are complete. A missing folder is
// made with its parents, and one that exists already counts as success.
void write_recovery_file(const QString &path, const RecoverySnapshot &snapshot)
{
    const QByteArray bytes = encode_recovery(snapshot);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw UserFacingError(QCoreApplication::translate("RecoveryFile", "復元用のフォルダーを作れません: %1")
                                  .arg(QDir::toNativeSeparators(folder)));
    // QSaveFile writes to a temporary file and puts it in place on commit. If this function throws
    // before that, the destructor drops the temporary file and the earlier recovery file stays.
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    // The file of a window run as root in a user's session stays the user's.
    if (opened)
        keep_owner_and_mode(file.handle(), path);
    // The order matters: nothing is written to a file that did not open, and a short write is
    // never committed. errorString() then tells of whichever step failed.
    if (!opened || file.write(bytes) != bytes.size() || !file.commit())
        throw UserFacingError(QCoreApplication::translate("RecoveryFile", "復元ファイルを書けません: %1 (%2)")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
}

RecoverySnapshot read_recovery_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserFacingError(QCoreApplication::translate("RecoveryFile", "開けません (%1)").arg(file.errorString()));
    // Refused by size before reading, so that a huge file is not loaded into memory only to be
    // turned down.
    if (file.size() > RECOVERY_FILE_MAX_BYTES)
        throw UserFacingError(
            QCoreApplication::translate("RecoveryFile", "ファイルが大きすぎます（%1 バイト）").arg(file.size()));
    // Reads one byte past the limit, so that a file that has grown since the check comes out too
    // large and is refused as such, rather than cut short and reported as broken JSON. A failed
    // read gives no bytes and is refused as an empty file.
    return decode_recovery(file.read(RECOVERY_FILE_MAX_BYTES + 1));
}

} // namespace tavrinel
