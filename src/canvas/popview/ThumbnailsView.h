#pragma once

#include <memory>

#include <QPixmap>
#include <QPoint>
#include <QSize>

#include "canvas/popview/PopView.h"

namespace canvas {
namespace button {
class Button;
}
namespace popview {

// A reduced copy of a screenshot beside the post dialog, its longer side 186
// pixels. Closing only hides it; the dialog shows it again with the next
// capture.
class ThumbnailsView : public PopView
{
    Q_OBJECT

public:
    static constexpr int kLongSide = 186;

    explicit ThumbnailsView(QWidget *parent);
    ~ThumbnailsView() override;

    void buildUi();
    // Shows the picture with the view's top-left at point (in the parent's
    // coordinates). A picture without pixels has no scale: nothing is shown.
    void setThumbnail(const QPixmap &pixmap, const QPoint &point);

    // The view's size for a picture; empty for a picture without pixels.
    static QSize viewSizeFor(const QSize &picture);

    std::shared_ptr<button::Button> picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<button::Button> m_picture;
};

} // namespace popview
} // namespace canvas
