#include "app/MainWidget.h"

#include <cstdio>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QSessionManager>
#include <QTimer>

#include "app/SaveFailureBox.h"
#include "canvas/BufferPixmap.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PointerPixel.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/TitleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/WindowGate.h"
#include "canvas/WindowScreens.h"
#include "canvas/manager/DataManager.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/popview/GlobalPanelRect.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "kxlib/KxLogger.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/SaveRequest.h"
#include "ui/manager/StartupUtils.h"
#include "ui/manager/VersionInfo.h"
#include "ui/manager/WindowUtils.h"
#include "ui/view/loginview/LoginView.h"

namespace app {

namespace {

constexpr int kFrameImage = 117;
constexpr int kIconImage = 183;
constexpr int kFrameBorder = 17;

} // namespace

MainWidget::MainWidget(QWidget *parent)
    : QWidget(parent)
    , m_margins(utils::rectFromEdges(2, 2, 2, 2))
{
    auto *edit = new QLineEdit(this);
    edit->setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_InputMethodEnabled, false);

    const QString title = utils::getProductTitle() + "(" + utils::getEditionName() + tr("版)");
    setWindowTitle(title);
    const QIcon icon = canvas::manager::ImageManager::instance().icon(kIconImage);
    setWindowIcon(icon);
    // Where the desktop has no tray, a tray icon could never bring the
    // window back: there is none then.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayIcon = new QSystemTrayIcon(this);
        connect(m_trayIcon, &QSystemTrayIcon::messageClicked, this, &MainWidget::messageClicked);
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWidget::iconActivated);
        m_trayIcon->setIcon(icon);
        m_trayIcon->setToolTip(title);
        m_trayIcon->show();
    }

    ui::manager::PathManager::getInstance().setMainWidget(this);
    askBeforeSwitchesOver(this);
    // The store may have failed to open before the window existed (at the
    // start-up login).
    ui::manager::Manager *services = ui::manager::Manager::instance();
    m_center = services->msgCenter();
    m_center->registerReceiver(this, this, ui::pubdef::MSG_SYSTEM, ui::pubdef::SYSTEM_STORE_FAILED, false);
    if (!services->storeFailure().isEmpty())
        showNotice(services->storeFailure());
    utils::setupSystemCodecs();
    canvas::manager::DataManager::getInstance();

    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    setMouseTracking(true);
    canvas::keepSizeAcrossScreens(*this);

    m_host = new canvas::WidgetCanvas(this);
    canvas::panel::GlobalPanel::setDisplayUserSource(&ui::view::loginview::LoginView::currentDisplayUser);
    auto panel = std::make_shared<canvas::panel::GlobalPanel>();
    panel->layout();
    // Sub-pop-ups stay inside the panel once the window exists.
    std::weak_ptr<canvas::panel::GlobalPanel> weakPanel = panel;
    QPointer<canvas::WidgetCanvas> host = m_host;
    canvas::popview::setGlobalPanelRectSource([weakPanel, host] {
        const auto shown = weakPanel.lock();
        if (!shown || !host)
            return utils::availableDesktopRect();
        return QRect(host->mapToGlobal(shown->geometry().topLeft()), shown->geometry().size());
    });
    m_host->canvas()->setContent(panel);
    connect(panel->titleItem().get(), &canvas::TitleCanvas::sigWindowsChange, this,
            &MainWidget::slotWindowsChange);
    connect(panel->titleItem().get(), &canvas::TitleCanvas::sigWindowsMove, this,
            &MainWidget::slotWindowsMove);
    m_host->canvas()->setVisible(true);
    connect(panel.get(), &canvas::panel::GlobalPanel::sigShow, this, &MainWidget::slotShow);
    // Direct, as Qt asks: the save is over before the session manager hears
    // that the client is done.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWidget::slotCommitData,
            Qt::DirectConnection);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWidget::slotAboutToQuit);
}

MainWidget::~MainWidget()
{
    // The end is over with its window.
    if (m_closing)
        canvas::WindowGate::open();
    m_center->unregisterReceiver(this);
    canvas::popview::setGlobalPanelRectSource(nullptr);
    ui::manager::PathManager::getInstance().setMainWidget(nullptr);
}

void MainWidget::initGeometry()
{
    QRect rect = utils::fitRectToScreen(QRect(0, 0, 1024, 768));
    rect.moveCenter(utils::availableDesktopRect().center());
    setGeometry(rect);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    m_host->canvas()->activate();
    auto panel = std::dynamic_pointer_cast<canvas::panel::GlobalPanel>(m_host->canvas()->content());
    if (panel) {
        connect(m_host->canvas().get(), &canvas::GlobalCanvasView::sigPreKeyDown, panel.get(),
                [panel](uint key, QString text, uint modifiers, bool &handled) {
                    panel->slotPreKeyDown(key, text, modifiers, handled);
                });
    }
    setFocus(Qt::ActiveWindowFocusReason);
}

