#include "lyrics/subtitle_import.h"

#include "lyrics/read_work.h"
#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace tavrinel {

using namespace Qt::StringLiterals;

namespace {

// The ceiling at which times saturate. It lies far above MAX_SUBTITLE_MS, so a cue whose start
// saturated is refused by the limit check in parse_subtitles.
constexpr qint64 MAX_MS = std::numeric_limits<qint64>::max();

bool is_ascii_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A run of ASCII digits as a number, saturating; nothing when the run is
// empty or holds anything else.
std::optional<qint64> digits_of(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (!is_ascii_digit(c))
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // The bound is divided rather than the value multiplied, so the test itself cannot
        // overflow. A saturated value stays at MAX_MS, and the loop still runs on so that a later
        // non-digit rejects the whole text.
        value = value > (MAX_MS - digit) / 10 ? MAX_MS : value * 10 + digit;
    }
    return value;
}

// Any overflow gives MAX_MS, which is right only for operands that are not negative; digits_of
// never yields a negative number, as a minus sign is no digit. add_sat relies on the same.
qint64 mul_sat(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_mul_overflow(a, b, &r) ? MAX_MS : r;
}

qint64 add_sat(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_add_overflow(a, b, &r) ? MAX_MS : r;
}

// [hh:]mm:ss[.,]fff, forgiving: hours of any length or none, one or two
// digits of minutes and seconds, one to three digits of fraction (".5" is
// 500 ms) or none, and a fourth ":" field taken as milliseconds. Too large a
// time saturates.
std::optional<qint64> read_time(QStringView text)
{
    QStringView fraction;
    bool has_fraction = false;
    // lastIndexOf gives -1 for a missing character, so the larger result is the last separator of
    // either kind, or -1 when there is none.
    const qsizetype separator = std::max(text.lastIndexOf(u'.'), text.lastIndexOf(u','));
    if (separator >= 0) {
        fraction = text.sliced(separator + 1);
        text = text.first(separator);
        has_fraction = true;
    }
    QList<QStringView> fields = text.split(u':');
    // "1:02:03:250" has its last field moved to the fraction, leaving three. With a "." or ","
    // present, a fourth field stays and the size check below refuses it.
    if (!has_fraction && fields.size() == 4) {
        fraction = fields.takeLast();
        has_fraction = true;
    }
    if (fields.size() < 2 || fields.size() > 3)
        return std::nullopt;
    const bool has_hours = fields.size() == 3;
    const std::optional<qint64> hours = has_hours ? digits_of(fields.at(0)) : std::optional<qint64>(0);
    const QStringView minutes_text = fields.at(fields.size() - 2);
    const QStringView seconds_text = fields.at(fields.size() - 1);
    const std::optional<qint64> minutes = digits_of(minutes_text);
    const std::optional<qint64> seconds = digits_of(seconds_text);
    if (!hours || !minutes || !seconds || seconds_text.size() > 2 || *seconds > 59)
        return std::nullopt;
    // Minutes are held to 59 only when hours are given. Without hours they may run on: "75:10" is
    // 4,510,000 ms.
    if (has_hours && (minutes_text.size() > 2 || *minutes > 59))
        return std::nullopt;
    qint64 ms = 0;
    if (has_fraction) {
        const std::optional<qint64> value = digits_of(fraction);
        if (!value || fraction.size() > 3)
            return std::nullopt;
        // The digits are scaled by how many were written: "5" is 500, "05" is 50 and "005" is 5. A
        // separator with nothing after it was refused above, as digits_of takes no empty text.
        ms = *value * (fraction.size() == 1 ? 100 : fraction.size() == 2 ? 10 : 1);
    }
    // "1:02:03,5" becomes 62 minutes, then 3,723 seconds, then 3,723,500 ms. Each step saturates,
    // so a huge hour count ends at MAX_MS and not at a negative time.
    const qint64 total_minutes = add_sat(mul_sat(*hours, 60), *minutes);
    return add_sat(mul_sat(add_sat(mul_sat(total_minutes, 60), *seconds), 1000), ms);
}

