/*
 * Carries input, painting and state changes through a tree of canvases. Input and notices go down
 * from parent to children through dispatch() and broadcast(), while the search for a pixmap and
 * the wish to show a rectangle climb the parent pointers to the root. A canvas keeps its skin in
 * m_backgroundPixmap: rebuildBackground() makes it for the geometry, hiding or dropPixels() gives
 * it up, and paintBackground() lays the skins over one another from the root down.
 * FlagBackgroundStale tells that the skin must be made again, so code that drops the pixmap leaves
 * the flag set. paint() draws nothing until setGeometry() has given a valid rectangle.
 */
#include "canvas/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QCursor>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

#include "canvas/BufferPixmap.h"
#include "canvas/IGetRect.h"
#include "canvas/PageSettings.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/TipHelper.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/command/IGetPage.h"
#include "canvas/command/IRequest.h"
#include "canvas/popview/TipView.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {

namespace {

// The members an embedded widget offers; widgets without them take no part.
const char *const kWeakUpSignal = "sigWeakUpBk(QPixmap&,QRect)";
// The strings looked up here and those in SIGNAL() and SLOT() in setSubWidget() must change
// together: such connections are matched by text at run time, so the compiler does not notice a
// mismatch.
const char *const kMoveSlot = "slotSubWindowsMove()";
const char *const kStateSlot = "slotState(int)";

// The meta-object stores signatures in normalized form, so the text is normalized before the
// search; a result of -1 means the class and its bases have no such signal.
bool hasSignal(const QObject *object, const char *signature)
{
    return object->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature)) >= 0;
}

bool hasSlot(const QObject *object, const char *signature)
{
    return object->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(signature)) >= 0;
}

} // namespace

Canvas::Canvas()
{
    // What a modal window makes may go while it is still open.
    stampCreation(this);
}

Canvas::~Canvas()
{
    noteCanvasFreed(this);
}

void Canvas::notify()
{
    setFlag(FlagDirty, true);
}

void Canvas::setGeometry(const QRect &rect)
{
    // Goes first because it stores the new m_geometry, which placeSubWidget() reads to place the
    // widget.
    rebuildBackground(rect);
    placeSubWidget();
}

void Canvas::rebuildBackground(const QRect &rect)
{
    // Compared before the new value is stored. A move without a resize counts as a change too. An
    // invalid rect is also stored, which stops paint(), and the next valid one then differs from
    // it and forces a rebuild.
    const bool changed = rect != m_geometry;
    m_geometry = rect;
    if (!rect.isValid())
        return;
    // Made again on a screen of another density.
    const qreal ratio = paintRatio(m_host);
    const bool stale = testFlag(FlagBackgroundStale) || changed
        || (m_backgroundPixmap && m_backgroundPixmap->devicePixelRatioF() != ratio);
    // A canvas hidden holds no skin: it is drawn when the canvas shows.
    if (m_hidden) {
        if (stale) {
            m_backgroundPixmap.reset();
            // Keeps the change in mind: m_geometry already holds the new rect, so the call from
            // setVisible() will see no difference and rebuilds because of this flag.
            setFlag(FlagBackgroundStale, true);
        }
        return;
    }
    if (m_backgroundImage != -1) {
        if (!stale)
            return;
        setFlag(FlagBackgroundStale, false);
        m_backgroundPixmap = std::make_unique<QPixmap>(newBufferPixmap(rect.size(), true, ratio));
        utils::paintNinePatchImage(m_backgroundPixmap.get(),
                                   manager::ImageManager::instance().image(m_backgroundImage, ratio),
                                   QRect(QPoint(0, 0), rect.size()), m_backgroundBorder, false);
        return;
    }
    // Pieces count only without a background image. With neither, no pixmap is made and the
    // parents' skins show through.
    if (m_backgroundPieces.empty() || !stale)
        return;
    setFlag(FlagBackgroundStale, false);
    m_backgroundPixmap = std::make_unique<QPixmap>(newBufferPixmap(rect.size(), true, ratio));
    const manager::FontManager &fonts = manager::FontManager::instance();
    const double xFactor = fonts.xFactor(m_fontId);
    const double yFactor = fonts.yFactor(m_fontId);
    for (const LayoutItem &piece : m_backgroundPieces) {
        // A piece is laid out against its reference's rectangle, or this canvas's own, in host
        // coordinates, then moved into the pixmap's. With the canvas at (100, 50), a place at
        // (110, 60) becomes (10, 10). Later pieces are drawn over earlier ones.
        const QRect reference = piece.reference ? piece.reference->getRect() : m_geometry;
        const QRect place = computeLayoutRect(reference, piece, xFactor, yFactor).translated(-rect.topLeft());
        utils::paintNinePatchImage(m_backgroundPixmap.get(),
                                   manager::ImageManager::instance().image(piece.imageId, ratio), place,
                                   piece.border, false);
    }
}

