#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QSize>

#include "canvas/browse/BrowseList.h"
#include "canvas/popview/PopView.h"

namespace canvas {
class PanelCanvas;
class SelectHelper;
namespace button {
class Button;
}

namespace popview {

class TreeView;

// The "板块运算" dialog: lists A and B, each the union of the sectors
// checked in the sector tree, combined into a result (A ∩ B, A ∪ B, A − B)
// that can go back into A or B or be saved as a user sector; also renames
// and deletes user sectors. The lists keep their stocks as sets, so a
// stock whose name is not known still takes part and is saved.
class EditingPlate : public PopView
{
    Q_OBJECT

public:
    using StockSet = std::set<browse::StockPair>;
    static constexpr int kListA = 0;
    static constexpr int kListB = 1;
    static constexpr int kResultList = 6;

    explicit EditingPlate(QWidget *parent);
    ~EditingPlate() override;

    void layout();
    void buildContent();
    void loadTree();
    QSize preferredSize() const { return m_preferredSize; }

    TreeView *tree() const { return m_tree; }
    std::shared_ptr<browse::BrowseList> list(int key) const;
    const StockSet &stocks(int key) const;
    std::shared_ptr<button::Button> button(int id) const;
    int destination() const { return m_destination; }
    // Fills a list with stocks (the destination's tree checks do the same).
    void showSet(int key, const StockSet &stocks);

public slots:
    void slotSelDst(int n);
    void slotReturn(int id);
    void slotSetSel(int op);
    void slotRename(int);
    void slotDelete(int);
    void slotCheck(int);
    void slotExpand(int);
    void slotSave(int);
    void slotAddSector(std::string code);
    void slotRenameSector(std::string code);

private:
    std::shared_ptr<browse::BrowseList> createList(int key);
    void chooseInGroup(const std::vector<int> &group, int chosen);
    std::vector<std::string> checkedUserSectors() const;

    QSize m_preferredSize {710, 500};
    TreeView *m_tree = nullptr;
    std::vector<std::shared_ptr<button::Button>> m_buttons;
    std::shared_ptr<SelectHelper> m_treeHelper;
    std::map<int, std::shared_ptr<browse::BrowseList>> m_lists;
    std::map<int, StockSet> m_sets;
    int m_destination = -1;
    int m_resultKey = kResultList;
    std::shared_ptr<PanelCanvas> m_content;
    bool m_treeBuilt = false;
};

} // namespace popview
} // namespace canvas
