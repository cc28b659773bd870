#pragma once

// Draws the lyric rows: the leading time stamps in a fixed-pitch font, so that
// the stamp column lines up whatever script the line is in, and the rest in
// the row's font (its digits and Latin letters too, after Japanese). Every row
// has one height, that of a row in Japanese, whose fallback font is taller. A
// line without a stamp is measured with room for one, so that stamping it
// never widens the list. Rows are measured from cached per-character
// sizes: the default measurement lays out every row's text, which takes
// seconds for a list of 100,000 lines.
//
// Word tags ("<00:12.84>") are drawn faint, or left out when hidden, so the
// words read naturally; while a song plays, the words of the line being sung
// that have begun are drawn in the sung colour (never the words after a '|'
// of a line being stamped, which are not timed yet). With word mode on, the
// selected line shows where its words are planned to split as faint '|'
// that are not part of its text, and a word chosen from the keyboard has a
// box around it.
//
// A line's voice shows too: a stripe of its singer's colour down the left
// edge and the singer's short name at the right end, background vocals
// indented under "↳", and the translation and romanisation in a small font
// on a line of their own under the words (such a row is that much taller).

#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QSize>
#include <QStyledItemDelegate>

#include <memory>
#include <utility>
#include <vector>

namespace tavrinel {

class DraftReview;

class LineListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A row shows at most this many UTF-16 units of its line, many screens'
    // width: laying out the rest of a line megabytes long (a broken file
    // opened as lyrics) would hold the window for seconds at every paint.
    static constexpr qsizetype SHOWN_UNITS = 10000;

    // The font of the stamp column for a row drawn in font.
    [[nodiscard]] static QFont stamp_font(const QFont &font);
    // The font of a row's translation line and its singer's name.
    [[nodiscard]] static QFont layer_font(const QFont &font);
    // The runs (start, length) of text the rows draw one by one: digits,
    // spaces, punctuation and Latin letters that font has apart from the
    // rest, so that they are drawn in font whatever script comes before them.
    [[nodiscard]] static std::vector<std::pair<qsizetype, qsizetype>> font_runs(const QString &text, const QFont &font);

    void set_word_tags_hidden(bool hidden) { hide_word_tags = hidden; }
    [[nodiscard]] bool word_tags_hidden() const { return hide_word_tags; }
    // The row being sung and how many of its words have begun; row -1 for none.
    void set_sung_words(int row, int sung);
    [[nodiscard]] int sung_row() const { return sung_line; }
    [[nodiscard]] int sung_words() const { return sung_count; }

    // Faint '|' drawn before these UTF-16 positions of row's text; row -1 for none.
    void set_word_plan(int row, QList<qsizetype> marks);
    [[nodiscard]] int word_plan_row() const { return plan_row; }
    // A box around text [start, start + length) of row; row -1 for none.
    void set_word_box(int row, qsizetype start, qsizetype length);
    [[nodiscard]] int word_box_row() const { return box_row; }

    // A line whose stamp is drafted shows it slanted and grey, with a bar of
    // how sure the draft is at the row's right end; an unsure one in orange.
    void set_draft_review(const DraftReview *review) { draft = review; }
    // The bar's width; the row's text stops short of it on a drafted line.
    static constexpr int CONFIDENCE_BAR_WIDTH = 28;
    [[nodiscard]] static QColor drafted_colour(bool selected) { return selected ? QColor(200, 215, 235) : QColor(120, 120, 120); }
    [[nodiscard]] static QColor unsure_colour(bool selected) { return selected ? QColor(255, 183, 77) : QColor(216, 67, 21); }

    // Reads on the selection's blue and on the list's white.
    [[nodiscard]] static QColor sung_colour(bool selected) { return selected ? QColor(255, 213, 79) : QColor(230, 81, 0); }

protected:
    // The row's text cut to SHOWN_UNITS.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    struct Glyph {
        int advance = -1; // -1 until measured
        int row_height = 0; // the height of a row holding this character, fallback fonts included
    };
    // Draws text at its baseline at in the painter's font, run by run; its advance.
    static int draw_text(QPainter *painter, const QPoint &at, const QString &text);

    struct FontMeasure {
        QStyleOptionViewItem option;
        QFontMetrics metrics;
        QSize frame; // the row's size around its text
        int slack = 0; // covers the kerning and shaping a sum of advances does not see
        std::vector<Glyph> bmp;
        QHash<char32_t, Glyph> others;
        FontMeasure *stamp = nullptr; // the measure of this font's stamp font, once asked for
        int stamp_room = -1; // the width of one stamp in the stamp font, once measured
        int row_height = 0; // every row's height, Latin or Japanese
    };
    [[nodiscard]] FontMeasure &measure_for(const QStyleOptionViewItem &option) const;
    [[nodiscard]] const Glyph &glyph(FontMeasure &measure, char32_t c) const;

    // Held by pointer: a measure refers to its stamp font's measure.
    mutable QHash<QString, std::shared_ptr<FontMeasure>> measures;
    mutable QFont last_font;
    mutable FontMeasure *last_measure = nullptr; // the measure of last_font, owned by measures
    const DraftReview *draft = nullptr;
    bool hide_word_tags = false;
    int sung_line = -1;
    int sung_count = 0;
    int plan_row = -1;
    QList<qsizetype> plan_marks;
    int box_row = -1;
    qsizetype box_start = 0;
    qsizetype box_length = 0;
};

} // namespace tavrinel
