/*
 * Lets the user mark a part of the frozen desktop and delivers it as a picture. layout() builds
 * the two pop-ups once a host widget exists. Mouse moves set m_hoverRect and feed the magnifier,
 * and a left press starts or grabs m_selection; selectionRect() prefers the completed rectangle
 * and falls back to the hovered window. Both are in host coordinates, while the window list and
 * the frozen picture are addressed in global ones. Tool buttons, a double click and a right press
 * all finish in slotClicked(), which emits sigComplete before sigVis(false).
 */
#include "canvas/components/MarqueeView.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "canvas/BufferPixmap.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/button/CheckButton.h"
#include "canvas/components/MagnifierView.h"
#include "canvas/components/ToolBar.h"
#include "canvas/index/DrawerFactory.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "kxlib/KxLogger.h"
#include "kxlib/WholeFile.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace components {

namespace {

using client2::kxlib::KxLogger;

constexpr int kPopupSkin = 161;
constexpr int kPopupBorder = 3;
constexpr int kButtonBox = 164;
constexpr int kButtonHover = 233;
constexpr int kButtonIndent = 5;
constexpr int kPopupOffset = 5;
// Serves as the margins in layout() and as the rectangle that goes with sigComplete(false). It
// measures 1 x 1, so a receiver cannot recognise it by isEmpty().
const QRect kNoRect(0, 0, 1, 1);
// The fixed chart space in which the drawn rectangle keeps its points.
constexpr double kValueTop = 1024;
constexpr int kLastBar = 240;

// The id comes back to slotClicked(), and the text is UTF-8. The widths in the table add up to 162
// of the 174 in kToolBarWidth, so a further button needs that constant raised too.
struct ToolButton
{
    int id;
    const char *text;
    int checkedImage;
    int width;
};

const ToolButton kToolButtons[] = {
    {MarqueeView::ToolDone, "完成", 164, 66},
    {MarqueeView::ToolShare, "分享", 131, 66},
    {MarqueeView::ToolCancel, "", 153, 30},
};

WidgetCanvas *createPopup(QWidget *parent, const CanvasPtr &content)
{
    auto *popup = new WidgetCanvas(parent);
    popup->setMouseTracking(false);
    popup->setDetached(true);
    popup->setBackgroundImage(kPopupSkin,
                              QRect(QPoint(kPopupBorder, kPopupBorder), QPoint(kPopupBorder, kPopupBorder)));
    popup->canvas()->setContent(content);
    popup->canvas()->setVisible(true);
    popup->hide();
    return popup;
}

// True when the file would land inside the data directory, also after
// following links, and is not itself a link.
bool insideDataDirectory(const QString &path)
{
    const QFileInfo file(path);
    if (file.isSymLink())
        return false;
    // canonicalFilePath() gives an empty string for a path that does not exist, so the target
    // directory has to exist already; the file itself need not, as only its directory is resolved.
    const QString dir = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString root = QFileInfo(ui::manager::PathManager::getInstance().rootPath()).canonicalFilePath();
    if (dir.isEmpty() || root.isEmpty())
        return false;
    // The closing slash makes the match end at a directory name: with the root /data/kx,
    // /data/kx/img passes, while /data/kx2 and /data/kx itself do not.
    return dir.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

MarqueeView::MarqueeView() = default;

MarqueeView::~MarqueeView()
{
    // The host may have deleted its children first; the QPointers are null then and delete does
    // nothing.
    delete m_magnifierPopup.data();
    delete m_toolBarPopup.data();
}

void MarqueeView::setScreenPixmap(const std::shared_ptr<QPixmap> &pixmap)
{
    m_screenPixmap = pixmap;
    if (m_magnifier)
        m_magnifier->setSource(pixmap);
}

void MarqueeView::setWindowRects(const std::vector<QRect> &rects)
{
    m_windowRects = rects;
    updateHoverRect(cursorPos());
}

bool MarqueeView::isForeignWidget(const QWidget *widget) const
{
    return widget != hostWidget() && widget != m_magnifierPopup.data() && widget != m_toolBarPopup.data();
}

QSize MarqueeView::magnifierSize() const
{
    // With the 40 x 40 sample this is 120 wide and 120 + 50 = 170 high.
    const QSize sample = MagnifierView::sampleSize();
    return QSize(static_cast<int>(sample.width() * kZoom),
                 static_cast<int>(sample.height() * kZoom + MagnifierView::textHeight()));
}

QRect MarqueeView::selectionRect() const
{
    if (m_selection && m_selection->isComplete())
        return m_selection->boundingRect();
    return m_hoverRect;
}

QRect MarqueeView::toGlobal(const QRect &rect) const
{
    if (!hostWidget())
        return rect;
    return QRect(hostWidget()->mapToGlobal(rect.topLeft()), rect.size());
}

// Unlike selectionRect(), this does not wait for the rectangle to be complete, so the label can
// follow it during the drag.
QRect MarqueeView::labelledRect() const
{
    if (m_selection && m_selection->boundingRect().width() > 2)
        return m_selection->boundingRect();
    return m_hoverRect;
}

QString MarqueeView::sizeLabelText() const
{
    const QRect rect = labelledRect();
    if (rect.width() <= 1)
        return QString();
    return QStringLiteral("(%1,%2)").arg(rect.width()).arg(rect.height());
}

QRect MarqueeView::sizeLabelRect() const
{
    const QRect rect = labelledRect();
    if (rect.width() <= 1)
        return QRect();
    QRect box(0, 0, 100, 20);
    // For a rectangle whose top left is (200, 100) the box spans rows 81 to 100, then 76 to 95
    // after the shift. Near the top of the view that would lie outside, hence moveRectInside().
    box.moveBottomLeft(rect.topLeft());
    box.translate(0, -5);
    utils::moveRectInside(geometry(), box);
    return box;
}

QPixmap MarqueeView::grabSelection() const
{
    const QRect selection = selectionRect();
    if (m_screenPixmap && !m_screenPixmap->isNull())
        return utils::screenPart(*m_screenPixmap, toGlobal(selection));
    // Nothing frozen: an empty picture of the selection, at the screen's
    // ratio as the frozen screen's part would be.
    QPixmap picture = newBufferPixmap(selection.size(), true, paintRatio(hostWidget()));
    picture.fill(Qt::transparent);
    return picture;
}

bool MarqueeView::updateHoverRect(const QPoint &point)
{
    // With the host's corner at (-1920, 0) on a left-hand screen, the point (100, 50) is (-1820,
    // 50) globally, and a window at (-1900, 10) becomes a hover rectangle at (20, 10).
    const QPoint global = hostWidget() ? hostWidget()->mapToGlobal(point) : point;
    for (const QRect &rect : m_windowRects) {
        if (!rect.contains(global))
            continue;
        const QPoint topLeft = hostWidget() ? hostWidget()->mapFromGlobal(rect.topLeft()) : rect.topLeft();
        const QRect hover(topLeft, rect.size());
        const bool changed = hover != m_hoverRect;
        m_hoverRect = hover;
        return changed;
    }
    // Over no listed window the former hover rectangle stays, and with it what selectionRect()
    // falls back to.
    return false;
}

// Runs at layout, before a press in the plot reaches the rectangle and before each paint of the
// content. The rectangle keeps its points in chart terms, so a range that changed in between would
// shift it on the screen.
void MarqueeView::fixChartSpace()
{
    if (const index::DrawerPtr drawer = getDrawer())
        drawer->setRange(0, kValueTop, nullptr);
    getViewRange()->setBarRange(0, kLastBar);
}

void MarqueeView::layout()
{
    // The chart pane's own layout would load the user's chart settings and a
    // title bar; the overlay needs neither, only a draw space without margins.
    DrawSpace::setBaseMargins(kNoRect);
    DrawSpace::setMargins(kNoRect);
    if (!getDrawer())
        setDrawer(index::createDrawer(this, 0));
    fixChartSpace();

    if (!m_magnifierPopup && hostWidget()) {
        if (!m_magnifier)
            m_magnifier = std::make_shared<MagnifierView>();
        m_magnifier->setSource(m_screenPixmap);
        m_magnifierPopup = createPopup(hostWidget(), m_magnifier);
        m_magnifierPopup->setGeometry(
            QRect(cursorPos() + QPoint(kPopupOffset, kPopupOffset), magnifierSize()));
    }
    if (!m_toolBarPopup && hostWidget()) {
        // Tested apart from the pop-up: a pop-up made anew reuses the bar, and the buttons are not
        // added twice.
        if (!m_toolBar) {
            m_toolBar = std::make_shared<ToolBar>();
            createToolButtons();
        }
        m_toolBarPopup = createPopup(hostWidget(), m_toolBar);
        m_toolBarPopup->setGeometry(QRect(cursorPos() + QPoint(kPopupOffset, kPopupOffset), magnifierSize()));
    }
    Canvas::applyScale();
}

void MarqueeView::createToolButtons()
{
    for (const ToolButton &tool : kToolButtons) {
        auto button = std::make_shared<button::CheckButton>(tool.checkedImage, -1, kButtonBox);
        button->setId(tool.id);
        button->setText(QString::fromUtf8(tool.text));
        button->setHoverImage(kButtonHover);
        button->setChecked(true, false);
        button->setIndent(kButtonIndent);
        button->setVisible(true);
        connect(button.get(), &button::Button::sigClicked, this, &MarqueeView::slotClicked);
        m_toolBar->addButton(button, tool.width);
    }
}

void MarqueeView::showToolBar(const QPoint &point)
{
    if (!m_toolBarPopup)
        return;
    QRect rect(0, 0, kToolBarWidth, kToolBarHeight);
    // A rectangle with its bottom right at (399, 299) puts the bar at x 226 to 399 and, after the
    // shift, at y 304. Without a completed one the given point takes that corner's place.
    if (m_selection && m_selection->isComplete())
        rect.moveTopRight(m_selection->boundingRect().bottomRight());
    else
        rect.moveTopRight(point);
    rect.translate(0, kPopupOffset);
    utils::moveRectInside(geometry(), rect);
    m_toolBarPopup->setGeometry(rect);
    m_toolBarPopup->show();
    m_toolBarPopup->canvas()->update();
}

// Input.

int MarqueeView::getCursor(const QPoint &pos)
{
    if (m_selection && m_selection->isComplete()) {
        // The body is sorted out first; from 0 up the hit is a resize corner, and its code selects
        // between the two diagonals. Anything else keeps the chart's cursor.
        const int hit = m_selection->hitTest(pos);
        if (hit == index::Shape::HitBody)
            return Qt::SizeAllCursor;
        if (hit >= 0) {
            const int corner = m_selection->cornerCode(pos);
            return corner == 0 || corner == 17 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
        }
    }
    return IndexCanvas::getCursor(pos);
}

bool MarqueeView::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = Canvas::mouseMove(buttons, pos);
    if (m_selection)
        m_selection->drag(buttons, pos, getDrawer());
    bool hoverChanged = false;
    // While the left button is down the hover rectangle stays at the window found by the press,
    // and the tool bar keeps out of the way.
    if (buttons & Qt::LeftButton) {
        if (m_toolBarPopup)
            m_toolBarPopup->hide();
    } else {
        hoverChanged = updateHoverRect(pos);
    }
    if (m_magnifier && m_magnifierPopup) {
        m_magnifier->update(hostWidget() ? hostWidget()->mapToGlobal(pos) : pos);
        m_magnifierPopup->setGeometry(QRect(pos + QPoint(kPopupOffset, kPopupOffset), magnifierSize()));
        m_magnifierPopup->setEnabled(false);
        m_magnifierPopup->canvas()->update();
        m_magnifierPopup->show();
    }
    // A new hovered window changes the buffered picture; anything else is
    // drawn over it.
    if (hoverChanged)
        update();
    if (hoverTest(pos)) {
        drawOverlay(pos);
        flushArea(geometry(), 1);
    }
    return result;
}

bool MarqueeView::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (Canvas::leftPress(buttons, pos))
        return true;
    updateHoverRect(pos);
    emit sigCloseChild(0);
    if (!getViewRange()->isIntraday() && getPlotRect().contains(pos)) {
        fixChartSpace();
        // Results below HitBody are misses and start a new rectangle in place of the old one; a
        // hit on a completed rectangle keeps it, and press() below then works on that one.
        if (!m_selection || !m_selection->isComplete() || m_selection->hitTest(pos) < index::Shape::HitBody) {
            m_selection = index::createRectangleShape();
            // A press inside the rectangle moves it.
            m_selection->setInteriorHit(true);
        }
        m_selection->press(buttons, pos, getDrawer());
    }
    update();
    return false;
}

