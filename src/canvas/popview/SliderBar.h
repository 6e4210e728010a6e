#pragma once

#include <memory>

#include <QPoint>
#include <QSize>

#include "canvas/BarCanvas.h"
#include "canvas/WidgetCanvas.h"

class QMouseEvent;

namespace canvas {
namespace popview {

// A small handle laid over a panel with which the user drags a split
// sideways. It reports the distance dragged since the press or since the
// owner last put it back at its split, so the owner can apply each report
// and recentre it.
class SliderBar : public WidgetCanvas
{
    Q_OBJECT

public:
    static constexpr int kHandleImage = 225;

    explicit SliderBar(QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SliderBar() override;

    void initConnections();
    QSize handleSize() const { return m_handleSize; }
    // In the parent's coordinates; drags are measured from here next.
    void moveCenterTo(const QPoint &centre);
    QPoint referencePos() const { return m_referencePos; }
    BarCanvasPtr bar() const { return m_bar; }

signals:
    void sigPosChange(int dx);

public slots:
    void slotMousePress(QMouseEvent *event, bool &consumed);
    void slotMouseMove(QMouseEvent *event, bool &consumed);
    void slotXPox(int x);

private:
    BarCanvasPtr m_bar;
    QPoint m_referencePos;
    QSize m_handleSize;
};

} // namespace popview
} // namespace canvas
