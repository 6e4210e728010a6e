/*
 * Shows a tree of items as a scrolled grid and keeps the check and expand states in the items, not
 * in the widgets. setTree only stores and indexes the tree; rows appear with buildRows or rebuild.
 * The rows work with integer ids from the name map, and m_nodes leads from an id back to its item.
 * slotCheck changes one button in place, whereas slotExpand rebuilds the grid because the number
 * of rows changes.
 */
#include "canvas/popview/TreeView.h"

#include <algorithm>

#include "canvas/GlobalCanvasView.h"
#include "canvas/SelectHelper.h"
#include "canvas/button/Button.h"
#include "canvas/manager/NameIdMap.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/panel/ScrollPanel.h"
#include "canvas/panel/TreeIndicators.h"
#include "canvas/popview/EntryGrid.h"
#include "canvas/popview/SelectView.h"

namespace canvas {
namespace popview {

namespace {

constexpr int kMaxHeight = 800;

// Walks the whole subtree, collapsed branches included, and leaves the expanded flags alone.
void uncheck(SelectItem &node)
{
    node.checked = 0;
    for (const auto &child : node.children) {
        if (child)
            uncheck(*child);
    }
}

} // namespace

TreeView::TreeView(QWidget *parent, Qt::WindowFlags)
    : WidgetCanvas(parent, Qt::WindowFlags())
    , m_nameMap(std::make_shared<manager::NameIdMap>())
{
}

TreeView::~TreeView() = default;

void TreeView::buildFrame()
{
    if (m_scrollPanel)
        return;
    m_scrollPanel = std::make_shared<panel::ScrollPanel>();
    m_scrollPanel->layout();
    canvas()->setContent(m_scrollPanel);
}

void TreeView::setTree(const std::shared_ptr<SelectItem> &root)
{
    m_rootItem = root;
    if (m_rootItem) {
        // Only the root's direct children are opened; deeper nodes keep the expanded flag they
        // came with.
        for (const auto &child : m_rootItem->children) {
            if (child)
                child->expanded = true;
        }
    }
    reindex();
}

void TreeView::reindex()
{
    // The index follows the tree: a node no longer in it is found no more.
    m_nodes.clear();
    indexNodes(m_rootItem);
}

void TreeView::indexNodes(const std::shared_ptr<SelectItem> &node)
{
    if (!node)
        return;
    // Ids are made from keys, so two nodes with the same key share one entry. The one visited
    // later, in parent-before-children order, replaces the earlier.
    m_nodes[m_nameMap->idOf(node->key)] = node;
    for (const auto &child : node->children)
        indexNodes(child);
}

void TreeView::rebuild()
{
    reindex();
    buildRows();
    // Setting the same geometry again is for the cells just replaced. It is skipped while the tree
    // is hidden or the panel has not been given a valid geometry.
    if (isVisible() && m_scrollPanel && m_scrollPanel->geometry().isValid()) {
        m_scrollPanel->setGeometry(m_scrollPanel->geometry());
        m_scrollPanel->update();
    }
}

void TreeView::buildRows()
{
    buildFrame();
    // Cleared before the root is tested, so a null root leaves an empty grid instead of the old
    // rows. m_viewSize then keeps its last value.
    m_scrollPanel->clear(true);
    if (!m_rootItem)
        return;
    // One column per eight full entries: 7 children give 0, raised to 1, while 16 give 2 and 24
    // give 3. There is no upper limit here.
    const int columns = std::max(1, static_cast<int>(m_rootItem->children.size()) / 8);
    EntryGrid grid(*m_scrollPanel, columns);
    int widest = 0;
    for (const auto &child : m_rootItem->children) {
        if (!child)
            continue;
        std::shared_ptr<Canvas> cell;
        QSize size = m_itemSize;
        if (child->kind == 1) {
            auto tree = std::make_shared<indicators::TreeIndicators>(this, child, m_nameMap);
            tree->layout();
            // The cell is as tall as its rows: 5 rows of the default 32 pixels need 160. layout
            // has to come first for rowCount to describe the finished cell.
            size = QSize(m_itemSize.width(), tree->rowCount() * m_itemSize.height());
            // Only an entry without children is connected to the notify target.
            if (child->children.empty() && m_notifyTarget)
                connect(tree.get(), &indicators::TreeIndicators::sigAddIndex, m_notifyTarget.get(),
                        &SelectHelper::sigSelect);
            cell = tree;
        } else {
            cell = SelectView::textBlock(*child, m_itemSize, widest, size);
        }
        grid.add(cell, size);
    }
    // widest is handed only to the text cells, so it stays 0 in a grid of trees. A content of 330
    // by 900 then gives a width of max(5, 330) + 40 = 370 and a height of 922, cut to 800.
    m_viewSize = QSize(std::max(widest + 5, m_scrollPanel->contentWidth()) + 40,
                       std::min(m_scrollPanel->contentHeight() + 22, kMaxHeight));
    canvas()->setVisible(isVisible());
}

void TreeView::collectChecked(std::vector<std::string> &keys, const std::shared_ptr<SelectItem> &node) const
{
    const std::shared_ptr<SelectItem> &start = node ? node : m_rootItem;
    if (!start)
        return;
    if (start->checked != 0)
        keys.push_back(start->key);
    for (const auto &child : start->children) {
        // The test above is needed for more than skipping gaps: a null node means the root here,
        // so passing a null child on would start over from the root without end.
        if (child)
            collectChecked(keys, child);
    }
}

void TreeView::clearChecks(const std::shared_ptr<SelectItem> &node)
{
    const std::shared_ptr<SelectItem> &start = node ? node : m_rootItem;
    if (start)
        uncheck(*start);
}

void TreeView::renameItem(const std::string &key, const std::string &text)
{
    if (auto item = itemByKey(key))
        item->text = QString::fromStdString(text);
}

std::shared_ptr<SelectItem> TreeView::itemByKey(const std::string &key) const
{
    // Looked up without registering: an unknown key gets no id.
    for (const auto &node : m_nodes) {
        if (node.second && node.second->key == key)
            return node.second;
    }
    return nullptr;
}

void TreeView::slotCheck(int id)
{
    const auto found = m_nodes.find(id);
    if (found == m_nodes.end() || !found->second)
        return;
    SelectItem &node = *found->second;
    node.checked = node.checked != 0 ? 0 : 1;
    // sender is a button only when the slot runs through a button's signal. After a direct call
    // the item changes, but no button is redrawn.
    if (auto *button = qobject_cast<button::Button *>(sender())) {
        button->setChecked(node.checked != 0, false);
        button->update();
    }
    emit sigCheck(id);
}

void TreeView::slotExpand(int id)
{
    const auto found = m_nodes.find(id);
    if (found == m_nodes.end() || !found->second)
        return;
    found->second->expanded = !found->second->expanded;
    // Done before the signal, so a listener already finds the new rows and viewSize.
    rebuild();
    emit sigExpand(id);
}

} // namespace popview
} // namespace canvas
