#include "fuzz/fuzz_checks.h"

#include "lyrics/line_times.h"
#include "lyrics/line_voices.h"
#include "lyrics/lyric_cues.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/subtitle_export.h"
#include "lyrics/subtitle_import.h"
#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_segments.h"
#include "lyrics/word_tags.h"
#include "waveform/audio_decode.h"
#include "waveform/peak_data.h"
#include "waveform/song_analysis.h"
#include "waveform/spectrogram.h"
#include "waveform/voice_onsets.h"
#include "waveform/waveform_render.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace tavrinel::fuzz {

namespace {

using namespace Qt::StringLiterals;

QString shown(const QString &text)
{
    // Escapes everything outside printable ASCII, so the report is readable.
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            out += c;
        else
            out += u"\\u%1"_s.arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return u'"' + out + u'"';
}

QString shown(const QStringList &list)
{
    QStringList parts;
    for (const QString &s : list)
        parts += shown(s);
    return u'[' + parts.join(u", "_s) + u']';
}

// A high surrogate directly followed by a low one is a pair and is stepped over as a whole.
// Anything else in the surrogate range is alone: D83D DE00 passes, while DE00 D83D is caught at
// its first unit.
bool has_lone_surrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// The characters that must not remain inside a line after split_lines. The list is written out
// here on purpose as a separate statement of the rule, so a character that split_lines stops
// splitting at is noticed. U+001F is not among them.
bool is_break(char16_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x1C || c == 0x1D || c == 0x1E || c == 0x85
        || c == 0x2028 || c == 0x2029;
}

// Position k here belongs to position k of META_FIELDS; the two lists must stay in the same order.
constexpr std::array<QStringView, 5> META_PREFIXES{u"[ti:", u"[ar:", u"[al:", u"[by:", u"[offset:"};

// Pointers to members let the parsing check below store a value by index instead of branching on
// the prefix.
QString LyricsMetadata::*const META_FIELDS[5] = {&LyricsMetadata::ti, &LyricsMetadata::ar, &LyricsMetadata::al,
                                                 &LyricsMetadata::by, &LyricsMetadata::offset};

// The tag rule by code points: what follows the prefix, less its trailing
// white space and then less one closing "]".
QString meta_value(const QString &line, QStringView prefix)
{
    // Built code point by code point: fromUcs4 would take a leading U+FEFF for a byte order mark.
    const QList<uint> cps = line.toUcs4();
    // Counts code points, while prefix.size() counts UTF-16 units; the two agree because the
    // prefixes are plain ASCII. Both steps stop at the prefix, so a bare "[ti:" gives an empty
    // value.
    qsizetype end = cps.size();
    while (end > prefix.size() && is_white_space(cps[end - 1]))
        --end;
    // One bracket only, and white space before it stays: "[ti:Song]] " gives "Song]" and "[ti:Song
    // ]" gives "Song ".
    if (end > prefix.size() && cps[end - 1] == u']')
        --end;
    QString value;
    for (qsizetype i = prefix.size(); i < end; ++i)
        value += QChar::fromUcs4(cps[i]);
    return value;
}

// Empty when both documents agree. Lines are compared first, so a difference in the metadata is
// reported only when the lines are equal.
QString same_document(const ParsedLyrics &a, const ParsedLyrics &b)
{
    if (a.lines != b.lines)
        return u"lines %1 came back as %2"_s.arg(shown(a.lines), shown(b.lines));
    if (!(a.metadata == b.metadata))
        return u"metadata ti=%1 ar=%2 al=%3 by=%4 offset=%5 came back as ti=%6 ar=%7 al=%8 by=%9 offset=%10"_s
            .arg(shown(a.metadata.ti), shown(a.metadata.ar), shown(a.metadata.al), shown(a.metadata.by),
                 shown(a.metadata.offset), shown(b.metadata.ti), shown(b.metadata.ar), shown(b.metadata.al),
                 shown(b.metadata.by))
            .arg(shown(b.metadata.offset));
    return QString();
}

// --- an independent reading of the time tag, by code points --------------

std::vector<char32_t> code_points(const QString &text)
{
    // Lone surrogates stay as they are: they are no digit and no bracket.
    std::vector<char32_t> out;
    // Text never has more code points than UTF-16 units, so this is enough room for all of them.
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
    return out;
}

// Value of any Unicode decimal digit, not just 0 to 9: U+0663 gives 3. The category test comes
// first because digitValue also answers for characters such as a superscript two, which must not
// count as digits. Returns -1 for those.
int digit_of(char32_t c)
{
    if (QChar::category(c) != QChar::Number_DecimalDigit)
        return -1;
    return QChar::digitValue(c);
}

// Times beyond this are cut down to it rather than rejected.
constexpr qint64 MAX_MS = std::numeric_limits<qint64>::max();
// Wide enough that (minutes * 60 + seconds) * 1000 cannot overflow before the cap.
__extension__ typedef __int128 wide_int;

// The time of a tag starting exactly at cps[at], and where it ends.
std::optional<std::pair<qint64, std::size_t>> tag_at(const std::vector<char32_t> &cps, std::size_t at)
{
    // Accepts "[", minutes, ":", two digits of seconds, "." or ":", two or three digits of
    // fraction, "]". Each step checks i against n before reading, so a line that ends in the
    // middle of a tag yields nothing.
    std::size_t i = at;
    const std::size_t n = cps.size();
    if (i >= n || cps[i] != U'[')
        return std::nullopt;
    ++i;
    // Minutes: one or more digits; beyond 30 digits the time saturates anyway.
    wide_int minutes = 0;
    std::size_t minute_digits = 0;
    while (i < n && digit_of(cps[i]) >= 0) {
        // Past 2^100 further digits are still consumed and counted but no longer added. Minutes
        // then stay below about 2^104, and times 60000 that is below 2^120, which fits the 128-bit
        // type. The time is far over the cap by then, so the ignored digits change nothing.
        if (minutes < wide_int(1) << 100)
            minutes = minutes * 10 + digit_of(cps[i]);
        ++minute_digits;
        ++i;
    }
    if (minute_digits == 0 || i >= n || cps[i] != U':')
        return std::nullopt;
    ++i;
    // Exactly two digits, with no upper limit of 59: "[00:75.00]" is read as 75000 ms.
    if (i + 2 > n || digit_of(cps[i]) < 0 || digit_of(cps[i + 1]) < 0)
        return std::nullopt;
    const int seconds = digit_of(cps[i]) * 10 + digit_of(cps[i + 1]);
    i += 2;
    if (i >= n || (cps[i] != U'.' && cps[i] != U':'))
        return std::nullopt;
    ++i;
    std::size_t frac_digits = 0;
    int frac = 0;
    // Reads up to four digits although only two or three are valid. The fourth makes the count
    // wrong, so "[01:02.3456]" is refused below.
    while (i < n && frac_digits < 4 && digit_of(cps[i]) >= 0) {
        frac = frac * 10 + digit_of(cps[i]);
        ++frac_digits;
        ++i;
    }
    if ((frac_digits != 2 && frac_digits != 3) || i >= n || cps[i] != U']')
        return std::nullopt;
    ++i;
    // Two digits are centiseconds, three are milliseconds. For "[01:02.34]" the fraction is 340
    // and the total (1 * 60 + 2) * 1000 + 340 = 62340 ms.
    const int frac_ms = frac_digits == 2 ? frac * 10 : frac;
    wide_int total = (minutes * 60 + seconds) * 1000 + frac_ms;
    if (total > MAX_MS)
        total = MAX_MS;
    // The second value is the index just past the "]", so a caller can look for the next tag of a
    // run right there.
    return std::pair{static_cast<qint64>(total), i};
}

// Tries every position and takes the leftmost that works. A false start costs one step only, so
// "[[00:01.00]" is still read as 1000 ms from its second bracket.
std::optional<qint64> reference_first_tag(const std::vector<char32_t> &cps)
{
    for (std::size_t at = 0; at < cps.size(); ++at) {
        if (auto tag = tag_at(cps, at))
            return tag->first;
    }
    return std::nullopt;
}

// How many UTF-16 units the first count code points take.
qsizetype units_of(const std::vector<char32_t> &cps, std::size_t count)
{
    // Needed because tag_at counts code points while QString sizes count UTF-16 units; a digit
    // beyond U+FFFF takes two units. The count must not exceed the size of cps.
    qsizetype units = 0;
    for (std::size_t i = 0; i < count; ++i)
        units += cps[i] > 0xFFFF ? 2 : 1;
    return units;
}

QString text_of(std::optional<qint64> v)
{
    return v ? QString::number(*v) : u"none"_s;
}

// Centiseconds by round-half-to-even, for ms well inside the range.
qint64 rounded_to_centiseconds(qint64 ms)
{
    // Division truncates toward zero, so a negative remainder is turned into a floor first: -15
    // gives q -1, r -5 and then q -2, r 5. A remainder of exactly 5 goes to the even neighbour: 15
    // gives 2, 25 gives 2, and -15 stays at -2.
    qint64 q = ms / 10;
    qint64 r = ms % 10;
    if (r < 0) {
        r += 10;
        --q;
    }
    if (r > 5 || (r == 5 && q % 2 != 0))
        ++q;
    return q;
}

// True for a timed word or for an end tag alone; line tags do not count.
bool has_word_tag(const QString &line)
{
    const WordTaggedLine parsed = parse_word_tags(line);
    if (parsed.end_tag)
        return true;
    return std::any_of(parsed.words.begin(), parsed.words.end(), [](const TaggedWord &w) { return w.ms.has_value(); });
}

// The words lie in order within the line, each tag just before its text.
QString check_word_offsets(const QString &line, const WordTaggedLine &parsed)
{
    // The first word has to begin right behind the last line tag, or at 0 when the line has none.
    qsizetype at = parsed.line_tags.isEmpty() ? 0 : parsed.line_tags.last().start + parsed.line_tags.last().length;
    for (const TaggedWord &word : parsed.words) {
        // No gap and no overlap is allowed: each word starts where the one before ended, its text
        // follows its tag at once, and it has a time exactly when its tag has a length.
        const bool consistent = word.tag_start == at && word.text_start == word.tag_start + word.tag_length
                             && word.text_length >= 0 && word.ms.has_value() == (word.tag_length > 0);
        if (!consistent)
            return u"parse_word_tags(%1): word at %2 out of place"_s.arg(shown(line)).arg(word.tag_start);
        at = word.text_start + word.text_length;
    }
    const qsizetype end = parsed.end_tag ? parsed.end_tag->start : line.size();
    // The words must reach the end tag or the end of the line. Only a line without words may stop
    // short, since there is nothing to cover the rest.
    if (at != end && !(parsed.words.isEmpty() && at <= end))
        return u"parse_word_tags(%1): the words end at %2, not at %3"_s.arg(shown(line)).arg(at).arg(end);
    if (parsed.end_tag && (!is_blank(line.sliced(parsed.end_tag->start + parsed.end_tag->length))))
        return u"parse_word_tags(%1): text after the end tag"_s.arg(shown(line));
    return QString();
}

// Segments in order, inside the line and before its end tag; an unstamped
// one holds visible text, a stamped one stands right after its tag.
QString check_segments(const QString &line)
{
    const LineSegments parts = segment_line(line);
    const qsizetype end = parts.end_tag ? parts.end_tag->start : line.size();
    qsizetype at = 0;
    for (const WordSegment &segment : parts.segments) {
        // Looser than the rule for words: gaps between segments are allowed, but a mark may not
        // begin before the previous segment has ended, and no text may run past the end tag.
        const bool in_order = segment.mark_start >= at && segment.mark_start + segment.mark_length <= segment.start
                           && segment.length >= 0 && segment.start + segment.length <= end;
        if (!in_order)
            return u"segment_line(%1): a segment at %2 out of place"_s.arg(shown(line)).arg(segment.start);
        if (segment.ms && segment.mark_start + segment.mark_length != segment.start)
            return u"segment_line(%1): a stamped segment apart from its tag"_s.arg(shown(line));
        if (!segment.ms && is_blank(line.sliced(segment.start, segment.length)))
            return u"segment_line(%1): a blank segment"_s.arg(shown(line));
        at = segment.start + segment.length;
    }
    return QString();
}

// Return after Return at rising times: each stamp reads back where it was
// written, and once the first Return has fixed the plan, the line ends
// within one Return per segment, plus the end.
QString check_word_stamping(const QString &line, qint64 ms)
{
    // Each Return rewrites the line: a line of thousands of words is walked
    // through its first ones only, or the check would cost the square of it.
    constexpr qsizetype most_returns = 64;
    QString current = line;
    qsizetype returns = 1;
    for (qsizetype step = 0; step < returns; ++step, ms += 10) {
        if (step == most_returns)
            return QString();
        const std::optional<WordStamp> stamp = stamp_next_word(current, ms);
        if (!stamp)
            return step == 0 ? QString() : u"stamping %1 stopped after %2 Returns"_s.arg(shown(line)).arg(step);
        if (const QString failure = check_segments(stamp->line); !failure.isEmpty())
            return failure;
        const LineSegments parts = segment_line(stamp->line);
        const qint64 want = rounded_to_centiseconds(ms) * 10;
        if (stamp->kind == WordStampKind::end) {
            if (!parts.end_tag || parts.end_tag->ms != want)
                return u"the end stamp of %1 at %2 reads %3"_s.arg(shown(current)).arg(ms).arg(shown(stamp->line));
            return QString();
        }
        if (stamp->segment >= parts.segments.size() || parts.segments.at(stamp->segment).ms != want)
            return u"word %1 of %2 stamped at %3 reads %4"_s.arg(stamp->segment).arg(shown(current)).arg(ms)
                .arg(shown(stamp->line));
        if (leading_tags_length(stamp->line) == 0)
            return u"a word stamp of %1 left it without a line tag"_s.arg(shown(current));
        if (step == 0)
            returns = parts.segments.size() + 1;
        current = stamp->line;
    }
    return u"stamping %1 did not end within %2 Returns"_s.arg(shown(line)).arg(returns);
}

QString check_word_tags(const QString &line, qint64 ms)
{
    // The later steps rely on these offsets, so they are verified before anything is derived from
    // them. The time passed in must not be negative.
    const WordTaggedLine parsed = parse_word_tags(line);
    if (QString failure = check_word_offsets(line, parsed); !failure.isEmpty())
        return failure;

    // Removing must be complete in one pass: a removal that joined the surrounding text into a new
    // tag would show up here.
    const QString bare = remove_word_tags(line);
    if (has_word_tag(bare) || remove_word_tags(bare) != bare)
        return u"remove_word_tags(%1) = %2 still has word tags"_s.arg(shown(line), shown(bare));
    const QString level = line_level_lrc(line);
    if (has_word_tag(level))
        return u"line_level_lrc(%1) = %2 still has word tags"_s.arg(shown(line), shown(level));
    // A line timed only by its words must still have a line tag after the conversion, and one
    // without any time must not acquire one.
    const bool timed = !parsed.line_tags.isEmpty() || has_word_tag(line);
    if (timed != (leading_tags_length(level) > 0))
        return u"line_level_lrc(%1) = %2 gained or lost the line's time"_s.arg(shown(line), shown(level));

    // Each word timed anew reads back, rounded to centiseconds.
    const qint64 want = rounded_to_centiseconds(ms) * 10;
    // At most 8 words are tried, since every one of them writes and parses the whole line again.
    for (qsizetype i = 0; i < std::min<qsizetype>(parsed.words.size(), 8); ++i) {
        const QString written = with_word_time(line, i, ms);
        const TaggedWord &word = parsed.words.at(i);
        // An untimed last word made of white space alone, with no end tag behind it, has nothing
        // to sing. with_word_time has to return such a line unchanged.
        const bool nothing_to_time = !word.ms && i + 1 == parsed.words.size() && !parsed.end_tag
                                  && is_blank(line.sliced(word.text_start, word.text_length));
        if (nothing_to_time) {
            if (written != line)
                return u"with_word_time(%1, %2) timed white space at the end"_s.arg(shown(line)).arg(i);
            continue;
        }
        const WordTaggedLine reread = parse_word_tags(written);
        if (i >= reread.words.size() || reread.words.at(i).ms != want)
            return u"with_word_time(%1, %2, %3) = %4 does not read back"_s.arg(shown(line)).arg(i).arg(ms)
                .arg(shown(written));
    }
    // A negative time has to act like 0. For any ms from 0 up, -ms - 1 is at least one below zero,
    // even when ms is 0.
    if (with_word_time(line, 0, -ms - 1) != with_word_time(line, 0, 0))
        return u"with_word_time(%1) wrote a negative time"_s.arg(shown(line));

    if (QString failure = check_segments(line); !failure.isEmpty())
        return failure;
    if (QString failure = check_word_stamping(line, ms); !failure.isEmpty())
        return failure;
    // No result is accepted; only a line that comes back must carry the end at the rounded time.
    if (const std::optional<QString> ended = end_words_early(line, ms)) {
        const std::optional<LeadingTag> end = segment_line(*ended).end_tag;
        if (!end || end->ms != want)
            return u"end_words_early(%1) = %2 has no end at %3"_s.arg(shown(line), shown(*ended)).arg(ms);
    }
    // A shift back by the full time would take an early word below zero, so the result must be
    // held at 0 or above.
    if (const std::optional<NudgedWord> nudged = nudge_last_word(line, -ms)) {
        if (nudged->ms < 0)
            return u"nudge_last_word(%1) went before 0"_s.arg(shown(line));
    }
    return QString();
}

// --- the subtitle writers read back, by readers of exactly what they write

// "h…h:mm:ss" then the separator and fraction_digits digits, in units of
// the fraction; nothing for any other text.
std::optional<qint64> clock_units(QStringView text, QChar separator, int fraction_digits)
{
    const qsizetype fraction_at = text.size() - fraction_digits;
    const qsizetype hours_end = fraction_at - 7; // ":mm:ss" and the separator
    if (hours_end < 1 || text.at(fraction_at - 1) != separator || text.at(hours_end) != u':'
        || text.at(hours_end + 3) != u':')
        return std::nullopt;
    const auto number = [text](qsizetype from, qsizetype to) -> std::optional<qint64> {
        qint64 value = 0;
        for (qsizetype i = from; i < to; ++i) {
            if (text.at(i) < u'0' || text.at(i) > u'9' || value > MAX_MS / 100)
                return std::nullopt;
            value = value * 10 + (text.at(i).unicode() - u'0');
        }
        return value;
    };
    const auto hours = number(0, hours_end);
    const auto minutes = number(hours_end + 1, hours_end + 3);
    const auto seconds = number(hours_end + 4, hours_end + 6);
    const auto fraction = number(fraction_at, text.size());
    if (!hours || !minutes || !seconds || !fraction || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    const qint64 per_second = fraction_digits == 3 ? 1000 : 100;
    return ((*hours * 60 + *minutes) * 60 + *seconds) * per_second + *fraction;
}

// The nearest centisecond, half up, as subtitle players count.
qint64 nearest_centisecond(qint64 ms)
{
    return (ms + 5) / 10;
}

// The SubRip written, read block by block: its number, its times to the
// millisecond and its one line of text as the cue has it; and, where the text
// holds no markup a player would take for formatting or a new cue, read by
// the program's own SubRip reader to the same times and texts.
QString check_srt_read_back(const QList<LyricCue> &cues)
{
    const QString written = QString::fromUtf8(build_srt_bytes(cues, u"lf"_s));
    const QStringList lines = written.split(u'\n');
    if (lines.size() != cues.size() * 4 + 1 || !lines.last().isEmpty())
        return u"%1 cues written as SubRip give %2 lines"_s.arg(cues.size()).arg(lines.size());
    for (qsizetype i = 0; i < cues.size(); ++i) {
        const LyricCue &cue = cues.at(i);
        const QString &number = lines.at(4 * i);
        const QString &times = lines.at(4 * i + 1);
        if (number != QString::number(i + 1))
            return u"SubRip cue %1 numbered %2"_s.arg(i + 1).arg(shown(number));
        const QStringList ends = times.split(u" --> "_s);
        if (ends.size() != 2 || clock_units(ends.at(0), u',', 3) != cue.start_ms
            || clock_units(ends.at(1), u',', 3) != cue.end_ms)
            return u"SubRip cue %1 of %2 to %3 ms timed %4"_s.arg(i + 1).arg(cue.start_ms).arg(cue.end_ms)
                .arg(shown(times));
        if (lines.at(4 * i + 2) != cue.text || !lines.at(4 * i + 3).isEmpty())
            return u"SubRip cue %1 %2 written as %3"_s.arg(i + 1).arg(shown(cue.text), shown(lines.at(4 * i + 2)));
    }

    const auto plain = [](const QString &text) {
        return !text.contains(u'<') && !text.contains(u"{\\"_s) && !text.contains(u"-->"_s);
    };
    if (!std::all_of(cues.begin(), cues.end(), [&plain](const LyricCue &cue) { return plain(cue.text); }))
        return QString();
    const ImportedSubtitles read_back = parse_subtitles(written, SubtitleFormat::srt);
    if (!read_back.skipped.isEmpty() || read_back.lines.size() != cues.size())
        return u"%1 cues written as SubRip read back as %2 lines, %3 skipped"_s.arg(cues.size())
            .arg(read_back.lines.size())
            .arg(read_back.skipped.size());
    for (qsizetype i = 0; i < cues.size(); ++i) {
        const QString &line = read_back.lines.at(i);
        if (first_tag_to_ms(line) != cues.at(i).start_ms || line_text_without_tags(line, true, true) != cues.at(i).text)
            return u"SubRip cue %1 at %2 ms %3 read back as %4"_s.arg(i + 1).arg(cues.at(i).start_ms)
                .arg(shown(cues.at(i).text), shown(line));
    }
    return QString();
}

// An ASS text as libass reads it: override blocks ({\k…} and {\kf…}, the
// only ones the writer puts in, their lengths in centiseconds), "\{" and
// "\}" as braces, a word joiner after a backslash as nothing. Nothing when
// it holds a brace that opens no karaoke block, or a backslash that libass
// would read as a line break, a hard space or an escape.
struct AssPiece {
    std::optional<qint64> gap_cs;    // a {\k} before the text
    std::optional<qint64> length_cs; // its {\kf}
    QString text;
};

std::optional<QList<AssPiece>> read_ass_text(QStringView text)
{
    QList<AssPiece> pieces{AssPiece{}};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'{') {
            const qsizetype close = text.indexOf(u'}', i);
            if (close < 0)
                return std::nullopt;
            const QStringView block = text.sliced(i + 1, close - i - 1);
            const bool fill = block.startsWith(u"\\kf");
            if (!fill && !block.startsWith(u"\\k"))
                return std::nullopt;
            const QStringView digits = block.sliced(fill ? 3 : 2);
            const bool digits_only = !digits.isEmpty()
                && std::all_of(digits.begin(), digits.end(), [](QChar d) { return d >= u'0' && d <= u'9'; });
            bool ok = false;
            const qint64 value = digits.toLongLong(&ok);
            if (!digits_only || !ok)
                return std::nullopt;
            if (!pieces.last().text.isEmpty() || pieces.last().length_cs || (!fill && pieces.last().gap_cs))
                pieces.append(AssPiece{});
            (fill ? pieces.last().length_cs : pieces.last().gap_cs) = value;
            i = close;
        } else if (c == u'\\') {
            const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
            if (next == u'{' || next == u'}') {
                pieces.last().text += next;
                ++i;
            } else if (next == QChar(0x2060)) {
                pieces.last().text += c;
                ++i;
            } else if (next.isNull() || next == u'N' || next == u'n' || next == u'h') {
                return std::nullopt;
            } else {
                pieces.last().text += c;
            }
        } else if (c == u'}') {
            return std::nullopt;
        } else {
            pieces.last().text += c;
        }
    }
    return pieces;
}

