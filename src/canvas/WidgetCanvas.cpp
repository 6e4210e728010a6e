#include "canvas/WidgetCanvas.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include "canvas/BufferPixmap.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PointerPixel.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"
#include "platform/FreedMemory.h"
#include "platform/KeyState.h"

namespace canvas {

namespace {

const QColor kDimming(0, 0, 0, 183);

WidgetCanvas::MouseButtonsProvider &installedButtons()
{
    static WidgetCanvas::MouseButtonsProvider provider;
    return provider;
}

Qt::MouseButtons currentButtons()
{
    return installedButtons() ? installedButtons()() : QGuiApplication::mouseButtons();
}

bool sameCanvas(const CanvasWeakPtr &a, const CanvasWeakPtr &b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

void WidgetCanvas::setMouseButtonsProvider(MouseButtonsProvider provider)
{
    installedButtons() = std::move(provider);
}

WidgetCanvas::WidgetCanvas(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Every window is a host: the key-state table is filled from the start.
    platform::KeyState::instance();

    m_root = std::make_shared<GlobalCanvasView>();
    m_root->setHostWidget(this);

    connect(&m_leftHoldTimer.timer(), &QTimer::timeout, this, &WidgetCanvas::slotLeftHoverTimer);
    connect(&m_hoverTimer.timer(), &QTimer::timeout, this, &WidgetCanvas::slotMouseHoverTimer);
    connect(&m_redrawTimer, &QTimer::timeout, this, &WidgetCanvas::slotRedrawTimer);
    m_redrawTimer.start(m_timing.redrawInterval);
}

WidgetCanvas::~WidgetCanvas()
{
    // The tree may outlive the widget through other holders; it must not
    // reach back into it.
    if (m_root)
        m_root->setHostWidget(nullptr);
    // The pop-ups among the children say goodbye from their destructors,
    // which QWidget runs after this object's own part is gone.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

void WidgetCanvas::setTiming(const Timing &timing)
{
    m_timing = timing;
    m_redrawTimer.start(m_timing.redrawInterval);
}

void WidgetCanvas::setForcedRatio(qreal ratio)
{
    m_forcedRatio = ratio;
    update();
}

void WidgetCanvas::setBackgroundImage(int imageId, const QRect &border)
{
    m_skinImage = imageId;
    m_skinBorder = border;
}

QPoint WidgetCanvas::cursorPos() const
{
    // Qt's pointer position is rounded: while the pointer stays where the
    // last mouse event found it, that event's pixel.
    const QPoint rounded = mapFromGlobal(QCursor::pos());
    return rounded == m_lastRounded ? m_lastPointer : rounded;
}

QPoint WidgetCanvas::pointerAt(const QMouseEvent &event)
{
    m_lastRounded = event.pos();
    m_lastPointer = pointerPixel(event, *this);
    m_lastScreenPointer = event.screenPos();
    return m_lastPointer;
}

void WidgetCanvas::relayout()
{
    // At the same size the pixels are rewritten where they are.
    const qreal ratio = paintRatio(this);
    m_laidOutRatio = ratio;
    if (!bufferFits(m_background, size(), ratio))
        m_background = newBufferPixmap(size(), true, ratio);
    m_background.fill(Qt::transparent);

    if (!m_detached) {
        if (auto *parentDC = dynamic_cast<IGetBackDC *>(parentWidget())) {
            const QPixmap *parentBackground = parentDC->getBackDC();
            if (parentBackground && !parentBackground->isNull())
                utils::drawPixmapPartAtOrigin(&m_background, *parentBackground, geometry());
        }
        emit sigWeakUpBk(m_background, geometry());
    }
    if (m_skinImage >= 0) {
        utils::paintNinePatchImage(&m_background, manager::ImageManager::instance().image(m_skinImage, ratio),
                                   rect(), m_skinBorder, false);
        QRegion mask;
        utils::pixmapToRegion(m_background, mask, 0);
        setMask(mask);
    }
    // The background drawn over a transparent buffer is the background:
    // copied over every pixel, so a new buffer is not cleared first.
    if (!bufferFits(m_backBuffer, size(), ratio))
        m_backBuffer = newBufferPixmap(size(), true, ratio);
    {
        QPainter painter(&m_backBuffer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(0, 0, m_background);
    }
    const std::shared_ptr<GlobalCanvasView> root = m_root;
    const HandlerScope scope(this);
    if (!root)
        return;
    root->applyScale();
    root->setGeometry(rect());
    root->update();
    if (root->isVisible())
        ++m_paintedLayouts;
}

void WidgetCanvas::setVisible(bool visible)
{
    const int paintedLayouts = m_paintedLayouts;
    QWidget::setVisible(visible);
    const std::shared_ptr<GlobalCanvasView> root = m_root;
    const HandlerScope scope(this);
    if (!root)
        return;
    root->setVisible(visible);
    if (!visible) {
        root->deactivate();
        return;
    }
    // The tree was laid out at the resize that showing sends first, while it
    // was still hidden: paint it now, unless that layout painted it already.
    if (bufferFits(m_backBuffer, size(), paintRatio(this)) && m_paintedLayouts == paintedLayouts)
        root->update();
}

void WidgetCanvas::mousePressEvent(QMouseEvent *event)
{
    m_lastPressButton = event->button();
    m_lastPressTime = event->timestamp();
    bool consumed = false;
    emit sigMousePress(event, consumed);
    const std::shared_ptr<GlobalCanvasView> root = m_root;
    if (consumed || !root)
        return;
    if (event->button() == Qt::LeftButton) {
        m_hoverTimer.stop();
        root->leftPress(event->buttons(), pointerAt(*event));
        m_leftHoldTimer.restart(m_timing.holdInterval);
    } else if (event->button() == Qt::RightButton) {
        root->rightPress(event->buttons(), pointerAt(*event));
    }
}

void WidgetCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    bool consumed = false;
    emit sigMouseRelease(event, consumed);
    const std::shared_ptr<GlobalCanvasView> root = m_root;
    if (!root)
        return;
    if (event->button() == Qt::LeftButton) {
        m_leftHoldTimer.stop();
        root->leftRelease(event->buttons(), pointerAt(*event));
    } else if (event->button() == Qt::RightButton) {
        m_leftHoldTimer.stop();
        root->rightRelease(event->buttons(), pointerAt(*event));
    }
}

void WidgetCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt pairs a press with the one before near it wherever that landed: in
    // a box it closed, whose next one comes up at the same place under the
    // pointer (a retry that fails again), or in another window. A double
    // click whose first press this host did not take is a press here, so
    // that a button pressed twice in two boxes gets both.
    const bool firstPressHere = m_lastPressButton == event->button()
        && event->timestamp() - m_lastPressTime
            <= ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    if (!firstPressHere) {
        mousePressEvent(event);
        return;
    }
    const std::shared_ptr<GlobalCanvasView> root = m_root;
    if (!root)
        return;
    if (event->button() == Qt::LeftButton)
        root->leftDoubleClick(event->buttons(), pointerAt(*event));
    else if (event->button() == Qt::RightButton)
        root->rightDoubleClick(event->buttons(), pointerAt(*event));
}

void WidgetCanvas::mouseMoveEvent(QMouseEvent *event)
{
    bool consumed = false;
    emit sigMouseMove(event, consumed);
    const std::shared_ptr<GlobalCanvasView> root = m_root;
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (!consumed && root) {
        m_hoverTimer.stop();
        const QPoint pos = pointerAt(*event);
        root->mouseMove(event->buttons(), pos);
        if (!leftHeld) {
            m_leftHoldTimer.stop();
            const int shape = root->getCursor(pos);
            if (shape != Canvas::kNoCursor && shape != cursor().shape())
                setCursor(QCursor(static_cast<Qt::CursorShape>(shape)));
        }
    }
    if (!leftHeld)
        m_hoverTimer.restart(m_timing.hoverInterval);
}

void WidgetCanvas::wheelEvent(QWheelEvent *event)
{
    if (const std::shared_ptr<GlobalCanvasView> root = m_root)
        root->wheel(event->buttons(), static_cast<short>(event->angleDelta().y()),
                    pointerPixel(event->position(), *this));
}

void WidgetCanvas::keyPressEvent(QKeyEvent *event)
{
    bool consumed = false;
    emit sigKeyPress(event, consumed);
    const std::shared_ptr<GlobalCanvasView> root = m_root;
    if (consumed || !root)
        return;
    const bool taken = root->keyPress(event->key(), event->text(), event->nativeScanCode(),
                                      event->nativeModifiers(), cursorPos(), event->isAutoRepeat());
    // An Esc that no canvas took goes on to the dialog this host fills, which
    // closes on it.
    if (!taken && event->key() == Qt::Key_Escape && qobject_cast<QDialog *>(parentWidget()))
        event->ignore();
}

void WidgetCanvas::keyReleaseEvent(QKeyEvent *event)
{
    if (const std::shared_ptr<GlobalCanvasView> root = m_root)
        root->keyRelease(event->key(), event->nativeScanCode(), event->nativeModifiers(), cursorPos(),
                         event->isAutoRepeat());
}

void WidgetCanvas::focusInEvent(QFocusEvent *)
{
    if (const std::shared_ptr<GlobalCanvasView> root = m_root)
        root->focusIn(cursorPos());
}

void WidgetCanvas::focusOutEvent(QFocusEvent *)
{
    if (const std::shared_ptr<GlobalCanvasView> root = m_root)
        root->focusOut();
}

void WidgetCanvas::enterEvent(QEvent *)
{
    if (const std::shared_ptr<GlobalCanvasView> root = m_root)
        root->enter(cursorPos());
}

void WidgetCanvas::leaveEvent(QEvent *)
{
    slotCloseTimer();
    if (const std::shared_ptr<GlobalCanvasView> root = m_root)
        root->leave();
}

void WidgetCanvas::paintEvent(QPaintEvent *)
{
    // On a screen of another density the tree paints again at its ratio.
    if (paintRatio(this) != m_laidOutRatio) {
        m_laidOutRatio = paintRatio(this);
        relayout();
    }
    QPainter painter(this);
    const qreal ratio = m_backBuffer.devicePixelRatioF();
    painter.drawPixmap(QRectF(0, 0, m_backBuffer.width() / ratio, m_backBuffer.height() / ratio),
                       m_backBuffer, QRectF(m_backBuffer.rect()));
    if (m_focusChildState == 1)
        painter.fillRect(rect(), kDimming);
}

void WidgetCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_laidOutRatio = paintRatio(this);
    relayout();
}

void WidgetCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A minimised window's pixels stay: the window system hides it.
    if (event->spontaneous())
        return;
    // The first show lays out at its resize; a later one after a hide lays
    // out and paints whole (setVisible's own show paints after).
    if (testAttribute(Qt::WA_PendingResizeEvent) || bufferFits(m_backBuffer, size(), paintRatio(this)))
        return;
    const std::shared_ptr<GlobalCanvasView> root = m_root;
    const HandlerScope scope(this);
    if (root)
        root->restorePixels();
    relayout();
}

void WidgetCanvas::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // Out of sight the tree paints nothing (it paints whole at the show)
    // and holds no pixels; hidden with its window it keeps its state and
    // its data requests, as the window does.
    const std::shared_ptr<GlobalCanvasView> root = m_root;
    const HandlerScope scope(this);
    m_backBuffer = QPixmap();
    m_background = QPixmap();
    if (root)
        root->dropPixels();
    platform::returnFreedMemorySoon();
}

