/*
 * Draws a check picture with a caption beside it. paint lays down the background and, while
 * hovered or pressed, the hover picture, then takes the two areas from boxAndTextRects and draws
 * the current state's picture and the text on top. The box is measured from m_boxImage, not from
 * the picture being shown, so the layout stays put when the state changes. Multi-line text is
 * split in paint and placed by lineRects.
 */
#include "canvas/button/CheckButton.h"

#include <QFontMetrics>
#include <QPainter>

#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace button {

namespace {

constexpr int kTextGap = 5;
constexpr int kLineSpacing = 6;

} // namespace

CheckButton::CheckButton(int checkedImage, int uncheckedImage, int boxImage)
    : Button(0)
    , m_boxImage(boxImage == -1 ? checkedImage : boxImage)
{
    m_textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    m_stretch = true;
    setCheckStates(checkedImage, uncheckedImage);
}

void CheckButton::boxAndTextRects(const QRect &working, const QSize &boxImage, bool stretch, QRect &box,
                                  QRect &text)
{
    if (boxImage.isEmpty()) {
        box = QRect();
        text = working.adjusted(2, 0, 0, 0);
        return;
    }
    box = working;
    // Integer division rounds down: a 16 x 12 picture in a 20 high rectangle gives 20 * 16 / 12 =
    // 26. The isEmpty test above keeps the divisor from being 0.
    box.setWidth(working.height() * boxImage.width() / boxImage.height());
    // The right edge is inclusive, so a 16 wide picture gets an 18 wide box and the text starts 23
    // pixels from the left.
    if (!stretch && box.height() >= boxImage.height())
        box.setRight(box.left() + boxImage.width() + 1);
    text = QRect(QPoint(box.right() + 1 + kTextGap, working.top()), working.bottomRight());
}

std::vector<QRect> CheckButton::lineRects(const QRect &text, int lines, int lineHeight)
{
    // One line's rectangle centred on the text rectangle, moved up by half a
    // line per further line.
    QRect line(text.left(), 0, text.width(), lineHeight);
    line.moveCenter(QPoint(line.center().x(), text.center().y()));
    // With 3 lines of 20 the shift is -40 + 20 = -20, which leaves the second line on the centre;
    // with 2 lines it is -10.
    line.translate(0, (1 - lines) * lineHeight + (lines - 1) * (lineHeight / 2));
    std::vector<QRect> rects;
    for (int i = 0; i < lines; ++i) {
        rects.push_back(line);
        line.translate(0, lineHeight);
    }
    return rects;
}

QRect CheckButton::workingRect() const
{
    return geometry().adjusted(m_indent, 0, 0, 0);
}

void CheckButton::paint()
{
    if (!geometry().isValid())
        return;
    eraseBackground(geometry());
    QPainter painter;
    if (!beginPaint(painter, !m_text.isEmpty()))
        return;

    const int mode = stateMode();
    if (mode == ModeHover || mode == ModePressed) {
        if (m_underline >= 0) {
            QFont font = painter.font();
            font.setUnderline(true);
            painter.setFont(font);
        }
        if (const QPixmap *hover = pixmapOf(m_hoverImage))
            utils::drawPicture(painter, geometry(), *hover);
    }

    const QRect working = workingRect();
    const QSize box = manager::ImageManager::instance().size(m_boxImage);
    const QSize boxSize = box.isEmpty() ? QSize() : box;
    QRect boxRect;
    QRect textRect;
    boxAndTextRects(working, boxSize, m_stretch, boxRect, textRect);
    if (boxRect.isValid()) {
        if (const QPixmap *image = currentPixmap()) {
            // The reverse of the test in boxAndTextRects, so the picture keeps its own size
            // exactly where the box was sized for that.
            if (m_stretch || boxRect.height() < boxSize.height()) {
                utils::drawPicture(painter, boxRect, *image);
            } else {
                const QSize size = utils::pictureSize(*image);
                const int y = boxRect.top() + (boxRect.height() - size.height()) / 2;
                // Flush with the box's right edge; the spare pixels end up on the left.
                painter.drawPixmap(boxRect.right() + 1 - size.width(), y, *image);
            }
        }
    }

    if (!m_text.isEmpty()) {
        painter.setPen(manager::ColorManager::instance().color(m_textColor));
        if (testStyle(StyleMultiLine)) {
            // TextSingleLine turns line breaks into spaces, so each line needs a drawText of its
            // own.
            const QStringList lines = m_text.split(QStringLiteral("\r\n"));
            const int lineHeight = QFontMetrics(painter.font()).height() + kLineSpacing;
            const std::vector<QRect> rects = lineRects(textRect, lines.size(), lineHeight);
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(rects[static_cast<std::size_t>(i)], m_textFlags, lines.at(i));
        } else {
            painter.drawText(textRect, m_textFlags, m_text);
        }
    }
    finishPaint(painter);
}

} // namespace button
} // namespace canvas
