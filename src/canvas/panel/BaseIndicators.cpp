/*
 * Draws a pick-list row by swapping between two background pictures as its selection changes, and
 * announces its key when pressed.
 */
#include "canvas/panel/BaseIndicators.h"

namespace canvas {
namespace indicators {

QString BaseIndicators::title() const
{
    return QString::fromUtf8("测试");
}

void BaseIndicators::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setBackgroundImage(selected ? m_selectedImage : m_normalImage, QRect(0, 0, 1, 1));
    setGeometry(geometry());
    repaint();
}

void BaseIndicators::setBackgroundImages(int normal, int selected)
{
    m_normalImage = normal;
    m_selectedImage = selected;
}

bool BaseIndicators::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool taken = SimpleCanvas::leftPress(buttons, pos);
    // The base class's answer is returned unchanged: the signal depends on the position alone,
    // whether or not the press was taken.
    if (geometry().contains(pos))
        emit sigAddIndex(m_key);
    return taken;
}

void BaseIndicators::drawContent() { }

} // namespace indicators
} // namespace canvas