void Canvas::placeSubWidget()
{
    if (!m_subWidget)
        return;
    QRect target = contentRect();
    // A width or height of 0 or less means no size of its own, and the widget fills the content
    // rectangle. Otherwise it is centred in the whole geometry, margins ignored: 40x20 in a 100x60
    // canvas at (0, 0) lands at (30, 20).
    if (!m_subWidgetSize.size.isEmpty()) {
        target = QRect(QPoint(0, 0), m_subWidgetSize.size);
        target.moveCenter(m_geometry.center());
    }
    m_subWidget->setGeometry(target);
    emit sigSubWindowsMove();
}

bool Canvas::keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                      const QPoint &cursorPos, bool autoRepeat)
{
    // The base class handles no input itself: true can come only from an override further down,
    // and it ends the search at each level above.
    return dispatch([&](Canvas &child) {
        return child.keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos, autoRepeat);
    });
}

bool Canvas::keyRelease(int key, quint32 nativeScanCode, quint32 nativeModifiers, const QPoint &cursorPos,
                        bool autoRepeat)
{
    return dispatch([&](Canvas &child) {
        return child.keyRelease(key, nativeScanCode, nativeModifiers, cursorPos, autoRepeat);
    });
}

bool Canvas::wheel(Qt::MouseButtons buttons, short delta, const QPoint &pos)
{
    return dispatch([&](Canvas &child) { return child.wheel(buttons, delta, pos); });
}

int Canvas::getCursor(const QPoint &pos)
{
    // A copy of the list: it keeps the children alive and the iteration valid if a child's
    // override adds or removes canvases during the call. dispatch() and broadcast() do the same.
    const std::vector<CanvasPtr> children = m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // A plain child under pos already answers with the arrow, which ends the search, so
        // canvases added before it are not asked even if they would want another shape.
        const int shape = (*it)->getCursor(pos);
        if (shape != kNoCursor)
            return shape;
    }
    return m_geometry.contains(pos) ? Qt::ArrowCursor : kNoCursor;
}

bool Canvas::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    // The position is not tested against the children here, so a child hears of moves outside it
    // as well; an override that cares must test its own geometry.
    return dispatch([&](Canvas &child) { return child.mouseMove(buttons, pos); });
}

bool Canvas::mouseHover(const QPoint &pos)
{
    return dispatch([&](Canvas &child) { return child.mouseHover(pos); });
}

bool Canvas::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (!m_geometry.isValid())
        return false;
    return dispatch([&](Canvas &child) { return child.leftPress(buttons, pos); });
}

bool Canvas::rightPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    return dispatch([&](Canvas &child) { return child.rightPress(buttons, pos); });
}

bool Canvas::leftRelease(Qt::MouseButtons buttons, const QPoint &pos)
{
    return dispatch([&](Canvas &child) { return child.leftRelease(buttons, pos); });
}

bool Canvas::rightRelease(Qt::MouseButtons buttons, const QPoint &pos)
{
    return dispatch([&](Canvas &child) { return child.rightRelease(buttons, pos); });
}

bool Canvas::leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos)
{
    return dispatch([&](Canvas &child) { return child.leftDoubleClick(buttons, pos); });
}

bool Canvas::rightDoubleClick(Qt::MouseButtons buttons, const QPoint &pos)
{
    return dispatch([&](Canvas &child) { return child.rightDoubleClick(buttons, pos); });
}

