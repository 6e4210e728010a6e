/*
 * Joins a row store, selection, columns, viewport, painter and input handler behind one canvas
 * class. Each part owns its state, and many short getters and setters just forward to the part
 * concerned. GridInput calls back into the public methods here and emits the signals on the grid,
 * so virtual methods overridden in a subclass also take effect for mouse and keys. Rows can be
 * named by key, by row pointer or by display position; a position is good only until the order
 * changes, so keep the key or pointer across a sort.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QMetaType>

#include "canvas/SimpleCanvas.h"
#include "canvas/grid/GridColumns.h"
#include "canvas/grid/GridInput.h"
#include "canvas/grid/GridPainter.h"
#include "canvas/grid/GridRowStore.h"
#include "canvas/grid/GridSelection.h"
#include "canvas/grid/GridViewport.h"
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
    // Bits to be combined in the style word and tested with &. A new grid starts with 0x94A, which
    // is 0x800 + 0x100 + 0x40 + 0x8 + 0x2: placeholders, keep selection, double click, paint
    // selection and single selection. Cell tracking, row numbers and movable columns are therefore
    // off until setStyleFlag turns them on.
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
    // A set of bits separate from Style, though some values coincide: 0x800 is FlagRedrawPending
    // here and StylePlaceholders there, and 128 equals StyleRowNumbers (0x80). Never test a bit of
    // one set against a word holding the other.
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
    static constexpr int kDefaultDelayRedrawMs = GridPainter::kDefaultDelayRedrawMs;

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
    // Over a value or a column title shown elided: the whole text in a tool
    // tip.
    bool mouseHover(const QPoint &pos) override;
    void applyScale() override;
    void paint() override;
    void clearData() override;
    void update() override;
    void setVisible(bool visible) override;

    virtual bool isSelected(const GridRowPtr &row) const;
    virtual void selectRowAt(int position, bool on);
    virtual void selectRow(const RowKey &key, bool on);
    // Plain clicks, right presses and arrow keys select through this method, so an override sees
    // them. Ctrl and Shift clicks don't come here: GridInput edits the selected set directly.
    virtual void setSelected(const GridRowPtr &row, bool on);
    virtual void setChecked(const std::vector<RowKey> &keys);
    virtual bool isChecked(const GridRowPtr &row) const;
    virtual void selectAndShow(const RowKey &key, bool on);
    virtual void showSelection();
    // An empty hook, like onScrolled, setStockList and setSectorCode below: the base does nothing,
    // so an override has no base work to call.
    virtual void refreshTitle() { }
    virtual int getCellCount(int position) const;
    virtual void onScrolled() { }
    virtual void setStockList(const std::vector<RowKey> &) { }
    virtual void setSectorCode(const std::string &) { }
    virtual void markColumnChanged(int position);
    // The arguments are of different kinds: the moved column is given by id, the target by
    // position. GridInput passes the id of the pressed title and the position of the title dropped
    // on.
    virtual void moveColumn(int columnId, int target);
    virtual void removeColumn(int columnId);

    // Rows and cells.
    void setRow(const RowKey &key, const GridRowPtr &row);
    // Takes a column id, whereas setCellAt takes a column position and setCellAtIndex takes
    // positions for both row and column. All are plain integers, so the compiler won't catch a
    // mix-up.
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
    // Maps a position to an id. Column dragging takes an id of 0 to mean there is no column to
    // move, so a real column with id 0 couldn't be dragged.
    int getColumnId(int position) const;
    int getColumnTextFlags(int columnId) const;
    int columnTextFlagsAt(int position) const;
    void setHeaderSet(const std::vector<HeaderItemPtr> &headers, int height);
    // The list is read-only but the items it points to are not: GridInput changes sort marks
    // through it.
    const std::vector<HeaderItemPtr> &headers() const { return m_columns.headers(); }
    void setWidths(const std::vector<int> &widths);
    const std::vector<int> &columnWidths() const { return m_columns.widths(); }
    const std::vector<int> &baseWidths() const { return m_columns.baseWidths(); }
    void setColumnWidth(int position, int width);
    int naturalColumnWidth(int position);
    std::vector<int> getVisibleColumnIds() const;

    // Style, sizes and state.
    void setStyleFlag(int bits, bool on);
    int style() const { return m_style; }
    void setHeaderHeight(int height) { m_columns.setBaseHeaderHeight(height); }
    void setHeaderFont(int fontId) { m_painter.setHeaderFont(fontId); }
    void setSelectedRowImage(int imageId) { m_painter.setSelectedRowImage(imageId); }
    void setRowHeight(int height);
    int rowHeight() const { return m_viewport.rowHeight(); }
    void setScrollBarThickness(int thickness);
    int scrollBarThickness() const { return m_viewport.thickness(); }
    int headerHeight() const;
    void setLayoutDirty(bool dirty) { m_viewport.setLayoutPending(dirty); }
    bool isLayoutDirty() const { return m_viewport.isLayoutPending(); }
    int totalWidth();
    int frozenWidth() const;
    void setLastFrozenColumn(int position) { m_columns.setLastFrozen(position); }
    int lastFrozenColumn() const { return m_columns.lastFrozen(); }
    std::pair<int, int> visibleRows() const;
    bool isLastRowVisible() const;
    void ensureRowVisible(int position, bool makeCurrent);
    QRect gridRect() const { return m_viewport.gridRect(); }
    QRect rowsRect() const { return m_viewport.rowsRect(); }
    std::pair<int, int> currentCell() const { return m_selection.current(); }
    int sortColumn() const { return m_columns.sortColumn(); }
    int sortOrder() const { return m_columns.sortOrder(); }
    // The delayed redraw of changed cells; tests shorten it.
    void setDelayRedrawInterval(int ms) { m_painter.setDelayRedrawInterval(ms); }

    // Scroll bars.
    bool hasScrollBar(int orientation) const;
    // Orientation 1 is the vertical bar, as keyPress divides its value by the row height to find a
    // row. Don't pass Qt::Orientation values, where 1 is Qt::Horizontal.
    ScrollBarCanvasPtr scrollBar(int orientation) const { return m_viewport.bar(orientation); }
    void placeScrollBar(int orientation, const QRect &content, int need);
    void removeScrollBar(int orientation);

    // Hit tests.
    std::pair<int, int> hitTestCell(const QPoint &point) const;
    // Gives a column position; callers take a negative result as a miss, and likewise for
    // hitTestRow.
    int hitTestHeader(const QPoint &point) const;
    int hitTestRow(const QPoint &point);
    // Moves the current cell to the one at the point. The result tells mouseMove whether a repaint
    // is due.
    bool updateCurrentCell(const QPoint &point);

    // Selection and sorting.
    void moveSelection(int delta);
    std::vector<RowKey> getSelectedKeys() const;
    bool setSort(int column, int order);
    bool sortRows(int order, int column);
    bool sortIfNeeded();
    void resetScrollAndSort(int order, int column);

signals:
    // Also emitted when a click takes the selection away, then with a key of -1 and an empty
    // string. A listener must check for that before looking up the row.
    void sigSelectChange(int column, canvas::grid::RowKey key);
    void sigLDClicked(int column, canvas::grid::RowKey key);
    // Carries the state after the toggle, not before it.
    void sigCheck(canvas::grid::RowKey key, bool checked);
    // Carries the column sorted by before; the new one is in sortColumn() by then.
    void sigSortchange(int previousColumn);
    void sigColChange(std::vector<int> columnIds);

public slots:
    void slotScrollPos(int orientation, int value);
    void slotDelayRedraw();

private:
    GridRow &rowForCell(const RowKey &key, int position);
    void growRow(GridRow &row, int position) const;

    // The control's jobs, each in its own class with the state it uses; the
    // control keeps its style and hands them what they need of each other
    // (a reference taken before its target is built is only kept, not used).
    int m_style = 0x94A;
    GridRowStore m_store;
    GridSelection m_selection;
    GridColumns m_columns {*this, m_store, m_painter};
    GridViewport m_viewport {*this, m_columns};
    GridPainter m_painter {*this, m_store, m_columns, m_viewport};
    // Declared last, so the parts it refers to are built before it and destroyed after it.
    GridInput m_input {*this, m_store, m_selection, m_columns, m_viewport, m_painter};
};

} // namespace grid
} // namespace canvas

// Lets a RowKey travel in a QVariant and in signal arguments. It must stay outside the namespaces,
// because the macro specialises a Qt template.
Q_DECLARE_METATYPE(canvas::grid::RowKey)
