#include "canvas/popview/PopView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include "canvas/BarCanvas.h"
#include "canvas/BufferPixmap.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/PointerPixel.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/WindowGate.h"
#include "canvas/WindowScreens.h"
#include "canvas/button/Button.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/StartupUtils.h"

namespace canvas {
namespace popview {

namespace {

const QColor kDimming(0, 0, 0, 183);
constexpr int kTitleHeight = 30;
constexpr int kBaseSkinBorder = 27;
constexpr int kZoneExtra = 3;

PopView::DefaultParamsLookup &installedLookup()
{
    static PopView::DefaultParamsLookup lookup;
    return lookup;
}

// The picture at the ratio of the buffer it is drawn into.
QImage skinImage(int id, const QPixmap &into)
{
    return manager::ImageManager::instance().image(id, into.devicePixelRatioF());
}

QRect edges(int width)
{
    return utils::rectFromEdges(width, width, width, width);
}

} // namespace

// A pop-up is a window of its own, so the window manager stacks it by the
// order the windows came up in: an owner window shown after it (the main
// window, which waits for the first data before it shows, or one brought
// back from the tray or by the task bar once minimised) would cover it, a
// modal box included, and nobody could see or answer it. Each time the owner
// window is shown, the pop-up still shown comes back on top of it and takes
// the keys back.
class OwnerShowWatch final : public QObject
{
public:
    explicit OwnerShowWatch(PopView *view)
        : QObject(view)
        , m_view(view)
    {
    }

    void watch(QWidget *owner)
    {
        if (owner == m_owner)
            return;
        if (m_owner)
            m_owner->removeEventFilter(this);
        m_owner = owner;
        if (owner)
            owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The owner's show event comes before the window manager has taken
        // its window: the pop-up comes back once the owner is on the screen,
        // and after the window manager has given the owner the keys.
        if (watched == m_owner && event->type() == QEvent::Show) {
            QWindow *window = m_owner->windowHandle();
            if (window && window != m_ownerWindow) {
                if (m_ownerWindow)
                    m_ownerWindow->removeEventFilter(this);
                m_ownerWindow = window;
                window->installEventFilter(this);
            }
            m_waitsForExposure = true;
        } else if (watched == m_ownerWindow && event->type() == QEvent::Expose && m_waitsForExposure
                   && m_ownerWindow->isExposed()) {
            m_waitsForExposure = false;
            PopView *view = m_view;
            QTimer::singleShot(0, view, [view] {
                if (!view->isVisible())
                    return;
                view->raise();
                // A pop-up that never takes the keys (a bubble) is only raised.
                if (!view->testAttribute(Qt::WA_ShowWithoutActivating))
                    view->activateWindow();
            });
        }
        return false;
    }

private:
    PopView *m_view;
    QPointer<QWidget> m_owner;
    QPointer<QWindow> m_ownerWindow;
    bool m_waitsForExposure = false;
};

void PopView::setDefaultParamsLookup(DefaultParamsLookup lookup)
{
    installedLookup() = std::move(lookup);
}

PopView::PopView(QWidget *parent, Qt::WindowFlags)
    : QDialog(parent)
    , m_margins(utils::rectFromEdges(3, 3, 3, 3))
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    keepSizeAcrossScreens(*this);
    utils::setupSystemCodecs();
    // Pop-ups hold data requests too; they reach the server through it.
    manager::DataManager::getInstance();

    m_widgetCanvas = new WidgetCanvas(this);
    m_contentPanel = std::make_shared<PanelCanvas>();
    m_widgetCanvas->canvas()->setContent(m_contentPanel);
    m_widgetCanvas->canvas()->setVisible(true);
}

PopView::~PopView()
{
    emit sigFocusChild(0);
    emit sigLock(0);
}

int PopView::titleHeight()
{
    return static_cast<int>(kTitleHeight * manager::FontManager::instance().yFactor(fontId()));
}

void PopView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!m_ownerWatch)
        m_ownerWatch = new OwnerShowWatch(this);
    m_ownerWatch->watch(owner);
}

