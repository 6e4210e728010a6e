/*
 * Shows a scaled picture in a skinned pop-up with a move bar and a close button. setThumbnail
 * drives it: it builds the content on first use, derives the view's size from the picture, and
 * places the view. The resulting resize repaints the back buffer with the frame and corner image,
 * then places the content. paintEvent adds nothing to the base class.
 */
#include "canvas/popview/ThumbnailsView.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QResizeEvent>

#include "canvas/BarCanvas.h"
#include "canvas/BufferPixmap.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace popview {

namespace {

constexpr int kBodyImage = 215;
constexpr int kCornerImage = 188;
constexpr int kFontId = 15;

} // namespace

ThumbnailsView::ThumbnailsView(QWidget *parent)
    : PopView(parent, Qt::WindowFlags())
{
    setHasTitleBar(false);
    setPersistent(true);
    // Read again on every resize, where the frame is painted from this image.
    bodySkin().imageId = kBodyImage;
}

ThumbnailsView::~ThumbnailsView() = default;

void ThumbnailsView::buildUi()
{
    // m_picture doubles as the built flag. Without this test each new thumbnail would add another
    // bar, close button and picture to the panel.
    if (m_picture)
        return;
    const std::shared_ptr<PanelCanvas> root = contentPanel();
    root->setFontId(kFontId);
    BarCanvasPtr bar = createBarCanvas();
    bar->setActions({});
    bar->setMovable(true);
    bar->setFontId(kFontId);
    root->addItem(LayoutItem(bar, layoutmode::TopRight, {0, 24, 25, 0, 30, 0}));
    connect(bar.get(), &TitleCanvas::sigWindowsChange, this, &PopView::slotWindowsChange);
    connect(bar.get(), &TitleCanvas::sigWindowsMove, this, &PopView::slotWindowsMove);

    auto content = std::make_shared<PanelCanvas>();
    root->addItem(LayoutItem(content, layoutmode::Fill, {0, 0, 15, 25, 15, 5}));

    button::ButtonPtr close = button::createButton(-1, -1, -1);
    close->setStretch(true);
    root->addItem(LayoutItem(close, layoutmode::TopRight, {24, 24, 0, 0, 0, 0}));
    connect(close.get(), &button::Button::sigClicked, this, &PopView::slotClickedCancel);

    m_picture = button::createButton(-1, -1, -1);
    m_picture->setStretch(true);
    content->addItem(LayoutItem(m_picture, layoutmode::Fill, {0, 0, 0, 0, 0, 0}));
}

QSize ThumbnailsView::viewSizeFor(const QSize &picture)
{
    const int longSide = std::max(picture.width(), picture.height());
    if (picture.width() <= 0 || picture.height() <= 0)
        return QSize();
    // The longer side becomes 186 in either direction, so small pictures are enlarged. Both 744 by
    // 400 (scale 0.25) and 93 by 50 (scale 2) give 186 by 100, and with the space around the
    // picture a view of 216 by 138.
    const double scale = static_cast<double>(kLongSide) / longSide;
    return QSize(static_cast<int>(picture.width() * scale + 30),
                 static_cast<int>(picture.height() * scale + 38));
}

void ThumbnailsView::setThumbnail(const QPixmap &pixmap, const QPoint &point)
{
    buildUi();
    const QSize size = viewSizeFor(pixmap.size());
    // No scale for a picture without pixels.
    if (size.isEmpty()) {
        hide();
        return;
    }
    m_picture->setPixmap(pixmap);
    // The point is relative to the parent, or to the active modal widget when there is no parent.
    // With neither, it is taken as a global position already.
    QWidget *anchor = parentWidget() ? parentWidget() : QApplication::activeModalWidget();
    const QPoint topLeft = anchor ? anchor->mapToGlobal(point) : point;
    setGeometry(QRect(topLeft, size));
    widgetCanvas()->canvas()->setVisible(true);
    widgetCanvas()->canvas()->update();
}

void ThumbnailsView::paintEvent(QPaintEvent *event)
{
    PopView::paintEvent(event);
}

void ThumbnailsView::resizeEvent(QResizeEvent *event)
{
    widgetCanvas()->canvas()->applyScale();
    // Calls QDialog directly, so PopView's own resize handling does not run; the frame, mask and
    // content placement are done below instead.
    QDialog::resizeEvent(event);
    QPixmap &back = *getBackDC();
    const qreal ratio = paintRatio(this);
    // back refers to the view's own buffer, so this assignment replaces the buffer itself. It is
    // made anew at the widget's paint ratio because the old one has the previous size.
    back = newBufferPixmap(size(), true, ratio);
    manager::ImageManager &images = manager::ImageManager::instance();
    utils::paintNinePatchImage(&back, images.image(bodySkin().imageId, ratio), rect(), bodySkin().border,
                               false);
    const QImage corner = images.image(kCornerImage, ratio);
    if (!corner.isNull()) {
        QPainter painter(&back);
        // Painted after the body, which would otherwise cover it, and aligned to the view's right
        // edge.
        painter.drawImage(width() - images.size(kCornerImage).width(), 0, corner);
    }
    // A negative maskAlpha means that no mask is applied here.
    if (bodySkin().maskAlpha >= 0)
        applyMask();
    placeContent();
    widgetCanvas()->canvas()->update();
}

} // namespace popview
} // namespace canvas
