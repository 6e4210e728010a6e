#pragma once

#include "canvas/button/Button.h"

namespace canvas {
namespace button {

// A check box with its text beside the box; the box shows the checked or
// the unchecked picture, the text may run over several lines.
class CheckButton : public Button
{
    Q_OBJECT

public:
    // A boxImage of -1 takes the checked picture's size for the box.
    CheckButton(int checkedImage, int uncheckedImage, int boxImage = -1);

    // The picture whose size is the box's.
    void setBoxImage(int imageId) { m_boxImage = imageId; }
    // Drawn over the whole button while hovered or pressed.
    void setHoverImage(int imageId) { m_hoverImage = imageId; }
    // Pixels between the left edge and the box.
    void setIndent(int indent) { m_indent = indent; }
    // 0 or more underlines the text while hovered or pressed; -1 does not.
    void setHoverUnderline(int underline) { m_underline = underline; }

    void paint() override;

    // Where paint puts the box and the text inside the working rectangle
    // (the geometry less the indent): the box as high as the rectangle and
    // as wide as the picture's proportions give (unstretched and tall
    // enough: the picture's width + 2), the text from 5 pixels right of it;
    // without a box picture no box, the text from 2 pixels in.
    static void boxAndTextRects(const QRect &working, const QSize &boxImage, bool stretch, QRect &box,
                                QRect &text);
    // The rectangles of n lines of the given height, the block centred on
    // the text rectangle.
    static std::vector<QRect> lineRects(const QRect &text, int lines, int lineHeight);

protected:
    // The geometry less the indent.
    QRect workingRect() const;

    int m_boxImage;
    int m_hoverImage = -1;
    int m_indent = 0;
    int m_underline = -1;
};

} // namespace button
} // namespace canvas
