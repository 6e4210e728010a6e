/*
 * Works out a dialog button's rectangle from the canvas's geometry at the moment of each call,
 * holding the canvas only weakly.
 */
#include "canvas/popview/GetRefRect.h"

#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace popview {

namespace {

constexpr int kDialogFontId = 15;
constexpr int kGap = 20;

} // namespace

GetRefRect::GetRefRect(CanvasWeakPtr canvas, int alignment)
    : m_canvas(std::move(canvas))
    , m_alignment(alignment)
{
}

QRect GetRefRect::getRect()
{
    const CanvasPtr canvas = m_canvas.lock();
    QRect r = canvas ? canvas->geometry() : QRect();
    const int b = utils::textWidth(kDialogFontId, QString::fromUtf8("重置")) + 5;
    const int centre = r.center().x();
    if (m_alignment == -1) {
        r.setRight(centre);
        // With the centre at 200 and b at 50 the button covers 131 to 180, since Qt's right() is
        // the last pixel inside. A half too narrow is returned whole.
        if (b + kGap < r.width())
            r = QRect(r.right() - b + 1 - kGap, r.top(), b, r.height());
    } else if (m_alignment == 1) {
        if (b + kGap < r.width())
            r = QRect(centre + kGap, r.top(), b, r.height());
    } else if (b + kGap < r.width()) {
        r = QRect(centre - b, r.top(), b, r.height());
    }
    return r;
}

} // namespace popview
} // namespace canvas