bool Canvas::leftHold(Qt::MouseButtons buttons, const QPoint &pos)
{
    return dispatch(
        [&](Canvas &child) { return child.geometry().contains(pos) && child.leftHold(buttons, pos); });
}

bool Canvas::leave()
{
    emit sigCloseTip();
    setFlag(FlagHovered, false);
    // dispatch() stops at the first true, so an override returns false if the canvases added
    // before it are to hear of the leave too. The same holds for enter() and the focus calls.
    return dispatch([](Canvas &child) { return child.leave(); });
}

bool Canvas::enter(const QPoint &pos)
{
    setFlag(FlagHovered, true);
    return dispatch([&](Canvas &child) { return child.enter(pos); });
}

bool Canvas::focusIn(const QPoint &cursorPos)
{
    return dispatch([&](Canvas &child) { return child.focusIn(cursorPos); });
}

bool Canvas::focusOut()
{
    return dispatch([](Canvas &child) { return child.focusOut(); });
}

void Canvas::applyScale()
{
    if (m_subWidget && m_subWidgetSize.size.isValid() && !m_subWidgetSize.fixed) {
        // Scaled from baseSize, not from the current size, so repeated calls do not add up.
        // Fractions are cut off: 101x30 at a factor of 1.25 gives 126x37. The widget itself moves
        // at the next setGeometry().
        const double factor = manager::FontManager::instance().yFactor(m_fontId);
        m_subWidgetSize.size = QSize(static_cast<int>(m_subWidgetSize.baseSize.width() * factor),
                                     static_cast<int>(m_subWidgetSize.baseSize.height() * factor));
    }
    broadcast([](Canvas &child) { child.applyScale(); });
}

bool Canvas::execCommand(int kind, const std::string &first, const std::string &second)
{
    return dispatch([&](Canvas &child) { return child.execCommand(kind, first, second); });
}

void Canvas::notifyChildren(const std::string &key, int value)
{
    broadcast([&](Canvas &child) { child.notifyChildren(key, value); });
}

void Canvas::collectRects(std::vector<QRect> &rects)
{
    if (isVisible())
        rects.push_back(globalRect());
}

void Canvas::collectText(const QRect &, QString &) { }

QPixmap *Canvas::paintDevice()
{
    // Climbs to the root, which answers with its virtual backBuffer(). That is null in the base
    // class, so in a tree whose root supplies no pixmap update() and eraseBackground() do nothing.
    if (const CanvasPtr parent = m_parent.lock())
        return parent->paintDevice();
    return backBuffer();
}

QPixmap *Canvas::background()
{
    if (const CanvasPtr parent = m_parent.lock())
        return parent->background();
    return nullptr;
}

QPixmap *Canvas::backBuffer()
{
    if (const CanvasPtr parent = m_parent.lock())
        return parent->backBuffer();
    return nullptr;
}

void Canvas::paint()
{
    if (!m_geometry.isValid())
        return;
    // The background goes down first and covers the previous frame in this rectangle; content and
    // children are then drawn over it.
    eraseBackground(m_geometry);
    drawContent();
    const std::vector<CanvasPtr> children = m_children;
    for (const CanvasPtr &child : children)
        child->paint();
}

void Canvas::drawContent() { }

void Canvas::layout() { }

void Canvas::clearData()
{
    broadcast([](Canvas &child) { child.clearData(); });
}

void Canvas::update()
{
    const QPixmap *device = isVisible() ? paintDevice() : nullptr;
    if (!device || device->isNull())
        return;
    // Paints into the buffer before asking for the rectangle to be shown, so that what is shown is
    // the finished picture.
    paint();
    invalidate(m_geometry, 2);
}

void Canvas::repaint()
{
    update();
    if (isVisible())
        invalidate(m_geometry, 1);
}

void Canvas::updateIfDirty()
{
    if (!testFlag(FlagDirty))
        return;
    // Cleared for the whole subtree because update() paints the children as well, sparing them a
    // second paint of their own. Cleared before painting, so that a notify() arriving during the
    // paint stays set for the next tick.
    setFlagRecursive(FlagDirty, false);
    update();
}

