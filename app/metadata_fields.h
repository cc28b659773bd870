#pragma once

// The lyrics' metadata as five fields in a box: it shows the document's
// metadata, tells when a field's editing has finished, and gives back what
// is typed. Each field and the box keep the names they are found by.

#include "lyrics/lyrics_file.h"

#include <QGroupBox>
#include <QList>

class QFont;
class QLabel;
class QLineEdit;

namespace tavrinel {

class MetadataFields : public QGroupBox
{
    Q_OBJECT

public:
    explicit MetadataFields(QWidget *parent = nullptr);

    // Only the fields whose text differs are set: setting the same text again
    // would move the cursor of a field being edited.
    void show_metadata(const LyricsMetadata &metadata);
    [[nodiscard]] LyricsMetadata typed() const;
    // The five fields, in the order of the form.
    [[nodiscard]] QList<QLineEdit *> fields() const { return m_fields; }
    void set_text_font(const QFont &font);

signals:
    // A field's editing has finished: the typed metadata may be one undo step.
    void edited();

private:
    QList<QLineEdit *> m_fields; // ti, ar, al, by, offset
    QList<QLabel *> m_labels;
};

} // namespace tavrinel