// The end is not checked against the start when read, so it may come before it; lrc_line compares
// the two before it writes an end tag.
struct Timing {
    qint64 start_ms = 0;
    qint64 end_ms = 0;
};

bool is_timing_line(const QString &line)
{
    return line.contains(u"-->"_s);
}

// "start --> end", anything after the end (cue settings, SubRip's
// coordinates) passed over.
std::optional<Timing> read_timing(const QString &line)
{
    // The line must hold an arrow, which both callers test with is_timing_line first.
    const qsizetype arrow = line.indexOf(u"-->"_s);
    const QString start_text = trim_trailing_white_space(trim_leading_white_space(line.left(arrow)));
    const QString rest = trim_leading_white_space(line.mid(arrow + 3));
    qsizetype end_length = 0;
    // The end time stops at the first white space, so "00:04.000 align:start" gives "00:04.000".
    while (end_length < rest.size() && !is_white_space(rest.at(end_length).unicode()))
        ++end_length;
    const std::optional<qint64> start = read_time(start_text);
    const std::optional<qint64> end = read_time(QStringView(rest).first(end_length));
    if (!start || !end)
        return std::nullopt;
    return Timing{*start, *end};
}

bool is_number(const QString &line)
{
    const QString trimmed = trim_trailing_white_space(trim_leading_white_space(line));
    return !trimmed.isEmpty() && std::all_of(trimmed.cbegin(), trimmed.cend(), is_ascii_digit);
}

// The keyword must stand as a whole word: "NOTE" and "NOTE x" match, "NOTES" does not.
bool starts_block(const QString &line, QStringView keyword)
{
    return line.startsWith(keyword)
        && (line.size() == keyword.size() || line.at(keyword.size()) == u' ' || line.at(keyword.size()) == u'\t');
}

bool is_readable_timing_line(const QString &line)
{
    return is_timing_line(line) && read_timing(line).has_value();
}

// Where the text that starts at from ends: at a blank line, a line of
// readable times, or a cue number right before one (a SubRip file that lost
// its blank lines). A "-->" in the words ("love --> hate") is text.
qsizetype text_end(const QStringList &lines, qsizetype from)
{
    // The result is one past the last text line, and equals from when there is no text. It is
    // never below from, which is what keeps the loop in parse_subtitles moving forward.
    qsizetype i = from;
    while (i < lines.size()) {
        const QString &line = lines.at(i);
        if (is_blank(line) || is_readable_timing_line(line))
            break;
        if (i + 1 < lines.size() && is_number(line) && is_readable_timing_line(lines.at(i + 1)))
            break;
        ++i;
    }
    return i;
}

// Each cue becomes one line of output, so a character reference must not bring one of these into
// it.
bool is_line_break(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x1C || c == 0x1D || c == 0x1E || c == 0x85
        || c == 0x2028 || c == 0x2029;
}

// WebVTT's character references: the named ones it defines, decimal and
// hexadecimal ones. A reference that names no character stays as written.
// A line break written as one becomes a space, as the lines of a cue do.
std::optional<std::pair<QString, qsizetype>> read_reference(QStringView text, qsizetype at)
{
    // The longest reference read is 12 characters: looking no further keeps
    // a line of many "&" without a ";" linear.
    constexpr qsizetype longest = 12;
    const qsizetype window = std::min(longest, text.size() - at - 1);
    const qsizetype found = text.sliced(at + 1, window).indexOf(u';');
    read_work::add(found < 0 ? window : found + 1);
    if (found < 0)
        return std::nullopt;
    const qsizetype semicolon = at + 1 + found;
    const QStringView name = text.sliced(at + 1, semicolon - at - 1);
    const qsizetype length = semicolon - at + 1;
    static const std::array<std::pair<QStringView, char16_t>, 6> named{{
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"nbsp", 0x00A0}, {u"lrm", 0x200E}, {u"rlm", 0x200F},
    }};
    for (const auto &[entity, c] : named) {
        if (name == entity)
            return std::pair{QString(QChar(c)), length};
    }
    if (name.size() < 2 || name.at(0) != u'#')
        return std::nullopt;
    bool ok = false;
    const uint cp = name.at(1) == u'x' || name.at(1) == u'X' ? name.sliced(2).toUInt(&ok, 16)
                                                             : name.sliced(1).toUInt(&ok, 10);
    if (!ok || cp == 0 || cp > 0x10FFFF || QChar::isSurrogate(cp))
        return std::nullopt;
    if (is_line_break(cp))
        return std::pair{u" "_s, length};
    const char32_t c = cp;
    return std::pair{QString::fromUcs4(&c, 1), length};
}

