#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QSize>

#include "canvas/WidgetCanvas.h"

namespace canvas {

class SelectHelper;
class SelectItem;
namespace manager {
class NameIdMap;
}
namespace panel {
class ScrollPanel;
}

namespace popview {

// The user's sectors as a tree of rows with expand and check buttons in a
// scrolled grid, embedded in the sector editor. Expand and check states live
// in the tree's items, so they survive a rebuild; ids stay the same because
// the id map keeps every key it has seen.
class TreeView : public WidgetCanvas
{
    Q_OBJECT

public:
    explicit TreeView(QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TreeView() override;

    virtual void buildFrame();
    virtual void buildRows();

    // The root's first level opens; every node gets its id.
    void setTree(const std::shared_ptr<SelectItem> &root);
    void indexNodes(const std::shared_ptr<SelectItem> &node);
    void rebuild();
    // Keys of checked nodes, a node before its children; from the root when
    // node is null, nothing without a root.
    void collectChecked(std::vector<std::string> &keys,
                        const std::shared_ptr<SelectItem> &node = nullptr) const;
    // Unchecks the node and everything below it (the root when null); the
    // caller rebuilds.
    void clearChecks(const std::shared_ptr<SelectItem> &node = nullptr);
    void uncheckAll(const std::shared_ptr<SelectItem> &node = nullptr) { clearChecks(node); }
    // The caller rebuilds; unknown keys change nothing.
    void renameItem(const std::string &key, const std::string &text);
    std::shared_ptr<SelectItem> itemByKey(const std::string &key) const;
    std::shared_ptr<SelectItem> findItem(const std::string &key) const { return itemByKey(key); }
    void setNotifyTarget(const std::shared_ptr<SelectHelper> &target) { m_notifyTarget = target; }

    QSize viewSize() const { return m_viewSize; }
    QSize itemSize() const { return m_itemSize; }
    std::shared_ptr<panel::ScrollPanel> scrollPanel() const { return m_scrollPanel; }
    std::shared_ptr<manager::NameIdMap> nameMap() const { return m_nameMap; }
    std::shared_ptr<SelectItem> rootItem() const { return m_rootItem; }

signals:
    void sigCheck(int id);
    void sigExpand(int id);

public slots:
    void slotCheck(int id);
    void slotExpand(int id);

private:
    void reindex();

    std::shared_ptr<SelectHelper> m_notifyTarget;
    QSize m_viewSize;
    std::shared_ptr<SelectItem> m_rootItem;
    QSize m_itemSize {160, 32};
    std::shared_ptr<panel::ScrollPanel> m_scrollPanel;
    std::shared_ptr<manager::NameIdMap> m_nameMap;
    std::map<int, std::shared_ptr<SelectItem>> m_nodes;
};

} // namespace popview
} // namespace canvas
