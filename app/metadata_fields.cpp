/*
 * Lays out one labelled line edit for each entry of ROWS and moves text between these fields and a
 * LyricsMetadata. The position in ROWS links the two: the constructor appends the fields in that
 * order, and show_metadata() and typed() reach them by index. A new or moved row therefore has to
 * be followed in value_of() and typed() too.
 */
#include "app/metadata_fields.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>


namespace tavrinel {

namespace {

// The captions are the window's texts: they are translated with its own.
struct FieldRow {
    const char *name;
    // Held untranslated, since QT_TRANSLATE_NOOP just marks the text; the constructor translates
    // it at run time.
    const char *caption;
};
constexpr FieldRow ROWS[] = {
    {"ti", QT_TRANSLATE_NOOP("tavrinel::MainWindow", "タイトル [ti]")},
    {"ar", QT_TRANSLATE_NOOP("tavrinel::MainWindow", "アーティスト [ar]")},
    {"al", QT_TRANSLATE_NOOP("tavrinel::MainWindow", "アルバム [al]")},
    {"by", QT_TRANSLATE_NOOP("tavrinel::MainWindow", "作成者 [by]")},
    {"offset", QT_TRANSLATE_NOOP("tavrinel::MainWindow", "オフセット [offset]")},
};

// The document's value shown in the field of the same row.
const QString *value_of(const LyricsMetadata &metadata, qsizetype row)
{
    // Same order as ROWS. row is not checked, and the pointer returned is good for as long as
    // metadata lives.
    const QString *values[] = {&metadata.ti, &metadata.ar, &metadata.al, &metadata.by, &metadata.offset};
    return values[row];
}

} // namespace

MetadataFields::MetadataFields(QWidget *parent)
    : QGroupBox(QCoreApplication::translate("tavrinel::MainWindow", "メタ情報"), parent)
{
    setObjectName(QStringLiteral("meta_box"));
    auto *form = new QFormLayout(this);
    for (const FieldRow &row : ROWS) {
        auto *field = new QLineEdit;
        field->setObjectName(QLatin1StringView(row.name));
        auto *label = new QLabel(QCoreApplication::translate("tavrinel::MainWindow", row.caption));
        form->addRow(label, field);
        m_fields.append(field);
        m_labels.append(label);
        // Comes on Return or when the field loses focus, not at each key; setText() does not
        // trigger it, so show_metadata() causes no edited().
        connect(field, &QLineEdit::editingFinished, this, &MetadataFields::edited);
    }
}

void MetadataFields::show_metadata(const LyricsMetadata &metadata)
{
    for (qsizetype row = 0; row < m_fields.size(); ++row) {
        const QString &value = *value_of(metadata, row);
        if (m_fields.at(row)->text() != value)
            m_fields.at(row)->setText(value);
    }
}

LyricsMetadata MetadataFields::typed() const
{
    return LyricsMetadata{m_fields.at(0)->text(), m_fields.at(1)->text(), m_fields.at(2)->text(),
                          m_fields.at(3)->text(), m_fields.at(4)->text()};
}

void MetadataFields::set_text_font(const QFont &font)
{
    setFont(font);
    for (QLineEdit *field : std::as_const(m_fields))
        field->setFont(font);
    for (QLabel *label : std::as_const(m_labels))
        label->setFont(font);
}

} // namespace tavrinel