void Canvas::repaintArea(const QRect &)
{
    // Paints the whole canvas whatever the rectangle; an override may paint less.
    paint();
}

void Canvas::flushArea(const QRect &rect, const int &mode)
{
    if (const CanvasPtr parent = m_parent.lock())
        parent->flushArea(rect, mode);
}

void Canvas::invalidate(const QRect &rect, const int &mode)
{
    // Climbs through invalidate() and turns into flushArea() only at the root, so an override on
    // the way up can act first. The root must override one of the two to reach its widget: the
    // base flushArea() without a parent does nothing.
    if (const CanvasPtr parent = m_parent.lock())
        parent->invalidate(rect, mode);
    else
        flushArea(rect, mode);
}

void Canvas::drawBackground(QPainter &painter, const QRect &rect)
{
    if (rect.isValid())
        paintBackground(painter, rect, false);
}

void Canvas::eraseBackground(const QRect &rect)
{
    if (!rect.isValid())
        return;
    QPixmap *device = paintDevice();
    if (!device || device->isNull())
        return;
    // The painter ends with this function. A pixmap takes one active painter at a time, so it must
    // be gone before drawContent() or a child opens another on the same buffer.
    QPainter painter(device);
    drawBackground(painter, rect);
}

void Canvas::paintBackground(QPainter &painter, const QRect &rect, bool atOrigin)
{
    // rect is in host coordinates and source is the same area in this canvas's own: with the
    // canvas at (100, 50), a rect at (110, 60) has its source at (10, 10). Parents are given host
    // coordinates again and work out their own source. With atOrigin the area is drawn at (0, 0)
    // instead of at its place.
    const QRect source = rect.translated(-m_geometry.topLeft());
    const CanvasPtr parent = m_parent.lock();
    // Where the own background is opaque it hides whatever the parents
    // paint below it: they paint only the rest, the same pixels for less.
    const bool split = !atOrigin && m_backgroundPixmap && seeThroughKnown(painter, source);
    // The parents paint only below the parts that are not opaque. Those parts do not overlap, so a
    // translucent skin among the parents is not blended twice on the same pixel.
    if (split && parent) {
        for (const QRect &part : m_seeThrough) {
            const QRect below = part.intersected(source);
            if (!below.isEmpty())
                parent->paintBackground(painter, below.translated(m_geometry.topLeft()), false);
        }
    } else if (parent) {
        parent->paintBackground(painter, rect, atOrigin);
    }
    if (!m_backgroundPixmap)
        return;
    // Saved because the caller's painter is shared by the whole chain: the composition mode set
    // here must not leak into what is drawn next.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QPaintDevice *device = painter.device();
    // One blended draw of the whole source. It is also right when split is set and only the depth
    // differs: the parents have painted beneath the see-through parts, and the remaining pixels
    // are opaque and cover what was there.
    if (!split || !device || device->depth() != 32) {
        drawBufferPart(painter, atOrigin ? QPoint(0, 0) : rect.topLeft(), *m_backgroundPixmap, source);
        painter.restore();
        return;
    }
    for (const QRect &part : m_seeThrough) {
        const QRect drawn = part.intersected(source);
        if (!drawn.isEmpty())
            drawBufferPart(painter, drawn.topLeft() + m_geometry.topLeft(), *m_backgroundPixmap, drawn);
    }
    // Opaque pixels drawn over are the same pixels copied, without blending.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &part : m_opaque.intersected(source))
        drawBufferPart(painter, part.topLeft() + m_geometry.topLeft(), *m_backgroundPixmap, part);
    painter.restore();
}