// The name of a tag's inside ("/i", "font color=…", "c.yellow"): up to a
// class, a space or a tab, without a closing tag's "/". At most longest + 1
// characters are looked at: a longer name is none of the names asked about,
// and a "<" before a far ">" must not cost the whole distance.
QStringView tag_name(QStringView tag, qsizetype longest)
{
    QStringView name = tag.startsWith(u'/') ? tag.sliced(1) : tag;
    qsizetype length = 0;
    while (length < name.size() && length <= longest && name.at(length) != u'.' && name.at(length) != u' '
           && name.at(length) != u'\t')
        ++length;
    read_work::add(length);
    return name.first(length);
}

bool is_tag_named(QStringView tag, QStringView name)
{
    return tag_name(tag, name.size()).compare(name, Qt::CaseInsensitive) == 0;
}

// The tags a SubRip file may carry that a player reads as formatting.
bool is_srt_formatting(QStringView tag)
{
    static constexpr std::array<std::string_view, 11> names{"i", "b", "u", "s", "font", "v", "c", "ruby", "rt",
                                                           "lang", "span"};
    constexpr qsizetype longest = 4;
    const QStringView name = tag_name(tag, longest);
    if (name.isEmpty() || name.size() > longest)
        return false;
    // Lower-case ASCII, so that a line of a million tags costs little each.
    std::array<char, longest> lower{};
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            lower[std::size_t(i)] = char(c - u'A' + u'a');
        else if (c >= u'a' && c <= u'z')
            lower[std::size_t(i)] = char(c);
        else
            return false;
    }
    const std::string_view typed(lower.data(), std::size_t(name.size()));
    return std::find(names.cbegin(), names.cend(), typed) != names.cend();
}

// The first segment of a cue has no time and each later one has; lrc_line dereferences the later
// times without a check on the strength of this.
struct Segment {
    std::optional<qint64> ms; // none for the text before the first timestamp
    QString text;
};

// The cue's text without its formatting, cut at its inline timestamps.
QList<Segment> cue_segments(QStringView text, bool webvtt)
{
    QList<Segment> segments{{std::nullopt, QString()}};
    // Each closing character is looked for once and kept until the reading
    // passes it: every "<" before one ">" shares that search, so a line of
    // many "<" stays linear.
    qsizetype next_angle = -1; // the ">" after i, text.size() when none is left
    qsizetype next_brace = -1;
    const auto next_after = [text](qsizetype &cached, qsizetype from, QChar close) {
        if (cached < from) {
            cached = text.indexOf(close, from);
            if (cached < 0)
                cached = text.size();
            read_work::add(cached - from + 1);
        }
        return cached < text.size() ? cached : qsizetype(-1);
    };
    int ruby_text = 0; // inside <rt>, whose text annotates the words and is not sung
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'<') {
            const qsizetype close = next_after(next_angle, i + 1, u'>');
            if (close >= 0) {
                const QStringView tag = text.sliced(i + 1, close - i - 1);
                if (webvtt) {
                    read_work::add(tag.size());
                    if (const std::optional<qint64> ms = read_time(tag)) {
                        segments.append({*ms, QString()});
                        i = close;
                        continue;
                    }
                }
                if (webvtt || is_srt_formatting(tag)) {
                    if (is_tag_named(tag, u"rt"))
                        ruby_text = tag.startsWith(u'/') ? std::max(0, ruby_text - 1) : ruby_text + 1;
                    i = close;
                    continue;
                }
            }
        } else if (c == u'{' && i + 1 < text.size() && text.at(i + 1) == u'\\') {
            const qsizetype close = next_after(next_brace, i + 2, u'}');
            if (close >= 0) {
                i = close;
                continue;
            }
        } else if (c == u'&' && webvtt && ruby_text == 0) {
            if (const auto reference = read_reference(text, i)) {
                segments.last().text += reference->first;
                i += reference->second - 1;
                continue;
            }
        }
        if (ruby_text == 0)
            segments.last().text += c;
    }
    return segments;
}

