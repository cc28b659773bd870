#include "app/range_spin_box.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tavrinel {

namespace {

QString bare(QString text, const QString &prefix, const QString &suffix)
{
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    return text.trimmed();
}

// Qt calls a number it would cut Invalid, which refuses the key press; here
// it stays in the field as Intermediate, which no dialog accepts.
QValidator::State keep_numbers(QValidator::State state, const QString &input, const QAbstractSpinBox &box,
                               const QString &prefix, const QString &suffix, bool whole)
{
    if (state == QValidator::Invalid && reads_as_number(bare(input, prefix, suffix), box.locale(), whole))
        return QValidator::Intermediate;
    return state;
}

[[nodiscard]] bool is_enter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

bool reads_as_number(const QString &bare_text, const QLocale &locale, bool whole)
{
    bool ok = false;
    if (whole)
        (void)locale.toLongLong(bare_text, &ok);
    else
        (void)locale.toDouble(bare_text, &ok);
    return ok;
}

QValidator::State RangeSpinBox::validate(QString &input, int &pos) const
{
    return keep_numbers(QSpinBox::validate(input, pos), input, *this, prefix(), suffix(), true);
}

void RangeSpinBox::focusOutEvent(QFocusEvent *event)
{
    // Leaving the field puts back its last value: what was typed comes back,
    // for the dialog to refuse.
    const bool keep = !hasAcceptableInput();
    const QString typed = lineEdit()->text();
    QSpinBox::focusOutEvent(event);
    if (keep)
        lineEdit()->setText(typed);
}

void RangeSpinBox::keyPressEvent(QKeyEvent *event)
{
    // Return would put back the last value first; the dialog sees the typed one.
    if (is_enter(event) && !hasAcceptableInput()) {
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

QValidator::State RangeDoubleSpinBox::validate(QString &input, int &pos) const
{
    return keep_numbers(QDoubleSpinBox::validate(input, pos), input, *this, prefix(), suffix(), false);
}

void RangeDoubleSpinBox::focusOutEvent(QFocusEvent *event)
{
    const bool keep = !hasAcceptableInput();
    const QString typed = lineEdit()->text();
    QDoubleSpinBox::focusOutEvent(event);
    if (keep)
        lineEdit()->setText(typed);
}

void RangeDoubleSpinBox::keyPressEvent(QKeyEvent *event)
{
    if (is_enter(event) && !hasAcceptableInput()) {
        event->ignore();
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

} // namespace tavrinel
