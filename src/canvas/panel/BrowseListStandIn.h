#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "canvas/SimpleCanvas.h"

namespace canvas {
namespace panel {

// STAND-IN for the browse list until the browse room lands: the operations
// the quote pages call on their stock list, over the rows of a sector (or a
// plain list), one line per stock with its code and name.
class BrowseListStandIn : public SimpleCanvas
{
    Q_OBJECT

public:
    using Key = std::pair<int, std::string>;
    using Stock = std::pair<std::string, std::string>;

    BrowseListStandIn();
    ~BrowseListStandIn() override;

    void setSector(const std::string &code);
    std::string sector() const { return m_sector; }
    void loadStocks(const std::vector<Stock> &stocks);
    const std::vector<Stock> &stocks() const { return m_stocks; }
    void onRowsChanged();
    // The row of the stock selected (and scrolled to); false when absent.
    bool selectAndShow(const Stock &stock);
    // Moves the selection and announces the new row.
    void moveSelection(int delta);
    int selectedRow() const { return m_selected; }
    Stock rowStock(int row) const;

    void drawContent() override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;

signals:
    void sigSelectChange(int row, std::pair<int, std::string> key);
    void sigSectorNameChange(const QString &name);

private:
    int rowHeight() const;
    void select(int row);

    std::string m_sector;
    std::vector<Stock> m_stocks;
    int m_selected = -1;
    int m_top = 0;
};

} // namespace panel
} // namespace canvas
