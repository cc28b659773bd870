#include "lyrics/lyric_cues.h"

#include "lyrics/text_rules.h"
#include "lyrics/word_tags.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <vector>

namespace tavrinel {

namespace {

constexpr qint64 MAX_MS = std::numeric_limits<qint64>::max();

// Tags saturate at the largest time, so sums and differences of them must too.
qint64 add_sat(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? MAX_MS : std::numeric_limits<qint64>::min();
    return r;
}

qint64 sub_sat(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? MAX_MS : std::numeric_limits<qint64>::min();
    return r;
}

// The white space at the start and at the end of text (every white space
// character of the program is a single UTF-16 unit).
qsizetype leading_space(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && is_white_space(text.at(n).unicode()))
        ++n;
    return n;
}

qsizetype trailing_space(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && is_white_space(text.at(text.size() - 1 - n).unicode()))
        ++n;
    return n;
}

// One stamped line, read once however many line tags it has. Its word tags
// are read again for its cues: most lines have none, and a document of a
// hundred thousand lines is read faster without keeping them.
struct StampedLine {
    int line = 0;
    QVarLengthArray<qint64, 2> stamps; // as written, before the offset
    QString text;
    bool has_word_times = false;
    std::optional<qint64> end_tag;
    qint64 word_anchor = 0; // the stamp the word tags (or the end tag) were sung after
};

struct Event {
    qint64 ms = 0; // after the offset
    int stamped = 0;
    int ordinal = 0;
};

std::optional<StampedLine> read_line(const QString &line, int index)
{
    StampedLine read;
    read.line = index;
    qsizetype body = 0;
    while (const std::optional<LeadingTag> tag = time_tag_at(line, body, u'[', u']')) {
        read.stamps.append(tag->ms);
        body += tag->length;
    }
    if (line.indexOf(u'<', body) < 0) {
        // No word tag: the text is what follows the line tags, trimmed.
        if (read.stamps.isEmpty())
            return std::nullopt;
        const QStringView rest = QStringView(line).sliced(body);
        const qsizetype lead = leading_space(rest);
        read.text = lead == rest.size() ? QString() : rest.sliced(lead, rest.size() - lead - trailing_space(rest)).toString();
        read.word_anchor = read.stamps.first();
        return read;
    }

    const WordTaggedLine parsed = parse_word_tags(line);
    std::optional<qint64> first_word;
    for (const TaggedWord &word : parsed.words) {
        if (word.ms) {
            first_word = word.ms;
            break;
        }
    }
    read.has_word_times = first_word.has_value();
    if (parsed.end_tag)
        read.end_tag = parsed.end_tag->ms;
    if (read.stamps.isEmpty()) {
        // As line_level_lrc gives such a line its line tag.
        if (first_word)
            read.stamps.append(*first_word);
        else if (read.end_tag)
            read.stamps.append(*read.end_tag);
        else
            return std::nullopt;
    }
    read.text = line_text_without_tags(line, true, true);
    // The first word tells which of the line's stamps its tags go with; a
    // line with an end tag alone is told by the end tag.
    const std::optional<qint64> reference = first_word ? first_word : read.end_tag;
    read.word_anchor = read.stamps.first();
    if (reference) {
        for (const qint64 stamp : read.stamps) {
            if (stamp <= *reference && (read.word_anchor > *reference || stamp > read.word_anchor))
                read.word_anchor = stamp;
        }
    }
    return read;
}

