// kxterminal-shell: the login dialog (idle, counting down, after a refused
// login), both tabs of its settings, the main window with its panel, two
// timeline bubbles, the reconnect box, the box that tells what a close could
// not save and the saving notice, into PNG files in the folder given as the
// only argument (scripts/screenshots.sh). The services
// run over a copy of the build's runtime tree, without a server.
#include <cerrno>
#include <cstdio>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/MainWidget.h"
#include "app/SaveFailureBox.h"
#include "canvas/CanvasApplication.h"
#include "canvas/manager/LoginManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/popview/BubbleView.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/NoticeView.h"
#include "peers/HttpPeer.h"
#include "support/SignalWaiter.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/SaveFailures.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/quote/QuoteValues.h"
#include "ui/view/loginview/LoginSetting.h"
#include "ui/view/loginview/LoginView.h"
#include "support/ScreenShooter.h"
#include "KxTestPaths.h"

namespace {

using ui::view::loginview::LoginView;

// Points at the ScreenShooter that lives in main and is set before the first picture. Being at
// namespace scope, it can be reached by the timer's lambda below, which captures nothing.
kxtest::ScreenShooter *shooter = nullptr;

// The caller owns the view and deletes it after its picture. The QPointer turns null should the
// view go by itself, so that a later delete of data() does nothing. The outcome of the wait is not
// looked at: a view that is not exposed in time is returned all the same.
QPointer<LoginView> openLogin(bool atStartup)
{
    QPointer<LoginView> view = new LoginView(atStartup, nullptr);
    view->setGeometry(QRect(QPoint(60, 60), LoginView::defaultSize()));
    view->show();
    QTest::qWaitForWindowExposed(view.data(), kxtest::kEventTimeoutMs);
    return view;
}

} // namespace

