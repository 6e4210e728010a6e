/*
 * Draws wrapped text from the top of the geometry downwards, one rectangle per line, each a line
 * height below the last. A non-empty link changes three things together: the underline in paint,
 * the cursor, and the extra signal on a press.
 */
#include "canvas/button/TxtCanvas.h"

#include <QFontMetrics>
#include <QPainter>

#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace button {

namespace {

constexpr int kTextIndent = 5;
constexpr int kMinimumLineHeight = 18;
constexpr int kTextColor = 1;

} // namespace

TxtCanvas::TxtCanvas()
    : Button(0)
{
}

int TxtCanvas::lineHeightFor(int fontHeight)
{
    // The product is cut to an integer before the comparison: 12 gives 19.4 and so 19, while 11
    // gives 17.8, cut to 17 and raised to 18.
    const int height = static_cast<int>(fontHeight * 1.618);
    return height < kMinimumLineHeight ? kMinimumLineHeight : height;
}

void TxtCanvas::paint()
{
    if (!geometry().isValid())
        return;
    eraseBackground(geometry());
    QPainter painter;
    if (!beginPaint(painter, !m_text.isEmpty()))
        return;
    if (!m_link.isEmpty()) {
        QFont font = painter.font();
        font.setUnderline(true);
        painter.setFont(font);
    }
    // Measured after the underline is set, so the height belongs to the font that is drawn.
    const int lineHeight = lineHeightFor(QFontMetrics(painter.font()).height());
    QRect line = geometry().adjusted(kTextIndent, 0, 0, 0);
    line.setBottom(line.top() + lineHeight);
    painter.setPen(manager::ColorManager::instance().color(kTextColor));
    for (const QString &text : utils::wrapTextLines(painter, m_text, line.width(), m_separator)) {
        painter.drawText(line, m_textFlags, text);
        line.translate(0, lineHeight);
    }
    finishPaint(painter);
}

int TxtCanvas::getCursor(const QPoint &pos)
{
    if (!geometry().contains(pos))
        return kNoCursor;
    return m_link.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor;
}

// The link answers even while the button is disabled. The base class gets the press in every case,
// after the link's signal.
bool TxtCanvas::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    // An enabled button of id 0 reports the same sigClicked(0) itself below.
    if (geometry().contains(pos) && !m_link.isEmpty() && (id() != 0 || !isEnabled()))
        emit sigClicked(0);
    return Button::leftPress(buttons, pos);
}

} // namespace button
} // namespace canvas
