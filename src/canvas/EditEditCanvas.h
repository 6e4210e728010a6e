#pragma once

#include <memory>
#include <string>

#include <QLineEdit>
#include <QPointer>

#include "canvas/EditBaseCanvas.h"
#include "canvas/EditSpinCanvas.h"

namespace canvas {
namespace components {

// A labelled spin box; reports its text when it changed and holds a number
// inside the spin's range.
class EditEditCanvas : public EditBaseCanvas
{
    Q_OBJECT

public:
    explicit EditEditCanvas(const std::string &key);
    ~EditEditCanvas() override;

    void layout() override;

    std::shared_ptr<EditSpinCanvas> spin() const { return m_spin; }
    QLineEdit *lineEdit() const { return m_lineEdit.data(); }

public slots:
    void slotTxtChange();

private:
    std::shared_ptr<EditSpinCanvas> m_spin;
    // Owned by the host widget once hosted, else by this canvas.
    QPointer<QLineEdit> m_lineEdit;
    std::string m_lastText;
};

} // namespace components
} // namespace canvas