int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kxterminal-shell OUTPUT_DIR\n");
        return 2;
    }
    kxtest::ScreenShooter pictures("kxterminal-shell", QString::fromLocal8Bit(argv[1]));
    shooter = &pictures;
    QTemporaryDir dir;
    // Files alone are listed, so a folder with nothing in it has no counterpart in the copy.
    // Whatever is written from here on goes to the temporary folder, which is removed at the end,
    // and the build's own tree stays as it was.
    QDirIterator it(KX_BUILD_RUNTIME_DIR, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // What follows the runtime folder's name keeps its leading slash: with a runtime folder of
        // /b/run, /b/run/config/client.ini gives /config/client.ini, which is put after the
        // temporary folder's path. This needs a runtime folder named without a slash at its end.
        const QString target = dir.path() + source.mid(QString(KX_BUILD_RUNTIME_DIR).size());
        // QFile::copy makes no folders, so the target's folder has to be there first; mkpath also
        // makes its parents and accepts one that exists.
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(source, target);
    }
    // The service host answers on the loopback; the micro-blog host is
    // nowhere.
    kxpeer::HttpPeer web;
    web.start();
    {
        // The block ends the QFile's life, which closes it, so the text is in the file before the
        // manager is made. The newline at the start keeps the section's header on a line of its
        // own even if the copied file's last line has no end.
        QFile settings(dir.path() + "/config/client.ini");
        settings.open(QIODevice::Append);
        settings.write("\n[login]\nwebHost=" + web.url(QByteArray()).toEncoded()
                       + "\nblogWebHost=http://127.0.0.1:1\n");
    }
    // The root is set before the manager is first asked for. That first call hands over the name
    // and the folder; the later ones pass nothing.
    ui::manager::PathManager::getInstance().setRoot(dir.path());
    ui::manager::Manager::instance({"kxterminal", dir.path()});

    {
        QPointer<LoginView> idle = openLogin(false);
        shooter->shoot(idle, QStringLiteral("login-idle.png"));
        // The login views all open at the same place, so each is deleted before the next one is
        // shown.
        delete idle.data();
    }
    {
        QPointer<LoginView> counting = openLogin(true);
        // The longer settle lets the countdown run on before the picture is taken.
        kxtest::ScreenShooter::settle(1100);
        shooter->shoot(counting, QStringLiteral("login-counting.png"));
        bool handled = false;
        counting->slotMousePress(nullptr, handled);
        delete counting.data();
    }
    {
        // A refused login as the quote data manager reports it.
        QPointer<LoginView> failed = openLogin(false);
        failed->accountBox()->setEditText("trader");
        // The message is a local passed by address. It lives until the block ends, which is after
        // the view has been deleted.
        ui::pubdef::MsgCenterBaseData refused(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_LOGGED_OUT, nullptr, 0,
                                              0, QString::fromUtf8("帐号或密码错误，请重新输入"));
        ui::manager::Manager::instance()->msgCenter()->sendMsg(&refused);
        shooter->shoot(failed, QStringLiteral("login-failed.png"));
        delete failed.data();
    }
    {
        ui::manager::ProxyInfo proxy;
        proxy.useProxy = true;
        proxy.type = 6;
        proxy.addr = "127.0.0.1";
        proxy.port = "1080";
        // The setting is given the address of the local proxy, which is declared before it and
        // outlives it, as the setting is deleted inside this block.
        QPointer<ui::view::loginview::LoginSetting> setting = new ui::view::loginview::LoginSetting(&proxy);
        setting->setGeometry(QRect(QPoint(60, 60), ui::view::loginview::LoginSetting::defaultSize()));
        setting->show();
        QTest::qWaitForWindowExposed(setting.data(), kxtest::kEventTimeoutMs);
        kxtest::ScreenShooter::settle(600);
        shooter->shoot(setting, QStringLiteral("settings-servers.png"));
        // The same window serves both pictures: the page is changed by calling the slot, without a
        // click on the tab.
        setting->slotPageChange(0, 1);
        shooter->shoot(setting, QStringLiteral("settings-proxy.png"));
        delete setting.data();
    }
    {
        // The user is set before the main window is built. The same name stands in the
        // users/trader path of the save failures below.
        ui::manager::Manager::instance()->userContext()->setUser("trader", "secret");
        app::MainWidget window;
        window.initGeometry();
        // The fixed geometry comes after initGeometry so that it has the last word and the
        // pictures get the same size from run to run.
        window.setGeometry(0, 0, 1024, 768);
        window.show();
        QTest::qWaitForWindowExposed(&window, kxtest::kEventTimeoutMs);
        // The main panel as the first sector answer and the working quote
        // connection leave it: page 201, the greeting, the quote status.
        canvas::panel::GlobalPanel *panel = canvas::panel::GlobalPanel::instance();
        using ui::manager::toQuoteValue;
        using Texts = std::vector<std::string>;
        // Two rows keyed by block: B00001 names B00100 in its first list and has an empty second
        // one; B00100 has an empty first list and SH600000 in its second. The types are spelled
        // out so that an empty list is still passed as a list of strings.
        panel->onDailyData(0, 0,
                           {{"B00001",
                             {toQuoteValue(std::string("行业")), toQuoteValue(Texts {"B00100"}),
                              toQuoteValue(Texts {}), toQuoteValue(1)}},
                            {"B00100",
                             {toQuoteValue(std::string("银行")), toQuoteValue(Texts {}),
                              toQuoteValue(Texts {"SH600000"}), toQuoteValue(2)}}});
        ui::pubdef::MsgCenterBaseData working(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_WORKING, nullptr, 0, 0,
                                              QString::fromUtf8(ui::pubdef::kTextWorking));
        ui::manager::Manager::instance()->msgCenter()->sendMsg(&working);
        panel->repaint();
        kxtest::ScreenShooter::settle();
        shooter->shoot(&window, QStringLiteral("main-window.png"));
        // Two timeline bubbles over it, held still, their windows cut to
        // their pictures.
        canvas::popview::BubbleView::setStepInterval(1000000);
        for (const auto &entry :
             {std::make_pair("1", QPoint(200, 560)), std::make_pair("4", QPoint(330, 470))}) {
            // The bubble has the window as parent and is still a window of its own, as the cleanup
            // below finds it among the top-level widgets. Its place is therefore given in screen
            // coordinates.
            auto *bubble = new canvas::popview::BubbleView(&window);
            // setRecord comes before setGeometry because it returns the size the bubble's window
            // is cut to.
            const QSize size = bubble->setRecord({{"type", entry.first}, {"tip", "新消息"}});
            const QPoint topLeft = window.mapToGlobal(entry.second);
            bubble->setGeometry(QRect(topLeft, size));
            bubble->setStartPosition(topLeft);
            bubble->show();
        }
        kxtest::ScreenShooter::settle();
        shooter->shoot(&window, QStringLiteral("main-bubbles.png"));
        // topLevelWidgets returns a list of its own, so deleting bubbles does not disturb the
        // walk. They go before the next picture, which would otherwise show them too.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *bubble = qobject_cast<canvas::popview::BubbleView *>(widget))
                delete bubble;
        }
        // A message notice with the function-map page's answer, at the
        // panel's bottom-right.
        kxpeer::HttpPeer::Answer notice;
        notice.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/xml; charset=utf-8")));
        notice.body = QString::fromUtf8("<root><hash><status>fail</status><msg-title>小贴士</msg-title>"
                                        "<msg-info>今日盘后有新的研究报告。#XJFCD#点击查看详情</msg-info>"
                                        "<msg-url>https://www.example.com/news</msg-url>"
                                        "<msg-size>300,240</msg-size></hash></root>")
                          .toUtf8();
        // The answer is in place before the slot is called, so the request finds it; the settle
        // after it leaves time for the request and the notice.
        web.setAnswer("/soft/client/get_url", notice);
        panel->slotNono(12);
        kxtest::ScreenShooter::settle(800);
        shooter->shoot(&window, QStringLiteral("main-notice.png"));
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *view = qobject_cast<canvas::popview::NoticeView *>(widget))
                view->close();
        }
        // The reconnect box after a broken connection, shot from inside its
        // modal loop.
        QTimer::singleShot(400, [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<canvas::popview::MessageBoxView *>(widget)) {
                    if (!box->isVisible())
                        continue;
                    box->repaint();
                    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                    // With a parent, the picture takes in the parent's whole window with the box
                    // over it; without one, just the box.
                    const QRect area
                        = box->parentWidget() ? box->parentWidget()->window()->geometry() : box->geometry();
                    shooter->shoot(area, QStringLiteral("main-reconnect.png"), nullptr, 0);
                    // Ends the modal loop, which lets the sendMsg below return.
                    box->done(0);
                }
            }
        });
        ui::pubdef::MsgCenterBaseData lost(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_LOGGED_OUT, nullptr, 0, 0,
                                           QString::fromUtf8("网络中断，请重新连接"));
        ui::manager::Manager::instance()->msgCenter()->sendMsg(&lost);
        // Twice the timer's 400, so it has fired before the next boxes open. Firing later, it
        // would find one of those, save it as the reconnect picture and close it.
        kxtest::ScreenShooter::settle(800);
        // The boxes a close and a switch of account on a full disk ask with,
        // and a close's where the pages were written but their folder could
        // not be synced.
        const struct
        {
            // Each row is one picture. The moment also decides how many failures are listed, and
            // inPlace picks the error of the first.
            app::SaveFailureMoment moment;
            bool inPlace;
            const char *file;
        } boxes[] = {{app::SaveFailureMoment::End, false, "main-save-failed.png"},
                     {app::SaveFailureMoment::Switch, false, "main-save-failed-switch.png"},
                     {app::SaveFailureMoment::End, true, "main-save-unconfirmed.png"}};
        for (const auto &shown : boxes) {
            const bool atTheEnd = shown.moment == app::SaveFailureMoment::End;
            client2::kxlib::FileWriteError full;
            full.code = ENOSPC;
            client2::kxlib::FileWriteError inPlace;
            inPlace.code = EACCES;
            inPlace.inPlace = true;
            // Does nothing and adds no failure to the list it is given: the boxes are only shown
            // here, and no file is written again.
            const auto written = [](ui::manager::SaveFailures &) {};
            ui::manager::SaveFailures failures;
            failures.add(QString::fromUtf8(canvas::manager::UserConfManager::kSavedWhat),
                         dir.path() + "/users/trader/index_user.xml", shown.inPlace ? inPlace : full,
                         written);
            // A close lists login.xml as well, always with the full disk. The third row thus shows
            // index_user.xml with EACCES in place and login.xml with ENOSPC, while the switch of
            // account shows index_user.xml alone.
            if (atTheEnd)
                failures.add(QString::fromUtf8(canvas::manager::LoginManager::kSavedWhat),
                             dir.path() + "/users/login.xml", full, written);
            QPointer<canvas::popview::MessageBoxView> box
                = app::newSaveFailureBox(&window, failures, dir.path(), shown.moment);
            box->showAndRaise();
            QTest::qWaitForWindowExposed(box.data(), kxtest::kEventTimeoutMs);
            box->repaint();
            kxtest::ScreenShooter::settle(200);
            // The window's area is shot, not the box, as the box is a separate window lying over
            // it.
            shooter->shoot(window.geometry(), QString::fromLatin1(shown.file), nullptr, 0);
            delete box.data();
        }
        // The saving notice, held until it is on the screen: the save would
        // otherwise close the window first.
        window.setNoticeDelayMs(60000);
        window.slotOut();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<canvas::popview::MessageBoxView *>(widget)) {
                QTest::qWaitForWindowExposed(box, kxtest::kEventTimeoutMs);
                box->repaint();
            }
        }
        kxtest::ScreenShooter::settle(200);
        const QRect area = window.geometry();
        shooter->shoot(area, QStringLiteral("main-saving.png"), nullptr, 0);
    }
    // The main window went with the block above, so it is gone before the manager is released; the
    // web peer and the temporary folder last until main returns.
    ui::manager::Manager::release();
    // A picture that could not be written gives 1, apart from the 2 of a missing argument.
    return shooter->allWritten() ? 0 : 1;
}