qsizetype leading_white(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && is_white_space(text.at(n).unicode()))
        ++n;
    return n;
}

qsizetype trailing_white(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && is_white_space(text.at(text.size() - 1 - n).unicode()))
        ++n;
    return n;
}

QString lrc_line(const Timing &timing, const QStringList &text_lines, bool webvtt)
{
    QStringList parts;
    for (const QString &line : text_lines) {
        const QString trimmed = trim_trailing_white_space(trim_leading_white_space(line));
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    // The lines are joined before the tags are read, so a tag that is broken across two lines of a
    // cue is still found whole.
    QList<Segment> segments = cue_segments(parts.join(u' '), webvtt);
    // Trimmed again because removing tags can bare new white space: "<i> la</i>" leaves " la".
    // Only the outer ends are cut; spaces between timed words stay.
    segments.first().text.remove(0, leading_white(segments.first().text));
    segments.last().text.chop(trailing_white(segments.last().text));

    QString line = ms_to_tag(timing.start_ms);
    if (segments.size() == 1) {
        const QString &text = segments.first().text;
        // Text that reads as a line tag would join the cue's own.
        if (time_tag_at(text, 0, u'[', u']'))
            line += u' ';
        return line + text;
    }
    // Words before the first inline timestamp are sung from the cue's start, so they get a word
    // tag with that time.
    if (!segments.first().text.isEmpty())
        line += ms_to_word_tag(timing.start_ms) + segments.first().text;
    qint64 last = timing.start_ms;
    for (qsizetype i = 1; i < segments.size(); ++i) {
        line += ms_to_word_tag(*segments.at(i).ms) + segments.at(i).text;
        last = std::max(last, *segments.at(i).ms);
    }
    // For a cue from 1000 to 4000 reading "one <00:02.000>two", the word tags are 1000, 2000 and a
    // closing 4000. No closing tag is written when the last timestamp has no text after it, since
    // that one already ends the word, or when the end is not later than every time written.
    if (!segments.last().text.isEmpty() && timing.end_ms > last)
        line += ms_to_word_tag(timing.end_ms);
    return line;
}

} // namespace

std::optional<SubtitleFormat> subtitle_format_of(const QString &path)
{
    if (path.endsWith(u".srt"_s, Qt::CaseInsensitive))
        return SubtitleFormat::srt;
    if (path.endsWith(u".vtt"_s, Qt::CaseInsensitive))
        return SubtitleFormat::webvtt;
    return std::nullopt;
}