QList<CueWord> cue_words(const QString &line, const WordTaggedLine &parsed, qint64 shift, const LyricCue &cue)
{
    const auto clamp_to_cue = [&cue](qint64 ms) { return std::clamp(ms, cue.start_ms, cue.end_ms); };
    QList<CueWord> words;
    // Where the last word ends, once something after it has started.
    qint64 last_end = 0;
    bool last_end_known = false;
    qint64 floor = cue.start_ms;
    for (const TaggedWord &piece : parsed.words) {
        const qint64 start = piece.ms ? std::max(floor, clamp_to_cue(add_sat(*piece.ms, shift))) : cue.start_ms;
        const QStringView text = QStringView(line).sliced(piece.text_start, piece.text_length);
        const qsizetype lead = leading_space(text);
        if (!words.isEmpty())
            words.last().space_after += text.first(lead);
        if (!words.isEmpty() && !last_end_known) {
            last_end = start;
            last_end_known = true;
        }
        if (lead == text.size())
            continue; // a tag with nothing sung after it: a pause
        if (!words.isEmpty())
            words.last().end_ms = last_end;
        const qsizetype trail = trailing_space(text);
        words.append({start, start, text.sliced(lead, text.size() - lead - trail).toString(),
                      text.last(trail).toString()});
        last_end_known = false;
        floor = start;
    }
    if (words.isEmpty())
        return words;
    qint64 end = cue.end_ms;
    if (last_end_known)
        end = last_end;
    else if (parsed.end_tag)
        end = clamp_to_cue(add_sat(parsed.end_tag->ms, shift));
    words.last().end_ms = std::max(end, words.last().start_ms);
    words.last().space_after.clear();
    return words;
}

bool spell_the_text(const QList<CueWord> &words, QStringView text)
{
    for (const CueWord &word : words) {
        for (const QString *piece : {&word.text, &word.space_after}) {
            if (!text.startsWith(*piece))
                return false;
            text = text.sliced(piece->size());
        }
    }
    return text.isEmpty();
}

} // namespace

QList<LyricCue> build_cues(const QStringList &lines, const CueOptions &options)
{
    const auto shifted = [&options](qint64 ms) { return std::max<qint64>(0, sub_sat(ms, options.offset_ms)); };

    std::vector<StampedLine> stamped;
    std::vector<Event> events;
    stamped.reserve(std::size_t(lines.size()));
    events.reserve(std::size_t(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        std::optional<StampedLine> read = read_line(lines.at(i), i);
        if (!read)
            continue;
        for (int k = 0; k < read->stamps.size(); ++k)
            events.push_back({shifted(read->stamps.at(k)), int(stamped.size()), k});
        stamped.push_back(std::move(*read));
    }
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.ms < b.ms; });

    QList<LyricCue> cues;
    cues.reserve(qsizetype(events.size()));
    for (auto it = events.begin(); it != events.end(); ++it) {
        const StampedLine &read = stamped[std::size_t(it->stamped)];
        if (read.text.isEmpty())
            continue;
        const qint64 raw_stamp = read.stamps.at(it->ordinal);
        const qint64 shift = sub_sat(raw_stamp, read.word_anchor);

        LyricCue cue;
        cue.start_ms = it->ms;
        cue.text = read.text;
        cue.line = read.line;

        std::optional<qint64> end;
        if (read.end_tag) {
            const qint64 end_tag = shifted(add_sat(*read.end_tag, shift));
            if (end_tag > cue.start_ms)
                end = end_tag;
        }
        if (!end) {
            const auto later = std::upper_bound(it, events.end(), it->ms,
                                                [](qint64 ms, const Event &e) { return ms < e.ms; });
            if (later != events.end())
                end = later->ms;
        }
        if (!end && options.song_length_ms && *options.song_length_ms > cue.start_ms)
            end = options.song_length_ms;
        const WordTaggedLine parsed = read.has_word_times ? parse_word_tags(lines.at(read.line)) : WordTaggedLine();
        if (!end) {
            qint64 latest = cue.start_ms;
            for (const TaggedWord &word : parsed.words) {
                if (word.ms)
                    latest = std::max(latest, shifted(add_sat(*word.ms, shift)));
            }
            end = add_sat(latest, LAST_CUE_FALLBACK_MS);
            if (*end <= cue.start_ms) // a stamp at the very largest time
                cue.start_ms = *end - 1;
        }
        cue.end_ms = *end;
        if (read.has_word_times) {
            // The offset moves the words with the stamp: shift the raw word
            // times by the stamp's distance from the anchor, then the offset.
            const qint64 word_shift = sub_sat(shift, options.offset_ms);
            cue.words = cue_words(lines.at(read.line), parsed, word_shift, cue);
            // Taking tags out can join characters into another tag
            // ("<00:0<00:01.00>1.00>"): the words then do not spell the text
            // the line shows, and the line is timed as a whole.
            if (!spell_the_text(cue.words, cue.text))
                cue.words.clear();
        }
        cues.append(std::move(cue));
    }
    return cues;
}

