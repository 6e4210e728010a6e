/*
 * Steps the number in an embedded line edit by buttons or wheel and keeps stepped values inside
 * the range. Typing and stepping both end in sigParamChange, which carries no value, so a receiver
 * reads the edit and can ask hasValidValue() first. The buttons are made on the first layout(),
 * which setGeometry() runs itself.
 */
#include "canvas/EditSpinCanvas.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>

namespace canvas {
namespace components {

namespace {

constexpr int kUpImage = 159;
constexpr int kUpHoverImage = 160;
constexpr int kDownImage = 157;
constexpr int kDownHoverImage = 158;

} // namespace

QString EditSpinCanvas::valueText(double value)
{
    // Six significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3. Larger values are
    // rounded too, so 1234567 becomes 1.23457e+06.
    return QString::number(value, 'g', 6);
}

void EditSpinCanvas::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // Has no effect until an edit is embedded; layout() applies the stored range then.
    applyValidator();
}

QLineEdit *EditSpinCanvas::lineEdit() const
{
    return qobject_cast<QLineEdit *>(subWidget());
}

bool EditSpinCanvas::hasValidValue() const
{
    const QLineEdit *edit = lineEdit();
    if (!edit)
        return false;
    bool ok = false;
    const double value = edit->text().toDouble(&ok);
    // Still needed beside the validator, which lets unfinished text such as an empty edit stand
    // and doesn't check setText().
    return ok && value >= m_minimum && value <= m_maximum;
}

void EditSpinCanvas::applyValidator()
{
    QLineEdit *edit = lineEdit();
    if (!edit)
        return;
    // Letters or a value outside the range would reach the indicator as a
    // parameter; the edit refuses them as they are typed.
    auto *validator = qobject_cast<QDoubleValidator *>(const_cast<QValidator *>(edit->validator()));
    if (!validator) {
        validator = new QDoubleValidator(edit);
        validator->setLocale(QLocale::c());
        edit->setValidator(validator);
    }
    validator->setRange(m_minimum, m_maximum, 1000);
}

void EditSpinCanvas::stepBy(int direction)
{
    QLineEdit *edit = lineEdit();
    if (!edit)
        return;
    // Text that is no number counts as 0. With the default range and step, 99.5 goes to 100.5 and
    // is cut to 100.
    double value = edit->text().toDouble() + direction * m_step;
    if (value > m_maximum)
        value = m_maximum;
    else if (value < m_minimum)
        value = m_minimum;
    edit->setText(valueText(value));
    // Sent even when the canvas is hidden or the text stayed the same at a limit, unlike the
    // signal from slotTxtChange().
    emit sigParamChange();
}

void EditSpinCanvas::slotIncrease(int)
{
    stepBy(1);
}

void EditSpinCanvas::slotDeflate(int)
{
    stepBy(-1);
}

void EditSpinCanvas::slotTxtChange(const QString &)
{
    if (isVisible())
        emit sigParamChange();
}

void EditSpinCanvas::layout()
{
    // The up button marks the work as done; a second run would add more buttons and connect the
    // edit twice.
    if (m_upButton)
        return;
    m_upButton = button::createButton(kUpImage, kUpHoverImage, kUpImage);
    m_downButton = button::createButton(kDownImage, kDownHoverImage, kDownImage);
    m_upButton->setStretch(false);
    m_downButton->setStretch(false);
    connect(m_upButton.get(), &button::Button::sigClicked, this, &EditSpinCanvas::slotIncrease);
    connect(m_downButton.get(), &button::Button::sigClicked, this, &EditSpinCanvas::slotDeflate);
    if (QLineEdit *edit = lineEdit()) {
        connect(edit, &QLineEdit::textChanged, this, &EditSpinCanvas::slotTxtChange);
        applyValidator();
    }
    addChild(m_upButton);
    addChild(m_downButton);
    if (isVisible())
        Canvas::setVisible(true);
}

QRect EditSpinCanvas::contentRect() const
{
    QRect rect = SimpleCanvas::contentRect();
    // Keeps two squares of the canvas height free for the buttons: with a right edge of 199 and
    // height 20, the edit ends at 159.
    rect.setRight(rect.right() - 2 * geometry().height());
    return rect;
}

void EditSpinCanvas::setGeometry(const QRect &rect)
{
    SimpleCanvas::setGeometry(rect);
    // Creates the buttons if needed, as they are used below without a null check.
    layout();
    QRect strip = rect;
    strip.setLeft(contentRect().right() + 1);
    strip.setRight(SimpleCanvas::contentRect().right());
    // A strip from 160 to 199 gives half = 20; after the one-pixel margin the down button covers
    // 161 to 178 and the up button 181 to 198.
    const int half = static_cast<int>(strip.width() * 0.5);
    const QRect down = QRect(strip.left(), strip.top(), half, strip.height()).adjusted(1, 1, -1, -1);
    m_downButton->setGeometry(down);
    m_upButton->setGeometry(down.translated(half, 0));
}

bool EditSpinCanvas::wheel(Qt::MouseButtons, short delta, const QPoint &pos)
{
    if (geometry().contains(pos))
        stepBy(delta > 0 ? 1 : -1);
    // The wheel event is answered as not handled even after a step.
    return false;
}

bool EditSpinCanvas::leftHold(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool onButton = (m_upButton && m_upButton->geometry().contains(pos))
        || (m_downButton && m_downButton->geometry().contains(pos));
    // A hold over a button is treated as another press at that point.
    return onButton ? leftPress(buttons, pos) : false;
}

void EditSpinCanvas::setVisible(bool visible)
{
    SimpleCanvas::setVisible(visible);
}

} // namespace components
} // namespace canvas
