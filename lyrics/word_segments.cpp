#include "lyrics/word_segments.h"

#include "lyrics/text_rules.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace tavrinel {

namespace {

constexpr QChar MARK = u'|';

struct CodePoint {
    char32_t value = 0;
    qsizetype width = 1;
};

CodePoint code_point_at(QStringView text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}

bool has_letter_or_number(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const CodePoint cp = code_point_at(text, i);
        if (QChar::isLetterOrNumber(cp.value))
            return true;
        i += cp.width;
    }
    return false;
}

// The starts of the words in text[b, e), which begins and ends with no white
// space and has white space inside: a token with no letter or number (a dash,
// a lone quote) joins the word before it.
QList<qsizetype> starts_at_white_space(QStringView text, qsizetype b, qsizetype e)
{
    QList<qsizetype> starts;
    qsizetype i = b;
    while (i < e) {
        const qsizetype token_start = i;
        while (i < e && !is_white_space(code_point_at(text, i).value))
            i += code_point_at(text, i).width;
        if (starts.isEmpty())
            starts.append(b);
        else if (has_letter_or_number(text.sliced(token_start, i - token_start)))
            starts.append(token_start);
        while (i < e && is_white_space(code_point_at(text, i).value))
            i += code_point_at(text, i).width;
    }
    return starts;
}

// One iterator per thread: creating one loads the rules and the dictionaries.
icu::BreakIterator *word_iterator()
{
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(icu::BreakIterator::createWordInstance(icu::Locale("ja"), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

// The starts of ICU's words in text[b, e); the pieces it finds between words
// (punctuation, symbols) join the word before them.
QList<qsizetype> starts_at_word_breaks(QStringView text, qsizetype b, qsizetype e)
{
    QList<qsizetype> starts{b};
    icu::BreakIterator *iterator = word_iterator();
    if (!iterator)
        return starts;
    const icu::UnicodeString unicode(false, reinterpret_cast<const UChar *>(text.utf16() + b),
                                     static_cast<int32_t>(e - b));
    iterator->setText(unicode);
    bool seen_word = false;
    for (int32_t from = iterator->first(), to = iterator->next(); to != icu::BreakIterator::DONE;
         from = to, to = iterator->next()) {
        if (iterator->getRuleStatus() < UBRK_WORD_NONE_LIMIT)
            continue;
        if (seen_word)
            starts.append(b + from);
        seen_word = true;
    }
    // The iterator refers to the text it was given; it is left on one that lives on.
    thread_local const icu::UnicodeString nothing;
    iterator->setText(nothing);
    return starts;
}

void append_unstamped(QList<WordSegment> &segments, const QString &line, qsizetype from, qsizetype to,
                      qsizetype mark_start, qsizetype mark_length)
{
    const QStringView text = QStringView(line).sliced(from, to - from);
    if (is_blank(text.toString()))
        return;
    if (mark_length == 0) {
        // Nothing marks where its tag goes: before its first visible character.
        while (from < to && is_white_space(code_point_at(line, from).value))
            from += code_point_at(line, from).width;
        mark_start = from;
    }
    segments.append({from, to - from, std::nullopt, mark_start, mark_length});
}

// A word of a timed or marked line: the text after its tag, split at '|'.
void append_marked(QList<WordSegment> &segments, const QString &line, const TaggedWord &word)
{
    const qsizetype end = word.text_start + word.text_length;
    qsizetype pos = word.text_start;
    qsizetype mark_start = word.tag_start;
    qsizetype mark_length = word.tag_length;
    bool stamped = word.ms.has_value();
    for (;;) {
        qsizetype bar = line.indexOf(MARK, pos);
        if (bar < 0 || bar > end)
            bar = end;
        if (stamped)
            segments.append({pos, bar - pos, word.ms, mark_start, mark_length});
        else
            append_unstamped(segments, line, pos, bar, mark_start, mark_length);
        if (bar == end)
            return;
        qsizetype run_end = bar;
        while (run_end < end && line.at(run_end) == MARK)
            ++run_end;
        mark_start = bar;
        mark_length = run_end - bar;
        pos = run_end;
        stamped = false;
    }
}

struct Edit {
    qsizetype start = 0;
    qsizetype length = 0;
    QString text;
};

// Applies edits that do not overlap, from the right so positions stay valid.
QString edited(QString line, QList<Edit> edits)
{
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.start > b.start; });
    for (const Edit &edit : edits)
        line.replace(edit.start, edit.length, edit.text);
    return line;
}

std::optional<qsizetype> last_stamped(const LineSegments &parts)
{
    for (qsizetype i = parts.segments.size() - 1; i >= 0; --i) {
        if (parts.segments.at(i).ms)
            return i;
    }
    return std::nullopt;
}

// The end tag after the text from the last stamped word on, whose '|' go.
QString with_end_tag(const QString &line, const WordSegment &last, qint64 ms)
{
    QString tail = line.sliced(last.start);
    tail.remove(MARK);
    const QString kept = trim_trailing_white_space(tail);
    return line.left(last.start) + kept + ms_to_word_tag(ms) + tail.sliced(kept.size());
}

// An ended line made ready to stamp again: every word tag but a first one at
// the start of the text becomes '|', so the words split as they were timed.
QString restarted(const QString &line, const LineSegments &parts)
{
    QList<Edit> edits;
    for (qsizetype i = 0; i < parts.segments.size(); ++i) {
        const WordSegment &segment = parts.segments.at(i);
        if (segment.ms)
            edits.append({segment.mark_start, segment.mark_length, i == 0 ? QString() : QString(MARK)});
    }
    edits.append({parts.end_tag->start, parts.end_tag->length, QString()});
    return edited(line, edits);
}

// The first word of a line that has no stamped word yet.
WordStamp stamp_first_word(const QString &line, const LineSegments &parts, qint64 ms)
{
    QList<Edit> edits;
    const WordSegment &first = parts.segments.first();
    edits.append({first.mark_start, first.mark_length, ms_to_word_tag(ms)});
    // The split points found now are written down, so the next stamps follow them.
    for (qsizetype i = 1; i < parts.segments.size(); ++i) {
        if (parts.segments.at(i).mark_length == 0)
            edits.append({parts.segments.at(i).start, 0, QString(MARK)});
    }
    return {edited(line, edits), WordStampKind::word, 0};
}

// A line with word tags and no line tag gets its first word's time as its
// line tag, so that players that know line tags only still show it.
QString with_line_tag(const QString &line)
{
    if (leading_tags_length(line) > 0)
        return line;
    for (const WordSegment &segment : segment_line(line).segments) {
        if (segment.ms)
            return ms_to_tag(*segment.ms) + line;
    }
    return line;
}

WordStamp with_line_tag(WordStamp stamp)
{
    stamp.line = with_line_tag(stamp.line);
    return stamp;
}

} // namespace

