/*
 * Joins a line edit to a spin canvas and passes on its text as the parameter value, leaving out
 * invalid and repeated values.
 */
#include "canvas/EditEditCanvas.h"

#include "canvas/skin/FontManager.h"

namespace canvas {
namespace components {

EditEditCanvas::EditEditCanvas(const std::string &key)
    : EditBaseCanvas(key)
{
}

EditEditCanvas::~EditEditCanvas()
{
    if (m_spin && m_lineEdit)
        m_spin->setSubWidget(nullptr, QSize());
    delete m_lineEdit.data();
}

void EditEditCanvas::layout()
{
    if (m_editor)
        return;
    m_spin = std::make_shared<EditSpinCanvas>();
    // Both pointers hold the same canvas: the base class places it through m_editor, while m_spin
    // gives access to its range and steps.
    m_editor = m_spin;
    addChild(m_spin);
    connect(m_spin.get(), &EditSpinCanvas::sigParamChange, this, &EditEditCanvas::slotTxtChange);
    m_lineEdit = new QLineEdit(QString(), hostWidget());
    m_lineEdit->setFont(manager::FontManager::instance().font(fontId()));
    // The edit has to be embedded before the spin's first full layout(), which connects
    // textChanged once and returns early afterwards.
    m_spin->setSubWidget(m_lineEdit.data(), QSize(0, 0));
}

void EditEditCanvas::slotTxtChange()
{
    if (!m_lineEdit || !m_spin)
        return;
    // Text that is no number inside the range is not a value yet.
    if (!m_spin->hasValidValue())
        return;
    const std::string text = m_lineEdit->text().toLocal8Bit().toStdString();
    // One step on a visible spin signals twice, from textChanged and from stepBy(); the second
    // finds the same text and stops here.
    if (text == m_lastText)
        return;
    m_lastText = text;
    emit sigParamChange(key(), text);
}

} // namespace components
} // namespace canvas
