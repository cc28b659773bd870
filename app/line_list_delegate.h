#pragma once

// Draws the lyric rows as the default delegate does, but measures them from
// cached per-character sizes: the default measurement lays out every row's
// text, which takes seconds for a list of 100,000 lines.

#include <QFontMetrics>
#include <QHash>
#include <QSize>
#include <QStyledItemDelegate>

#include <vector>

namespace tavrinel {

class LineListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Glyph {
        int advance = -1; // -1 until measured
        int row_height = 0; // the height of a row holding this character, fallback fonts included
    };
    struct FontMeasure {
        QStyleOptionViewItem option;
        QFontMetrics metrics;
        QSize frame; // the row's size around its text
        int slack = 0; // covers the kerning and shaping a sum of advances does not see
        std::vector<Glyph> bmp;
        QHash<char32_t, Glyph> others;
    };
    [[nodiscard]] FontMeasure &measure_for(const QStyleOptionViewItem &option) const;
    [[nodiscard]] const Glyph &glyph(FontMeasure &measure, char32_t c) const;

    mutable QHash<QString, FontMeasure> measures;
};

} // namespace tavrinel
