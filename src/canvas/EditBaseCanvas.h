#pragma once

#include <string>

#include <QString>

#include "canvas/SimpleCanvas.h"
#include "canvas/button/Button.h"

namespace canvas {
namespace components {

// A title label and an editor canvas side by side; every change is reported
// as the key the canvas was built for and the new value as text. The owner
// sets the font id, the title and runs layout before the first geometry.
class EditBaseCanvas : public SimpleCanvas
{
    Q_OBJECT

public:
    explicit EditBaseCanvas(const std::string &key);

    void setGeometry(const QRect &rect) override;
    void layout() override = 0;

    void setTitle(const QString &text);
    std::string key() const { return m_key; }
    button::ButtonPtr titleLabel() const { return m_titleLabel; }
    CanvasPtr editor() const { return m_editor; }

signals:
    void sigParamChange(std::string key, std::string value);

protected:
    CanvasPtr m_editor;

private:
    button::ButtonPtr m_titleLabel;
    std::string m_key;
};

} // namespace components
} // namespace canvas