// On true, m_seeThrough and m_opaque describe the current pixmap and paintBackground() may rely on
// them; on false they may be out of date and must not be used.
bool Canvas::seeThroughKnown(const QPainter &painter, const QRect &source)
{
    const QRect whole = bufferRect(*m_backgroundPixmap);
    // Outside the pixmap nothing of the canvas's own hides the parents, and at a reduced opacity
    // even its opaque pixels let them through.
    if (m_backgroundPixmap->isNull() || !whole.contains(source) || painter.opacity() != 1.0)
        return false;
    // A soft clip edge lets what lies below show through.
    if (painter.hasClipping() && painter.testRenderHint(QPainter::Antialiasing))
        return false;
    // Whole device pixels of the background on whole device pixels.
    const qreal ratio = m_backgroundPixmap->devicePixelRatioF();
    const QTransform transform = painter.deviceTransform();
    // Refuses rotation and shear, a scale other than the pixmap's, and an origin between device
    // pixels. At a ratio of 1.5 a shift of 1 logical pixel gives dx 1.5 and fails; a shift of 2
    // gives 3 and passes.
    if (transform.type() > QTransform::TxScale || transform.m11() != ratio || transform.m22() != ratio
        || transform.dx() != std::floor(transform.dx()) || transform.dy() != std::floor(transform.dy()))
        return false;
    // The pixels are scanned once per pixmap content: the key changes when the pixmap is replaced
    // or painted on. A null pixmap, whose key is 0 like the initial m_seeThroughKey, was turned
    // away above.
    if (m_backgroundPixmap->cacheKey() != m_seeThroughKey) {
        m_seeThroughKey = m_backgroundPixmap->cacheKey();
        m_seeThrough = seeThroughParts(*m_backgroundPixmap);
        m_opaque = QRegion(whole);
        // What is left is the exact complement, so the two draws in paintBackground() cover the
        // pixmap without a gap or an overlap.
        for (const QRect &part : m_seeThrough)
            m_opaque -= part;
    }
    return true;
}

std::vector<QRect> Canvas::seeThroughParts(const QPixmap &pixmap)
{
    std::vector<QRect> parts;
    if (!pixmap.hasAlphaChannel())
        return parts;
    // Converted so that each pixel is one QRgb with its alpha in a known place, whatever format
    // the pixmap has.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // Runs of not quite opaque pixels per line; equal runs on following
    // lines make one rectangle.
    std::vector<std::pair<int, int>> open;
    std::vector<int> openTop;
    std::vector<std::pair<int, int>> runs;
    // Ends the growing rectangles at the line bottom, included: runs and corners name their last
    // pixel, as QRect's two-point constructor expects.
    const auto close = [&](int bottom) {
        for (std::size_t i = 0; i < open.size(); ++i)
            parts.emplace_back(QPoint(open[i].first, openTop[i]), QPoint(open[i].second, bottom));
        open.clear();
        openTop.clear();
    };
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        runs.clear();
        for (int x = 0; x < image.width();) {
            if (qAlpha(line[x]) == 255) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && qAlpha(line[x]) != 255)
                ++x;
            runs.emplace_back(start, x - 1);
        }
        // A difference in a single run closes them all, so an unchanged run next to a changed one
        // is cut in two: more rectangles, but the same pixels covered.
        if (runs != open) {
            close(y - 1);
            open = runs;
            openTop.assign(runs.size(), y);
        }
    }
    // Runs that reach the bottom line have no following line to close them.
    close(image.height() - 1);
    // In logical pixels: every one that shows any of them, once.
    return logicalParts(parts, pixmap.devicePixelRatioF());
}

QWidget *Canvas::hostWidget() const
{
    return m_host.data();
}

void Canvas::setHostWidget(QWidget *host)
{
    m_host = host;
    broadcast([host](Canvas &child) { child.setHostWidget(host); });
    if (m_subWidget && host && m_subWidget->parentWidget() != host) {
        // isHidden() rather than isVisible(): a widget in a window not yet shown is not visible,
        // though nobody has hidden it, and must not be hidden for good here.
        const bool shown = !m_subWidget->isHidden();
        m_subWidget->setParent(host);
        // Re-parenting hides a widget.
        m_subWidget->setVisible(shown);
    }
}

void Canvas::activate()
{
    // Registered before the requests go out, so that the redraw tick already knows the canvas when
    // an answer marks it dirty. A canvas without requests of its own does not register.
    if (!m_requests.empty())
        registerRedraw(true);
    const auto requests = m_requests;
    for (const auto &request : requests)
        request->request();
    broadcast([](Canvas &child) { child.activate(); });
}

