#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <QWidget>

#include "canvas/IGetBackDC.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/SaveFailures.h"

class QMouseEvent;
class QSessionManager;

namespace canvas {
class WidgetCanvas;
namespace popview {
class MessageBoxView;
}
} // namespace canvas
namespace ui {
namespace manager {
class KxMsgCenterMgr;
}
} // namespace ui

namespace app {

// The program's window after login: frameless and skinned, hosting the
// canvas tree of the main panel, resized from its thin border, following
// the window commands of the panel's title bar, with a tray icon where the
// desktop has a tray. Closing saves through the system message behind a
// notice, then ends the event loop. The desktop's session manager may ask
// for the data at any time (a logout, a checkpoint): everything is saved at
// once and the program goes on, for the session may go on too; when the
// session does end (ProgramEnd decides), it closes as a signal does.
// A quote store that cannot be opened is told in a box over it.
// What a close could not save is told in a box that offers to save it again
// or to end with the files as they were; where nobody can answer (a signal,
// the session's end or its request) it goes to the log and standard error
// instead, the files as they were.
class MainWidget : public QWidget, public IGetBackDC, public ui::pubdef::IMsgReceive
{
    Q_OBJECT

public:
    static constexpr int kBorderZoneWidth = 6;
    static constexpr int kMinimumWidth = 632;
    static constexpr int kMinimumHeight = 474;
    static constexpr int kNoticeDelayMs = 2;
    static constexpr int kCloseWorkingMs = 15000;
    static constexpr int kCloseIdleMs = 1000;

    explicit MainWidget(QWidget *parent = nullptr);
    ~MainWidget() override;

    void initGeometry();
    // The frame drawn at the window's size, for the host's layout; made
    // when asked and given back once the window has painted it.
    QPixmap *getBackDC() override { return &frame(); }
    bool holdsFrame() const { return !m_background.isNull(); }
    canvas::WidgetCanvas *host() const { return m_host; }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    bool isClosing() const { return m_closing != 0; }
    // How long the saving notice shows before the save (kNoticeDelayMs).
    void setNoticeDelayMs(int ms) { m_noticeDelayMs = ms; }
    // The zone of a point in window coordinates: -1 outside, 4 inside.
    int zoneAt(const QPoint &pos) const;
    // The geometry a drag of the zone's edges to a global point gives, or
    // the current one when it would be smaller than the minimum.
    QRect draggedGeometry(int zone, const QPoint &globalPos) const;

    void setVisible(bool visible) override;
    // MSG_SYSTEM 16: the store failure told; never reports it handled.
    bool recvMsg(ui::pubdef::MsgCenterBaseData *msg) override;

signals:
    void sigCloseMessageBox(int state);
    void sigVis(bool visible);

public slots:
    void slotWindowsChange(int action, QObject *sender);
    // Ends as the title bar's close does, where nobody can answer (a signal,
    // the session's end): what cannot be saved is never asked about; a box
    // already asking is answered with the end.
    void slotEndUnanswered();
    void slotWindowsMove(int dx, int dy);
    void slotClose();
    void slotOut();
    void slotMousePress(QMouseEvent *event, bool &handled);
    void slotMouseMove(QMouseEvent *event, bool &handled);
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void messageClicked();
    void slotSaveAndQuit();
    void slotShow();
    // The session manager's request for the data (logout, shutdown,
    // checkpoint): what a close saves, now and without the notice; the quote
    // store stays open and a later close saves again.
    void slotCommitData(QSessionManager &manager);
    // The event loop's end: a window that never closed (put away in the
    // tray when the session ended) saves as a close would.
    void slotAboutToQuit();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The services' save (the user's settings, the quote store saved and
    // closed) on the system message; what it could not write joins
    // m_failures.
    void sendSaveAndQuit();
    // The system message of a save after which the program goes on.
    void sendSave(ui::manager::SaveFailures &failures);
    // PathManager's savers, once; what they could not write joins
    // m_failures.
    void saveFiles();
    // The box over the window until the user ends or every part is saved,
    // then the close.
    void askAboutFailures();
    // The error lines of what was not saved, also on standard error when
    // nobody can answer.
    static void logFailures(const ui::manager::SaveFailures &failures, const char *when, bool unanswered);
    // The same lines on standard error: the log may well lie on the full
    // disk, and a terminal or the session's journal may still take them.
    static void tellStandardError(const ui::manager::SaveFailures &failures, const char *when);
    // A box over the window with the text and 确定, outside the message
    // centre's dispatch.
    void showNotice(const QString &text);

    QPixmap &frame();

    canvas::WidgetCanvas *m_host = nullptr;
    // Held from a layout to the paint that shows it.
    QPixmap m_background;
    // The ratio the window was last laid out at.
    qreal m_laidOutRatio = 0;
    QRect m_margins;
    int m_pressZone = -1;
    // A press on the host's last device pixels, which Qt gave the frame:
    // handed on to the host until its release.
    bool m_handingOn = false;
    QRect m_savedGeometry;
    int m_closing = 0;
    // The pages have saved (the system message went out); the window may
    // close.
    bool m_saved = false;
    bool m_closed = false;
    // The files written on close (PathManager's savers) have been written.
    bool m_filesSaved = false;
    // A signal or the session's end: nobody is there to answer a box.
    bool m_unanswered = false;
    // The box about what the close could not save is up or its answer is
    // being carried out: the close waits for it.
    bool m_asking = false;
    ui::manager::SaveFailures m_failures;
    QPointer<canvas::popview::MessageBoxView> m_failureBox;
    int m_noticeDelayMs = kNoticeDelayMs;
    QSystemTrayIcon *m_trayIcon = nullptr;
    // Kept: after the services' release, asking the Manager would start them
    // again.
    ui::manager::KxMsgCenterMgr *m_center = nullptr;
};

} // namespace app