void PopView::setVisible(bool visible)
{
    // The end is asking: this pop-up never comes up.
    if (visible && !WindowGate::mayShow(this))
        return;
    // The skin is drawn again before the content lays out over it: a hidden
    // pop-up holds none of its pixels.
    if (visible && m_backPixmap.isNull() && !testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent again(size(), size());
        resizeEvent(&again);
    }
    QDialog::setVisible(visible);
    if (!visible)
        m_backPixmap = QPixmap();
}

void PopView::showAndRaise()
{
    show();
    raise();
}

int PopView::exec()
{
    // Nor does a run of it while the end asks, even of one shown already:
    // its loop would run above the end's box, which could not return until
    // someone answered this one. It ends at once, as a cancel ends it.
    if (!WindowGate::mayRun(this)) {
        setResult(Rejected);
        emit sigFocusChild(0);
        emit finished(Rejected);
        emit rejected();
        if (m_releasedOnClose && !m_runByCaller && !isVisible())
            release();
        return Rejected;
    }
    // A deferred delete posted during the run would be delivered by the
    // next modal loop the caller opens (a box telling why the answer was
    // refused) while the caller still holds the pop-up, perhaps on its
    // stack: so the caller owns it until the run is over and after.
    QPointer<PopView> self(this);
    const bool wasRunByCaller = m_runByCaller;
    m_runByCaller = true;
    int result = Rejected;
    {
        const HandlerScope run(this);
        const LoopScope loop;
        // Qt makes a window modal only as it shows it: one shown already (a
        // keyed web pop-up a notice opened) would run its loop with the
        // windows under it still live. Shown again, it is modal.
        if (isVisible() && !isModal()) {
            const QRect where = geometry();
            hide();
            setGeometry(where);
        }
        result = QDialog::exec();
    }
    if (!self)
        return result;
    m_runByCaller = wasRunByCaller;
    if (m_releasedOnClose && !m_runByCaller && !isVisible())
        release();
    return result;
}

int PopView::fontId() const
{
    return m_widgetCanvas->canvas()->fontId();
}

void PopView::setMargins(int left, int top, int right, int bottom)
{
    m_margins = utils::rectFromEdges(left, top, right, bottom);
}

void PopView::dimParent()
{
    emit sigFocusChild(1);
}

void PopView::lock()
{
    emit sigLock(1);
}

std::vector<double> PopView::paramValues() const
{
    std::vector<double> values;
    for (const QLineEdit *edit : m_paramEdits)
        values.push_back(edit ? edit->text().toDouble() : 0.0);
    return values;
}

int PopView::borderZone(const QPoint &pos) const
{
    const QRect widths
        = utils::rectFromEdges(m_margins.left() + kZoneExtra, m_margins.top() + kZoneExtra,
                               m_margins.right() + kZoneExtra, m_margins.bottom() + kZoneExtra);
    return utils::hitTestBorderZone(rect(), widths, pos);
}

void PopView::release()
{
    hide();
    // Gone for its parent and the screenshot lock now, whenever it is freed.
    emit sigFocusChild(0);
    emit sigLock(0);
    releaseLater(this);
}

void PopView::closeThenRun(std::function<void()> action)
{
    if (m_runByCaller) {
        // Its caller holds it through the run, which ends once this handler
        // returns; the caller may drop it then, so the action comes now.
        slotClicked(0);
        action();
        return;
    }
    // Queued to the pop-up before its close: the action is an entry into
    // it, so the pop-up its close releases is freed only after the action.
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
    slotClicked(0);
}

void PopView::slotWindowsChange(int action, QObject *)
{
    if (action != 3)
        return;
    close();
    if (m_persistent || m_runByCaller)
        emit sigFocusChild(0);
    else
        release();
}

void PopView::slotWindowsMove(int dx, int dy)
{
    move(x() + ((m_moveAxes & 1) ? dx : 0), y() + ((m_moveAxes & 2) ? dy : 0));
}

void PopView::slotClicked(int)
{
    slotWindowsChange(3, nullptr);
}

void PopView::slotClickedOk(int)
{
    // A field whose input cannot be taken (no number, one out of its range:
    // its validator says so) would be dropped without a word: the dialog
    // stays open with that field in front, its text selected.
    for (QLineEdit *field : findChildren<QLineEdit *>()) {
        if (field->isVisible() && field->isEnabled() && !field->hasAcceptableInput()) {
            activateWindow();
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
            return;
        }
    }
    slotParamChange();
    // Finished as accepted before the close, which would otherwise finish it
    // as rejected first.
    done(Accepted);
    slotClicked(0);
}