// The ASS written, its events read back: one Dialogue a cue, timed to the
// nearest centisecond, its text as the cue's once unescaped; a word-timed
// cue's karaoke lengths run from its start through each word's start and end.
QString check_ass_read_back(const QList<LyricCue> &cues)
{
    const QStringList lines = QString::fromUtf8(build_ass_bytes(cues, {}, u"lf"_s)).split(u'\n');
    const QString prefix = u"Dialogue: 0,"_s;
    QStringList dialogues;
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            dialogues.append(line.sliced(prefix.size()));
    }
    if (dialogues.size() != cues.size())
        return u"%1 cues written as ASS give %2 Dialogue lines"_s.arg(cues.size()).arg(dialogues.size());
    for (qsizetype i = 0; i < cues.size(); ++i) {
        const LyricCue &cue = cues.at(i);
        const QString &dialogue = dialogues.at(i);
        const QStringList fields = dialogue.split(u',');
        const QString head = u"%1,%2,Default,,0,0,0,,"_s.arg(fields.value(0), fields.value(1));
        if (fields.size() < 9 || !dialogue.startsWith(head))
            return u"ASS event %1 reads %2"_s.arg(i).arg(shown(dialogue));
        const qint64 start_cs = nearest_centisecond(cue.start_ms);
        if (clock_units(fields.at(0), u'.', 2) != start_cs || clock_units(fields.at(1), u'.', 2) != nearest_centisecond(cue.end_ms))
            return u"ASS event %1 of %2 to %3 ms timed %4"_s.arg(i).arg(cue.start_ms).arg(cue.end_ms).arg(shown(dialogue));
        const std::optional<QList<AssPiece>> pieces = read_ass_text(QStringView(dialogue).sliced(head.size()));
        if (!pieces)
            return u"ASS event %1 text %2 is not what libass reads as %3"_s.arg(i).arg(shown(dialogue), shown(cue.text));
        if (cue.words.isEmpty()) {
            if (pieces->size() != 1 || pieces->first().gap_cs || pieces->first().length_cs || pieces->first().text != cue.text)
                return u"ASS event %1 %2 written as %3"_s.arg(i).arg(shown(cue.text), shown(dialogue));
            continue;
        }
        if (pieces->size() != cue.words.size())
            return u"ASS event %1 of %2 words has %3 karaoke pieces"_s.arg(i).arg(cue.words.size()).arg(pieces->size());
        qint64 at = start_cs;
        for (qsizetype w = 0; w < cue.words.size(); ++w) {
            const CueWord &word = cue.words.at(w);
            const AssPiece &piece = pieces->at(w);
            at += piece.gap_cs.value_or(0);
            const bool timed = piece.length_cs && at == nearest_centisecond(word.start_ms)
                            && at + *piece.length_cs == nearest_centisecond(word.end_ms);
            if (!timed || piece.text != word.text + word.space_after)
                return u"ASS event %1 word %2 %3 (%4 to %5 ms) written as %6"_s.arg(i).arg(w).arg(shown(word.text))
                    .arg(word.start_ms)
                    .arg(word.end_ms)
                    .arg(shown(dialogue));
            at += *piece.length_cs;
        }
    }
    return QString();
}

} // namespace

