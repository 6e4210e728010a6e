/*
 * Builds a pop-up that lists indicators in a scrolling widget and paints its background from
 * pieces cut out of images. createUi() sets up the pieces, title bar, close button and list once,
 * and fillList() adds a row per definition whose signal is passed on as sigAddIndex. Each resize
 * makes a new back buffer, paints the pieces into it, takes the window mask from the result and
 * only then places the content.
 */
#include "canvas/popview/IndicatorsMgr.h"

#include <QPainter>
#include <QResizeEvent>

#include "canvas/BufferPixmap.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/panel/SimpleIndicators.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace popview {

namespace {

constexpr int kBodyImage = 204;
constexpr int kCloseImage = 188;
constexpr int kTitleFont = 18;
constexpr int kSelectedRowImage = 231;
constexpr int kFirstRowImage = 212;

BackgroundPiece piece(LayoutMode mode, const LayoutSpec &placement, int image, const QRect &border,
                      const QRect &source)
{
    // The layout item has no canvas: it serves only to compute the target rectangle when the piece
    // is painted.
    BackgroundPiece result;
    result.item = LayoutItem(nullptr, mode, placement);
    result.imageId = image;
    result.border = border;
    result.source = source;
    return result;
}

// A source width or height of 1 reaches to the image's edge.
QRect sourceRect(const QRect &source, const QSize &image)
{
    // For a 200 by 100 image, QRect(0, 29, 1, 1) becomes 200 wide and 71 high: everything from row
    // 29 down.
    QRect rect = source;
    if (source.width() == 1)
        rect.setRight(image.width() - 1);
    if (source.height() == 1)
        rect.setBottom(image.height() - 1);
    return rect;
}

} // namespace

IndicatorsMgr::IndicatorsMgr(QWidget *parent, int kind)
    : PopView(parent)
    , m_kind(kind)
{
}

IndicatorsMgr::~IndicatorsMgr()
{
    m_titleBar.reset();
    // The holder must let go of the list widget before it is deleted, or it would keep a dangling
    // pointer. The QPointer is null if the widget has already gone, and deleting null does
    // nothing.
    if (m_listHolder && m_listWidget)
        m_listHolder->setSubWidget(nullptr, QSize());
    delete m_listWidget.data();
    m_scrollPanel.reset();
}

void IndicatorsMgr::createUi()
{
    // The scroll panel doubles as the sign that the content exists; building twice would add each
    // piece and row again.
    if (m_scrollPanel)
        return;
    // Reused by its owner: a close only hides it, leaving it keeps it open.
    setPersistent(true);
    // One image serves two pieces: its top 29 rows paint the title band, the rest fills the body
    // below. Both cuts and both placements depend on kTitleBandHeight.
    addBackgroundPiece(piece(layoutmode::Fill, {0, 0, 0, kTitleBandHeight, 0, 0}, kBodyImage,
                             QRect(10, 10, 1, 1), QRect(0, kTitleBandHeight, 1, 1)));
    addBackgroundPiece(piece(layoutmode::Top, {0, kTitleBandHeight, 0, 0, 0, 0}, kBodyImage,
                             QRect(10, 10, 1, -9), QRect(0, 0, 1, kTitleBandHeight)));
    addBackgroundPiece(
        piece(layoutmode::TopRight, {25, 25, 0, 0, 1, 0}, kCloseImage, QRect(0, 0, 1, 1), QRect(0, 0, 1, 1)));

    const std::shared_ptr<PanelCanvas> panel = contentPanel();
    m_titleSpec = LayoutSpec(0, {0, 0, 23}, 25, 1, {30, 0, 30}, 0);
    m_titleBar = createBarCanvas();
    m_titleBar->setActions({});
    m_titleBar->setMovable(true);
    panel->addItem(LayoutItem(m_titleBar, layoutmode::TopRight, m_titleSpec));
    m_titleBar->setFontId(kTitleFont);
    m_titleBar->setText(QString::fromUtf8("添加指标"), -1, 0,
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);

    button::ButtonPtr close = button::createButton(-1, -1, -1);
    // Same placement as the close picture among the background pieces, so the click area lies over
    // the picture; change both together.
    m_closeSpec = LayoutSpec(25, 25, 0, 0, 1, 0);
    panel->addItem(LayoutItem(close, layoutmode::TopRight, m_closeSpec));
    connect(close.get(), &button::Button::sigClicked, this, &PopView::slotClicked);
    connect(m_titleBar.get(), &TitleCanvas::sigWindowsChange, this, &PopView::slotWindowsChange);
    connect(m_titleBar.get(), &TitleCanvas::sigWindowsMove, this, &PopView::slotWindowsMove);

    auto content = std::make_shared<PanelCanvas>();
    panel->addItem(LayoutItem(content, layoutmode::Fill, {0, 0, 3, 25, 3, 10}));

    m_scrollPanel = std::make_shared<panel::ScrollPanel>();
    m_scrollPanel->layout();
    // The list scrolls and clips inside a widget of its own.
    m_listWidget = new WidgetCanvas();
    m_listWidget->canvas()->setContent(m_scrollPanel);
    m_listHolder = std::make_shared<SimpleCanvasEx>();
    m_listHolder->setSubWidget(m_listWidget.data(), QSize(0, 0));
    m_listHolder->setMargins(1, 1, 1, 4);
    content->addItem(LayoutItem(m_listHolder, layoutmode::Fill, {80, 0, 0, 3, 0, 2}));

    // Needs the scroll panel made above, since the rows go straight into it.
    fillList();

    const std::shared_ptr<GlobalCanvasView> root = widgetCanvas()->canvas();
    root->setVisible(true);
    root->setFontId(kTitleFont);
}

