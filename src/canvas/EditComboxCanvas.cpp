/*
 * Builds a combo box once in layout(), embeds it in the editor canvas and reports index changes as
 * text while this canvas is visible.
 */
#include "canvas/EditComboxCanvas.h"

#include "canvas/skin/FontManager.h"

namespace canvas {
namespace components {

EditComboxCanvas::EditComboxCanvas(const std::string &key)
    : EditBaseCanvas(key)
{
}

EditComboxCanvas::~EditComboxCanvas()
{
    // The editor is shared and may outlive this canvas, so it lets go of the combo box before that
    // is deleted.
    if (m_editor && m_comboBox)
        m_editor->setSubWidget(nullptr, QSize());
    delete m_comboBox.data();
}

void EditComboxCanvas::layout()
{
    if (m_editor)
        return;
    m_editor = std::make_shared<SimpleCanvasEx>();
    addChild(m_editor);
    m_comboBox = new QComboBox();
    m_comboBox->setEditable(false);
    m_comboBox->setFont(manager::FontManager::instance().font(fontId()));
    connect(m_comboBox.data(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditComboxCanvas::slotIndexChanged);
    m_editor->setSubWidget(m_comboBox.data(), QSize(0, 0));
}

void EditComboxCanvas::slotIndexChanged(int index)
{
    // An owner's first item moves the index from -1 to 0, which is reported only if the canvas is
    // already visible; clearing the items gives -1.
    if (isVisible())
        emit sigParamChange(key(), std::to_string(index));
}

} // namespace components
} // namespace canvas
