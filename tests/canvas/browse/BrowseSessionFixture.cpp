/*
 * Gives browse tests a logged-in session with the sector tree loaded, a user configuration on file
 * and a host window for the canvas under test. Dialogs are answered in two ways: those opened
 * through BrowseList's runner take queued answers without being shown, while real modal ones are
 * met by timers that poll for the active dialog and send it input. The timers must be started
 * before the action that opens the dialog, since a modal dialog holds up its caller. Several
 * objects used here are process-wide, so TearDown takes back what SetUp registered.
 */
#include "BrowseSessionFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/button/CheckButton.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserSectorSaver.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/ReNameView.h"
#include "ui/manager/PathManager.h"

namespace kxtest {

using canvas::browse::BrowseList;
using canvas::manager::SectorManager;
using canvas::manager::UserSectorSaver;

void BrowseSessionTest::SetUp()
{
    MarketSessionTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before going on.
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(login());
    // The process keeps the date of every key; earlier tests left theirs.
    canvas::manager::DataManager::getInstance().setCurrentDate(-1, m_today);
    canvas::manager::DataManager::getInstance().setCurrentDate(1001, m_today);
    // The main panel's sector request brings the tree with "B00011".
    m_main = std::make_shared<canvas::panel::GlobalPanel>(m_center.get());
    m_main->layout();
    m_mainHost.reset(new canvas::WidgetCanvas);
    m_mainHost->resize(1024, 768);
    m_mainHost->canvas()->setContent(m_main);
    m_mainHost->canvas()->setVisible(true);
    m_mainHost->canvas()->activate();
    // The tree arrives by itself some time after activation. Waiting for these two sectors keeps a
    // test from starting on an empty sector manager.
    ASSERT_TRUE(waitUntil([] { return !SectorManager::getInstance().sector("B00011")->code.empty(); }));
    ASSERT_TRUE(waitUntil([] { return !SectorManager::getInstance().sectorName("S00930").empty(); }));

    m_selection.reset(new canvas::manager::StockSelection);
    // The configuration holds a plain pointer to the selection, so the selection is made first and
    // released last.
    m_conf.reset(new canvas::manager::UserConfManager(userFile(), m_selection.get()));
    UserSectorSaver::instance().setUserConfManager(m_conf.get());

    // Every dialog is counted. One that is not a rename dialog is accepted with 1, and a rename
    // dialog uses up the first queued answer. With one answer queued and two renames, the first
    // returns 1, the second 0, and m_dialogs is 2.
    BrowseList::setDialogRunner([this](QDialog &dialog) {
        ++m_dialogs;
        auto *rename = qobject_cast<canvas::popview::ReNameView *>(&dialog);
        if (!rename)
            return 1;
        if (m_answers.empty())
            return 0;
        // The index goes first because choosing an entry overwrites the edit text; the answer's
        // text then replaces it. A negative index leaves the current entry alone.
        if (m_answers.front().index >= 0)
            rename->combo()->setCurrentIndex(m_answers.front().index);
        rename->combo()->setEditText(m_answers.front().text);
        m_answers.erase(m_answers.begin());
        return 1;
    });
    UserSectorSaver::setNotifier([this](QWidget *, const QString &text) { m_messages.push_back(text); });
}

void BrowseSessionTest::TearDown()
{
    // A write still waiting goes to this test's file, not after its user left.
    if (UserSectorSaver::instance().isPending())
        UserSectorSaver::instance().saveNow();
    // The sector manager outlives the test, so the user's sectors are removed before the next test
    // can find them.
    SectorManager &sectors = SectorManager::getInstance();
    sectors.deleteSectors(sectors.userSectorList());
    // The timers go before the test's other objects, because their handlers hold references to the
    // dialog log and to the ShownBox of the test body.
    m_answering.reset();
    m_boxPresses.clear();
    m_expected.clear();
    // Both handlers capture this fixture and are held statically, so they would otherwise point to
    // a destroyed object.
    BrowseList::setDialogRunner(nullptr);
    UserSectorSaver::setNotifier(nullptr);
    // The saver lets go of the configuration before it is destroyed, and the configuration goes
    // before the selection it points to.
    UserSectorSaver::instance().setUserConfManager(nullptr);
    m_conf.reset();
    m_selection.reset();
    m_host.reset();
    m_mainHost.reset();
    m_main.reset();
    // The quick search is the process's; the message centre goes with the test.
    canvas::popview::KeySmartMgr::getInstance().subscribe(nullptr);
    MarketSessionTest::TearDown();
}

// The market's shares in its own order, paired with the market; indexes are left out.
std::vector<canvas::browse::StockPair> BrowseSessionTest::shares(const std::string &market) const
{
    std::vector<canvas::browse::StockPair> stocks;
    for (const kxpeer::SyntheticStock &stock : m_peer->market().stocks(market)) {
        if (!stock.index)
            stocks.emplace_back(market, stock.code);
    }
    return stocks;
}

// Returns the code of the first user sector with that name, or an empty string when there is none.
std::string BrowseSessionTest::userSectorNamed(const std::string &name) const
{
    const SectorManager &sectors = SectorManager::getInstance();
    for (const std::string &code : sectors.userSectorList()) {
        if (sectors.sectorName(code) == name)
            return code;
    }
    return std::string();
}

void BrowseSessionTest::host(const std::shared_ptr<canvas::Canvas> &canvas, const QSize &size)
{
    m_host.reset(new canvas::WidgetCanvas);
    m_host->resize(size);
    m_host->canvas()->setContent(canvas);
    m_host->canvas()->setVisible(true);
    m_host->show();
    // The host lays its content out as it is shown, as a window is before
    // anything is put in it.
    QTest::qWait(20);
}

// Returns at once; the press comes later, from the timer, while the box runs its own event loop.
// seen is held by reference and must live until then.
void BrowseSessionTest::pressInNextBox(ShownBox &seen, const QString &button)
{
    m_expected.push_back(
        std::make_unique<ModalGuard::Expected>(canvas::popview::MessageBoxView::staticMetaObject, 1));
    m_boxPresses.push_back(std::make_unique<QTimer>());
    QTimer *timer = m_boxPresses.back().get();
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, button] {
        auto *box = qobject_cast<canvas::popview::MessageBoxView *>(QApplication::activeModalWidget());
        // No message box is up yet, so the timer keeps polling every 10 ms.
        if (!box)
            return;
        // Stopped before anything is sent, so one call answers one box.
        timer->stop();
        seen.shown = box->isVisible();
        seen.size = box->size();
        QPoint at(-1, -1);
        for (const canvas::CanvasPtr &child : box->contentPanel()->children()) {
            auto shown = std::dynamic_pointer_cast<canvas::button::Button>(child);
            // Buttons without text are neither recorded nor pressed. If two share the wanted text,
            // the later one is pressed.
            if (!shown || shown->text().isEmpty())
                continue;
            seen.buttons.push_back(shown->text());
            if (shown->text() == button)
                at = shown->geometry().center();
        }
        if (box->bodyPanel() && !box->bodyPanel()->children().empty()) {
            if (auto text = std::dynamic_pointer_cast<canvas::button::CheckButton>(
                    box->bodyPanel()->children().front()))
                seen.text = text->text();
        }
        // A box without that button is closed as the Escape key would.
        if (at.x() < 0) {
            box->done(0);
            return;
        }
        // Button geometry is in the coordinates of the canvas widget, so the event goes to that
        // widget and not to the box.
        QWidget *host = box->widgetCanvas();
        QMouseEvent press(QEvent::MouseButtonPress, at, host->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(host, &press);
    });
    timer->start(10);
}