bool MarqueeView::leftRelease(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = Canvas::leftRelease(buttons, pos);
    if (m_selection) {
        m_selection->release();
        getViewRange()->notifyOwner();
        update();
    }
    // Shown after every release, even without a completed rectangle: its tools then act on the
    // hovered window through selectionRect().
    showToolBar(pos);
    return result;
}

bool MarqueeView::leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = Canvas::leftDoubleClick(buttons, pos);
    showToolBar(pos);
    slotClicked(ToolShare);
    return result;
}

bool MarqueeView::rightPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    // A right press accepts the capture just as ToolDone does; it does not cancel.
    slotClicked(ToolDone);
    // The chart's settings menu has no place over the desktop.
    Canvas::rightPress(buttons, pos);
    return true;
}

bool MarqueeView::leave()
{
    const bool result = IndexCanvas::leave();
    if (m_magnifierPopup)
        m_magnifierPopup->hide();
    return result;
}

// Painting.

void MarqueeView::paintContent()
{
    fixChartSpace();
    BufferCanvas::paintContent();
    // The starting hover rectangle is 1 wide and so gets no outline; the next test drops the
    // outline once a drawn rectangle is wider than 2.
    if (!geometry().isValid() || m_hoverRect.width() < 3)
        return;
    if (m_selection && m_selection->boundingRect().width() > 2)
        return;
    QPixmap *device = paintDevice();
    if (!device || device->isNull())
        return;
    QPainter painter(device);
    painter.setFont(manager::FontManager::instance().font(fontId()));
    painter.setPen(QPen(Qt::red, 3));
    if (m_screenPixmap && !m_screenPixmap->isNull())
        utils::drawScreenPart(painter, m_hoverRect, *m_screenPixmap, toGlobal(m_hoverRect));
    painter.drawRect(m_hoverRect);
}