QString check_subtitle_bytes(const QByteArray &bytes, bool webvtt)
{
    const SubtitleFormat format = webvtt ? SubtitleFormat::webvtt : SubtitleFormat::srt;
    const QString text = decode_lyrics_bytes(bytes);
    const ImportedSubtitles imported = parse_subtitles(text, format);
    const ImportedSubtitles again = parse_subtitles(text, format);
    if (again.lines != imported.lines || again.skipped != imported.skipped)
        return u"a second reading differs"_s;
    const qsizetype text_lines = split_lines(text).size();
    if (imported.lines.size() + imported.skipped.size() > text_lines)
        return u"%1 lines and %2 skipped cues from %3 lines of text"_s.arg(imported.lines.size())
            .arg(imported.skipped.size())
            .arg(text_lines);
    int previous = 0;
    for (const SkippedCue &cue : imported.skipped) {
        if (cue.line_number <= previous || cue.line_number > text_lines)
            return u"skipped cue at line %1 after line %2 of %3"_s.arg(cue.line_number).arg(previous).arg(text_lines);
        previous = cue.line_number;
    }
    for (const QString &line : imported.lines) {
        const QList<LeadingTag> tags = leading_tags(line);
        if (tags.isEmpty())
            return u"line without a line tag: %1"_s.arg(shown(line));
        if (tags.first().ms > MAX_SUBTITLE_MS)
            return u"line stamped beyond the bound: %1"_s.arg(shown(line));
        if (split_lines(line).size() != 1)
            return u"line break inside %1"_s.arg(shown(line));
    }

    const QList<LyricCue> cues = build_cues(imported.lines, {});
    const QByteArray vtt = build_webvtt_bytes(cues, u"crlf"_s);
    const ImportedSubtitles read_back = parse_subtitles(QString::fromUtf8(vtt), SubtitleFormat::webvtt);
    if (!read_back.skipped.isEmpty())
        return u"the WebVTT written skips a cue at line %1"_s.arg(read_back.skipped.first().line_number);
    if (read_back.lines.size() != cues.size())
        return u"%1 cues written as WebVTT read back as %2 lines"_s.arg(cues.size()).arg(read_back.lines.size());
    for (qsizetype i = 0; i < cues.size(); ++i) {
        const LyricCue &cue = cues.at(i);
        const QString &line = read_back.lines.at(i);
        const std::optional<qint64> start = first_tag_to_ms(line);
        if (start != cue.start_ms)
            return u"cue %1 at %2 ms read back as %3"_s.arg(i).arg(cue.start_ms).arg(shown(line));
        // Blocks like {\an8} are formatting to the reader.
        if (!cue.text.contains(u"{\\"_s) && line_text_without_tags(line, true, true) != cue.text)
            return u"cue %1 %2 read back as %3"_s.arg(i).arg(shown(cue.text), shown(line));
    }

    if (const QString failure = check_srt_read_back(cues); !failure.isEmpty())
        return failure;
    if (const QString failure = check_ass_read_back(cues); !failure.isEmpty())
        return failure;
    QXmlStreamReader ttml(build_ttml_bytes(cues, {}, u"lf"_s));
    while (!ttml.atEnd())
        ttml.readNext();
    if (ttml.hasError())
        return u"the TTML written is no XML: %1"_s.arg(ttml.errorString());
    return QString();
}

