/*
 * Draws and measures the rows of a lyric list. paint() lets the style draw the background, then
 * takes room from the text area step by step: the confidence bar of a drafted stamp, then the
 * marks of the voice; the text gets the rest. Rows with word tags, a word plan or a word box are
 * drawn piece by piece, others as a stamp and an elided rest. sizeHint() adds up cached glyph
 * widths instead of laying out text. Both work on the same shortened text, and offsets count its
 * UTF-16 units. The setters store state and request no repaint.
 */
#include "app/line_list_delegate.h"

#include "lyrics/line_voices.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"
#include "timing/draft_review.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tavrinel {

namespace {

// The part of a line a row shows: SHOWN_UNITS units, never half a surrogate pair.
QString shown_part(const QString &line)
{
    if (line.size() <= LineListDelegate::SHOWN_UNITS)
        return line;
    qsizetype length = LineListDelegate::SHOWN_UNITS;
    // A high surrogate as the last kept unit has lost its partner to the cut, so the row shows one
    // unit less.
    if (line.at(length - 1).isHighSurrogate())
        --length;
    return line.left(length);
}

// The word tags of a line with any (its end tag included); nothing for the
// many lines without a '<', which are not read further.
std::optional<WordTaggedLine> word_tags_of(const QString &text)
{
    if (!text.contains(u'<'))
        return std::nullopt;
    WordTaggedLine parsed = parse_word_tags(text);
    // The parser can return words that have no tag, so a lyric with a plain '<' in it must not
    // count as tagged.
    const bool any = parsed.end_tag
        || std::any_of(parsed.words.cbegin(), parsed.words.cend(), [](const TaggedWord &w) { return w.tag_length > 0; });
    if (!any)
        return std::nullopt;
    return parsed;
}

// A stretch of the shown text, in UTF-16 units. word is an index into the parsed words, or -1 for
// a piece that belongs to none; a SplitMark takes over the word of the piece it was cut from.
struct Piece {
    enum Kind { Stamp, Tag, Word, Plain, SplitMark };
    qsizetype start = 0;
    qsizetype length = 0;
    Kind kind = Plain;
    int word = -1;
};

// The line cut into its leading tags, word tags, words and the '|' between
// words, in order, with whatever lies between them as plain text.
std::vector<Piece> pieces_of(const QString &text, qsizetype stamp_length, const WordTaggedLine &parsed)
{
    std::vector<Piece> tagged;
    if (stamp_length > 0)
        tagged.push_back({0, stamp_length, Piece::Stamp});
    for (qsizetype i = 0; i < parsed.words.size(); ++i) {
        const TaggedWord &word = parsed.words.at(i);
        if (word.tag_length > 0)
            tagged.push_back({word.tag_start, word.tag_length, Piece::Tag});
        if (word.text_length > 0)
            tagged.push_back({word.text_start, word.text_length, Piece::Word, static_cast<int>(i)});
    }
    if (parsed.end_tag)
        tagged.push_back({parsed.end_tag->start, parsed.end_tag->length, Piece::Tag});
    std::vector<Piece> pieces;
    qsizetype at = 0;
    // Fills the gaps between the tagged pieces. at is the end of the last piece, so with a stamp
    // over 0 to 10 and a tag starting at 11, the unit between becomes a Plain piece {10, 1}. This
    // needs the pieces in ascending order.
    for (const Piece &piece : tagged) {
        if (piece.start > at)
            pieces.push_back({at, piece.start - at, Piece::Plain});
        pieces.push_back(piece);
        at = piece.start + piece.length;
    }
    if (at < text.size())
        pieces.push_back({at, text.size() - at, Piece::Plain});

    // The '|' that word stamping leaves where the next words start are marks, not words.
    std::vector<Piece> split;
    split.reserve(pieces.size());
    for (const Piece &piece : pieces) {
        if (piece.kind != Piece::Word && piece.kind != Piece::Plain) {
            split.push_back(piece);
            continue;
        }
        qsizetype from = piece.start;
        const qsizetype end = piece.start + piece.length;
        // A Word piece "ab|c" of word 0 becomes "ab", the mark and "c", all three with word 0. Two
        // marks in a row leave no empty piece between them.
        for (qsizetype i = piece.start; i < end; ++i) {
            if (text.at(i) != u'|')
                continue;
            if (i > from)
                split.push_back({from, i - from, piece.kind, piece.word});
            split.push_back({i, 1, Piece::SplitMark, piece.word});
            from = i + 1;
        }
        if (end > from)
            split.push_back({from, end - from, piece.kind, piece.word});
    }
    return split;
}

// Characters every row draws in its own font when the font has them: the
// digits, spaces, punctuation and Latin letters.
bool own_font_character(const QFontMetrics &metrics, char32_t c)
{
    // The script alone isn't enough: a character the font lacks would come from a fallback font,
    // and so belongs in a run with the others drawn that way.
    const QChar::Script script = QChar::script(c);
    return (script == QChar::Script_Common || script == QChar::Script_Latin) && metrics.inFontUcs4(c);
}

// What a row shows of its line's voice besides the text.
struct VoiceDecor {
    std::optional<int> singer; // the index of the singer among the declared ones
    QString singer_name;
    bool background = false;
    QString layers; // the translation and the romanisation, on one line
};

VoiceDecor voice_decor(const QModelIndex &index)
{
    VoiceDecor decor;
    // An invalid variant means no singer; index 0 is a real singer, so the number alone couldn't
    // tell.
    if (const QVariant singer = index.data(LyricsDocument::SingerRole); singer.isValid()) {
        decor.singer = singer.toInt();
        decor.singer_name = index.data(LyricsDocument::SingerNameRole).toString();
    }
    decor.background = index.data(LyricsDocument::BackgroundRole).toBool();
    QStringList layers;
    for (const int role : {int(LyricsDocument::TranslationRole), int(LyricsDocument::RomanRole)}) {
        const QString text = index.data(role).toString();
        if (!text.isEmpty())
            layers.append(text);
    }
    decor.layers = layers.join(QStringLiteral(" / "));
    return decor;
}

// Draws the voice's marks and takes the room they need out of area.
void paint_voice(QPainter *painter, const QStyleOptionViewItem &item, const VoiceDecor &decor, QRect &area,
                 QPalette::ColorGroup group, QPalette::ColorRole role)
{
    const QColor text_colour = item.palette.color(group, role);
    QColor faint = text_colour;
    faint.setAlpha(140);
    // Comes first because it takes height away: the badge and the arrow below are centred in what
    // remains.
    if (!decor.layers.isEmpty()) {
        // The layers on a small line of their own under the words.
        const QFont small = LineListDelegate::layer_font(item.font);
        const QFontMetrics small_metrics(small);
        const QRect layer_area(area.left(), area.bottom() - small_metrics.height() + 1, area.width(), small_metrics.height());
        area.setBottom(layer_area.top() - 1);
        painter->setFont(small);
        painter->setPen(faint);
        const int indent = decor.background ? small_metrics.horizontalAdvance(QStringLiteral("↳ ")) : 0;
        painter->drawText(layer_area.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          small_metrics.elidedText(decor.layers, Qt::ElideRight, layer_area.width() - indent));
    }
    if (decor.singer) {
        const QColor colour = QColor::fromRgb(singer_colour_rgb(*decor.singer));
        // A stripe of the singer's colour down the row's left edge, and the
        // short name at its right end.
        painter->fillRect(QRect(item.rect.left(), item.rect.top(), 4, item.rect.height()), colour);
        QFont badge_font = LineListDelegate::layer_font(item.font);
        badge_font.setBold(true);
        const QFontMetrics badge_metrics(badge_font);
        const int width = badge_metrics.horizontalAdvance(decor.singer_name) + 8;
        const QRect badge(area.right() - width + 1, area.top() + (area.height() - badge_metrics.height() - 2) / 2, width,
                          badge_metrics.height() + 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawRoundedRect(badge, 3, 3);
        painter->setFont(badge_font);
        painter->setPen(Qt::white);
        painter->drawText(badge, Qt::AlignCenter, decor.singer_name);
        area.setRight(badge.left() - 4);
    }
    if (decor.background) {
        const QFontMetrics metrics(item.font);
        painter->setFont(item.font);
        painter->setPen(faint);
        const int indent = metrics.horizontalAdvance(QStringLiteral("↳ "));
        painter->drawText(QPoint(area.left(), area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent()),
                          QStringLiteral("↳"));
        area.setLeft(area.left() + indent);
    }
}

} // namespace

// Three quarters of the row's font, with a floor: 12 pt gives 9 pt, while 7 pt would give 5.25 and
// is raised to 6. A font set in pixels reports a point size of -1 and takes the other branch.
QFont LineListDelegate::layer_font(const QFont &font)
{
    QFont small = font;
    if (font.pointSizeF() > 0)
        small.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.75));
    else
        small.setPixelSize(std::max(8, font.pixelSize() * 3 / 4));
    return small;
}