QList<TextPiece> split_words(QStringView text)
{
    qsizetype b = 0;
    while (b < text.size() && is_white_space(code_point_at(text, b).value))
        b += code_point_at(text, b).width;
    qsizetype e = b;
    for (qsizetype i = b; i < text.size();) {
        const CodePoint cp = code_point_at(text, i);
        i += cp.width;
        if (!is_white_space(cp.value))
            e = i;
    }
    if (b >= e)
        return {};
    bool inner_space = false;
    for (qsizetype i = b; i < e && !inner_space;) {
        const CodePoint cp = code_point_at(text, i);
        inner_space = is_white_space(cp.value);
        i += cp.width;
    }
    const QList<qsizetype> starts = inner_space ? starts_at_white_space(text, b, e) : starts_at_word_breaks(text, b, e);
    QList<TextPiece> pieces;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype next = i + 1 < starts.size() ? starts.at(i + 1) : e;
        pieces.append({starts.at(i), next - starts.at(i)});
    }
    return pieces;
}

LineSegments segment_line(const QString &line)
{
    const WordTaggedLine parsed = parse_word_tags(line);
    LineSegments parts;
    parts.end_tag = parsed.end_tag;
    bool timed = parsed.end_tag.has_value();
    bool marked = false;
    for (const TaggedWord &word : parsed.words) {
        timed = timed || word.ms.has_value();
        marked = marked || QStringView(line).sliced(word.text_start, word.text_length).contains(MARK);
    }
    for (const TaggedWord &word : parsed.words) {
        if (timed || marked) {
            append_marked(parts.segments, line, word);
            continue;
        }
        for (const TextPiece &piece : split_words(QStringView(line).sliced(word.text_start, word.text_length))) {
            const qsizetype start = word.text_start + piece.start;
            parts.segments.append({start, piece.length, std::nullopt, start, 0});
        }
    }
    return parts;
}

std::optional<WordStamp> stamp_next_word(const QString &line, qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    QString current = line;
    LineSegments parts = segment_line(current);
    if (parts.end_tag) {
        current = restarted(current, parts);
        parts = segment_line(current);
        // Taking the tags out can join two pieces into a new tag; such a
        // line is left for the person to mend.
        if (parts.end_tag || last_stamped(parts))
            return std::nullopt;
    }
    if (parts.segments.isEmpty())
        return std::nullopt;
    const std::optional<qsizetype> last = last_stamped(parts);
    if (!last)
        return with_line_tag(stamp_first_word(current, parts, ms));
    if (*last + 1 < parts.segments.size()) {
        const WordSegment &next = parts.segments.at(*last + 1);
        QString stamped = current;
        stamped.replace(next.mark_start, next.mark_length, ms_to_word_tag(ms));
        return with_line_tag({stamped, WordStampKind::word, static_cast<int>(*last + 1)});
    }
    return with_line_tag(
        {with_end_tag(current, parts.segments.at(*last), ms), WordStampKind::end, static_cast<int>(*last)});
}

std::optional<QString> end_words_early(const QString &line, qint64 ms)
{
    const LineSegments parts = segment_line(line);
    const std::optional<qsizetype> last = last_stamped(parts);
    if (parts.end_tag || !last)
        return std::nullopt;
    return with_line_tag(with_end_tag(line, parts.segments.at(*last), std::max<qint64>(ms, 0)));
}

std::optional<NudgedWord> nudge_last_word(const QString &line, qint64 delta_ms)
{
    const LineSegments parts = segment_line(line);
    const std::optional<qsizetype> last = last_stamped(parts);
    if (!last)
        return std::nullopt;
    const WordSegment &word = parts.segments.at(*last);
    // A time read from a tag may be near the largest one; the sum saturates.
    qint64 ms = 0;
    if (__builtin_add_overflow(*word.ms, delta_ms, &ms))
        ms = delta_ms > 0 ? std::numeric_limits<qint64>::max() : 0;
    ms = std::max<qint64>(ms, 0);
    QString nudged = line;
    nudged.replace(word.mark_start, word.mark_length, ms_to_word_tag(ms));
    return NudgedWord{nudged, ms};
}

} // namespace tavrinel