void MainWidget::setVisible(bool visible)
{
    QWidget::setVisible(visible);
}

bool MainWidget::recvMsg(ui::pubdef::MsgCenterBaseData *msg)
{
    if (msg->id == ui::pubdef::MSG_SYSTEM && msg->secondId == ui::pubdef::SYSTEM_STORE_FAILED)
        showNotice(msg->text);
    return false;
}

void MainWidget::showNotice(const QString &text)
{
    QTimer::singleShot(0, this, [this, text] {
        if (m_closing)
            return;
        auto *box = new canvas::popview::MessageBoxView(this, text);
        // Centred on this window's geometry, the screen's already.
        box->setButtons(canvas::popview::MessageBoxView::ButtonOk);
        box->setReleasedOnClose(true);
        box->createUi();
        box->showAndRaise();
    });
}

int MainWidget::zoneAt(const QPoint &pos) const
{
    const int w = kBorderZoneWidth;
    return utils::hitTestBorderZone(rect(), utils::rectFromEdges(w, w, w, w), pos);
}

QRect MainWidget::draggedGeometry(int zone, const QPoint &globalPos) const
{
    QRect next = geometry();
    switch (zone) {
    case 0:
        next.setTopLeft(globalPos);
        break;
    case 8:
        next.setBottomRight(globalPos);
        break;
    case 2:
        next.setTopRight(globalPos);
        break;
    case 6:
        next.setBottomLeft(globalPos);
        break;
    case 1:
        next.setTop(globalPos.y());
        break;
    case 7:
        next.setBottom(globalPos.y());
        break;
    case 3:
        next.setLeft(globalPos.x());
        break;
    case 5:
        next.setRight(globalPos.x());
        break;
    default:
        return geometry();
    }
    if (next.width() < minimumWidth() || next.height() < minimumHeight())
        return geometry();
    return next;
}

void MainWidget::slotMousePress(QMouseEvent *event, bool &handled)
{
    m_pressZone = zoneAt(canvas::pointerPixel(*event, *this));
    handled = m_pressZone != 4;
}

void MainWidget::slotMouseMove(QMouseEvent *event, bool &handled)
{
    const bool dragging = event->buttons() & Qt::LeftButton;
    const int zone = dragging ? m_pressZone : zoneAt(canvas::pointerPixel(*event, *this));
    Qt::CursorShape shape;
    if (!utils::borderZoneCursor(zone, shape)) {
        handled = false;
        return;
    }
    setCursor(shape);
    handled = true;
    if (!dragging)
        return;
    const QRect next = draggedGeometry(zone, event->globalPos());
    if (next != geometry()) {
        setGeometry(next);
        repaint();
    }
}

void MainWidget::mousePressEvent(QMouseEvent *event)
{
    if (canvas::handOnToChild(m_host, event)) {
        m_handingOn = true;
        return;
    }
    bool handled = false;
    slotMousePress(event, handled);
}

void MainWidget::mouseMoveEvent(QMouseEvent *event)
{
    if ((m_handingOn || event->buttons() == Qt::NoButton)
        && canvas::handOnToChild(m_host, event, m_handingOn))
        return;
    bool handled = false;
    slotMouseMove(event, handled);
}

void MainWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_handingOn) {
        canvas::handOnToChild(m_host, event, true);
        m_handingOn = event->buttons() != Qt::NoButton;
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MainWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (canvas::handOnToChild(m_host, event)) {
        m_handingOn = true;
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void MainWidget::keyPressEvent(QKeyEvent *event)
{
    QCoreApplication::sendEvent(m_host, event);
}

void MainWidget::paintEvent(QPaintEvent *)
{
    // On a screen of another density the window is laid out again, as at a
    // resize.
    if (m_laidOutRatio != 0 && m_laidOutRatio != canvas::paintRatio(this)) {
        QResizeEvent again(size(), size());
        resizeEvent(&again);
    }
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, frame());
    }
    // The host covers all but the margins and holds its own copy of what
    // lies under it: a window-sized frame would only be held twice.
    m_background = QPixmap();
}

