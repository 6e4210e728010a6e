// kxterminal-pages: the real program against kx-quote-server (run as a
// child): the login dialog, then, logged in, every page kind of the page
// table with the market's data, the browse and the money-flow windows, into
// PNG files in the folder given as the only argument (scripts/screenshots.sh).
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "QuoteServerChild.h"
#include "app/MyApp.h"
#include "app/Startup.h"
#include "canvas/EditCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/index/BaseBar.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "support/SignalWaiter.h"
#include "ui/view/loginview/LoginView.h"
#include "support/ScreenShooter.h"
#include "KxTestPaths.h"

namespace {

using canvas::panel::BasePanel;
using canvas::panel::GlobalPanel;
using kxtest::waitUntil;

// Points at the ScreenShooter on main's stack. The pre-routine and timer callbacks take no
// arguments, so the free functions find it here. It is null until main sets it, which must happen
// before the application runs.
kxtest::ScreenShooter *shooter = nullptr;

// Sends the click to the child widget under the global point, in that child's own coordinates.
// Where no child lies there, the window itself gets it. The pointer is moved to the spot before
// the press.
void click(QWidget *window, const QPoint &global)
{
    QWidget *target = window->childAt(window->mapFromGlobal(global));
    if (!target)
        target = window;
    const QPoint at = target->mapFromGlobal(global);
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
}

// Whether a grid under canvas still flashes the cells an answer changed.
bool flashing(const std::shared_ptr<canvas::Canvas> &canvas)
{
    // A null canvas counts as not flashing, so a wait on a panel that does not exist ends at once.
    if (!canvas)
        return false;
    if (dynamic_cast<canvas::grid::GridCtrl *>(canvas.get())
        && canvas->testFlag(canvas::grid::GridCtrl::FlagRedrawPending))
        return true;
    // The search goes depth first and stops at the first grid with its redraw pending, however
    // deep it sits.
    for (const auto &child : canvas->children())
        if (flashing(child))
            return true;
    return false;
}

// Switches the main panel to a page, gives it the stock and waits for its main chart to have data.
// Both waits are bounded at 5 and 15 seconds and their outcome is not checked, so after a time-out
// the caller gets the page as it stands.
std::shared_ptr<BasePanel> show(int pageId, const std::string &market, const std::string &code)
{
    GlobalPanel *panel = GlobalPanel::instance();
    canvas::manager::StockSelection::getInstance().setStock(pageId < 200 ? 1000 : 1, market, code);
    // The id splits into a group and an index within it: 203 gives group 200 and index 3, 100
    // gives group 100 and index 0.
    panel->pageGroup(pageId - pageId % 100).setCurrentIndex(pageId % 100);
    panel->slotPageNotify(0, pageId - pageId % 100);
    auto page = panel->currentPage();
    page->setStock(0, {market, code});
    waitUntil([&] { return !page->pendingActivation(); }, 5000);
    waitUntil([&] { return !page->mainChart()->getMainIndex()->getDataSet(0).results.empty(); }, 15000);
    return page;
}

// A click on the period bar's item of the period.
void choosePeriod(const std::shared_ptr<BasePanel> &page, int id)
{
    const auto bar = page->periodBar();
    const int at = bar->indexOfId(id);
    QWidget *host = bar->hostWidget();
    // With no such period on the bar, or no host widget, the page keeps its period and the
    // caller's shot is still taken.
    if (at < 0 || !host)
        return;
    // The item's rectangle is in the host's coordinates, hence the mapping to global ones that
    // click expects.
    click(host->window(), host->mapToGlobal(bar->items()[std::size_t(at)].getRect().center()));
    waitUntil([&] { return bar->currentId() == id; }, 5000);
    // The bar's current id says only that the period was chosen, so a fixed pause gives the chart
    // time to follow.
    QTest::qWait(500);
}

// Where Qt delivers a typed key: the keyboard's grabber (the open quick
// search's input), else the focus.
QWidget *keyTarget(QWidget *fallback)
{
    if (QWidget *grabber = QWidget::keyboardGrabber())
        return grabber;
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus : fallback;
}

// What a new user meets first: a code typed on the main window opens the
// quick search with it, at the window's size, centred on the screen.
void shootQuickSearch(QWidget *main, const QSize &size, const QString &name)
{
    // On a free area of 1920x1080 at the origin, a 1024x768 window lands at 448,156. A window
    // larger than the area hangs over its edges evenly.
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(QApplication::primaryScreen()->availableGeometry().center());
    main->setGeometry(frame);
    main->activateWindow();
    QTest::qWait(600);
    // The receiver is looked up again for each key: the first one opens the quick search, and the
    // rest must go to its input instead of the main window.
    for (const char key : std::string("600"))
        QTest::keyClick(keyTarget(main), key);
    QTest::qWait(300);
    QTest::keyClick(keyTarget(main), Qt::Key_Down);
    shooter->shoot(main->frameGeometry(), name, main, 400);
    // Escape goes to whatever holds the keyboard now, so that the search does not stay open into
    // the next size or page.
    QTest::keyClick(keyTarget(main), Qt::Key_Escape);
}

// Expects to be logged in with the first page showing data, since its first shot is taken without
// switching pages.
void shootPages()
{
    QWidget *main = app::MyApp::mainWidget();
    shooter->shoot(main, QStringLiteral("page-201-index-intraday.png"), 400);
    // Kept because shootQuickSearch leaves the window at the last size it was given; restoring it
    // gives the page shots below the starting size.
    const QRect normal = main->geometry();
    // The default size, the wide and the 5:4 laptop screens, 1080p.
    for (const QSize &size : {QSize(1024, 768), QSize(1366, 768), QSize(1280, 1024), QSize(1920, 1080)}) {
        shootQuickSearch(main, size,
                         QStringLiteral("main-%1x%2-quick-search.png").arg(size.width()).arg(size.height()));
    }
    main->setGeometry(normal);
    struct Shot
    {
        int pageId;
        const char *market;
        const char *code;
        const char *name;
    };
    // The name is the stem of the picture's file. Minute-bar pages yield two files, as
    // page-102-minute-bars.png and page-102-minute-bars-5.png, the others one.
    for (const Shot &shot :
         {Shot {100, "SH", "600000", "page-100-real-time"},
          Shot {102, "SH", "600000", "page-102-minute-bars"}, Shot {101, "SH", "600000", "page-101-day-bars"},
          Shot {200, "SH", "000001", "page-200-index-seconds"},
          Shot {201, "SH", "000300", "page-201-other-index"},
          Shot {203, "SH", "000001", "page-203-index-minute-bars"},
          Shot {202, "SH", "000001", "page-202-index-day-bars"}}) {
        auto page = show(shot.pageId, shot.market, shot.code);
        const bool minuteBars = shot.pageId == 102 || shot.pageId == 203;
        if (minuteBars)
            choosePeriod(page, 61);
        shooter->shoot(main, QString::fromUtf8(shot.name) + ".png", 400);
        // The minute-bar pages at five minutes too.
        if (minuteBars) {
            choosePeriod(page, 65);
            shooter->shoot(main, QString::fromUtf8(shot.name) + "-5.png", 400);
            // Put back so that the five-minute choice does not outlast this page's shots.
            choosePeriod(page, 61);
        }
    }
    auto page = show(100, "SH", "600000");
    page->slotBrowseShow(0);
    QTest::qWait(1500);
    // The list flashes what its answers filled for a few seconds: the shot
    // waits for the flash to fade, or it caught one of its steps by chance.
    waitUntil([] { return !flashing(BasePanel::browseWindowPanel()); }, 15000);
    shooter->shoot(main, QStringLiteral("page-100-browse.png"), 400);
    page->slotMagicShow(0);
    QTest::qWait(1500);
    shooter->shoot(main, QStringLiteral("page-100-money-flow.png"), 400);
    // The browse window is unchecked only here, after the money-flow shot.
    page->setBrowseChecked(false);
    page->slotMagicShow(0);
}

// Looks for the login dialog every 50 ms, as the program creates it in its own time. Once it is
// exposed, the handler logs in through mouse and keys and hands over to a second poll for the main
// window.
void logInWhenShown()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *login = qobject_cast<ui::view::loginview::LoginView *>(widget);
            if (!login || !login->isVisible()
                || !QTest::qWaitForWindowExposed(login, kxtest::kEventTimeoutMs))
                continue;
            poll->deleteLater();
            QTest::mouseClick(login->accountBox(), Qt::LeftButton); // stops the countdown
            shooter->shoot(login, QStringLiteral("login.png"), 400);
            QLineEdit *account = login->accountBox()->lineEdit();
            // Selecting all and deleting clears an account already filled in, which the typed name
            // would otherwise join.
            account->selectAll();
            QTest::keyClick(account, Qt::Key_Backspace);
            QTest::keyClicks(account, "trader");
            QTest::mouseClick(login->passwordEdit(), Qt::LeftButton);
            QTest::keyClicks(login->passwordEdit(), "secret");
            shooter->shoot(login, QStringLiteral("login-typed.png"), 400);
            click(login, login->loginButton()->globalRect().center());
            auto *mainPoll = new QTimer(qApp);
            QObject::connect(mainPoll, &QTimer::timeout, [mainPoll] {
                QWidget *main = app::MyApp::mainWidget();
                // Each of these may still be missing just after the login. The code below uses
                // them unchecked, so the poll goes on until all are there.
                if (!main || !main->isVisible() || !GlobalPanel::instance()
                    || !GlobalPanel::instance()->currentPage())
                    return;
                mainPoll->deleteLater();
                // Put off to a later turn of the event loop, so that the long run, with its own
                // waits, does not happen inside the poll's timeout handler.
                QTimer::singleShot(0, [] {
                    QWidget *main = app::MyApp::mainWidget();
                    QTest::qWaitForWindowExposed(main, kxtest::kEventTimeoutMs);
                    auto first = GlobalPanel::instance()->currentPage();
                    waitUntil(
                        [&] { return !first->mainChart()->getMainIndex()->getDataSet(0).results.empty(); },
                        15000);
                    shootPages();
                    main->close();
                });
            });
            mainPoll->start(50);
            return;
        }
    });
    poll->start(50);
}

