/*
 * Gives a title label the width of its text and the editor, which a subclass creates in layout(),
 * the rest of the rectangle. Without a title the editor takes it all.
 */
#include "canvas/EditBaseCanvas.h"

#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace components {

namespace {

constexpr int kLabelPadding = 10;
constexpr int kLabelTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

} // namespace

EditBaseCanvas::EditBaseCanvas(const std::string &key)
    : m_key(key)
{
}

void EditBaseCanvas::setTitle(const QString &text)
{
    if (m_titleLabel) {
        m_titleLabel->setText(text);
        return;
    }
    m_titleLabel = button::createButton(-1, -1, -1);
    m_titleLabel->setStyle(0, button::Button::StyleArrowCursor);
    m_titleLabel->setText(text);
    m_titleLabel->setTextFlags(kLabelTextFlags);
    // The label takes its font here once, while setGeometry() measures with the current font id,
    // so the id has to be set before the title.
    m_titleLabel->setFontId(fontId());
    addChild(m_titleLabel);
}

void EditBaseCanvas::setGeometry(const QRect &rect)
{
    SimpleCanvas::setGeometry(rect);
    // Without its editor (layout not run yet) there is nothing to place.
    if (!m_editor)
        return;
    if (!m_titleLabel) {
        m_editor->setGeometry(rect);
        return;
    }
    QRect label = rect;
    // With rect.left() 100 and text 40 wide, the label's right edge is 150 and the editor starts
    // there.
    label.setRight(rect.left() + utils::textWidth(fontId(), m_titleLabel->text()) + kLabelPadding);
    m_titleLabel->setGeometry(label);
    QRect editor = rect;
    editor.setLeft(label.right());
    m_editor->setGeometry(editor);
}

} // namespace components
} // namespace canvas