void IndicatorsMgr::fillList()
{
    const manager::IndexDefManager &definitions = manager::IndexDefManager::getInstance();
    const std::vector<std::string> ids = definitions.indexOrder(m_kind);
    int top = 0;
    int row = 0;
    for (const std::string &id : ids) {
        const manager::IndexDesc &desc = definitions.find(id);
        auto entry = std::make_shared<indicators::SimpleIndicators>(QString::fromStdString(desc.ename),
                                                                    QString::fromStdString(desc.cname));
        connect(entry.get(), &indicators::BaseIndicators::sigAddIndex, this, &IndicatorsMgr::sigAddIndex);
        // Rows are placed by absolute offset: row 3 starts at pixel 96.
        m_scrollPanel->addItemAt(row, 0, LayoutItem(entry, layoutmode::Top, {80, kRowHeight, 0, top, 0, 0}));
        entry->setId(id);
        entry->layout();
        // Stripes the list: even rows take image 212, odd rows 213.
        const int background = kFirstRowImage + row % 2;
        entry->setBackgroundImage(background, QRect(0, 0, 1, 1));
        entry->setBackImages(background, kSelectedRowImage);
        top += kRowHeight;
        ++row;
    }
}

void IndicatorsMgr::showAndRaise()
{
    PopView::showAndRaise();
    if (m_scrollPanel)
        m_scrollPanel->update();
}

void IndicatorsMgr::paintBackgroundPieces()
{
    // Expects a buffer of the widget's present size, already filled. The painter ends with this
    // method, so the caller can read the pixels right after it.
    QPixmap &back = *getBackDC();
    QPainter painter(&back);
    manager::ImageManager &images = manager::ImageManager::instance();
    const qreal ratio = back.devicePixelRatioF();
    const QRect frame(QPoint(0, 0), size());
    for (const BackgroundPiece &bit : m_backgroundPieces) {
        const QImage image = images.image(bit.imageId, ratio);
        if (image.isNull())
            continue;
        // Cut in logical pixels, of the picture's device pixels.
        const QImage cut = utils::cutPicture(image, sourceRect(bit.source, images.size(bit.imageId)));
        const QRect target = computeLayoutRect(frame, bit.item, 1.0, 1.0);
        utils::drawNinePatchImage(painter, cut, target, bit.border, true);
    }
}

void IndicatorsMgr::resizeEvent(QResizeEvent *event)
{
    // The base call below goes to QDialog, not PopView: buffer, mask and content placement are all
    // done in this method.
    widgetCanvas()->canvas()->applyScale();
    QDialog::resizeEvent(event);
    // A reference, so the assignment below replaces the view's own buffer, the one
    // paintBackgroundPieces() fetches again.
    QPixmap &back = *getBackDC();
    back = newBufferPixmap(size(), false, paintRatio(this));
    // The same alpha goes to pixmapToRegion() below, so the two must change together. The pieces
    // are painted in between because the mask is read from the finished picture.
    back.fill(QColor(0, 0, 0, bodySkin().maskAlpha));
    paintBackgroundPieces();
    QRegion mask;
    utils::pixmapToRegion(back, mask, bodySkin().maskAlpha);
    setMask(mask);
    placeContent();
    widgetCanvas()->canvas()->update();
}

} // namespace popview
} // namespace canvas