// Runs while the application object is being constructed, before any window exists; the zero timer
// delays the work until events are processed.
void startShooting()
{
    QTimer::singleShot(0, logInWhenShown);
}

} // namespace

// Prepares a temporary data folder and a server, then runs the real program in this process.
// Returns 2 without an argument, and 1 when the server does not start, the program fails or a
// picture was not written.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kxterminal-pages OUTPUT_DIR\n");
        return 2;
    }
    kxtest::ScreenShooter pictures("kxterminal-pages", QString::fromLocal8Bit(argv[1]));
    shooter = &pictures;
    QTemporaryDir dir;
    QDirIterator it(KX_BUILD_RUNTIME_DIR, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The path below the runtime folder is kept, so config/client.ini there becomes
        // config/client.ini in the temporary folder. Its folder is made first, as QFile::copy
        // creates none.
        const QString target = dir.path() + source.mid(QString(KX_BUILD_RUNTIME_DIR).size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(source, target);
    }
    // Declared after dir and so destroyed before it: the server has ended when its data folder is
    // removed.
    kxtest::QuoteServer server;
    if (!server.start(dir.path())) {
        std::fprintf(stderr, "kxterminal-pages: kx-quote-server did not start\n");
        return 1;
    }
    // An hour into the session, so the charts have a past.
    for (int i = 0; i < 360; ++i)
        server.push();
    QFile servers(dir.path() + "/config/servers.xml");
    servers.open(QIODevice::ReadOnly);
    QByteArray list = servers.readAll();
    servers.close();
    // The server picks a free port at its start, so the client's list can be corrected only now.
    list.replace("port=\"9610\"", "port=\"" + QByteArray::number(server.port()) + "\"");
    servers.open(QIODevice::WriteOnly | QIODevice::Truncate);
    servers.write(list);
    servers.close();
    QFile settings(dir.path() + "/config/client.ini");
    // Appended, so the settings copied from the runtime folder stay. Both web hosts name the local
    // machine, which keeps those requests off the network.
    settings.open(QIODevice::Append);
    settings.write("\n[login]\nwebHost=http://127.0.0.1:1\nblogWebHost=http://127.0.0.1:1\n");
    settings.close();

    // Must be registered before runKxterminal creates the application object, as Qt calls such
    // routines from its constructor.
    qAddPreRoutine(startShooting);
    QByteArray program("kxterminal");
    // Named buffers, because argv needs writable characters that last as long as the program runs.
    QByteArray data = dir.path().toLocal8Bit();
    char *args[] = {program.data(), data.data(), nullptr};
    int count = 2;
    const int result = app::runKxterminal(count, args);
    return result == 0 && shooter->allWritten() ? 0 : 1;
}