QPixmap &MainWidget::frame()
{
    const qreal ratio = canvas::paintRatio(this);
    if (canvas::bufferFits(m_background, size(), ratio))
        return m_background;
    m_background = canvas::newBufferPixmap(size(), true, ratio);
    if (const QPixmap *frame = canvas::manager::ImageManager::instance().pixmap(kFrameImage, ratio)) {
        QPainter painter(&m_background);
        utils::drawNinePatchImage(
            painter, frame->toImage(), rect(),
            utils::rectFromEdges(kFrameBorder, kFrameBorder, kFrameBorder, kFrameBorder), true);
    }
    return m_background;
}

void MainWidget::resizeEvent(QResizeEvent *event)
{
    canvas::manager::FontManager::instance().setScreenSize(size());
    m_host->canvas()->applyScale();
    QWidget::resizeEvent(event);

    m_laidOutRatio = canvas::paintRatio(this);
    QRegion region;
    utils::pixmapToRegion(frame(), region, 0);
    if (!region.isEmpty())
        setMask(region);
    m_host->setGeometry(
        rect().adjusted(m_margins.left(), m_margins.top(), -m_margins.right(), -m_margins.bottom()));
    m_host->canvas()->update();
}

void MainWidget::slotWindowsChange(int action, QObject *)
{
    if (m_closing)
        return;
    switch (action) {
    case 3:
        slotOut();
        break;
    case 2:
        if (m_savedGeometry.isValid())
            setGeometry(m_savedGeometry);
        break;
    case 1:
        m_savedGeometry = geometry();
        setGeometry(utils::availableDesktopRect());
        break;
    case 0:
        showMinimized();
        break;
    default:
        break;
    }
}

void MainWidget::slotEndUnanswered()
{
    m_unanswered = true;
    if (m_failureBox) {
        m_failureBox->slotClickedCancel(0);
        return;
    }
    slotWindowsChange(3, nullptr);
}

void MainWidget::slotWindowsMove(int dx, int dy)
{
    move(pos() + QPoint(dx, dy));
}

void MainWidget::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        messageClicked();
}

void MainWidget::messageClicked()
{
    if (isVisible() && !isMinimized()) {
        hide();
        return;
    }
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
}

void MainWidget::slotOut()
{
    if (m_closing)
        return;
    m_closing = 1;
    // From here on the end's own windows are the only ones to come up: a
    // timed box, a login or a reconnect box would cover the one asking.
    canvas::WindowGate::shut();
    auto *box = new canvas::popview::MessageBoxView(this, QString::fromUtf8("正在保存数据,请稍候..."));
    canvas::WindowGate::admit(box);
    box->setButtons(0);
    connect(this, &MainWidget::sigCloseMessageBox, box, &canvas::popview::PopView::slotClickedCancel);
    box->createUi();
    box->showAndRaise();
    QTimer::singleShot(m_noticeDelayMs, this, &MainWidget::slotSaveAndQuit);
}

void MainWidget::slotSaveAndQuit()
{
    // One save, whatever else has ended the program meanwhile.
    if (!m_saved) {
        ui::manager::Manager *services = ui::manager::Manager::instance();
        const int delay = services->quoteDataMgr()->isWorking() == 1 ? kCloseWorkingMs : kCloseIdleMs;
        QTimer::singleShot(delay, this, &MainWidget::slotClose);
        // The small files before the quote store's long pass: an end that
        // does not wait for that pass (the updater kills the program soon
        // after its SIGTERM) still has the pages.
        saveFiles();
        sendSaveAndQuit();
        if (!m_failures.isEmpty() && !m_unanswered) {
            askAboutFailures();
            return;
        }
        logFailures(m_failures, "at the end", true);
    }
    slotClose();
}

void MainWidget::askAboutFailures()
{
    // The saving notice gives way to the question.
    emit sigCloseMessageBox(0);
    m_asking = true;
    const QPointer<MainWidget> self(this);
    const QString root = ui::manager::PathManager::getInstance().rootPath();
    while (!m_failures.isEmpty() && !m_unanswered) {
        logFailures(m_failures, "at the end", false);
        m_failureBox = newSaveFailureBox(this, m_failures, root);
        canvas::WindowGate::admit(m_failureBox);
        const int answer = m_failureBox->exec();
        delete m_failureBox.data();
        if (!self)
            return;
        // Anything but the retry (the cancel, Esc, the window manager's
        // close) ends with the files as they were.
        if (answer != QDialog::Accepted || m_unanswered)
            break;
        m_failures = m_failures.retried();
    }
    if (!m_failures.isEmpty()) {
        bool kept = false;
        bool inPlace = false;
        for (const ui::manager::SaveFailures::Failure &failure : m_failures.failures()) {
            inPlace = inPlace || failure.error.inPlace;
            kept = kept || !failure.error.inPlace;
        }
        const char *left = "what was not saved left as it was before";
        if (inPlace && !kept)
            left = "what was written left not confirmed on the disk";
        else if (inPlace)
            left = "what was not saved left as it was before, and what was written not confirmed on the disk";
        client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_ERROR, "Ended with %s", left);
        // Ended by a signal or the session's end meanwhile.
        if (m_unanswered)
            tellStandardError(m_failures, "at the end");
    }
    m_asking = false;
    slotClose();
}

