#pragma once

#include <QString>

#include "canvas/SimpleCanvas.h"
#include "canvas/button/Button.h"

class QLineEdit;

namespace canvas {
namespace components {

// A spin box: an embedded line edit with a down and an up button that step a
// real value inside a range. The edit accepts only numbers inside the range.
class EditSpinCanvas : public SimpleCanvas
{
    Q_OBJECT

public:
    EditSpinCanvas() = default;

    void setStep(double step) { m_step = step; }
    void setRange(double minimum, double maximum);
    double step() const { return m_step; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    QLineEdit *lineEdit() const;
    // The edit holds a number inside the range.
    bool hasValidValue() const;
    void stepBy(int direction);

    button::ButtonPtr upButton() const { return m_upButton; }
    button::ButtonPtr downButton() const { return m_downButton; }

    void setGeometry(const QRect &rect) override;
    bool wheel(Qt::MouseButtons buttons, short delta, const QPoint &pos) override;
    bool leftHold(Qt::MouseButtons buttons, const QPoint &pos) override;
    void layout() override;
    void setVisible(bool visible) override;
    QRect contentRect() const override;

    // The text a stepped value is written as.
    static QString valueText(double value);

signals:
    void sigParamChange();

public slots:
    void slotIncrease(int);
    void slotDeflate(int);
    void slotTxtChange(const QString &text);

private:
    void applyValidator();

    button::ButtonPtr m_upButton;
    button::ButtonPtr m_downButton;
    double m_step = 1.0;
    double m_minimum = 0.0;
    double m_maximum = 100.0;
};

} // namespace components
} // namespace canvas
