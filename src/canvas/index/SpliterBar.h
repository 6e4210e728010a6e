#pragma once

#include <memory>

#include <QPoint>

#include "canvas/popview/PopView.h"

class QMouseEvent;

namespace canvas {
class BarCanvas;
namespace index {

// The strip a page panel shows over the gap between its chart area and its
// right-hand part while the pointer rests there. The user drags it sideways
// only; on release it reports the horizontal distance and closes (unless
// the distance is 0).
class SpliterBar : public popview::PopView
{
    Q_OBJECT

public:
    static constexpr int kStripImage = 227;

    explicit SpliterBar(QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SpliterBar() override;

    // rect in global screen coordinates.
    void attach(const QRect &rect);
    std::shared_ptr<BarCanvas> titleBar() const { return m_titleBar; }

signals:
    void sigPosChange(int dx);

public slots:
    void slotMousePress(QMouseEvent *event, bool &consumed);
    void slotMouseRelease(QMouseEvent *event, bool &consumed);

private:
    QPoint m_pressPos;
    std::shared_ptr<BarCanvas> m_titleBar;
};

} // namespace index
} // namespace canvas
