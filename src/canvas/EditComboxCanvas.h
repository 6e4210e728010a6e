#pragma once

#include <string>

#include <QComboBox>
#include <QPointer>

#include "canvas/EditBaseCanvas.h"

namespace canvas {
namespace components {

// A labelled, non-editable combo box; reports the chosen index. The owner
// adds the items.
class EditComboxCanvas : public EditBaseCanvas
{
    Q_OBJECT

public:
    explicit EditComboxCanvas(const std::string &key);
    ~EditComboxCanvas() override;

    void layout() override;
    QComboBox *comboBox() const { return m_comboBox.data(); }

public slots:
    void slotIndexChanged(int index);

private:
    QPointer<QComboBox> m_comboBox;
};

} // namespace components
} // namespace canvas
