#pragma once

#include <string>

#include <QString>

#include "canvas/SimpleCanvas.h"

namespace canvas {
namespace indicators {

// A row of a pick list: carries a key and reports a press on it.
class BaseIndicators : public SimpleCanvas
{
    Q_OBJECT

public:
    BaseIndicators() = default;

    virtual QString title() const;
    virtual std::string key() const { return m_key; }
    virtual void setKey(const std::string &key) { m_key = key; }
    virtual void setSelected(bool selected);
    virtual void setBackgroundImages(int normal, int selected);

    // The pop-ups' names for the same operations.
    void setId(const std::string &key) { setKey(key); }
    void setBackImages(int normal, int selected) { setBackgroundImages(normal, selected); }

    bool isSelected() const { return m_selected; }
    int normalImage() const { return m_normalImage; }
    int selectedImage() const { return m_selectedImage; }

    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    void drawContent() override;

signals:
    void sigAddIndex(std::string key);

private:
    std::string m_key;
    bool m_selected = false;
    int m_normalImage = -1;
    int m_selectedImage = -1;
};

} // namespace indicators
} // namespace canvas
