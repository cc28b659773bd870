#include "app/line_list_delegate.h"

namespace tavrinel {

LineListDelegate::FontMeasure &LineListDelegate::measure_for(const QStyleOptionViewItem &option) const
{
    const QString key = option.font.key();
    auto found = measures.find(key);
    if (found != measures.end())
        return *found;
    QStyleOptionViewItem probe = option;
    probe.text = QStringLiteral("M");
    probe.features |= QStyleOptionViewItem::HasDisplay;
    const QFontMetrics metrics(option.font);
    const QSize with_letter = QStyledItemDelegate::sizeHint(probe, QModelIndex());
    FontMeasure measure{probe, metrics,
                        QSize(with_letter.width() - metrics.horizontalAdvance(probe.text), with_letter.height()),
                        metrics.averageCharWidth(), std::vector<Glyph>(0x10000), {}};
    return *measures.insert(key, std::move(measure));
}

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
    FontMeasure &measure = measure_for(option);
    const QString text = index.data(Qt::DisplayRole).toString();
    int width = 0;
    int height = measure.frame.height();
    const auto add = [&](char32_t c) {
        const Glyph &g = glyph(measure, c);
        width += g.advance;
        height = std::max(height, g.row_height);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            add(QChar::surrogateToUcs4(unit, text.at(i + 1)));
            ++i;
        } else {
            add(unit.unicode());
        }
    }
    if (!text.isEmpty())
        width += measure.slack;
    return {measure.frame.width() + width, height};
}

} // namespace tavrinel
