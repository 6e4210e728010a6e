/*
 * Checks the size and life of a tip, and the layout, links and dragging of a notice. For a tip,
 * setTip returns the size that the caller passes on to showAt. The Notice fixture redirects URL
 * opening to a recorder before it shows its view, so a press on the text can be judged by what was
 * recorded. Mouse input goes straight to the widget canvas as events, and the view is expected to
 * react to the press without a release.
 */
#include "canvas/popview/NoticeView.h"
#include "canvas/popview/TipView.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include "CanvasFixtures.h"
#include "canvas/BarCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/button/CheckButton.h"
#include "canvas/button/TxtCanvas.h"
#include "canvas/skin/DrawingUtils.h"
#include "support/SignalWaiter.h"

namespace {

using canvas::popview::NoticeView;
using canvas::popview::TipView;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

TEST(TipViewTest, SizeFollowsTheTitleAndTheLinesOfTheText)
{
    TipView tip;
    tip.layout();
    // The expected sizes are computed from the font of the running system, so the test doesn't
    // depend on which font is installed.
    const int L = utils::fontHeight(15);
    const auto width = [](const char *text) { return utils::textWidth(15, QString::fromUtf8(text)); };

    // An empty text still takes the height of one line, and the title alone sets the width.
    EXPECT_EQ(tip.setTip(QString::fromUtf8("提示!"), QString()), QSize(width("提示!") + 11, L + 6 + 37));
    EXPECT_EQ(tip.titleButton()->text(), QString::fromUtf8("提示!"));

    const QString lines = QString::fromUtf8("第一行\r\n\r\n第三行较长的一行");
    // The blank line in the middle counts, so there are three lines of L + 6 each. The width now
    // comes from the longest text line, as it is wider than the title.
    EXPECT_EQ(tip.setTip(QString::fromUtf8("标题"), lines),
              QSize(width("第三行较长的一行") + 11, 3 * (L + 6) + 37));
    EXPECT_EQ(tip.textButton()->text(), lines);

    // The reverse case: the title is wider than the text and sets the width.
    const std::string longTitle = "一个比所有行都宽得多的提示标题";
    EXPECT_EQ(tip.setTip(longTitle, std::string("短")).width(), width(longTitle.c_str()) + 11);
}

TEST(TipViewTest, ShowAtPlacesTheTipAndClosingDeletesIt)
{
    QPointer<TipView> tip = new TipView;
    tip->layout();
    const QSize size = tip->setTip(QString::fromUtf8("提示!"), QString::fromUtf8("第一行\r\n第二行"));
    tip->showAt(QRect(QPoint(100, 80), size));
    tip->showAndRaise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tip, kxtest::kEventTimeoutMs));
    EXPECT_EQ(tip->geometry(), QRect(QPoint(100, 80), size));
    // Framed skin with transparent corners: masked.
    EXPECT_FALSE(tip->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(tip->mask().contains(QPoint(size.width() / 2, size.height() / 2)));
    // The text canvas fills the body below the title strip.
    EXPECT_EQ(tip->textButton()->geometry().top(), 29);
    tip->slotDestory();
    // Runs the pending release, without which the pointer could still be set here.
    kxtest::processReleases();
    EXPECT_TRUE(tip.isNull());
}

// Records the URLs the desktop would open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public slots:
    // The URL handler is registered by this method's name, so it has to stay a slot that takes a
    // QUrl.
    void open(const QUrl &url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

// Shows a fresh notice for each test, with its own recorder of opened URLs.
class Notice : public testing::Test
{
protected:
    void SetUp() override
    {
        // The schemes that must not open are caught too: a link that slips through is then
        // recorded and doesn't reach the desktop.
        for (const char *scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        notice = new NoticeView;
        notice->layout();
        notice->showAt(QRect(200, 150, 320, 220));
        notice->showAndRaise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(notice, kxtest::kEventTimeoutMs));
    }
    void TearDown() override
    {
        // The recorder goes away with the fixture, so its registrations are removed first.
        for (const char *scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(scheme);
        // A test may have closed the notice already; the QPointer is then null and the delete does
        // nothing.
        delete notice;
    }

    // Presses the middle of the text. sendEvent returns after the handlers have run, so the
    // recorder can be read straight away.
    void pressText()
    {
        const QPoint at = notice->textCanvas()->geometry().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, notice->widgetCanvas()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(notice->widgetCanvas(), &press);
    }

    UrlRecorder recorder;
    QPointer<NoticeView> notice;
};

TEST_F(Notice, TheTextLiesBelowTheBarAndTheCloseAreaStaysReachable)
{
    notice->setNotice("公告", "今日沪深两市休市。", "", "\r\n");
    EXPECT_EQ(notice->bar()->lines().at(0).text, QString::fromUtf8("公告"));
    const QRect text = notice->textCanvas()->geometry();
    EXPECT_EQ(text.top(), 43);
    EXPECT_EQ(text.left(), 2);
    // The last column is width - 1, so at least one column at the right edge stays free of text.
    EXPECT_LT(text.right(), notice->widgetCanvas()->width() - 1);
    EXPECT_EQ(notice->bar()->geometry().height(), 35);

    // A press in the top-right corner closes the notice.
    const QPoint corner(notice->widgetCanvas()->width() - 10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, corner, notice->widgetCanvas()->mapToGlobal(corner),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(notice->widgetCanvas(), &press);
    // Closing hides the notice at once, while its deletion comes later.
    EXPECT_FALSE(notice->isVisible());
    // Freed once the press's handler is over.
    EXPECT_TRUE(kxtest::waitUntil([this] { return notice.isNull(); }));
}

TEST_F(Notice, OnlyWebLinksAreOpened)
{
    // With an empty link, a press on the text opens nothing.
    notice->setNotice("公告", "点击查看详情", "", "");
    pressText();
    EXPECT_TRUE(recorder.urls.isEmpty());

    struct Case
    {
        const char *link;
        const char *opened;
    };
    const Case cases[] = {
        {"www.example.com/notice", "http://www.example.com/notice"},
        {"https://example.com/a?b=1", "https://example.com/a?b=1"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        recorder.urls.clear();
        notice->setNotice("公告", "点击查看详情", c.link, "");
        pressText();
        if (c.opened) {
            // Stops the test here if nothing was recorded, as front() needs a non-empty list.
            ASSERT_EQ(recorder.urls.size(), 1);
            EXPECT_EQ(recorder.urls.front(), QUrl(QString::fromUtf8(c.opened)));
        } else {
            EXPECT_TRUE(recorder.urls.isEmpty());
        }
    }
}

TEST_F(Notice, DraggingTheBarMovesTheNoticeBothWays)
{
    const QPoint start = notice->pos();
    QWidget *host = notice->widgetCanvas();
    // A point inside the bar, which is 35 high.
    const QPoint onBar(100, 15);
    QMouseEvent press(QEvent::MouseButtonPress, onBar, host->mapToGlobal(onBar), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host, &press);
    // A move reports no button of its own; the held left button in the buttons argument is what
    // makes it a drag.
    QMouseEvent move(QEvent::MouseMove, onBar + QPoint(-30, 40), host->mapToGlobal(onBar + QPoint(-30, 40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host, &move);
    // The offset is negative on one axis and positive on the other, so both directions are covered
    // by one move.
    EXPECT_EQ(notice->pos(), start + QPoint(-30, 40));
}

} // namespace

#include "TipNoticeViewTest.moc"
