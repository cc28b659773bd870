#include "lyrics/word_segments.h"

#include "lyrics/read_work.h"
#include "lyrics/text_rules.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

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

// Every character but white space and punctuation starts a piece; marks
// (a combining accent, a variation selector) stay with the character before.
QList<qsizetype> starts_at_characters(QStringView text, qsizetype b, qsizetype e)
{
    QList<qsizetype> starts{b};
    bool seen_character = false;
    for (qsizetype i = b; i < e;) {
        const CodePoint cp = code_point_at(text, i);
        const QChar::Category category = QChar::category(cp.value);
        const bool joins = is_white_space(cp.value) || QChar::isPunct(cp.value) || category == QChar::Mark_NonSpacing
            || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing
            || category == QChar::Other_Format;
        if (!joins) {
            if (seen_character)
                starts.append(i);
            seen_character = true;
        }
        i += cp.width;
    }
    return starts;
}

// The piece's word without the punctuation that joined it.
QStringView word_of(QStringView piece)
{
    qsizetype end = piece.size();
    while (end > 0 && !piece.at(end - 1).isLetterOrNumber())
        --end;
    return piece.first(end);
}

// ICU's words with each word of the joined table put to the word before it.
QList<qsizetype> starts_of_phrases(QStringView text, const QList<qsizetype> &word_starts, qsizetype e)
{
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < word_starts.size(); ++i) {
        const qsizetype next = i + 1 < word_starts.size() ? word_starts.at(i + 1) : e;
        const QStringView word = word_of(text.sliced(word_starts.at(i), next - word_starts.at(i)));
        if (starts.isEmpty() || !phrase_joined_words().contains(word))
            starts.append(word_starts.at(i));
    }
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
        // Looked for within the word only, or each word would search the
        // rest of the line.
        const qsizetype found = QStringView(line).sliced(pos, end - pos).indexOf(MARK);
        read_work::add(found < 0 ? end - pos : found + 1);
        const qsizetype bar = found < 0 ? end : pos + found;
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

// Applies edits that do not overlap, building the line once: replacing in
// place would move the rest of the line at each edit.
QString edited(const QString &line, QList<Edit> edits)
{
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.start < b.start; });
    QString result;
    result.reserve(line.size() + edits.size());
    qsizetype pos = 0;
    for (const Edit &edit : edits) {
        result.append(QStringView(line).sliced(pos, edit.start - pos));
        result.append(edit.text);
        pos = edit.start + edit.length;
    }
    result.append(QStringView(line).sliced(pos));
    read_work::add(result.size());
    return result;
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

std::optional<WordSplit> word_split_from_name(QStringView name)
{
    for (const WordSplit split : {WordSplit::words, WordSplit::chars, WordSplit::phrases}) {
        if (name == word_split_name(split))
            return split;
    }
    return std::nullopt;
}

QString word_split_name(WordSplit split)
{
    switch (split) {
    case WordSplit::words:
        return QStringLiteral("words");
    case WordSplit::chars:
        return QStringLiteral("chars");
    case WordSplit::phrases:
        return QStringLiteral("phrases");
    }
    return {};
}

const QStringList &phrase_joined_words()
{
    // clang-format off
    static const QStringList joined = {
        // particles
        u"の"_s, u"を"_s, u"が"_s, u"は"_s, u"に"_s, u"へ"_s, u"と"_s, u"で"_s, u"も"_s, u"や"_s, u"か"_s,
        u"ね"_s, u"よ"_s, u"な"_s, u"さ"_s, u"ぞ"_s, u"わ"_s, u"ば"_s, u"から"_s, u"まで"_s, u"より"_s, u"だけ"_s,
        u"しか"_s, u"ほど"_s, u"など"_s, u"ばかり"_s, u"って"_s, u"だけど"_s, u"なのに"_s, u"なので"_s,
        // auxiliaries and verb endings as ICU cuts them out
        u"し"_s, u"した"_s, u"しま"_s, u"て"_s, u"い"_s, u"いる"_s, u"てい"_s, u"てる"_s, u"っ"_s, u"た"_s,
        u"だ"_s, u"です"_s, u"ます"_s, u"ない"_s, u"なか"_s, u"ら"_s, u"れ"_s, u"せ"_s, u"そう"_s, u"こう"_s,
        u"よう"_s, u"たい"_s, u"いたい"_s, u"いたく"_s, u"ん"_s, u"なん"_s,
    };
    // clang-format on
    return joined;
}