std::vector<std::pair<qsizetype, qsizetype>> LineListDelegate::font_runs(const QString &text, const QFont &font)
{
    // Qt draws a digit or a space in the font of the script before it, so
    // "です 90" would show its digits in the Japanese fallback font; runs
    // drawn apart each get the font of their own characters.
    const QFontMetrics metrics(font);
    // Pairs of start and length that cover the text without gaps. If the font has the space and
    // the digits, "です 90" gives {0, 2} and {2, 3}; empty text gives no runs.
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    qsizetype start = 0;
    int kind = -1;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        // A combining mark stays with the character it marks.
        const bool mark = QChar::script(c) == QChar::Script_Inherited && kind >= 0;
        const int own = mark ? kind : (own_font_character(metrics, c) ? 0 : 1);
        if (kind >= 0 && own != kind) {
            runs.emplace_back(start, i - start);
            start = i;
        }
        kind = own;
        i += length;
    }
    if (text.size() > start)
        runs.emplace_back(start, text.size() - start);
    return runs;
}

// Draws with the painter's current font and pen, at.y() being the baseline, and returns the width
// used so that the caller can go on from there.
int LineListDelegate::draw_text(QPainter *painter, const QPoint &at, const QString &text)
{
    const QFontMetrics metrics(painter->font());
    int x = at.x();
    for (const auto &[start, length] : font_runs(text, painter->font())) {
        const QString run = text.mid(start, length);
        painter->drawText(QPoint(x, at.y()), run);
        x += metrics.horizontalAdvance(run);
    }
    return x - at.x();
}

