#pragma once

#include <map>

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include "canvas/PanelCanvas.h"

namespace canvas {
namespace panel {

// The scrolled side of a scroll panel: a grid of cells placed by layout items
// and shifted by the scroll offsets; cells out of view get an empty rectangle.
class ContentPanel : public PanelCanvas
{
    Q_OBJECT

public:
    using Cells = std::map<int, std::map<int, LayoutItem>>;

    ContentPanel() = default;

    void removeItem(const CanvasPtr &child, bool dispose) override;
    virtual void addItemAt(int row, int column, const LayoutItem &item);

    void setScroll(int vertical, int horizontal);
    QPoint scrollOffset() const { return QPoint(m_scrollOffset[0], m_scrollOffset[1]); }
    const Cells &cells() const { return m_cells; }

    // Pixel size of the content from its first and last cells.
    int contentWidth() const;
    int contentHeight() const;
    void relayout();

    void setGeometry(const QRect &rect) override;
    bool keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                  const QPoint &cursorPos, bool autoRepeat) override;
    bool wheel(Qt::MouseButtons buttons, short delta, const QPoint &pos) override;
    void paint() override;

    static constexpr int kEmptyHeight = 20;

signals:
    void sigPreKeyDown(uint key, QString text, uint nativeModifiers, bool &consumed);
    void sigPreMouseWheel(uint buttons, uint delta, bool &consumed);
    void sigDrawContent(QPixmap &pixmap, QRect rect, QPoint offset);

public slots:
    void slotScrollPos(int bar, int position);

private:
    Cells m_cells;
    int m_scrollOffset[2] = {0, 0};
};

} // namespace panel
} // namespace canvas
