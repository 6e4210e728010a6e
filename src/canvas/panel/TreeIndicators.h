#pragma once

#include <memory>

#include <QPointer>

#include "canvas/PanelCanvas.h"
#include "canvas/button/CheckButton.h"

namespace canvas {

class SelectItem;
namespace manager {
class NameIdMap;
}

namespace indicators {

// One row of the check tree with, when its item is expanded, the rows of its
// subtree below it. The owner reacts to slotExpand / slotCheck and lays the
// tree out again.
class TreeIndicators : public PanelCanvas
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 32;
    static constexpr int kFontId = 15;

    TreeIndicators(QObject *owner, const std::shared_ptr<SelectItem> &item,
                   const std::shared_ptr<manager::NameIdMap> &idMap);

    virtual int rowCount() const;

    void layout() override;
    void drawContent() override;

    std::shared_ptr<SelectItem> item() const { return m_item; }
    std::shared_ptr<button::CheckButton> expandButton() const { return m_expandButton; }
    std::shared_ptr<button::CheckButton> labelButton() const { return m_labelButton; }

signals:
    // A press on a leaf row: the tree view adds the item's key.
    void sigAddIndex(std::string key);

private slots:
    void slotLeafClicked(int id);

private:
    QPointer<QObject> m_owner;
    std::shared_ptr<SelectItem> m_item;
    std::shared_ptr<manager::NameIdMap> m_idMap;
    std::shared_ptr<button::CheckButton> m_expandButton;
    std::shared_ptr<button::CheckButton> m_labelButton;
};

} // namespace indicators
} // namespace canvas