void Canvas::deactivate()
{
    if (!m_requests.empty())
        registerRedraw(false);
    const auto requests = m_requests;
    for (const auto &request : requests)
        request->unrequest();
    broadcast([](Canvas &child) { child.deactivate(); });
}

bool Canvas::refreshRequests()
{
    bool any = false;
    // The call stands left of the ||: the other way round, the first true would keep the remaining
    // requests from being updated. The same goes for the children below.
    for (const auto &request : m_requests)
        any = request->updateStock() || any;
    const std::vector<CanvasPtr> children = m_children;
    for (const CanvasPtr &child : children)
        any = child->refreshRequests() || any;
    return any;
}

void Canvas::reset(bool clear)
{
    if (!clear)
        return;
    // Withdraws the requests of the whole subtree before its data is cleared. It also takes the
    // canvases off the redraw tick, so activate() is needed to start them again.
    deactivate();
    clearData();
}

void Canvas::setVisible(bool visible)
{
    setFlag(FlagVisible, visible);
    // Set before the rebuild below, since rebuildBackground() draws no skin while m_hidden is
    // true.
    m_hidden = !visible;
    // The skin's pixels are drawn again when the canvas shows: out of sight
    // it holds none.
    if (!visible)
        dropBackground();
    else if (!m_backgroundPixmap)
        rebuildBackground(m_geometry);
    broadcast([visible](Canvas &child) { child.setVisible(visible); });
    if (m_subWidget) {
        m_subWidget->setVisible(visible);
        emit sigState(visible ? 1 : 0);
    }
}

void Canvas::dropBackground()
{
    if (!m_backgroundPixmap)
        return;
    m_backgroundPixmap.reset();
    // Without the flag, rebuildBackground() would find the geometry and ratio unchanged and leave
    // the canvas without its skin.
    setFlag(FlagBackgroundStale, true);
}

void Canvas::dropPixels()
{
    dropBackground();
    broadcast([](Canvas &child) { child.dropPixels(); });
}

void Canvas::restorePixels()
{
    // Stops at a canvas that is not visible and leaves its whole subtree without skins, while
    // dropPixels() visits all of it.
    if (!isVisible())
        return;
    if (!m_backgroundPixmap)
        rebuildBackground(m_geometry);
    broadcast([](Canvas &child) { child.restorePixels(); });
}

void Canvas::recalc()
{
    broadcast([](Canvas &child) { child.recalc(); });
}

void Canvas::notifyData(const std::vector<int> &oldValues, const std::vector<int> &newValues)
{
    broadcast([&](Canvas &child) { child.notifyData(oldValues, newValues); });
}

void Canvas::onSettingChange(const std::string &, const std::vector<double> &) { }

void Canvas::onEvent(int, int, int, int) { }

// Entering sets the flag and asks again, which then takes the first branch. For moves outside,
// inside, outside, outside the answers are false, true, true, false: the third clears the flag but
// still reports true, so that the canvas can redraw itself without its highlight.
bool Canvas::hoverTest(const QPoint &pos)
{
    if (testFlag(FlagHovered)) {
        setFlag(FlagHovered, m_geometry.contains(pos));
        return true;
    }
    if (m_geometry.contains(pos)) {
        setFlag(FlagHovered, true);
        return hoverTest(pos);
    }
    setFlag(FlagHovered, false);
    return false;
}

QRect Canvas::contentRect() const
{
    // m_margins holds four distances in a QRect, not an area. Distances of 5, 10, 5 and 10 in a
    // 100x80 canvas at (0, 0) leave 90x60 at (5, 10).
    return m_geometry.adjusted(m_margins.left(), m_margins.top(), -m_margins.right(), -m_margins.bottom());
}

QRect Canvas::globalRect() const
{
    if (!m_host)
        return m_geometry;
    return QRect(m_host->mapToGlobal(m_geometry.topLeft()), m_geometry.size());
}

void Canvas::setPage(const std::shared_ptr<command::IGetPage> &page)
{
    if (!m_page)
        m_page = page;
    broadcast([&page](Canvas &child) { child.setPage(page); });
    pageChanged();
}

