/*
 * Builds a page's pop-ups over the page's host widget and runs them. The login dialog, the message
 * box and the sector editor follow one course: make, lay out, hand to BasePanel::runDialog, then
 * delete through a QPointer, which is null if the dialog went away during its run. The post window
 * differs: it is built and left standing, and one static pointer shares it between the pages of
 * the process.
 */
#include "canvas/panel/PageDialogs.h"

#include <algorithm>

#include <QComboBox>
#include <QCursor>
#include <QLineEdit>

#include "canvas/EditCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/browse/EditingPlate.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/PostMicroBlogging.h"
#include "canvas/panel/SharedPageWindows.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/PopView.h"
#include "ui/view/loginview/LoginView.h"

namespace canvas {
namespace panel {

namespace {

// A QPointer, so it turns null by itself when the window is destroyed and showPostWindow can then
// make a new one.
QPointer<popview::PostMicroBlogging> &postWindowHolder()
{
    static QPointer<popview::PostMicroBlogging> window;
    return window;
}

} // namespace

PageDialogs::PageDialogs(BasePanel &page)
    : m_page(page)
{
}

popview::PostMicroBlogging *PageDialogs::postWindow()
{
    return postWindowHolder();
}

void PageDialogs::openLogin(bool autoLogin, const QString &account, const QString &password)
{
    // Asks a login dialog opened earlier to close. It must come before the new view is connected
    // to the same signal below, or the new dialog would be told to close as well.
    emit m_page.sigCloseLogin();
    QWidget *host = m_page.hostWidget();
    auto *view = new ui::view::loginview::LoginView(false, host);
    if (auto *canvasHost = qobject_cast<WidgetCanvas *>(host))
        QObject::connect(view, &popview::PopView::sigFocusChild, canvasHost, &WidgetCanvas::slotFocusChild);
    QObject::connect(&m_page, &BasePanel::sigCloseLogin, view,
                     &ui::view::loginview::LoginView::slotCloseLogin);
    if (!account.isEmpty()) {
        view->accountBox()->setEditText(ui::view::loginview::LoginView::toDisplayUser(account));
        view->passwordEdit()->setText(password);
    }
    view->resize(ui::view::loginview::LoginView::defaultSize());
    view->move(QCursor::pos());
    if (host)
        view->move(host->mapToGlobal(host->rect().center()) - view->rect().center());
    // Only the reconnect box logs in at once: the program's login for the
    // user, which keeps what the user chose to keep.
    if (autoLogin)
        view->loginLater(ui::view::loginview::LoginView::LoginBy::Program);
    view->dimParent();
    // A login that succeeds deletes its dialog itself, later.
    QPointer<ui::view::loginview::LoginView> run(view);
    BasePanel::runDialog(view);
    delete run.data();
}

bool PageDialogs::askToLogIn(const QString &text)
{
    QPointer<popview::MessageBoxView> box = new popview::MessageBoxView(m_page.hostWidget(), text);
    box->setButtons(popview::MessageBoxView::ButtonOk | popview::MessageBoxView::CentreOnChild);
    box->createUi();
    // Only the result 1 counts as a yes; closing the box in another way means the guest stays a
    // guest.
    const bool accepted = BasePanel::runDialog(box) == 1;
    delete box.data();
    return accepted;
}

void PageDialogs::editSectors()
{
    emit m_page.sigCloseTip();
    QWidget *host = m_page.hostWidget();
    QPointer<popview::EditingPlate> plate = new popview::EditingPlate(host);
    if (auto *canvasHost = qobject_cast<WidgetCanvas *>(host))
        QObject::connect(plate.data(), &popview::PopView::sigFocusChild, canvasHost,
                         &WidgetCanvas::slotFocusChild);
    // The shared browse window, when there is one, follows the editor's focus as well as the host
    // does.
    if (WidgetCanvas *browse = SharedPageWindows::browse().window.data())
        QObject::connect(plate.data(), &popview::PopView::sigFocusChild, browse,
                         &WidgetCanvas::slotFocusChild);
    plate->layout();
    plate->resize(plate->preferredSize());
    if (host) {
        // Centred on the host and kept inside it.
        const QRect area(host->mapToGlobal(QPoint(0, 0)), host->size());
        // The outer std::max wins, so an editor larger than the host keeps its top left corner in
        // view. With a host from 0 to 799 and an editor 300 wide, the left edge is held between 0
        // and 799 - 300 + 1 = 500.
        QRect frame(QPoint(0, 0), plate->size());
        frame.moveCenter(area.center());
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
        plate->move(frame.topLeft());
    }
    plate->dimParent();
    BasePanel::runDialog(plate);
    // Nothing of the editor outlives its run.
    delete plate.data();
}

void PageDialogs::showPostWindow()
{
    if (postWindow())
        return;
    auto *post = new popview::PostMicroBlogging(m_page.hostWidget(), QString::fromUtf8("发送微博"));
    // Stored before buildUi, so postWindow() already finds the window while it is being built.
    postWindowHolder() = post;
    post->buildUi();
}

} // namespace panel
} // namespace canvas
