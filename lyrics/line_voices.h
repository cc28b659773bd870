#pragma once

// Who sings each line and which other texts travel with it. A song declares
// its singers (an id such as "v1", a name, and whether it is one person or a
// group); each line may name one of them, may be background vocals of the
// line above it (a row of its own, stamped like any line, that the formats
// nest into that line), and may carry text layers: a translation and a
// romanisation, each with a language, which have no time of their own.
//
// Enhanced LRC holds them as follows, the way lyric players read it:
//   [singer:v1 person Name]       a declared singer (id, kind, name)
//   [translation:en]              the language of the translation lines
//   [roman:ja-Latn]               the language of the romanisation lines
//   [00:12.00]v1: <00:12.00>Hello <00:12.50>world<00:13.00>
//   [00:12.00]こんにちは世界        the same time as its line: its translation
//   [bg: <00:12.40>ooh <00:12.80>ah<00:13.10>]   background vocals of the line
// A line that begins with "v1:" is sung by v1 only in a file that speaks of
// voices: one with a [singer:], [translation:], [roman:] or [bg: line, one
// whose lines begin with two different voice tags, or one whose every line
// with text begins with one. Any other file reads as it always has, its
// "v1:" and same-time lines being lyrics like any other.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tavrinel {

enum class SingerKind { person, group, other };

struct Singer {
    QString id;   // as the formats name it: "v1", "v2", "v1000"
    QString name; // may be empty
    SingerKind kind = SingerKind::person;
    friend bool operator==(const Singer &, const Singer &) = default;
};

enum class LayerKind { translation, roman };

struct TextLayer {
    LayerKind kind = LayerKind::translation;
    QString language; // a BCP 47 tag, or empty when not known
    QString text;
    friend bool operator==(const TextLayer &, const TextLayer &) = default;
};

struct LineVoice {
    QString singer;          // a declared singer's id; empty for none
    bool background = false; // background vocals of the nearest line above that is not
    QList<TextLayer> layers; // at most one of each kind
    friend bool operator==(const LineVoice &, const LineVoice &) = default;

    [[nodiscard]] bool is_plain() const { return singer.isEmpty() && !background && layers.isEmpty(); }
    // The layer of that kind, or nothing.
    [[nodiscard]] const TextLayer *layer(LayerKind kind) const;
    // The layer of that kind set to text (and language when given); an empty
    // text takes the layer away.
    void set_layer(LayerKind kind, const QString &text, const std::optional<QString> &language = std::nullopt);
};

struct LyricsVoices {
    QList<Singer> singers;
    // One per line, or empty when no line has a singer, background or layer.
    QList<LineVoice> lines;
    friend bool operator==(const LyricsVoices &, const LyricsVoices &) = default;

    [[nodiscard]] bool is_plain() const;
    // The line's voice; a plain one past the end (or when lines is empty).
    [[nodiscard]] const LineVoice &line(qsizetype row) const;
    [[nodiscard]] const Singer *singer(QStringView id) const;
    // The row a background row belongs to (the nearest row above that is not
    // background); the row itself when it is no background.
    [[nodiscard]] std::optional<qsizetype> owner_row(qsizetype row) const;
    // Whether any line is background, or has a layer of the kind.
    [[nodiscard]] bool has_background() const;
    [[nodiscard]] bool has_layer(LayerKind kind) const;
    // The language the first line with a layer of the kind gives it.
    [[nodiscard]] QString layer_language(LayerKind kind) const;
};

[[nodiscard]] QString singer_kind_name(SingerKind kind);
[[nodiscard]] std::optional<SingerKind> singer_kind_from_name(QStringView name);

// The next free id of the "v<n>" kind: one past the largest in use.
[[nodiscard]] QString next_singer_id(const QList<Singer> &singers);

// The singers a line steps through, in order: the declared ones, then
// those of the defaults (two persons "v1" and "v2" and the group "v1000",
// everyone, named group_name) not declared yet.
[[nodiscard]] QList<Singer> singer_choices(const QList<Singer> &declared, const QString &group_name);
// The singer after current among the choices (the first one after none),
// or nothing after the last one: stepping goes round through "no singer".
[[nodiscard]] std::optional<Singer> next_singer(const QList<Singer> &choices, const QString &current);

// The colour of the index-th declared singer, 0xRRGGBB: the list, the
// marks and the ASS styles show a singer alike.
[[nodiscard]] quint32 singer_colour_rgb(qsizetype index);

// Two characters for the list and the marks: the start of the name, else the id.
[[nodiscard]] QString singer_short_name(const Singer &singer);

struct VoicedLines {
    QStringList lines;
    LyricsVoices voices;
};

// Whether an LRC's lines (metadata taken out) speak of voices, by the rule above.
[[nodiscard]] bool lrc_speaks_of_voices(const QStringList &lines);

// The lines of an LRC with its voice tags, background lines, same-time
// translations and voice headers read into voices; lines of a file that does
// not speak of voices come back as they are, with plain voices.
[[nodiscard]] VoicedLines read_voiced_lrc(const QStringList &lines);

// The document's lines as enhanced LRC: the voice headers, then each line
// with its singer's tag, its layers as same-time lines, its background rows
// as [bg: lines. Lines with plain voices stay as they are.
[[nodiscard]] QStringList write_voiced_lrc(const QStringList &lines, const LyricsVoices &voices);

// Translation texts for rows from first_row on, from pasted text: one text a
// line, or, when the pasted lines alternate the rows' own words and their
// translations, every second line. Blank pasted lines are skipped. bare_rows
// holds the rows' words without tags, to recognise the alternation.
[[nodiscard]] QStringList pasted_layer_texts(const QString &pasted, const QStringList &bare_rows, qsizetype first_row);

} // namespace tavrinel
