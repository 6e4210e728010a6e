#pragma once

#include <QObject>
#include <QRect>

namespace canvas {
namespace grid {

// The pointer confinement of one drag (a scroll-bar thumb, a splitter
// boundary). It ends on release, when its owner goes away or is hidden, and
// when any left-button release reaches the application, so a release the
// owner never sees cannot leave the pointer trapped.
class CursorHold : public QObject
{
    Q_OBJECT

public:
    CursorHold() = default;
    ~CursorHold() override;

    // Global coordinates; an invalid rect confines nothing.
    void begin(const QRect &globalRect);
    void end();
    bool isHeld() const { return m_held; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_held = false;
};

} // namespace grid
} // namespace canvas