// Gives the requests the new page's id, or 0 without a page. An override must call this one, or
// its own requests and the canvases below it keep the old key.
void Canvas::pageChanged()
{
    const int id = pageId();
    for (const auto &request : m_requests)
        request->setDateKey(id);
    broadcast([](Canvas &child) { child.pageChanged(); });
}

void Canvas::addChild(const CanvasPtr &child)
{
    if (!child)
        return;
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end()) {
        m_children.push_back(child);
        child->setParentCanvas(weak_from_this());
        if (m_page)
            child->setPage(m_page);
    }
    m_children.back()->setHostWidget(m_host);
}

void Canvas::removeChild(const CanvasPtr &child)
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found != m_children.end())
        m_children.erase(found);
}

void Canvas::setParentCanvas(const CanvasWeakPtr &parent)
{
    m_parent = parent;
    // Handed on again for children added in a constructor: weak_from_this() is empty until
    // make_shared has finished, so they got an empty parent then. They get the real one when this
    // canvas is itself added to a parent.
    for (const CanvasPtr &child : m_children)
        child->setParentCanvas(weak_from_this());
}

void Canvas::setBorder(int left, int top, int right, int bottom)
{
    m_border = utils::rectFromEdges(left, top, right, bottom);
}

void Canvas::setMargins(int left, int top, int right, int bottom)
{
    m_margins = utils::rectFromEdges(left, top, right, bottom);
}

void Canvas::setBackgroundImage(int imageId, const QRect &border)
{
    setFlag(FlagBackgroundStale, true);
    m_backgroundBorder = border;
    m_backgroundImage = imageId;
    // Without an image the old skin goes at once; with a new one it stays in use until the
    // rebuild.
    if (imageId == -1)
        m_backgroundPixmap.reset();
}

void Canvas::addBackgroundPiece(const LayoutItem &item, int imageId, const QRect &border, const QRect &extra)
{
    LayoutItem piece = item;
    piece.imageId = imageId;
    piece.border = border;
    piece.extra = extra;
    m_backgroundPieces.push_back(piece);
}

QWidget *Canvas::subWidget() const
{
    return m_subWidget;
}

void Canvas::setSubWidget(QWidget *widget, const QSize &size)
{
    if (widget)
        widget->setVisible(isVisible());
    m_subWidgetSize.size = size;
    m_subWidgetSize.baseSize = size;
    // The same widget again only takes the new size and visibility; going on would connect its
    // signals and slots a second time.
    if (widget == m_subWidget)
        return;
    if (m_subWidget) {
        // Both directions are cut, or the replaced widget would still be told of moves and could
        // still ask for a background. It is not deleted: the canvas does not own it.
        disconnect(m_subWidget, nullptr, this, nullptr);
        disconnect(this, nullptr, m_subWidget, nullptr);
    }
    m_subWidget = widget;
    if (!widget)
        return;
    if (m_host && widget->parentWidget() != m_host) {
        const bool shown = !widget->isHidden();
        widget->setParent(m_host);
        widget->setVisible(shown);
    }
    if (hasSignal(widget, kWeakUpSignal))
        connect(widget, SIGNAL(sigWeakUpBk(QPixmap &, QRect)), this, SLOT(slotWeakUpBk(QPixmap &, QRect)));
    if (hasSlot(widget, kMoveSlot))
        connect(this, SIGNAL(sigSubWindowsMove()), widget, SLOT(slotSubWindowsMove()));
    if (hasSlot(widget, kStateSlot))
        connect(this, SIGNAL(sigState(int)), widget, SLOT(slotState(int)));
}

void Canvas::setFlag(int bits, bool on)
{
    if (on)
        m_flags |= bits;
    else
        m_flags &= ~bits;
}

void Canvas::setFlagRecursive(int bits, bool on)
{
    setFlag(bits, on);
    for (const CanvasPtr &child : m_children)
        child->setFlagRecursive(bits, on);
}

