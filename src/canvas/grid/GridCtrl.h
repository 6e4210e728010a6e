#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QMetaType>

#include "canvas/SimpleCanvas.h"
#include "canvas/grid/CachedPixmap.h"
#include "canvas/grid/GridColumns.h"
#include "canvas/grid/GridInput.h"
#include "canvas/grid/GridPainter.h"
#include "canvas/grid/GridRowStore.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/grid/RowLess.h"
#include "canvas/grid/ScrollBarCanvas.h"

namespace canvas {
namespace grid {

using gridItem::HeaderItemPtr;

// The list grid: a header row of column titles over rows of cells (grid
// items), rows identified by a row key and kept in a display order that
// sorting rearranges, a selection and a set of checked rows, columns frozen
// at the left, its own scroll bars and a short highlight of changed cells.
class GridCtrl : public SimpleCanvas
{
    Q_OBJECT

public:
    enum Style {
        StyleSingleSelection = 0x2,
        StylePaintSelection = 0x8,
        StyleCellTracking = 0x10,
        StyleNoHeaderTitles = 0x20,
        StyleDoubleClick = 0x40,
        StyleRowNumbers = 0x80,
        StyleKeepSelection = 0x100,
        StylePlaceholders = 0x800,
        StyleRowLines = 0x1000,
        StyleMovableColumns = 0x4000,
    };
    enum GridFlag {
        FlagOverlayStale = 128,
        FlagNoScrollBars = 0x100,
        FlagHeaderHidden = 0x200,
        FlagRedrawPending = 0x800,
        FlagFixedSizes = 0x1000,
        FlagNoHorizontalBar = 0x2000,
        FlagFollowEnd = 0x8000,
        FlagUserScrolled = 0x200000,
    };
    static constexpr int kDefaultDelayRedrawMs = 2000;

    GridCtrl();
    ~GridCtrl() override;

    // Canvas overrides.
    void setGeometry(const QRect &rect) override;
    bool keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                  const QPoint &cursorPos, bool autoRepeat) override;
    int getCursor(const QPoint &pos) override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool rightPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftRelease(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos) override;
    void applyScale() override;
    void paint() override;
    void clearData() override;
    void update() override;
    void setVisible(bool visible) override;

    virtual bool isSelected(const GridRowPtr &row) const;
    virtual void selectRowAt(int position, bool on);
    virtual void selectRow(const RowKey &key, bool on);
    virtual void setSelected(const GridRowPtr &row, bool on);
    virtual void setChecked(const std::vector<RowKey> &keys);
    virtual bool isChecked(const GridRowPtr &row) const;
    virtual void selectAndShow(const RowKey &key, bool on);
    virtual void showSelection();
    virtual void refreshTitle() { }
    virtual int getCellCount(int position) const;
    virtual void onScrolled() { }
    virtual void setStockList(const std::vector<RowKey> &) { }
    virtual void setSectorCode(const std::string &) { }
    virtual void markColumnChanged(int position);
    virtual void moveColumn(int columnId, int target);
    virtual void removeColumn(int columnId);

    // Rows and cells.
    void setRow(const RowKey &key, const GridRowPtr &row);
    bool setCell(const RowKey &key, int columnId, const BaseItemPtr &item);
    void setCellAt(const RowKey &key, int position, const BaseItemPtr &item);
    BaseItemPtr getOrCreateCell(const RowKey &key, int columnId, int itemType);
    void setCellAtIndex(int rowPosition, int position, const BaseItemPtr &item);
    BaseItemPtr cellAt(int rowPosition, int position) const;
    int clearColumn(int keyInt, int columnId);
    void resetRowCells(const GridRowPtr &row);
    bool hasRow(const RowKey &key) const;
    int rowCount() const { return m_store.count(); }
    int findRowIndex(const GridRowPtr &row) const;
    int findRow(const RowKey &key) const;
    RowKey keyOfRow(const GridRowPtr &row) const;
    RowKey getRowKey(int position) const;
    // getRowKey of positions first..last at the cost of one lookup.
    std::vector<RowKey> getRowKeys(int first, int last) const { return m_store.keysOf(first, last); }
    GridRowPtr rowAt(int position) const;
    void clear();

    // Columns.
    void addColumn(const gridItem::HeaderItem &header);
    void rebuildColumns();
    std::vector<int> getColumnIds() const;
    int getColumnPos(int columnId) const;
    int getColumnId(int position) const;
    int getColumnTextFlags(int columnId) const;
    int columnTextFlagsAt(int position) const;
    void setHeaderSet(const std::vector<HeaderItemPtr> &headers, int height);
    const std::vector<HeaderItemPtr> &headers() const { return m_headers; }
    void setWidths(const std::vector<int> &widths);
    const std::vector<int> &columnWidths() const { return m_widths; }
    const std::vector<int> &baseWidths() const { return m_baseWidths; }
    void setColumnWidth(int position, int width);
    int naturalColumnWidth(int position);
    std::vector<int> getVisibleColumnIds() const;