void WidgetCanvas::closeEvent(QCloseEvent *event)
{
    // A close hides, whoever sends it (the window manager's Alt+F4 too): the
    // host belongs to whoever made it, who may hold it for the next time. An
    // opener that lets it go on its close says so (releaseOnClose).
    event->accept();
}

void WidgetCanvas::slotLeftHoverTimer()
{
    if (m_leftHoldTimer.elapsed() < m_timing.holdDelay)
        return;
    if (!(currentButtons() & Qt::LeftButton)) {
        m_leftHoldTimer.stop();
        return;
    }
    if (const std::shared_ptr<GlobalCanvasView> root = m_root)
        root->leftHold(Qt::LeftButton, cursorPos());
}

void WidgetCanvas::slotMouseHoverTimer()
{
    if (m_hoverTimer.elapsed() < m_timing.hoverInterval)
        return;
    if (const std::shared_ptr<GlobalCanvasView> root = m_root)
        root->mouseHover(cursorPos());
}

void WidgetCanvas::slotSubWindowsMove()
{
    relayout();
}

void WidgetCanvas::slotRedrawTimer()
{
    // Destroyed canvases that never unregistered leave only expired entries.
    m_redrawList.erase(std::remove_if(m_redrawList.begin(), m_redrawList.end(),
                                      [](const CanvasWeakPtr &entry) { return entry.expired(); }),
                       m_redrawList.end());
    const std::vector<CanvasWeakPtr> entries = m_redrawList;
    for (const CanvasWeakPtr &entry : entries) {
        if (const CanvasPtr canvas = entry.lock())
            canvas->updateIfDirty();
    }
}

