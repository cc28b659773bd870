// The lyric rows as the list's delegate measures and draws them: one height
// for every row, whatever script its line is in, and the row's digits in the
// row's own font, also after Japanese text (where Qt would take the Japanese
// fallback font for them). What is drawn is recorded by a paint engine of the
// test's own and each drawn text laid out again to see the font its digits
// come from.

#include "app/line_list_delegate.h"

#include <QApplication>
#include <QListView>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QStringListModel>
#include <QTextLayout>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Keeps every text the painter hands over, with its font; draws nothing.
class TextRecorder final : public QPaintEngine
{
public:
    struct Drawn {
        QString text;
        QFont font;
    };
    QList<Drawn> drawn;

    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override { drawn.append({item.text(), item.font()}); }
    [[nodiscard]] Type type() const override { return QPaintEngine::User; }
};

class RecordingDevice final : public QPaintDevice
{
public:
    TextRecorder engine;

    [[nodiscard]] QPaintEngine *paintEngine() const override { return const_cast<TextRecorder *>(&engine); }

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 900;
        case PdmHeight:
            return 60;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
        case PdmNumColors:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

// The family the character at position of text comes in, laid out in font.
QString family_at(const QString &text, qsizetype position, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    (void)layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(int(position), 1);
    return runs.isEmpty() ? u"<no glyph>"_s : runs.first().rawFont().familyName();
}

const QStringList ROWS{
    u"[00:01.00]Hello world 90"_s,
    u"[00:02.00]夜明けの歌 90"_s,
    u"[00:03.00]<00:03.00>Word <00:03.50>tags 90<00:04.00>"_s,
    u"plain latin line 90"_s,
    u"日本語だけの行 90"_s,
    u"[00:05.00]<00:05.00>歌詞 <00:05.50>です 90"_s,
    u"[00:06.00]ラララ、90"_s,
    u""_s,
};

// The options the list gives its delegate.
class OptionsView final : public QListView
{
public:
    [[nodiscard]] QStyleOptionViewItem item_option() const
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return option;
    }
};

} // namespace

class TestLineRows : public QObject
{
    Q_OBJECT

    QStringListModel model{ROWS};
    OptionsView view;
    LineListDelegate delegate;

    [[nodiscard]] QStyleOptionViewItem option() const
    {
        QStyleOptionViewItem item = view.item_option();
        item.rect = QRect(0, 0, 900, 40);
        return item;
    }

private slots:
    void initTestCase()
    {
        view.setModel(&model);
        view.setItemDelegate(&delegate);
    }

    void every_row_has_one_height_data()
    {
        QTest::addColumn<int>("point_size");
        QTest::newRow("the default font") << 0;
        QTest::newRow("a large font") << 24;
    }
    void every_row_has_one_height()
    {
        QFETCH(int, point_size);
        QFont font = QApplication::font();
        if (point_size > 0)
            font.setPointSize(point_size);
        view.setFont(font);
        // A Japanese row is the tallest: its glyphs come from the taller fallback font.
        const int japanese = delegate.sizeHint(option(), model.index(4)).height();
        for (int row = 0; row < ROWS.size(); ++row)
            QVERIFY2(delegate.sizeHint(option(), model.index(row)).height() == japanese,
                     qPrintable(u"%1: %2 px, a Japanese row %3 px"_s.arg(ROWS.at(row))
                                    .arg(delegate.sizeHint(option(), model.index(row)).height())
                                    .arg(japanese)));
        QVERIFY(japanese >= QFontMetrics(font).height());
    }

    void digits_come_in_the_rows_font_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("selected");
        for (int row = 0; row < ROWS.size() - 1; ++row) {
            QTest::newRow(qPrintable(ROWS.at(row))) << row << false;
            QTest::newRow(qPrintable(ROWS.at(row) + u", selected"_s)) << row << true;
        }
    }
    void digits_come_in_the_rows_font()
    {
        QFETCH(int, row);
        QFETCH(bool, selected);
        view.setFont(QApplication::font());
        const QFont font = view.font();
        const QString own_family = family_at(u"90"_s, 0, font);
        QVERIFY(own_family != u"<no glyph>"_s);
        // Japanese needs a fallback font here, or the test shows nothing.
        QVERIFY2(family_at(u"の"_s, 0, font) != own_family, qPrintable(own_family));

        RecordingDevice device;
        {
            QPainter painter(&device);
            QStyleOptionViewItem item = option();
            // As the list lays the row out: as high as the delegate asks, in a list wider than the line.
            item.rect.setHeight(delegate.sizeHint(item, model.index(row)).height());
            if (selected)
                item.state |= QStyle::State_Selected;
            delegate.paint(&painter, item, model.index(row));
        }
        int digits = 0;
        for (const TextRecorder::Drawn &drawn : std::as_const(device.engine.drawn)) {
            // The stamp column has a fixed-pitch font of its own.
            if (drawn.font.family() == LineListDelegate::stamp_font(font).family() && drawn.font != font)
                continue;
            for (qsizetype i = 0; i < drawn.text.size(); ++i) {
                if (drawn.text.at(i) != u'9' && drawn.text.at(i) != u'0')
                    continue;
                ++digits;
                QCOMPARE(family_at(drawn.text, i, drawn.font), own_family);
            }
        }
        // "90" at least, and any digit of a word tag.
        QVERIFY2(digits >= 2, qPrintable(u"%1 digits drawn"_s.arg(digits)));
    }
};

QTEST_MAIN(TestLineRows)
#include "test_line_rows.moc"