// Each file as the failed save left it: as it was, or the new one in place
// whose folder could not be synced.
void MainWidget::logFailures(const ui::manager::SaveFailures &failures, const char *when, bool unanswered)
{
    for (const ui::manager::SaveFailures::Failure &failure : failures.failures()) {
        const QByteArray line = ui::manager::SaveFailures::logLineOf(failure).toUtf8();
        if (failure.error.inPlace)
            client2::kxlib::KxLogger::logStandardFile(
                client2::kxlib::LOG_ERROR,
                "Written %s, but not confirmed on the disk (its folder not synced): %s", when,
                line.constData());
        else
            client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_ERROR,
                                                      "Not saved %s, the previous file kept: %s", when,
                                                      line.constData());
    }
    if (unanswered)
        tellStandardError(failures, when);
}

void MainWidget::tellStandardError(const ui::manager::SaveFailures &failures, const char *when)
{
    for (const ui::manager::SaveFailures::Failure &failure : failures.failures()) {
        const QByteArray line = ui::manager::SaveFailures::logLineOf(failure).toUtf8();
        if (failure.error.inPlace)
            std::fprintf(
                stderr, "kxterminal: written %s, but not confirmed on the disk (its folder not synced): %s\n",
                when, line.constData());
        else
            std::fprintf(stderr, "kxterminal: not saved %s, the previous file kept: %s\n", when,
                         line.constData());
    }
    std::fflush(stderr);
}

void MainWidget::slotCommitData(QSessionManager &)
{
    // No quit need follow: the user may cancel the logout, another program
    // may refuse it, a checkpoint never ends the session. So this save leaves
    // the program as it was, the store open and the close's own save to
    // come. No notice and no interaction: the session manager waits for us.
    // Once the close has saved, the store is closed and nothing has changed.
    if (m_saved)
        return;
    // The pages before the store's pass, as at the end.
    ui::manager::SaveFailures failures = ui::manager::PathManager::getInstance().saveAll();
    sendSave(failures);
    // Nobody may be asked now; the close's own save tries again.
    logFailures(failures, "at the session's request", true);
}

void MainWidget::slotAboutToQuit()
{
    // Qt closes only the visible windows at the session's end; the loop may
    // also end without a close at all. Then nobody can answer.
    if (m_saved && m_filesSaved)
        return;
    m_unanswered = true;
    saveFiles();
    if (!m_saved)
        sendSaveAndQuit();
    logFailures(m_failures, "at the end", true);
}

void MainWidget::sendSaveAndQuit()
{
    ui::pubdef::SaveRequest msg(ui::pubdef::SYSTEM_SAVE_AND_QUIT, this, m_failures);
    ui::manager::Manager::instance()->msgCenter()->sendMsg(&msg);
    m_saved = true;
}

void MainWidget::sendSave(ui::manager::SaveFailures &failures)
{
    ui::pubdef::SaveRequest msg(ui::pubdef::SYSTEM_SAVE, this, failures);
    ui::manager::Manager::instance()->msgCenter()->sendMsg(&msg);
}

void MainWidget::saveFiles()
{
    if (m_filesSaved)
        return;
    m_filesSaved = true;
    m_failures.append(ui::manager::PathManager::getInstance().saveAll());
}

void MainWidget::slotClose()
{
    // The box about what was not saved closes the window itself once
    // answered; the close's timer waits for it.
    if (m_asking)
        return;
    emit sigCloseMessageBox(0);
    close();
    QCoreApplication::quit();
}

void MainWidget::slotShow()
{
    show();
}

void MainWidget::closeEvent(QCloseEvent *event)
{
    // A close from the window manager (Alt+F4, the desktop's close) takes
    // the title bar's way: the notice, the pages' save, then this close.
    if (!m_saved) {
        event->ignore();
        slotOut();
        return;
    }
    // The exit closes twice (at once and from its timer); one save.
    if (m_closed) {
        QWidget::closeEvent(event);
        return;
    }
    m_closed = true;
    saveFiles();
    if (m_trayIcon && m_trayIcon->isVisible()) {
        m_trayIcon->hide();
        canvas::releaseLater(m_trayIcon);
        m_trayIcon = nullptr;
    }
    emit sigVis(false);
    QWidget::closeEvent(event);
}

} // namespace app