void WidgetCanvas::slotRegisterTimer(CanvasWeakPtr canvas, bool on)
{
    const auto found
        = std::find_if(m_redrawList.begin(), m_redrawList.end(),
                       [&canvas](const CanvasWeakPtr &entry) { return sameCanvas(entry, canvas); });
    if (on && found == m_redrawList.end() && !canvas.expired())
        m_redrawList.push_back(canvas);
    else if (!on && found != m_redrawList.end())
        m_redrawList.erase(found);
}

void WidgetCanvas::slotFocusChild(int state)
{
    if (state == m_focusChildState)
        return;
    m_focusChildState = state;
    update();
}

void WidgetCanvas::slotState(int state)
{
    const std::shared_ptr<GlobalCanvasView> root = m_root;
    const HandlerScope scope(this);
    if (!root)
        return;
    if (state != 0) {
        root->setVisible(true);
        root->update();
        const std::weak_ptr<GlobalCanvasView> weakRoot = root;
        QTimer::singleShot(1, this, [weakRoot] {
            if (const auto live = weakRoot.lock())
                live->slotRequest();
        });
    } else {
        root->setVisible(false);
        root->deactivate();
    }
}

void WidgetCanvas::slotCloseTimer()
{
    m_leftHoldTimer.stop();
    m_hoverTimer.stop();
}

} // namespace canvas
