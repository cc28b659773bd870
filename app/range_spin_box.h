#pragma once

// Spin boxes that keep what the person typed. Qt's own cut a number beyond
// the range as it is typed ("999" becomes "9") or put back the last value
// when the field is left; these keep such a number in the field, so the
// dialog can refuse it by name instead of storing something nobody typed.

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace tavrinel {

// Whether text without the field's prefix and suffix reads as a number,
// whatever its range or decimals.
[[nodiscard]] bool reads_as_number(const QString &bare_text, const QLocale &locale, bool whole);

class RangeSpinBox final : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

    QValidator::State validate(QString &input, int &pos) const override;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class RangeDoubleSpinBox final : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QValidator::State validate(QString &input, int &pos) const override;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tavrinel
