#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

namespace canvas {
namespace grid {

class GridCtrl;

// The grid's mouse and keys: selecting rows (single, with control, with
// shift), ticking check cells, sorting by a header click, dragging a column
// to a new place and moving the selection with the arrow and page keys.
class GridInput
{
public:
    explicit GridInput(GridCtrl &grid);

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
    int m_pressedColumn = -1;
    int m_draggedColumn = -1;
};

} // namespace grid
} // namespace canvas