    // Style, sizes and state.
    void setStyleFlag(int bits, bool on);
    int style() const { return m_style; }
    void setHeaderHeight(int height) { m_headerHeight = height; }
    void setHeaderFont(int fontId) { m_headerFont = fontId; }
    void setSelectedRowImage(int imageId) { m_selectedRowImage = imageId; }
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }
    void setScrollBarThickness(int thickness);
    int scrollBarThickness() const { return m_thickness; }
    int headerHeight() const;
    void setLayoutDirty(bool dirty) { m_layoutPending = dirty; }
    bool isLayoutDirty() const { return m_layoutPending; }
    int totalWidth();
    int frozenWidth() const;
    void setLastFrozenColumn(int position) { m_lastFrozen = position; }
    int lastFrozenColumn() const { return m_lastFrozen; }
    std::pair<int, int> visibleRows() const;
    bool isLastRowVisible() const;
    void ensureRowVisible(int position, bool makeCurrent);
    QRect gridRect() const { return m_gridRect; }
    QRect rowsRect() const { return m_rowsRect; }
    std::pair<int, int> currentCell() const { return m_current; }
    int sortColumn() const { return m_sortColumn; }
    int sortOrder() const { return m_sortOrder; }
    // The delayed redraw of changed cells; tests shorten it.
    void setDelayRedrawInterval(int ms) { m_delayRedrawMs = ms; }

    // Scroll bars.
    bool hasScrollBar(int orientation) const;
    ScrollBarCanvasPtr scrollBar(int orientation) const { return orientation == 0 ? m_hBar : m_vBar; }
    void placeScrollBar(int orientation, const QRect &content, int need);
    void removeScrollBar(int orientation);

    // Hit tests.
    std::pair<int, int> hitTestCell(const QPoint &point) const;
    int hitTestHeader(const QPoint &point) const;
    int hitTestRow(const QPoint &point);
    bool updateCurrentCell(const QPoint &point);

    // Selection and sorting.
    void moveSelection(int delta);
    std::vector<RowKey> getSelectedKeys() const;
    bool setSort(int column, int order);
    bool sortRows(int order, int column);
    bool sortIfNeeded();
    void resetScrollAndSort(int order, int column);

signals:
    void sigSelectChange(int column, canvas::grid::RowKey key);
    void sigLDClicked(int column, canvas::grid::RowKey key);
    void sigCheck(canvas::grid::RowKey key, bool checked);
    void sigSortchange(int previousColumn);
    void sigColChange(std::vector<int> columnIds);

public slots:
    void slotScrollPos(int orientation, int value);
    void slotDelayRedraw();

private:
    // The control's jobs, each in its own class working on the state below.
    friend class GridColumns;
    friend class GridInput;
    friend class GridPainter;

    GridRow &rowForCell(const RowKey &key, int position);
    void growRow(GridRow &row, int position) const;
    int scrollValue(int orientation) const;
    int matchColumn(int x, int left, int gridLeft, int gridWidth) const;
    bool rowsOverflow(int contentHeight, int reduction) const;
    void placeBars(const QRect &content, int need, bool removeOthers);

    GridRowStore m_store;
    int m_headerHeight = 0;
    std::vector<HeaderItemPtr> m_headers;
    int m_sortColumn = 0;
    int m_rowHeight = 20;
    int m_totalWidth = -1;
    std::vector<int> m_widths;
    std::vector<int> m_baseWidths;
    int m_thickness = 13;
    ScrollBarCanvasPtr m_hBar;
    ScrollBarCanvasPtr m_vBar;
    std::set<GridRowPtr> m_selection;
    std::set<GridRowPtr> m_checked;
    int m_anchor = -1;
    bool m_layoutPending = false;
    QRect m_gridRect;
    QRect m_rowsRect;
    CachedPixmap m_headerImage;
    QColor m_textColor;
    int m_style = 0x94A;
    std::pair<int, int> m_current {-1, -1};
    int m_sortOrder = 1;
    int m_lastFrozen = -1;
    int m_baseThickness = 13;
    int m_baseRowHeight = 20;
    int m_headerFont = 203;
    int m_selectedRowImage = -1;
    std::map<int, int> m_columnMap;
    std::set<int> m_changedColumns;
    int m_delayRedrawMs = kDefaultDelayRedrawMs;
    GridInput m_input {*this};
    GridColumns m_columns {*this};
    GridPainter m_painter {*this};
};

} // namespace grid
} // namespace canvas

Q_DECLARE_METATYPE(canvas::grid::RowKey)
