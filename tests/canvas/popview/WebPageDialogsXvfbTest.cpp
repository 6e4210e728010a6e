// What a web pop-up's page asks of its user (alert, confirm, prompt) comes
// in the program's own boxes, clicked and typed through the X server under a
// window manager, and goes back to the page's script. While the program's
// end asks (the window gate shut) none comes up: the page gets a cancel's
// answer at once, and nothing covers the end's box.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWebFrame>
#include <QWebView>
#include <QWidget>

#include "CanvasFixtures.h"
#include "DesktopInput.h"
#include "canvas/WindowGate.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/ReNameView.h"
#include "canvas/popview/WebAllowList.h"
#include "canvas/popview/WebView.h"
#include "peers/HttpPeer.h"
#include "support/SignalWaiter.h"

namespace {

using canvas::popview::MessageBoxView;
using canvas::popview::PopView;
using canvas::popview::ReNameView;
using canvas::popview::WebAllowList;
using canvas::popview::WebView;
using kxpeer::HttpPeer;
using kxtest::DesktopEnvironment;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Three buttons side by side, each asking once and writing the answer into
// the page's title.
const char kPage[]
    = "<style>button{position:absolute;top:20px;width:120px;height:60px}</style>"
      "<button style=\"left:10px\" onclick=\"alert('提醒:\\n页面的话');"
      "document.title='alerted '+(++window.alerts)\">alert</button>"
      "<button style=\"left:150px\" onclick=\"document.title='confirm '+confirm('继续吗?')\">"
      "confirm</button>"
      "<button style=\"left:290px\" onclick=\"document.title='prompt '+prompt('名称','旧名')\">"
      "prompt</button><script>window.alerts=0;</script>";

class WebPageDialogsXvfbTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_web.start());
        m_web.setAnswer("/ask.html", HttpPeer::pageAnswer(kPage));
        WebAllowList allowed;
        allowed.addOrigin(m_web.url("/").toString());
        WebAllowList::setShared(allowed);
        m_anchor.setGeometry(40, 40, 700, 500);
        m_anchor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_anchor, kxtest::kEventTimeoutMs));
    }
    void TearDown() override
    {
        canvas::WindowGate::open();
        WebAllowList::setShared(WebAllowList());
    }

    // A press on a button of the page, as a hand gives it.
    static void press(WebView &web, int button)
    {
        QWebView *view = web.mainView();
        DesktopEnvironment::input().click(view->mapToGlobal(QPoint(70 + 140 * button, 50)));
    }
    static QString titleOf(WebView &web) { return web.mainView()->page()->mainFrame()->title(); }

    HttpPeer m_web;
    QWidget m_anchor;
};

TEST_F(WebPageDialogsXvfbTest, APagesQuestionsComeInTheProgramsBoxesAndNoneWhileTheEndAsks)
{
    QPointer<WebView> web = new WebView(false, &m_anchor);
    auto expectTitle = [&](const QString &title) {
        if (!waitUntil([&] { return web && titleOf(*web) == title; }))
            ADD_FAILURE() << "the page's title is \"" << (web ? titleOf(*web).toStdString() : "")
                          << "\", not \"" << title.toStdString() << "\"";
    };
    QString alertText;
    QString promptTitle;
    // Each step answers the pop-up running modally then: the web pop-up (its
    // page pressed) or the box its page asked with.
    kxtest::ModalAnswerer answerer;
    answerer.start({
        [&](PopView &) { press(*web, 0); },
        [&](PopView &box) {
            auto *message = qobject_cast<MessageBoxView *>(&box);
            alertText = message ? message->text() : QStringLiteral("not a message box");
            kxtest::clickButton(box, QString::fromUtf8("确定"));
        },
        [&](PopView &) {
            expectTitle("alerted 1");
            press(*web, 1);
        },
        [&](PopView &box) { kxtest::clickButton(box, QString::fromUtf8("确定")); },
        [&](PopView &) {
            expectTitle("confirm true");
            press(*web, 1);
        },
        [&](PopView &box) { kxtest::pressEscape(box); },
        [&](PopView &) {
            expectTitle("confirm false");
            press(*web, 2);
        },
        [&](PopView &box) {
            auto *name = qobject_cast<ReNameView *>(&box);
            promptTitle = name ? QStringLiteral("asked") : QStringLiteral("not a name dialog");
            kxtest::typeAndReturn(box, "abc");
        },
        [&](PopView &) {
            expectTitle("prompt abc");
            press(*web, 2);
        },
        [&](PopView &box) { kxtest::pressEscape(box); },
        [&](PopView &pop) {
            expectTitle("prompt null");
            // The end begins: the page's questions get a cancel's answer
            // at once, and no window comes up.
            canvas::WindowGate::shut();
            press(*web, 1);
            expectTitle("confirm false");
            press(*web, 2);
            expectTitle("prompt null");
            press(*web, 0);
            expectTitle("alerted 2");
            int visible = 0;
            for (QWidget *window : QApplication::topLevelWidgets())
                visible += window->isVisible() && window != &pop && window != &m_anchor ? 1 : 0;
            EXPECT_EQ(visible, 0) << "a window came up while the end asks";
            canvas::WindowGate::open();
            kxtest::pressEscape(pop);
        },
    });
    web->load(m_web.url("/ask.html").toString(), QSize(450, 200), &m_anchor, 4);
    ASSERT_TRUE(waitUntil([&] { return answerer.pending() == 0 && web && !web->isVisible(); }))
        << answerer.pending() << " steps left";
    EXPECT_EQ(alertText, QString::fromUtf8("提醒:\r\n页面的话"));
    EXPECT_EQ(promptTitle, QStringLiteral("asked"));
    delete web.data();
}

} // namespace
