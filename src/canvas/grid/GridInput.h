#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

namespace canvas {
namespace grid {

class GridColumns;
class GridCtrl;
class GridPainter;
class GridRowStore;
class GridSelection;
class GridViewport;

// The grid's mouse and keys: selecting rows (single, with control, with
// shift), ticking check cells, sorting by a header click, dragging a column
// to a new place and moving the selection with the arrow and page keys.
class GridInput
{
public:
    GridInput(GridCtrl &grid, const GridRowStore &store, GridSelection &selection, const GridColumns &columns,
              GridViewport &viewport, GridPainter &painter);

    bool keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                  const QPoint &cursorPos, bool autoRepeat);
    int getCursor(const QPoint &pos);
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos);
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos);
    bool rightPress(Qt::MouseButtons buttons, const QPoint &pos);
    bool leftRelease(Qt::MouseButtons buttons, const QPoint &pos);
    bool leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos);

private:
    GridCtrl &m_grid;
    const GridRowStore &m_store;
    GridSelection &m_selection;
    const GridColumns &m_columns;
    GridViewport &m_viewport;
    GridPainter &m_painter;
    int m_pressedColumn = -1;
    int m_draggedColumn = -1;
};

} // namespace grid
} // namespace canvas