QString check_lyrics_bytes(const QByteArray &bytes)
{
    const QString text = decode_lyrics_bytes(bytes);
    if (has_lone_surrogate(text))
        return u"decoded text holds a lone surrogate: %1"_s.arg(shown(text));
    if (bytes.isEmpty() && !text.isEmpty())
        return u"empty bytes gave text %1"_s.arg(shown(text));

    // Well-formed UTF-8 is read as UTF-8, without its byte order mark.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString as_utf8 = utf8.decode(bytes);
    if (!utf8.hasError() && as_utf8 != text)
        return u"valid UTF-8 decoded as %1 instead of %2"_s.arg(shown(text), shown(as_utf8));

    // Well-formed UTF-16 behind its mark is read as UTF-16, without the mark.
    const bool le = bytes.startsWith("\xFF\xFE");
    if ((le || bytes.startsWith("\xFE\xFF")) && bytes.size() % 2 == 0) {
        QStringDecoder utf16(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        const QString as_utf16 = utf16.decode(bytes);
        if (!utf16.hasError() && !has_lone_surrogate(as_utf16) && as_utf16 != text)
            return u"valid UTF-16 decoded as %1 instead of %2"_s.arg(shown(text), shown(as_utf16));
    }

    // Lines: no break inside a line; ending every line with LF splits back to the same lines.
    const QStringList lines = split_lines(text);
    QString rejoined;
    for (const QString &line : lines) {
        for (const QChar c : line) {
            if (is_break(c.unicode()))
                return u"line %1 holds a line break"_s.arg(shown(line));
        }
        rejoined += line + u'\n';
    }
    if (split_lines(rejoined) != lines)
        return u"lines %1 do not split back from LF-ended text"_s.arg(shown(lines));

    // The metadata rule: the five prefixes at the very start, the last one wins.
    const ParsedLyrics parsed = parse_lyrics_text(text);
    ParsedLyrics expected;
    for (const QString &line : lines) {
        bool meta = false;
        for (std::size_t k = 0; k < META_PREFIXES.size(); ++k) {
            if (line.startsWith(META_PREFIXES[k])) {
                expected.metadata.*META_FIELDS[k] = meta_value(line, META_PREFIXES[k]);
                meta = true;
                break;
            }
        }
        if (!meta)
            expected.lines.append(line);
    }
    // A file that speaks of voices has its voice tags, background lines,
    // layers and headers read into its voices (the room's own tests check
    // how); no line is lost on the way: each is a header, a row or a layer.
    const bool voiced = lrc_speaks_of_voices(expected.lines);
    if (voiced) {
        qsizetype headers = 0;
        for (const QString &line : expected.lines) {
            if ((line.startsWith(u"[singer:"_s) || line.startsWith(u"[translation:"_s) || line.startsWith(u"[roman:"_s))
                && line.endsWith(u']'))
                ++headers;
        }
        qsizetype layers = 0;
        for (const LineVoice &voice : parsed.voices.lines)
            layers += voice.layers.size();
        if (parsed.lines.size() + headers + layers != expected.lines.size())
            return u"voiced %1: %2 rows, %3 headers and %4 layers from %5 lines"_s.arg(shown(text))
                .arg(parsed.lines.size())
                .arg(headers)
                .arg(layers)
                .arg(expected.lines.size());
        if (!parsed.voices.lines.isEmpty() && parsed.voices.lines.size() != parsed.lines.size())
            return u"voiced %1: %2 voices for %3 rows"_s.arg(shown(text)).arg(parsed.voices.lines.size()).arg(parsed.lines.size());
        expected.lines = read_voiced_lrc(expected.lines).lines;
    } else if (!parsed.voices.is_plain()) {
        return u"%1 speaks of no voices but read some"_s.arg(shown(text));
    }
    if (const QString diff = same_document(expected, parsed); !diff.isEmpty())
        return u"parsing %1: expected vs parsed: %2"_s.arg(shown(text), diff);
    if (voiced)
        return QString();

    // What the program writes reads back as the same document, with either terminator.
    for (const QString &newline : {u"lf"_s, u"crlf"_s}) {
        const QByteArray written = build_lrc_bytes(parsed.metadata, parsed.lines, newline);
        const QString reread_text = decode_lyrics_bytes(written);
        QStringDecoder writer_utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
        const QString written_text = writer_utf8.decode(written);
        if (writer_utf8.hasError())
            return u"written LRC (%1) is no valid UTF-8"_s.arg(newline);
        // A text that starts with U+FEFF (no metadata, and a first line that
        // starts with it) reads back as a file with a byte order mark, which
        // goes, as every reader takes it.
        if (written_text.startsWith(QChar(0xFEFF)))
            continue;
        if (reread_text != written_text)
            return u"written LRC (%1) %2 is read back as %3"_s.arg(newline, shown(written_text), shown(reread_text));
        if (const QString diff = same_document(parsed, parse_lyrics_text(reread_text)); !diff.isEmpty())
            return u"LRC round trip (%1): %2"_s.arg(newline, diff);
    }
    return QString();
}

QString check_time_tag_bytes(const QByteArray &bytes)
{
    QString line;
    // Behind FF FE the bytes are taken as UTF-16 units just as they are, without a decoder. That
    // lets lone surrogates into the line, which fromUtf8 would replace. An odd last byte falls
    // away in the division.
    if (bytes.startsWith("\xFF\xFE"))
        line = QString(reinterpret_cast<const QChar *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    else
        line = QString::fromUtf8(bytes);
    const std::vector<char32_t> cps = code_points(line);

    // Compared as optionals, so both readings must also agree on whether there is a tag at all.
    const std::optional<qint64> first = first_tag_to_ms(line);
    const std::optional<qint64> want = reference_first_tag(cps);
    if (first != want)
        return u"first_tag_to_ms(%1) = %2, expected %3"_s.arg(shown(line), text_of(first), text_of(want));

    // The times the document keeps for the line agree with the tag readers.
    const LineTimes times = read_line_times(line);
    if (times.first_tag != want)
        return u"read_line_times(%1).first_tag = %2, expected %3"_s.arg(shown(line), text_of(times.first_tag),
                                                                        text_of(want));
    QList<qint64> leading;
    for (const LeadingTag &tag : leading_tags(line))
        leading.append(tag.ms);
    // Lines with a "<" are left out of this comparison, because the two readers are held to the
    // same list only for lines without one.
    if (!line.contains(u'<') && times.line_tags != leading)
        return u"read_line_times(%1) has %2 line tags, leading_tags %3"_s.arg(shown(line))
            .arg(times.line_tags.size())
            .arg(leading.size());

    // The run of tags from the very start is exactly what goes.
    const QString bare = remove_leading_tags(line, false, false);
    // Removal may only cut from the front, so what remains has to be the unchanged end of the
    // line.
    if (!line.endsWith(bare))
        return u"remove_leading_tags(%1) = %2 is no tail of the line"_s.arg(shown(line), shown(bare));
    // Follows the tags from one to the next until something else comes. In "[00:01.00][00:02.00]x"
    // the index goes 0, 10, 20, so 20 units must go and "x" stays.
    std::size_t at = 0;
    while (auto tag = tag_at(cps, at))
        at = tag->second;
    const qsizetype removed = units_of(cps, at);
    if (bare.size() != line.size() - removed)
        return u"remove_leading_tags(%1) = %2, expected the line less %3 units"_s.arg(shown(line), shown(bare))
            .arg(removed);
    // When the line starts with a tag, the search for the first tag must stop at that one. removed
    // > 0 guarantees that tag_at(cps, 0) has a value.
    if (removed > 0 && first != tag_at(cps, 0)->first)
        return u"a line starting with a tag reads as %1"_s.arg(text_of(first));
    if (remove_leading_tags(bare, false, false) != bare)
        return u"removing the tags of %1 twice removes more"_s.arg(shown(line));
    // All four settings of the two trim flags must equal removing first and trimming afterwards.
    for (const bool lead : {false, true}) {
        for (const bool trail : {false, true}) {
            QString trimmed = bare;
            if (lead)
                trimmed = trim_leading_white_space(trimmed);
            if (trail)
                trimmed = trim_trailing_white_space(trimmed);
            const QString got = remove_leading_tags(line, lead, trail);
            if (got != trimmed)
                return u"remove_leading_tags(%1, %2, %3) = %4, expected %5"_s.arg(shown(line))
                    .arg(lead)
                    .arg(trail)
                    .arg(shown(got), shown(trimmed));
        }
    }

    // A time written as a tag: readable back, and removed with the rest of the run.
    qint64 ms = 0;
    // The first eight bytes serve as the time, filled up with zeros when there are fewer, so any
    // 64-bit value can occur, negative ones included.
    std::memcpy(&ms, bytes.leftJustified(8, '\0').constData(), sizeof ms);
    const QString tag = ms_to_tag(ms);
    if (tag != u'[' + format_time(ms) + u']')
        return u"ms_to_tag(%1) = %2 disagrees with format_time"_s.arg(ms).arg(tag);
    // -5 is the lowest value that still rounds to 0: its floor is -1 with remainder 5, and the
    // half goes to the even 0. From -6 down the rounded time is negative, and only the agreement
    // of the two formatters is checked.
    if (ms >= -5) {
        const std::optional<qint64> back = first_tag_to_ms(tag);
        if (!back)
            return u"ms_to_tag(%1) = %2 is not readable"_s.arg(ms).arg(tag);
        // The exact value is demanded only below 10^15 ms; above that the tag just has to be
        // readable.
        if (ms < 1'000'000'000'000'000 && *back != rounded_to_centiseconds(ms) * 10)
            return u"ms_to_tag(%1) = %2 reads back as %3"_s.arg(ms).arg(tag).arg(*back);
        // A tag in front only lengthens the run at the start, so the same remainder must be left.
        if (remove_leading_tags(tag + line, false, false) != bare)
            return u"a tag put in front of %1 is not removed with the run"_s.arg(shown(line));
    }

    // The same text as a line with word tags, at a time well inside the range.
    const qint64 word_ms = ms < 0 ? 0 : ms % 360'000'000'000;
    return check_word_tags(line, word_ms);
}

// Compares each mono sample with the average of the channels, computed here in double precision.
// The lengths are checked first because the loop uses one index for all of them.
QString check_mono_mix(const std::vector<float> &mixed, const std::vector<std::vector<float>> &channels)
{
    if (channels.empty())
        return u"a mono mix of no channels"_s;
    for (const std::vector<float> &channel : channels) {
        if (channel.size() != mixed.size())
            return u"channel of %1 samples beside a mono mix of %2"_s.arg(channel.size()).arg(mixed.size());
    }
    const double count = static_cast<double>(channels.size());
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        double sum = 0.0;
        double magnitude = 0.0;
        for (const std::vector<float> &channel : channels) {
            sum += channel[i];
            magnitude += std::abs(static_cast<double>(channel[i]));
        }
        const double mean = sum / count;
        // A sum of n doubles is off by at most (n - 1) half epsilons times the
        // sum of the magnitudes; the mix's sum and this one, with the two
        // divisions, stay within n epsilons of it, doubled for the higher-order
        // terms. Storing the mean as a float costs half a float epsilon of it,
        // or one subnormal step near zero (where halving a stereo pair rounds).
        const double sums_error = 2.0 * count * std::numeric_limits<double>::epsilon() * magnitude;
        // For a stereo pair of 0.5 and 0.25 the mean is 0.375. The sums add about 3e-16 and the
        // float rounding about 4.5e-8, so the second term decides here; for pure silence only the
        // subnormal step remains.
        const double allowed = sums_error / count + std::numeric_limits<float>::epsilon() * std::abs(mean)
                               + std::numeric_limits<float>::denorm_min();
        const double difference = std::abs(static_cast<double>(mixed[i]) - mean);
        // Written as a negation so that a NaN, for which every comparison is false, counts as a
        // failure.
        if (!(difference <= allowed))
            return u"mono sample %1 is %2, the channels average %3 (allowed difference %4)"_s.arg(i)
                .arg(mixed[i], 0, 'g', 9)
                .arg(mean, 0, 'g', 17)
                .arg(allowed, 0, 'g', 3);
    }
    return QString();
}

// Chooses a file suffix from the leading bytes. An MP3 starts with an ID3 tag or a frame whose
// first 11 bits are set: FF FB matches, since FB & E0 is E0. Everything else, empty input
// included, is tried as WAV.
QString audio_suffix_for(const QByteArray &bytes)
{
    if (bytes.startsWith("fLaC"))
        return u".flac"_s;
    if (bytes.startsWith("OggS"))
        return u".ogg"_s;
    if (bytes.startsWith("ID3")
        || (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
            && (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0))
        return u".mp3"_s;
    return u".wav"_s;
}

QString check_audio_bytes(const QByteArray &bytes, const QString &work_dir)
{
    const QString path = QDir(work_dir).filePath(u"input"_s + audio_suffix_for(bytes));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return u"cannot write %1"_s.arg(path);
    }

    // Per channel, in-process only: nothing when unreadable, never an exception.
    std::optional<DecodedAudio> split;
    try {
        split = decode_in_process(path, false);
    } catch (const std::exception &e) {
        return u"in-process decode threw %1"_s.arg(QString::fromLocal8Bit(e.what()));
    }

    // The whole road, mono; with ffmpeg out of reach a file the decoders
    // refuse ends in the no-decoder message, and nothing else may escape.
    std::optional<DecodedAudio> mono;
    try {
        mono = load_audio_any(path);
    } catch (const UserFacingError &e) {
        if (!e.message().contains(u"FFmpeg"_s))
            return u"unexpected failure: %1"_s.arg(e.message());
    } catch (const std::exception &e) {
        return u"load_audio_any threw %1"_s.arg(QString::fromLocal8Bit(e.what()));
    }
    if (mono.has_value() != split.has_value())
        return u"mono decode %1 but per-channel decode %2"_s.arg(mono ? u"succeeded"_s : u"failed"_s,
                                                                   split ? u"succeeded"_s : u"failed"_s);
    if (!mono)
        return QString();

    if (mono->channels.size() != 1 || mono->rate <= 0)
        return u"mono decode gave %1 channels at %2 Hz"_s.arg(mono->channels.size()).arg(mono->rate);
    if (split->channels.empty() || split->rate != mono->rate)
        return u"per-channel decode gave %1 channels at %2 Hz"_s.arg(split->channels.size()).arg(split->rate);
    const std::vector<float> &mixed = mono->channels.front();
    for (const auto *decoded : {&*mono, &*split}) {
        for (const std::vector<float> &channel : decoded->channels) {
            const auto bad = std::find_if(channel.begin(), channel.end(), [](float v) { return !std::isfinite(v); });
            if (bad != channel.end())
                return u"sample %1 is %2"_s.arg(bad - channel.begin()).arg(*bad);
        }
    }
    if (const QString failure = check_mono_mix(mixed, split->channels); !failure.isEmpty())
        return failure;

    // The spectrogram covers the samples, frame by frame, and the voice
    // onsets read from it lie within the song, in order, the clear ones
    // 200 ms apart and all of them 160 ms apart, each of a finite strength
    // that is 1 and more for the clear ones alone.
    {
        const Spectrogram spectrogram = Spectrogram::from_samples(mixed, mono->rate);
        // A rate too low for any band gives no spectrogram at all.
        const qint64 frames_expected =
            spectrogram.hop() > 0 ? (static_cast<qint64>(mixed.size()) - 1) / spectrogram.hop() + 1 : 0;
        if (!mixed.empty() && spectrogram.frame_count() != frames_expected)
            return u"spectrogram of %1 frames for %2 samples"_s.arg(spectrogram.frame_count()).arg(mixed.size());
        const std::vector<qint64> onsets = detect_voice_onsets(spectrogram);
        const qint64 song_ms = static_cast<qint64>(mixed.size()) * 1000 / mono->rate + 1;
        for (std::size_t i = 0; i < onsets.size(); ++i) {
            if (onsets[i] < 0 || onsets[i] > song_ms || (i > 0 && onsets[i] - onsets[i - 1] < 195))
                return u"voice onset %1 at %2 ms in a song of %3 ms"_s.arg(i).arg(onsets[i]).arg(song_ms);
        }
        const std::vector<VoiceOnset> all = detect_voice_onsets_with_strength(spectrogram);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].ms < 0 || all[i].ms > song_ms || (i > 0 && all[i].ms - all[i - 1].ms < 155))
                return u"faint or clear voice onset %1 at %2 ms in a song of %3 ms"_s.arg(i).arg(all[i].ms).arg(song_ms);
            if (!std::isfinite(all[i].strength) || all[i].strength < 0.0f)
                return u"voice onset %1 of strength %2"_s.arg(i).arg(all[i].strength);
        }
        if (clear_onset_times(all) != onsets)
            return u"the clear ones of %1 voice onsets are not the %2 clear onsets"_s.arg(all.size()).arg(onsets.size());
    }

    // The render's road, streamed block by block, makes the whole decoded
    // song's peaks and levels, and picks only samples of the song.
    {
        SongAnalysis analysis(100);
        try {
            stream_audio_any(path, analysis);
        } catch (const std::exception &e) {
            return u"streamed decode threw %1"_s.arg(QString::fromLocal8Bit(e.what()));
        }
        const SongAnalysis::Result streamed = analysis.finish({});
        const PeakData peaks = PeakData::from_samples(mixed, mono->rate);
        if (streamed.samples != static_cast<qint64>(mixed.size()) || streamed.rate != mono->rate)
            return u"streamed %1 samples at %2 Hz, decoded %3 at %4 Hz"_s.arg(streamed.samples).arg(streamed.rate)
                .arg(mixed.size()).arg(mono->rate);
        if (streamed.song.peaks->peak() != peaks.peak() || streamed.song.peaks->sample_count() != peaks.sample_count())
            return u"streamed peak %1 of %2 samples, decoded %3"_s.arg(streamed.song.peaks->peak())
                .arg(streamed.song.peaks->sample_count()).arg(peaks.peak());
        for (std::size_t l = 0; l < peaks.levels().size(); ++l) {
            if (streamed.song.peaks->levels()[l].lows != peaks.levels()[l].lows
                || streamed.song.peaks->levels()[l].highs != peaks.levels()[l].highs)
                return u"streamed peaks differ at level %1"_s.arg(l);
        }
        const Spectrogram whole = Spectrogram::from_samples(mixed, mono->rate);
        const Spectrogram &levels = *streamed.song.spectrogram;
        if (levels.frame_count() != whole.frame_count() || levels.band_count() != whole.band_count())
            return u"streamed spectrogram of %1 frames, decoded %2"_s.arg(levels.frame_count()).arg(whole.frame_count());
        for (qint64 f = 0; f < whole.frame_count(); ++f) {
            for (int b = 0; b < whole.band_count(); ++b) {
                if (levels.level(f, b) != whole.level(f, b))
                    return u"streamed level of frame %1 band %2 differs"_s.arg(f).arg(b);
            }
        }
        for (const LinePoint &p : streamed.line) {
            if (p.index < 0 || p.index >= static_cast<std::int64_t>(mixed.size())
                || p.value != mixed[static_cast<std::size_t>(p.index)])
                return u"streamed line picks sample %1 of %2"_s.arg(p.index).arg(mixed.size());
        }
    }

    // Any signal, silence included, draws a line somewhere.
    try {
        const QImage picture = draw_waveform(mixed, 100, 22, QColor(0, 255, 0), QColor(0, 0, 0));
        if (picture.size() != QSize(100, 22))
            return u"picture of %1 x %2"_s.arg(picture.width()).arg(picture.height());
        bool drawn = false;
        for (int y = 0; y < picture.height() && !drawn; ++y) {
            for (int x = 0; x < picture.width() && !drawn; ++x)
                drawn = qGreen(picture.pixel(x, y)) != 0;
        }
        if (!drawn)
            return u"the picture of %1 samples is empty"_s.arg(mixed.size());
    } catch (const UserFacingError &e) {
        if (!mixed.empty())
            return u"drawing failed: %1"_s.arg(e.message());
    }
    return QString();
}

} // namespace tavrinel::fuzz
