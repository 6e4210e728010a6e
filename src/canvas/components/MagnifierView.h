#pragma once

#include <memory>

#include <QPixmap>
#include <QPoint>
#include <QSize>

#include "canvas/SimpleCanvas.h"

namespace canvas {
namespace components {

// The screenshot tool's magnifier: a 40 x 40 sample of the frozen screen
// around the pointer, enlarged, with cross lines, the centre pixel's colour
// as "RGB(r,g,b)" and the tool's title in a strip below.
class MagnifierView : public SimpleCanvas
{
    Q_OBJECT

public:
    MagnifierView();
    ~MagnifierView() override;

    static QSize sampleSize() { return QSize(40, 40); }
    static int textHeight() { return 50; }

    // The captured screen: a picture of the desktop window in device pixels.
    void setSource(const std::shared_ptr<QPixmap> &source);
    // Samples the source around point (global coordinates), at the source's
    // resolution; nothing without a source. The owner repaints the view
    // afterwards.
    void update(const QPoint &point);
    using SimpleCanvas::update;

    const QPixmap &sample() const { return m_sample; }
    QPoint lastPoint() const { return m_lastPoint; }
    // "RGB(r,g,b)" of the sample's centre.
    QString colourText() const;

    void paint() override;

private:
    std::shared_ptr<QPixmap> m_source;
    QPixmap m_sample;
    QPoint m_lastPoint;
};

} // namespace components
} // namespace canvas
