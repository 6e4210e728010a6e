#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "canvas/PanelCanvas.h"
#include "canvas/grid/GridCtrl.h"

namespace canvas {
class SelectHelper;
class SelectItem;
namespace browse {
class BrowseList;
}
namespace grid {
class BrowseDefManager;
}
namespace index {
class ImageBar;
}

namespace panel {

// The stock-browse window of the quote pages: one grid for the sector of
// the chosen tab, tabs kept as the groups of user page 1001, extra columns
// kept in the global value "browsecol", a date button, and a double click
// that opens the stock through the main panel. One per process.
class BrowsePanel : public PanelCanvas
{
    Q_OBJECT

public:
    static constexpr int kPageId = 1001;

    // The panel the quote pages host in the browse window, laid out once.
    static std::shared_ptr<BrowsePanel> shared();

    BrowsePanel();
    ~BrowsePanel() override;

    void layout() override;
    void setGeometry(const QRect &rect) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool execCommand(int kind, const std::string &market, const std::string &code) override;
    void setVisible(bool visible) override;

    void reload();
    std::shared_ptr<index::ImageBar> tabBar() const { return m_tabBar; }
    std::shared_ptr<browse::BrowseList> list() const { return m_list; }
    const std::string &columnKey() const { return m_columnKey; }
    // The column candidates not shown yet.
    std::vector<int> columnCandidates() const;
    // The columns the column chooser offers: those the definitions name
    // for it (the default ones when they name none) less the shown ones.
    static std::vector<int> columnCandidates(const grid::BrowseDefManager &columns,
                                             const std::vector<int> &shown);

signals:
    void sigCloseChild(int);

public slots:
    void slotRepos(std::vector<int> ids);
    void slotDeleteGroup(int deletedId, int nextId);
    void slotSelect(int nPos, int nKey);
    void slotSelectStock(int, canvas::grid::RowKey key);
    void slotSelectSector(int);
    void slotSelectIndex(int);
    void slotMenuSelectSector(std::string code);
    void slotChangeDate(int date);
    // The trade date moved on (the data manager's sigTradeDayMoved).
    void slotTradeDayMoved(int before, int now);
    void slotColChange(std::vector<int> ids);
    void slotMenuSelectIndex(std::string key);
    void slotResetSector();
    void slotEditName(int id, std::string name);

private:
    // The list and its requests on the key's date, after a change of it.
    void showNewDate();
    void showChooser(const std::shared_ptr<SelectHelper> &helper, const std::shared_ptr<SelectItem> &root);

    std::shared_ptr<index::ImageBar> m_tabBar;
    std::shared_ptr<browse::BrowseList> m_list;
    std::shared_ptr<SelectHelper> m_sectorMenuHelper;
    std::shared_ptr<SelectHelper> m_columnMenuHelper;
    // The sector, column and date buttons on the tab bar.
    std::vector<LayoutItem> m_barButtons;
    const std::string m_columnKey = "browsecol";
};

} // namespace panel
} // namespace canvas