void PopView::slotClickedCancel(int)
{
    // Closing a shown dialog finishes it as rejected.
    slotClicked(0);
}

void PopView::slotClickedReset(int)
{
    const std::vector<double> defaults = installedLookup()
        ? installedLookup()(m_paramName)
        : manager::IndexDefManager::getInstance().find(m_paramName).params;
    // Defaults beyond the last edit have nowhere to go.
    for (int i = 0; i < m_paramEdits.size() && i < static_cast<int>(defaults.size()); ++i) {
        if (m_paramEdits.at(i))
            m_paramEdits.at(i)->setText(QString::number(defaults[static_cast<std::size_t>(i)], 'g', 6));
    }
    slotParamChange();
}

void PopView::slotCheck(int)
{
    auto *button = qobject_cast<button::Button *>(sender());
    if (button)
        button->setChecked(!button->isChecked(), true);
}

void PopView::slotFocusChild(int state)
{
    if (state == m_focusChildState)
        return;
    m_focusChildState = state;
    repaint();
}

void PopView::slotParamChange()
{
    // An edit holding no number or one outside its range (its validator
    // says so) would reach the owner as 0: nothing is reported until it
    // holds a value again.
    for (const QLineEdit *edit : m_paramEdits) {
        if (edit && !edit->hasAcceptableInput())
            return;
    }
    const std::vector<double> values = paramValues();
    if (!values.empty())
        emit sigParamChange(m_paramName, values);
    if (m_checkButtons.empty())
        return;
    std::vector<double> flags;
    for (const auto &button : m_checkButtons)
        flags.push_back(button && button->isChecked() ? 1.0 : 0.0);
    emit sigCheckChange(m_paramName, flags);
}

void PopView::slotLock(int state)
{
    setScreenshotMode(state != 0);
}

void PopView::slotForceClose(int)
{
    m_persistent = false;
    emit sigCloseChild(0);
    slotClickedCancel(0);
}

void PopView::keyPressEvent(QKeyEvent *event)
{
    if (!event->matches(QKeySequence::Cancel)) {
        QDialog::keyPressEvent(event);
        return;
    }
    slotClicked(0);
}

void PopView::mousePressEvent(QMouseEvent *event)
{
    if (handOnToChild(m_widgetCanvas, event)) {
        m_handingOn = true;
        return;
    }
    m_dragZone = borderZone(pointerPixel(*event, *this));
}

