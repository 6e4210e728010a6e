#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QString>

class QDialog;

#include "canvas/grid/GridCtrl.h"
#include "canvas/manager/BrowseColumnDesc.h"

namespace canvas {
namespace components {
class MutiGridDailyRequest;
}

namespace browse {
class BrowseMenus;

// (market text, code), or (market text, sector code) for sector lists.
using StockPair = std::pair<std::string, std::string>;
using StockPairs = std::vector<StockPair>;

// The stock grid of the quote pages: rows from a sector or a stock list,
// the browse columns, the sort column's data for every row and the other
// columns' data for the rows around the view only, a header menu that
// removes columns and a context menu that edits the user's sectors.
class BrowseList : public grid::GridCtrl
{
    Q_OBJECT

public:
    // Rows of margin on each side of the view whose data is requested.
    static constexpr int kRowMargin = 10;

    // Modal dialogs (name prompts) run through this; tests answer them.
    using DialogRunner = std::function<int(QDialog &dialog)>;
    static void setDialogRunner(DialogRunner runner);
    static int runDialog(QDialog &dialog);

    BrowseList();
    ~BrowseList() override;

    void setGeometry(const QRect &rect) override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool mouseHover(const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool rightPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool execCommand(int kind, const std::string &market, const std::string &code) override;
    bool refreshRequests() override;
    void setVisible(bool visible) override;
    void activate() override;
    void deactivate() override;
    void pageChanged() override;
    void onScrolled() override { onViewChanged(); }
    // Data that arrived is painted once the events already queued are
    // handled, rather than at the host's next redraw tick.
    void notify() override;
    void paint() override;

    virtual void onRowsChanged();
    virtual void onViewChanged();
    virtual void setSector(const std::string &code);
    void removeColumn(int columnId) override;
    virtual void loadStocks(const StockPairs &stocks, bool bySector, bool reset, int previousSortPosition);
    virtual void showStocks(const StockPairs &stocks);
    virtual std::string sectorCode() const { return m_sectorCode; }
    virtual std::vector<int> neededRequestColumns() const;
    virtual void requestColumn(const manager::BrowseColumnDesc &definition, const StockPairs &list,
                               const StockPairs &params, bool bySector);
    virtual void cancelRequests(const manager::BrowseColumnDesc &definition);
    virtual void cancelColumnRequests(int columnId);
    virtual const manager::BrowseColumnDesc &sortColumnDef() const;
    virtual void resetRequests();
    virtual void addColumn(int columnId);
    virtual int insertPosition() const;

    void setColumns(const std::vector<int> &ids, int backgroundImage, int rowHeight, int headerHeight);
    void relayout();
    StockPairs rowStocks() const;
    StockPairs sortedRowStocks() const;
    StockPairs rowStocksAround(int margin) const;
    void refreshRequestColumns(const std::vector<int> &ids);

    // What the data requests cover, for the owner and the tests.
    const StockPairs &requestedRows() const { return m_requestedRows; }
    const std::vector<int> &requestedColumns() const { return m_requestedColumns; }
    // Each data request with the column definition it was made for.
    struct GridRequest
    {
        int columnId;
        std::shared_ptr<components::MutiGridDailyRequest> request;
    };
    const std::vector<GridRequest> &gridRequests() const { return m_gridRequests; }
    // The stock list of the last load, including stocks that got no row.
    const StockPairs &loadedStocks() const { return m_stocks; }

    // Rows for stocks whose name is not known, shown under their code
    // (lists that edit sectors must not drop them).
    void setShowUnnamed(bool show) { m_showUnnamed = show; }

    // A data group needs the meta id, a field, the day offset and one more
    // number; shorter groups would make the request read outside them.
    static bool hasUsableGroups(const manager::BrowseColumnDesc &definition, bool indexGroups);

signals:
    void sigSectorNameChange(QString name);
    void sigCloseChild(int);
    void sigCloseHoverChild(int);

public slots:
    void slotSectorStockChange(std::string code);
    void slotSortchange(int previousSortPosition);
    void slotRequestVisableRow();
    void slotMenuSelect(std::string key);
    void slotEditSector(std::string key);

private:
    int requestColOf(int columnId) const;
    bool isShown(int columnId) const { return getColumnPos(columnId) >= 0; }

    std::string m_sectorCode;
    StockPairs m_requestedRows;
    std::vector<int> m_requestedColumns;
    StockPairs m_stocks;
    bool m_bySector = false;
    std::unique_ptr<BrowseMenus> m_menus;
    int m_hoverColumn = -1;
    std::vector<GridRequest> m_gridRequests;
    bool m_active = false;
    bool m_visibleCheckPending = false;
    bool m_redrawPending = false;
    QElapsedTimer m_sincePaint;
    bool m_hasBackground = false;
    bool m_showUnnamed = false;
};

} // namespace browse
} // namespace canvas