QList<TextPiece> split_words(QStringView text, WordSplit split)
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
    QList<qsizetype> starts;
    if (split == WordSplit::chars)
        starts = starts_at_characters(text, b, e);
    else if (inner_space)
        starts = starts_at_white_space(text, b, e);
    else if (split == WordSplit::phrases)
        starts = starts_of_phrases(text, starts_at_word_breaks(text, b, e), e);
    else
        starts = starts_at_word_breaks(text, b, e);
    QList<TextPiece> pieces;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype next = i + 1 < starts.size() ? starts.at(i + 1) : e;
        pieces.append({starts.at(i), next - starts.at(i)});
    }
    return pieces;
}

LineSegments segment_line(const QString &line, WordSplit split)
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
        for (const TextPiece &piece : split_words(QStringView(line).sliced(word.text_start, word.text_length), split)) {
            const qsizetype start = word.text_start + piece.start;
            parts.segments.append({start, piece.length, std::nullopt, start, 0});
        }
    }
    return parts;
}

std::optional<WordStamp> stamp_next_word(const QString &line, qint64 ms, WordSplit split)
{
    ms = std::max<qint64>(ms, 0);
    QString current = line;
    LineSegments parts = segment_line(current, split);
    // A line tag that held the first word's time starts over with it, so the
    // line begins where its first word is stamped again.
    bool line_tag_follows_first_word = false;
    if (parts.end_tag) {
        const QList<LeadingTag> tags = leading_tags(current);
        const auto first_stamped = std::find_if(parts.segments.cbegin(), parts.segments.cend(),
                                                [](const WordSegment &segment) { return segment.ms.has_value(); });
        line_tag_follows_first_word =
            !tags.isEmpty() && first_stamped != parts.segments.cend() && first_stamped->ms == tags.first().ms;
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
    if (!last) {
        WordStamp stamp = stamp_first_word(current, parts, ms);
        if (line_tag_follows_first_word) {
            const LeadingTag tag = leading_tags(stamp.line).first();
            stamp.line.replace(tag.start, tag.length, ms_to_tag(ms));
        }
        return with_line_tag(stamp);
    }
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
    return NudgedWord{nudged, ms, ms - *word.ms};
}

QList<qsizetype> planned_marks(const LineSegments &parts)
{
    QList<qsizetype> marks;
    for (qsizetype i = 1; i < parts.segments.size(); ++i) {
        const WordSegment &segment = parts.segments.at(i);
        if (segment.mark_length == 0 && !segment.ms)
            marks.append(segment.start);
    }
    return marks;
}

namespace {

// The line with its planned split points written as '|', positions shifted
// through the insertions; pos follows along.
QString with_plan_written(const QString &line, WordSplit split, qsizetype *pos = nullptr)
{
    const QList<qsizetype> marks = planned_marks(segment_line(line, split));
    QString written = line;
    for (qsizetype i = marks.size() - 1; i >= 0; --i) {
        written.insert(marks.at(i), MARK);
        if (pos && *pos >= marks.at(i))
            ++*pos;
    }
    return written;
}

} // namespace

std::optional<QString> split_word_at(const QString &line, qsizetype pos, WordSplit split)
{
    if (pos <= 0 || pos >= line.size())
        return std::nullopt;
    const LineSegments before = segment_line(line, split);
    // Strictly inside one segment's visible text, not in a tag or beside white space alone.
    const auto inside = std::find_if(before.segments.cbegin(), before.segments.cend(), [&](const WordSegment &s) {
        return pos > s.start && pos < s.start + s.length;
    });
    if (inside == before.segments.cend() || line.at(pos) == MARK || line.at(pos - 1) == MARK
        || line.at(pos).isLowSurrogate())
        return std::nullopt;
    const QStringView text = QStringView(line).sliced(inside->start, inside->length);
    const qsizetype at = pos - inside->start;
    if (is_blank(text.first(at).toString()) || is_blank(text.sliced(at).toString()))
        return std::nullopt;
    qsizetype moved = pos;
    QString written = with_plan_written(line, split, &moved);
    written.insert(moved, MARK);
    return written;
}

std::optional<QString> join_with_next_word(const QString &line, int word, WordSplit split)
{
    const QString written = with_plan_written(line, split);
    const LineSegments parts = segment_line(written, split);
    if (word < 0 || word + 1 >= parts.segments.size())
        return std::nullopt;
    const WordSegment &next = parts.segments.at(word + 1);
    if (next.mark_length == 0)
        return std::nullopt;
    QString joined = written;
    joined.remove(next.mark_start, next.mark_length);
    const qsizetype joined_count = parts.segments.size() - 1;
    // A line left without any mark would be planned afresh; a '|' before its
    // first word keeps it as the person made it.
    const WordSegment &first = parts.segments.first();
    if (segment_line(joined, split).segments.size() != joined_count && first.mark_length == 0 && !first.ms)
        joined.insert(first.start, MARK);
    // Taking a tag out may join the text around it into a new tag; such a join is refused.
    if (segment_line(joined, split).segments.size() != joined_count)
        return std::nullopt;
    return joined;
}

std::optional<NudgedWord> retime_word(const QString &line, int word, qint64 ms)
{
    const LineSegments parts = segment_line(line);
    if (word < 0 || word >= parts.segments.size() || !parts.segments.at(word).ms)
        return std::nullopt;
    qint64 low = 0;
    for (int i = word - 1; i >= 0; --i) {
        if (const std::optional<qint64> earlier = parts.segments.at(i).ms) {
            low = *earlier;
            break;
        }
    }
    std::optional<qint64> high;
    for (qsizetype i = word + 1; i < parts.segments.size() && !high; ++i)
        high = parts.segments.at(i).ms;
    if (!high && parts.end_tag)
        high = parts.end_tag->ms;
    ms = std::max(ms, low);
    if (high)
        ms = std::min(ms, *high);
    const WordSegment &segment = parts.segments.at(word);
    if (ms_to_word_tag(ms) == line.mid(segment.mark_start, segment.mark_length))
        return std::nullopt;
    QString moved = line;
    moved.replace(segment.mark_start, segment.mark_length, ms_to_word_tag(ms));
    // A line tag that came from the first word's time keeps following it.
    const QList<LeadingTag> tags = leading_tags(line);
    const bool first_stamped = std::none_of(parts.segments.cbegin(), parts.segments.cbegin() + word,
                                            [](const WordSegment &s) { return s.ms.has_value(); });
    if (first_stamped && !tags.isEmpty() && tags.first().ms == *segment.ms)
        moved.replace(tags.first().start, tags.first().length, ms_to_tag(ms));
    return NudgedWord{moved, ms, ms - *segment.ms};
}

std::optional<NudgedWord> nudge_word(const QString &line, int word, qint64 delta_ms)
{
    const LineSegments parts = segment_line(line);
    if (word < 0 || word >= parts.segments.size() || !parts.segments.at(word).ms)
        return std::nullopt;
    qint64 ms = 0;
    if (__builtin_add_overflow(*parts.segments.at(word).ms, delta_ms, &ms))
        ms = delta_ms > 0 ? std::numeric_limits<qint64>::max() : 0;
    return retime_word(line, word, ms);
}

} // namespace tavrinel
