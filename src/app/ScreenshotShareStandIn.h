#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace canvas {
namespace popview {
class ThumbnailsView;
}
} // namespace canvas

namespace app {

// Answers the share hot key until the quote pages answer it themselves: it
// opens the screenshot overlay and shows the finished capture as a
// thumbnail beside the main window, as the post window will.
class ScreenshotShareStandIn : public QObject
{
    Q_OBJECT

public:
    explicit ScreenshotShareStandIn(QWidget *window, QObject *parent = nullptr);
    ~ScreenshotShareStandIn() override;

    canvas::popview::ThumbnailsView *thumbnail() const;

signals:
    void sigVis(bool visible);

public slots:
    void slotShare(bool share);
    void slotComplete(bool accepted, const QRect &rect);

private:
    QPointer<QWidget> m_window;
    QPointer<canvas::popview::ThumbnailsView> m_thumbnail;
    bool m_asked = false;
};

} // namespace app