QPoint Canvas::cursorPos() const
{
    if (const auto *host = qobject_cast<const WidgetCanvas *>(m_host.data()))
        return host->cursorPos();
    // Without a host there is nothing to map to, and the result stays in screen coordinates.
    return m_host ? m_host->mapFromGlobal(QCursor::pos()) : QCursor::pos();
}

QPointF Canvas::screenPointer() const
{
    if (const auto *host = qobject_cast<const WidgetCanvas *>(m_host.data()))
        return host->screenPointer();
    return QCursor::pos();
}

void Canvas::clipCursor(const QRect &rect)
{
    if (!rect.isValid() || !m_host) {
        utils::clipCursorToRect(QRect());
        return;
    }
    utils::clipCursorToRect(QRect(m_host->mapToGlobal(rect.topLeft()), rect.size()));
}

bool Canvas::childAt(const QPoint &pos) const
{
    return std::any_of(m_children.begin(), m_children.end(),
                       [&pos](const CanvasPtr &child) { return child->geometry().contains(pos); });
}

int Canvas::pageId() const
{
    return m_page ? m_page->pageId() : 0;
}

void Canvas::addRequest(const std::shared_ptr<command::IRequest> &request)
{
    if (request)
        m_requests.push_back(request);
}

bool Canvas::lastRequestPending() const
{
    // Looks only at the request added last; earlier ones may still be open when this is false.
    return !m_requests.empty() && m_requests.back()->endMark() != 0;
}

void Canvas::registerRedraw(bool on)
{
    auto *host = qobject_cast<WidgetCanvas *>(m_host);
    if (!host)
        return;
    // Disconnected first, so that repeated calls leave a single connection and the host's slot
    // runs once per emit. The host is handed a weak pointer, which does not keep the canvas alive.
    disconnect(this, &Canvas::sigRegisterTimer, host, &WidgetCanvas::slotRegisterTimer);
    connect(this, &Canvas::sigRegisterTimer, host, &WidgetCanvas::slotRegisterTimer);
    emit sigRegisterTimer(weak_from_this(), on);
}

popview::TipView *Canvas::showTip()
{
    if (const std::shared_ptr<TipHelper> helper = m_tipHolder.lock())
        return helper->view();
    auto helper = std::make_shared<TipHelper>();
    // Held weakly: once the helper's last owner lets go, the pointer expires by itself and the
    // next call makes a new view.
    m_tipHolder = helper;
    auto *view = new popview::TipView(m_host);
    helper->setView(view);
    view->setHelper(helper);
    connect(this, &Canvas::sigCloseTip, view, &popview::TipView::slotDestory);
    view->layout();
    return view;
}

void Canvas::showTextTip(const QString &text)
{
    // Under the pointer, as a button's tip.
    constexpr int kBelowPointer = 16;
    popview::TipView *tip = showTip();
    if (!tip)
        return;
    const QSize size = tip->setTip(tr("提示!"), text);
    const QPoint cursor = QCursor::pos();
    // Centred on the pointer: a tip 120 wide with the pointer at (500, 300) has its top left at
    // (440, 316).
    tip->showAt(QRect(QPoint(cursor.x() - size.width() / 2, cursor.y() + kBelowPointer), size));
    tip->showAndRaise();
}

void Canvas::slotWeakUpBk(QPixmap &pixmap, QRect rect)
{
    if (pixmap.isNull())
        return;
    QPainter painter(&pixmap);
    if (m_backgroundPixmap) {
        // Replaces the widget's pixels, alpha included, instead of blending with what the pixmap
        // held. The parents are not painted here; they are only when this canvas has no skin of
        // its own. rect is in host coordinates.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        drawBufferPart(painter, QPoint(0, 0), *m_backgroundPixmap, rect.translated(-m_geometry.topLeft()));
        return;
    }
    paintBackground(painter, rect, true);
}

void Canvas::slotSettingChange(std::string key, std::vector<double> params)
{
    // Written first, so that an onSettingChange() override reading the page's settings finds the
    // new values.
    writePageSetting(pageId(), key, params);
    onSettingChange(key, params);
}

void Canvas::slotRequest()
{
    if (isVisible())
        activate();
}

} // namespace canvas