ImportedSubtitles parse_subtitles(const QString &text, SubtitleFormat format)
{
    const bool webvtt = format == SubtitleFormat::webvtt;
    QStringList lines = split_lines(text);
    // A mark left in place would keep "WEBVTT" from matching below, and the header would be
    // reported as stray text.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);

    ImportedSubtitles imported;
    qsizetype i = 0;
    const auto skip_block = [&lines, &i] {
        while (i < lines.size() && !is_blank(lines.at(i)))
            ++i;
    };
    // The header runs to the first blank line; a file that lost that line
    // still has its first cue.
    if (webvtt && !lines.isEmpty() && starts_block(lines.first(), u"WEBVTT")) {
        ++i;
        // Also stops one line before a timing line, so that a cue's identifier right under the
        // header is left for the main loop.
        while (i < lines.size() && !is_blank(lines.at(i)) && !is_timing_line(lines.at(i))
               && !(i + 1 < lines.size() && is_timing_line(lines.at(i + 1))))
            ++i;
    }
    bool block_start = true; // after a blank line or at the start
    while (i < lines.size()) {
        const QString &line = lines.at(i);
        if (is_blank(line)) {
            block_start = true;
            ++i;
            continue;
        }
        if (is_timing_line(line)) {
            const std::optional<Timing> timing = read_timing(line);
            // Found even when the times are unreadable, so that the text of a refused cue is
            // passed over with it and not reported a second time.
            const qsizetype end = text_end(lines, i + 1);
            if (!timing || timing->start_ms > MAX_SUBTITLE_MS) {
                imported.skipped.append({int(std::min<qsizetype>(i + 1, std::numeric_limits<int>::max())),
                                         SkipReason::unreadable_time});
            } else {
                imported.lines.append(lrc_line(*timing, lines.mid(i + 1, end - i - 1), webvtt));
            }
            i = end;
            block_start = false;
            continue;
        }
        const bool before_timing = i + 1 < lines.size() && is_timing_line(lines.at(i + 1));
        // At the start of a block any line before a timing line is an identifier; elsewhere only a
        // number is. This comes before the NOTE test, so a "NOTE" line directly above a timing
        // line is taken as that cue's identifier.
        if (before_timing && (block_start || is_number(line))) {
            ++i; // a cue's number or identifier
            continue;
        }
        if (webvtt && block_start
            && (starts_block(line, u"NOTE") || starts_block(line, u"STYLE") || starts_block(line, u"REGION"))) {
            skip_block();
            continue;
        }
        // A run of stray text is reported once, at its first line, and text_end then carries the
        // index past the rest.
        imported.skipped.append({int(std::min<qsizetype>(i + 1, std::numeric_limits<int>::max())),
                                 SkipReason::no_time});
        i = text_end(lines, i + 1);
        block_start = false;
    }
    return imported;
}

ImportedSubtitles read_subtitle_file(const QString &path, SubtitleFormat format)
{
    const QString text = read_lyrics_text(path);
    ImportedSubtitles imported = parse_subtitles(text, format);
    // Thrown only when something was skipped and nothing was read. A file with no cues and no
    // stray text, such as a bare WebVTT header, returns an empty result.
    if (imported.lines.isEmpty() && !imported.skipped.isEmpty()) {
        const QString kind = format == SubtitleFormat::srt ? u"SubRip"_s : u"WebVTT"_s;
        throw UserFacingError(QCoreApplication::translate("SubtitleImport",
                                  "歌詞ファイルを読み込めませんでした: %1 (%2 の字幕として読める箇所がありません)")
                                  .arg(QDir::toNativeSeparators(path), kind));
    }
    return imported;
}

QString skipped_cues_message(const QList<SkippedCue> &skipped)
{
    if (skipped.isEmpty())
        return QString();
    // At most five line numbers are listed, but the count is of all: for seven skipped cues the
    // text names the first five, adds "ほか" and says 7.
    constexpr qsizetype shown = 5;
    QStringList numbers;
    for (qsizetype i = 0; i < std::min(shown, skipped.size()); ++i)
        numbers.append(QString::number(skipped.at(i).line_number));
    QString where = numbers.join(u", "_s);
    if (skipped.size() > shown)
        where = QCoreApplication::translate("SubtitleImport", "%1 ほか").arg(where);
    return QCoreApplication::translate("SubtitleImport", "読み取れない字幕を %n 個飛ばしました（%1 行目）", nullptr,
                                       int(skipped.size()))
        .arg(where);
}

} // namespace tavrinel