namespace {

// The centre of the first button of the pop-up's content with that text, in
// its host's coordinates; (-1, -1) when there is none.
QPoint buttonAt(canvas::popview::PopView &dialog, const QString &text)
{
    for (const canvas::CanvasPtr &child : dialog.contentPanel()->children()) {
        auto button = std::dynamic_pointer_cast<canvas::button::Button>(child);
        if (button && button->text() == text)
            return button->geometry().center();
    }
    return QPoint(-1, -1);
}

void clickAt(QWidget *host, const QPoint &at)
{
    // The press may close the dialog and destroy its host. The guarded pointer turns null in that
    // case, and the release is not sent.
    QPointer<QWidget> alive(host);
    QMouseEvent press(QEvent::MouseButtonPress, at, host->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(host, &press);
    if (!alive)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, at, host->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(host, &release);
}

// The text of the first body child if it is a CheckButton, otherwise an empty string.
QString bodyText(canvas::popview::PopView &box)
{
    if (!box.bodyPanel() || box.bodyPanel()->children().empty())
        return QString();
    auto text = std::dynamic_pointer_cast<canvas::button::CheckButton>(box.bodyPanel()->children().front());
    return text ? text->text() : QString();
}

} // namespace

// Answers a known series of dialogs, one step each, and logs what it met. A step's text is the new
// name for a name dialog and the button to press for a message box. The log is emptied first, so
// it covers the latest call only.
void BrowseSessionTest::answerInTurn(std::vector<DialogStep> steps)
{
    m_dialogLog.clear();
    int names = 0;
    // The guard is told the number of each kind: three steps with one name dialog expect one
    // ReNameView and two MessageBoxViews.
    for (const DialogStep &step : steps)
        names += step.nameDialog ? 1 : 0;
    m_expected.push_back(
        std::make_unique<ModalGuard::Expected>(canvas::popview::ReNameView::staticMetaObject, names));
    m_expected.push_back(std::make_unique<ModalGuard::Expected>(
        canvas::popview::MessageBoxView::staticMetaObject, int(steps.size()) - names));
    m_answering.reset(new QTimer);
    std::vector<QString> &log = m_dialogLog;
    // The handler owns its copy of the steps and shortens it from tick to tick, which is why it is
    // mutable.
    QObject::connect(m_answering.get(), &QTimer::timeout, [steps, &log]() mutable {
        auto *dialog = qobject_cast<canvas::popview::PopView *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        auto *rename = qobject_cast<canvas::popview::ReNameView *>(dialog);
        auto *box = qobject_cast<canvas::popview::MessageBoxView *>(dialog);
        const QString met = rename ? QStringLiteral("name:") : QStringLiteral("box:") + bodyText(*dialog);
        // A dialog out of turn is logged and closed with 0, but its step is not used up, so the
        // next dialog is compared with the same step.
        if (steps.empty() || steps.front().nameDialog != (rename != nullptr) || (!rename && !box)) {
            log.push_back(QStringLiteral("unexpected:") + met);
            dialog->done(0);
            return;
        }
        // Copied before the erase, which would leave a reference to the front dangling.
        const DialogStep step = steps.front();
        steps.erase(steps.begin());
        if (rename) {
            // Typed as a user types: all of the field's text selected, then
            // the new text, through the field's own key handling.
            QLineEdit *field = rename->combo()->lineEdit();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            // The whole text travels in one key event, so it need not match any keys. The log
            // takes the field's content afterwards and so shows what the field accepted, not what
            // was sent.
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, step.text, Qt::NoModifier);
            log.push_back(met + field->text());
        } else {
            log.push_back(met);
        }
        // A name dialog is always confirmed, while a message box gets the button its step names.
        const QPoint at = buttonAt(*dialog, rename ? QStringLiteral("确定") : step.text);
        if (at.x() < 0) {
            // Added to the entry just logged, so one dialog still makes one entry.
            log.back() += QStringLiteral(" (no such button)");
            dialog->done(0);
            return;
        }
        clickAt(dialog->widgetCanvas(), at);
    });
    m_answering->start(10);
}

// The file lies in the logged-in user's own folder, so login() must have come first.
QString BrowseSessionTest::userFile() const
{
    return QDir(m_user->getUserPath()).filePath(QStringLiteral("index_user.xml"));
}

} // namespace kxtest