void MarqueeView::drawOverlay(const QPoint &)
{
    repaintArea(geometry());
    QPixmap *device = backBuffer();
    if (!device || device->isNull())
        return;
    QPainter painter(device);
    painter.setFont(manager::FontManager::instance().font(fontId()));
    if (m_selection) {
        m_selection->paint(&painter, getPlotRect(), getDrawer());
        const QRect drawn = m_selection->boundingRect();
        if (drawn.width() > 2 && m_screenPixmap && !m_screenPixmap->isNull()) {
            // The selection shows the clear picture.
            const QRect inner = drawn.adjusted(1, 1, -1, -1);
            utils::drawScreenPart(painter, inner, *m_screenPixmap, toGlobal(inner));
        }
    }
    const QString text = sizeLabelText();
    if (text.isEmpty())
        return;
    const QRect box = sizeLabelRect();
    painter.fillRect(box, Qt::gray);
    painter.setPen(manager::ColorManager::instance().color(1));
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void MarqueeView::clearResults()
{
    IndexCanvas::clearResults();
    if (m_toolBarPopup)
        m_toolBarPopup->hide();
    // The hover rectangle, the window list and the frozen picture stay, so selectionRect() falls
    // back to the hovered window.
    m_selection.reset();
    if (m_magnifierPopup)
        m_magnifierPopup->hide();
}

// Completing.

bool MarqueeView::saveCapture(const QPixmap &picture) const
{
    const QString path = QDir::fromNativeSeparators(ui::manager::PathManager::getInstance().newImagePath(1));
    if (!insideDataDirectory(path)) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "Screenshot: %s lies outside the data directory, not written",
                                  path.toLocal8Bit().constData());
        return false;
    }
    // The PNG is encoded in memory first, so a failed encoding leaves no file behind.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.toImage().save(&buffer, "PNG")) {
        KxLogger::logStandardFile(client2::kxlib::LOG_ERROR, "Screenshot: cannot encode %s",
                                  path.toLocal8Bit().constData());
        return false;
    }
    client2::kxlib::FileWriteError error;
    if (!client2::kxlib::writeWholeFile(path, png, &error)) {
        // Both formats must take the path, then the detail. A file that is written but not
        // confirmed also returns false, so slotClicked() reports a failed capture although the
        // file is there.
        KxLogger::logStandardFile(client2::kxlib::LOG_ERROR,
                                  error.inPlace ? "Screenshot: %s written, but not confirmed on the disk: %s"
                                                : "Screenshot: cannot write %s: %s",
                                  path.toLocal8Bit().constData(), error.detail.toUtf8().constData());
        return false;
    }
    return true;
}

void MarqueeView::slotClicked(int id)
{
    if (m_toolBarPopup)
        m_toolBarPopup->hide();
    if (id == ToolDone || id == ToolShare) {
        const QRect selection = selectionRect();
        const QPixmap picture = grabSelection();
        // Copied before saving: when saveCapture() fails, sigComplete(false) follows although the
        // picture has already gone to the clipboard.
        QGuiApplication::clipboard()->setPixmap(picture, QClipboard::Clipboard);
        // The asking view attaches the file: success only once it is there.
        if (saveCapture(picture))
            emit sigComplete(true, selection);
        else
            emit sigComplete(false, kNoRect);
    } else {
        emit sigComplete(false, kNoRect);
    }
    emit sigVis(false);
}

} // namespace components
} // namespace canvas