QList<qint64> line_stamps(const QString &line)
{
    const std::optional<StampedLine> read = read_line(line, 0);
    return read ? QList<qint64>(read->stamps.cbegin(), read->stamps.cend()) : QList<qint64>();
}

bool has_word_times(const QList<LyricCue> &cues)
{
    return std::any_of(cues.cbegin(), cues.cend(), [](const LyricCue &cue) { return !cue.words.isEmpty(); });
}

QList<VoicedCue> build_voiced_cues(const QStringList &lines, const LyricsVoices &voices, const CueOptions &options)
{
    QList<VoicedCue> voiced;
    if (!voices.has_background()) {
        const QList<LyricCue> cues = build_cues(lines, options);
        voiced.reserve(cues.size());
        for (const LyricCue &cue : cues) {
            const LineVoice &voice = voices.line(cue.line);
            voiced.append(VoicedCue{cue, voice.singer, {}, {}, voice.layers});
        }
        return voiced;
    }
    // The lines as two lists of the same rows: the main lines with the
    // background rows emptied, and the background rows with every other
    // line left as its stamps alone, which end a cue and make none.
    QStringList main_lines = lines;
    QStringList background_lines = lines;
    // Only the lines that have background vocals keep a list of their cues.
    QHash<int, QList<qsizetype>> cues_of_line;
    for (qsizetype row = 0; row < lines.size(); ++row) {
        if (voices.line(row).background) {
            main_lines[row].clear();
            if (const std::optional<qsizetype> owner = voices.owner_row(row))
                cues_of_line.insert(int(*owner), {});
            continue;
        }
        // A line's own run of line tags is its stamps; only a line without
        // one needs them read (its first word's or its end's).
        const qsizetype tags = leading_tags_length(lines.at(row));
        if (tags > 0) {
            background_lines[row].truncate(tags);
            continue;
        }
        QString stamps;
        for (const qint64 ms : line_stamps(lines.at(row)))
            stamps += ms_to_tag(ms);
        background_lines[row] = stamps;
    }
    const QList<LyricCue> main_cues = build_cues(main_lines, options);
    voiced.reserve(main_cues.size());
    for (const LyricCue &cue : main_cues) {
        const LineVoice &voice = voices.line(cue.line);
        if (const auto found = cues_of_line.find(cue.line); found != cues_of_line.end())
            found->append(voiced.size());
        voiced.append(VoicedCue{cue, voice.singer, {}, {}, voice.layers});
    }
    // Background vocals whose line has no cue (none above them, or one
    // without a stamp) are cues of their own rather than lost.
    QList<VoicedCue> orphans;
    for (const LyricCue &cue : build_cues(background_lines, options)) {
        if (!voices.line(cue.line).background)
            continue;
        const std::optional<qsizetype> owner = voices.owner_row(cue.line);
        if (!owner || cues_of_line.value(int(*owner)).isEmpty()) {
            orphans.append(VoicedCue{cue, {}, {}, {}, voices.line(cue.line).layers});
            continue;
        }
        const QList<qsizetype> &candidates = cues_of_line[int(*owner)];
        qsizetype chosen = candidates.first();
        for (const qsizetype index : candidates) {
            if (voiced.at(index).cue.start_ms <= cue.start_ms)
                chosen = index;
        }
        voiced[chosen].background.append(cue);
        voiced[chosen].background_layers.append(voices.line(cue.line).layers);
    }
    if (!orphans.isEmpty()) {
        voiced.append(orphans);
        std::stable_sort(voiced.begin(), voiced.end(),
                         [](const VoicedCue &a, const VoicedCue &b) { return a.cue.start_ms < b.cue.start_ms; });
    }
    return voiced;
}

} // namespace tavrinel