void LineListDelegate::set_sung_words(int row, int sung)
{
    sung_line = row;
    // Words with an index below sung_count are drawn as sung; a negative row sets it to 0.
    sung_count = row >= 0 ? sung : 0;
}

void LineListDelegate::set_word_plan(int row, QList<qsizetype> marks)
{
    plan_row = marks.isEmpty() ? -1 : row;
    // plan_row was decided just above, so a negative row or an empty list drops the marks too.
    // paint() walks them with one iterator, so they have to be in ascending order.
    plan_marks = plan_row < 0 ? QList<qsizetype>() : std::move(marks);
}

void LineListDelegate::set_word_box(int row, qsizetype start, qsizetype length)
{
    // A length of 0 removes the box: no row has the number -1.
    box_row = length > 0 ? row : -1;
    box_start = start;
    box_length = length;
}

QFont LineListDelegate::stamp_font(const QFont &font)
{
    // In a fixed-pitch font, stamps of the same form take the same width from row to row.
    QFont stamp = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font.pointSizeF() > 0)
        stamp.setPointSizeF(font.pointSizeF());
    else
        stamp.setPixelSize(font.pixelSize());
    return stamp;
}

void LineListDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // paint() depends on this cut: tags, plan marks and box are located in the text it leaves in
    // the option.
    option->text = shown_part(option->text);
}

void LineListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    const qsizetype stamp_length = leading_tags_length(text);
    const std::optional<WordTaggedLine> word_tags = word_tags_of(text);
    const bool planned = index.row() == plan_row;
    const bool boxed = index.row() == box_row;

    const QWidget *widget = item.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The row's background, selection and focus frame, without its text.
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    item.text = text;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(margin, 0, -margin, 0);

    // No value for a missing draft, a row without a stamp, or a row the draft has no confidence
    // for; such a row gets neither bar nor italic stamp.
    const std::optional<double> confidence = draft && stamp_length > 0 ? draft->confidence(index.row()) : std::nullopt;
    const bool drafted = confidence.has_value();
    const double sure = confidence.value_or(1.0);
    const bool unsure = sure < DraftReview::UNSURE_BELOW;
    const bool selected_row = item.state & QStyle::State_Selected;
    if (drafted) {
        const QRect bar(area.right() - CONFIDENCE_BAR_WIDTH + 1, area.center().y() - 2, CONFIDENCE_BAR_WIDTH, 5);
        painter->save();
        painter->setPen(Qt::NoPen);
        QColor empty = drafted_colour(selected_row);
        empty.setAlpha(70);
        painter->fillRect(bar, empty);
        // With a bar 40 pixels wide, a confidence of 0.5 fills 20. At least one pixel is filled,
        // so a confidence of 0 still shows.
        const int filled = static_cast<int>(std::lround(std::clamp(sure, 0.0, 1.0) * bar.width()));
        painter->fillRect(QRect(bar.left(), bar.top(), std::max(filled, 1), bar.height()),
                          unsure ? unsure_colour(selected_row) : drafted_colour(selected_row));
        painter->restore();
        area.setRight(bar.left() - 4);
    }

    QFont stamp = stamp_font(item.font);
    if (drafted)
        stamp.setItalic(true);
    const QFontMetrics stamp_metrics(stamp);
    const QFontMetrics text_metrics(item.font);

    QPalette::ColorGroup group = QPalette::Disabled;
    if (item.state & QStyle::State_Enabled)
        group = (item.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
    const QPalette::ColorRole role = (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;

    // Undone on both ways out below; paint_voice and the drawing leave pen, brush, font and clip
    // changed.
    painter->save();
    paint_voice(painter, item, voice_decor(index), area, group, role);
    // Both parts sit on one baseline, centred as a line of the row's font is.
    const int baseline = area.top() + (area.height() - text_metrics.height()) / 2 + text_metrics.ascent();
    // Set after paint_voice, whose badge and small line lie outside the reduced area and would be
    // cut away.
    painter->setClipRect(area);
    // A planned or boxed row may have no tags at all, so it is parsed here to get its words. Text
    // on this path is clipped at the edge, not elided.
    if (word_tags || planned || boxed) {
        const WordTaggedLine parsed = word_tags ? *word_tags : parse_word_tags(text);
        const QColor text_colour = item.palette.color(group, role);
        QColor faint = text_colour;
        faint.setAlpha(110);
        const bool selected = item.state & QStyle::State_Selected;
        const QList<qsizetype> marks = planned ? plan_marks : QList<qsizetype>();
        auto next_mark = marks.cbegin();
        int x = area.left();
        int box_left = -1;
        int box_right = -1;
        // The word whose '|' was passed: text after it is not timed yet.
        int marked_word = -1;
        for (const Piece &piece : pieces_of(text, stamp_length, parsed)) {
            // A hidden tag doesn't advance x, so the words close up; sizeHint() leaves out the
            // same pieces.
            if (piece.kind == Piece::Tag && hide_word_tags)
                continue;
            if (piece.kind == Piece::SplitMark)
                marked_word = piece.word;
            const bool tagged = piece.word >= 0 && parsed.words.at(piece.word).ms.has_value();
            // With sung_count 1 and word 0 stamped as "ab|c", "ab" gets the sung colour, but after
            // the mark marked_word is 0 and "c" keeps the text colour. A word without a stamp of
            // its own is not divided like this.
            const bool sung = piece.kind == Piece::Word && index.row() == sung_line && piece.word < sung_count
                && !(tagged && piece.word == marked_word);
            const bool mark = piece.kind == Piece::Tag || piece.kind == Piece::SplitMark;
            const bool in_stamp_font = piece.kind == Piece::Stamp;
            const QFontMetrics &metrics = in_stamp_font ? stamp_metrics : text_metrics;
            painter->setFont(in_stamp_font ? stamp : item.font);
            // The piece in parts, with a faint planned '|' before each planned point in it.
            qsizetype from = piece.start;
            const qsizetype end = piece.start + piece.length;
            // For a piece over 10 to 16 with points at 12 and 16, the parts are 10 to 12, a faint
            // mark, and 12 to 16. The point at 16 isn't inside this piece and waits for the next
            // one.
            while (from < end) {
                // A planned point never falls in a tag or the stamp; one that does is passed
                // over, so every part drawn moves on.
                while (next_mark != marks.cend()
                       && (*next_mark < from || (*next_mark == from && (mark || in_stamp_font))))
                    ++next_mark;
                if (next_mark != marks.cend() && *next_mark == from) {
                    painter->setPen(faint);
                    painter->setFont(item.font);
                    painter->drawText(QPoint(x, baseline), QStringLiteral("|"));
                    painter->setFont(in_stamp_font ? stamp : item.font);
                    x += text_metrics.horizontalAdvance(u'|');
                    ++next_mark;
                }
                const qsizetype to = next_mark != marks.cend() && *next_mark < end ? *next_mark : end;
                // The start is looked for from the part's first unit, the end up to and including
                // the part's end. A box over 12 to 16 thus closes right after its text, before a
                // following tag or mark moves x on.
                if (boxed && box_start >= from && box_start < to)
                    box_left = x + metrics.horizontalAdvance(text.mid(from, box_start - from));
                const qsizetype box_end = box_start + box_length;
                if (boxed && box_end > from && box_end <= to)
                    box_right = x + metrics.horizontalAdvance(text.mid(from, box_end - from));
                const QString part = text.mid(from, to - from);
                QColor pen = mark ? faint : sung ? sung_colour(selected) : text_colour;
                if (in_stamp_font && drafted)
                    pen = unsure ? unsure_colour(selected) : drafted_colour(selected);
                painter->setPen(pen);
                x += draw_text(painter, QPoint(x, baseline), part);
                from = to;
            }
            // Pieces further right would be clipped anyway. The box's end may lie among them,
            // which the fallback for box_right below covers.
            if (x > area.right())
                break;
        }
        if (box_left >= 0) {
            if (box_right < 0)
                box_right = std::min(x, area.right());
            painter->setPen(QPen(selected ? sung_colour(true) : sung_colour(false), 1));
            // The singer's badge leaves its colour in the brush, which would fill the box over the
            // word.
            painter->setBrush(Qt::NoBrush);
            const int top = baseline - text_metrics.ascent() - 1;
            painter->drawRect(QRect(box_left - 1, top, box_right - box_left + 2, text_metrics.height() + 1));
        }
        painter->restore();
        return;
    }
    painter->setPen(item.palette.color(group, role));
    const QString tags = text.left(stamp_length);
    painter->setFont(stamp);
    if (drafted)
        painter->setPen(unsure ? unsure_colour(selected_row) : drafted_colour(selected_row));
    painter->drawText(QPoint(area.left(), baseline), tags);
    painter->setPen(item.palette.color(group, role));
    painter->setFont(item.font);
    const int rest_left = area.left() + stamp_metrics.horizontalAdvance(tags);
    (void)draw_text(painter, QPoint(rest_left, baseline),
                    text_metrics.elidedText(text.mid(stamp_length), item.textElideMode, area.right() - rest_left));
    painter->restore();
}

LineListDelegate::FontMeasure &LineListDelegate::measure_for(const QStyleOptionViewItem &option) const
{
    // Comparing with the last font asked for is much cheaper than its key,
    // and a layout asks for the same font for every row.
    if (last_measure && option.font == last_font)
        return *last_measure;
    last_font = option.font;
    const QString key = option.font.key();
    auto found = measures.find(key);
    if (found != measures.end()) {
        last_measure = found->get();
        return **found;
    }
    QStyleOptionViewItem probe = option;
    probe.text = QStringLiteral("M");
    probe.features |= QStyleOptionViewItem::HasDisplay;
    const QFontMetrics metrics(option.font);
    // The qualified call skips this class's sizeHint(), which would come back here. The invalid
    // index has no data, so the probe's own text is measured.
    const QSize with_letter = QStyledItemDelegate::sizeHint(probe, QModelIndex());
    // Taking the letter's advance off leaves the frame: a hint 20 wide with an "M" of 12 gives 8.
    // The table holds a slot for each code point below 0x10000, filled by glyph() on demand.
    auto measure = std::make_shared<FontMeasure>(FontMeasure{
        probe, metrics, QSize(with_letter.width() - metrics.horizontalAdvance(probe.text), with_letter.height()),
        metrics.averageCharWidth(), std::vector<Glyph>(0x10000), {}, nullptr});
    // Read before measure is moved from. The pointer stays good when the cache grows, because the
    // object is on the heap and the cache holds a pointer to it.
    last_measure = measure.get();
    FontMeasure &made = **measures.insert(key, std::move(measure));
    // One height for every row: the tallest of a row in Latin letters and
    // one in Japanese, whose glyphs come from a taller fallback font.
    made.row_height = made.frame.height();
    for (const char32_t c : {U'M', U'g', U'あ', U'ア', U'漢'})
        made.row_height = std::max(made.row_height, glyph(made, c).row_height);
    return made;
}

// Measures a character once for a font. Code points above 0xFFFF are kept apart from the table,
// and a negative advance marks a slot not yet filled.
const LineListDelegate::Glyph &LineListDelegate::glyph(FontMeasure &measure, char32_t c) const
{
    Glyph &cached = c < 0x10000 ? measure.bmp[c] : measure.others[c];
    if (cached.advance < 0) {
        const QString text = QString::fromUcs4(&c, 1);
        cached.advance = measure.metrics.horizontalAdvance(text);
        measure.option.text = text;
        cached.row_height = QStyledItemDelegate::sizeHint(measure.option, QModelIndex()).height();
    }
    return cached;
}

QSize LineListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = shown_part(index.data(Qt::DisplayRole).toString());
    const qsizetype stamp_length = leading_tags_length(text);
    FontMeasure &measure = measure_for(option);
    // Made on first use for a font. The call inside may add a second entry for the stamp font, and
    // measure stays valid through it, as entries live on the heap.
    if (!measure.stamp) {
        QStyleOptionViewItem stamp_option = option;
        stamp_option.font = stamp_font(option.font);
        measure.stamp = &measure_for(stamp_option);
        measure.stamp_room = measure.stamp->metrics.horizontalAdvance(QStringLiteral("[00:00.00]"));
    }
    // Hidden word tags take no room.
    std::vector<Piece> hidden;
    if (hide_word_tags) {
        if (const std::optional<WordTaggedLine> word_tags = word_tags_of(text)) {
            for (const Piece &piece : pieces_of(text, stamp_length, *word_tags)) {
                if (piece.kind == Piece::Tag)
                    hidden.push_back(piece);
            }
        }
    }
    auto next_hidden = hidden.cbegin();
    int width = 0;
    // Every row has room for a stamp's height too, so a new stamp never makes it taller.
    int height = std::max(measure.row_height, measure.stamp->row_height);
    const auto add = [&](FontMeasure &in, char32_t c) {
        const Glyph &g = glyph(in, c);
        width += g.advance;
        height = std::max(height, g.row_height);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (next_hidden != hidden.cend() && i == next_hidden->start) {
            // The loop's own ++i adds the last step: a tag at 10 with length 10 moves i to 19 and
            // then to 20.
            i += next_hidden->length - 1;
            ++next_hidden;
            continue;
        }
        FontMeasure &in = i < stamp_length ? *measure.stamp : measure;
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            add(in, QChar::surrogateToUcs4(unit, text.at(i + 1)));
            ++i;
        } else {
            add(in, unit.unicode());
        }
    }
    if (!text.isEmpty())
        width += measure.slack;
    // A line without a stamp already reserves the width of one, so adding it later needs no wider
    // row.
    if (stamp_length == 0)
        width += measure.stamp_room;
    // A line with a translation or a romanisation has a small line more.
    if (index.data(LyricsDocument::TranslationRole).isValid() || index.data(LyricsDocument::RomanRole).isValid())
        height += QFontMetrics(layer_font(option.font)).height();
    return {measure.frame.width() + width, height};
}

} // namespace tavrinel