void PopView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_handingOn) {
        handOnToChild(m_widgetCanvas, event, true);
        m_handingOn = event->buttons() != Qt::NoButton;
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void PopView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (handOnToChild(m_widgetCanvas, event)) {
        m_handingOn = true;
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

void PopView::mouseMoveEvent(QMouseEvent *event)
{
    if ((m_handingOn || event->buttons() == Qt::NoButton)
        && handOnToChild(m_widgetCanvas, event, m_handingOn))
        return;
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    const int zone = leftHeld ? m_dragZone : borderZone(pointerPixel(*event, *this));
    Qt::CursorShape shape;
    if (utils::borderZoneCursor(zone, shape))
        setCursor(shape);
    if (!leftHeld)
        return;
    const QPoint global = event->globalPos();
    QRect frame = geometry();
    if (zone == 0 || zone == 1 || zone == 2)
        frame.setTop(global.y());
    if (zone == 6 || zone == 7 || zone == 8)
        frame.setBottom(global.y());
    if (zone == 0 || zone == 3 || zone == 6)
        frame.setLeft(global.x());
    if (zone == 2 || zone == 5 || zone == 8)
        frame.setRight(global.x());
    if (frame == geometry() || frame.width() < minimumWidth() || frame.height() < minimumHeight())
        return;
    setGeometry(frame);
    repaint();
}

void PopView::leaveEvent(QEvent *event)
{
    QDialog::leaveEvent(event);
    if (m_hasTitleBar || m_persistent || !isVisible())
        return;
    emit sigDestoryNotify();
    slotWindowsChange(3, nullptr);
}

void PopView::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // One run by its caller goes once the run is over.
    if (event->isAccepted() && m_releasedOnClose && !m_runByCaller)
        release();
}

void PopView::paintEvent(QPaintEvent *)
{
    // On a screen of another density the skin is drawn again, as at a
    // resize.
    if (!m_backPixmap.isNull() && m_backPixmap.devicePixelRatioF() != paintRatio(this)) {
        QResizeEvent again(size(), size());
        resizeEvent(&again);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_backPixmap);
    if (m_focusChildState == 1)
        painter.fillRect(rect(), kDimming);
}

void PopView::resizeEvent(QResizeEvent *event)
{
    m_widgetCanvas->canvas()->applyScale();
    QDialog::resizeEvent(event);
    drawBaseSkin();
    if (m_bodySkin.maskAlpha >= 0)
        applyMask();
    placeContent();
}

void PopView::drawBaseSkin()
{
    m_backPixmap = newBufferPixmap(size(), true, paintRatio(this));
    if (!m_hasTitleBar) {
        utils::paintNinePatchImage(&m_backPixmap, skinImage(m_bodySkin.imageId, m_backPixmap), rect(),
                                   m_bodySkin.border, false);
        return;
    }
    utils::paintNinePatchImage(&m_backPixmap, skinImage(m_titleImage, m_backPixmap), rect(),
                               edges(kBaseSkinBorder), false);
    const int title = titleHeight();
    if (height() - title <= 0)
        return;
    const QRect bodyRect(0, 0, width(), height() - title);
    QPixmap body = newBufferPixmap(bodyRect.size(), true, m_backPixmap.devicePixelRatioF());
    utils::paintNinePatchImage(&body, skinImage(m_bodySkin.imageId, body), bodyRect, edges(kBaseSkinBorder),
                               false);
    QPainter painter(&m_backPixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(0, title, body);
}

void PopView::drawFramedSkin(int border)
{
    m_backPixmap = newBufferPixmap(size(), true, paintRatio(this));
    utils::paintNinePatchImage(&m_backPixmap, skinImage(m_bodySkin.imageId, m_backPixmap), rect(),
                               edges(border), false);
    if (m_hasTitleBar)
        utils::paintNinePatchImage(&m_backPixmap, skinImage(m_titleImage, m_backPixmap),
                                   QRect(0, 0, width(), titleHeight()), edges(border), false);
}

void PopView::applyMask()
{
    QRegion mask;
    utils::pixmapToRegion(m_backPixmap, mask, m_bodySkin.maskAlpha);
    setMask(mask);
}

void PopView::placeContent()
{
    m_widgetCanvas->setGeometry(m_margins.left(), m_margins.top(),
                                width() - m_margins.left() - m_margins.right() + 1,
                                height() - m_margins.top() - m_margins.bottom());
    // The host keeps its size when the window only changed its skin: its
    // background comes from this window's, so it is rebuilt all the same.
    m_widgetCanvas->relayout();
}

void PopView::addDialogBar(const QString &title, int fontId)
{
    BarCanvasPtr bar = createBarCanvas();
    bar->setActions({});
    bar->setMovable(true);
    bar->setFontId(fontId);
    bar->setText(title, -1, 0, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    // Height 23y; from 25 + 2x + 2y on the left to 30y on the right.
    m_contentPanel->addItem(LayoutItem(bar, 2, {0, {0, 0, 23}, {25, 2, 2}, 1, {0, 0, 30}, 0}));
    connect(bar.get(), &TitleCanvas::sigWindowsChange, this, &PopView::slotWindowsChange);
    connect(bar.get(), &TitleCanvas::sigWindowsMove, this, &PopView::slotWindowsMove);
}

void PopView::addDialogBody(int fontId)
{
    m_bodyPanel = std::make_shared<PanelCanvas>();
    m_bodyPanel->setFontId(fontId);
    const LayoutValue side(15, 2, 2);
    m_contentPanel->addItem(LayoutItem(m_bodyPanel, 4, {0, 0, side, {50, 2, 2}, side, {25, 2, 2}}));
}

QPoint PopView::parentCentre(bool mapped) const
{
    QWidget *parent = parentWidget() ? parentWidget() : QApplication::activeModalWidget();
    if (!parent) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry().center() : QPoint();
    }
    const QPoint centre = parent->geometry().center();
    return mapped ? parent->mapToGlobal(centre) : centre;
}

} // namespace popview
} // namespace canvas
