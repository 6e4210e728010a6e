#pragma once

#include <vector>

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "canvas/grid/CachedPixmap.h"
#include "canvas/grid/GridGeometry.h"
#include "canvas/grid/GridRowStore.h"
#include "canvas/grid/RowLess.h"

class QPainter;

namespace canvas {
namespace grid {

class GridColumns;
class GridCtrl;
class GridViewport;

// Draws the grid: the header row from its cached image, the rows laid out by
// layOutRows with selected and checked rows marked, the frozen columns over
// the scrolled ones, the row lines, and the short highlight of changed cells
// (a delayed redraw is asked for while one still shows).
class GridPainter
{
public:
    static constexpr int kDefaultDelayRedrawMs = 2000;

    GridPainter(GridCtrl &grid, const GridRowStore &store, const GridColumns &columns,
                const GridViewport &viewport);

    void paint();
    // Ages every changed cell by one step; while one still shows its
    // highlight, the next step is due after the delayed-redraw interval.
    void stepFlashes();
    void markHeaderDirty() { m_headerImage.setDirty(true); }
    void setHeaderFont(int fontId) { m_headerFont = fontId; }
    void setSelectedRowImage(int imageId) { m_selectedRowImage = imageId; }
    void setDelayRedrawInterval(int ms) { m_delayRedrawMs = ms; }

private:
    void drawHeader();
    void paintCell(QPainter &painter, const gridItem::BaseItemPtr &item, gridItem::BaseItem &scratch,
                   const QRect &cell, int position, int rowNumber, bool highlighted, bool selected, bool full,
                   bool &flashing);

    // What the header picture shows: equal keys paint equal pixels.
    struct HeaderCellKey
    {
        QString text;
        QColor color;
        int textFlags = 0;
        int sortMark = 0;
        int imageId = 0;
        int trendMark = 0;
        int margin = 0;
        int width = 0;
        bool operator==(const HeaderCellKey &other) const;
    };
    struct HeaderKey
    {
        QRect area;
        QFont font;
        bool titles = false;
        double yFactor = 0;
        std::vector<qint64> images;
        std::vector<HeaderCellKey> cells;
        bool operator==(const HeaderKey &other) const;
    };
    // Widths left open take the rest of gridWidth.
    void makeHeaderKey(const QRect &area, int gridWidth, qreal ratio, HeaderKey &key) const;

    GridCtrl &m_grid;
    const GridRowStore &m_store;
    const GridColumns &m_columns;
    const GridViewport &m_viewport;
    CachedPixmap m_headerImage;
    QColor m_textColor;
    int m_headerFont = 203;
    int m_selectedRowImage = -1;
    int m_delayRedrawMs = kDefaultDelayRedrawMs;
    // The header picture is painted again only when what it shows changed.
    HeaderKey m_headerKey;
    bool m_headerPainted = false;
    // Reused between paints.
    GridRowsLayout m_layout;
};

} // namespace grid
} // namespace canvas
