#include "canvas/TitleCanvas.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>

#include "CanvasFixtures.h"
#include "canvas/BarCanvas.h"

namespace {

using canvas::BarCanvas;
using canvas::TitleCanvas;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

class TitleBar : public testing::Test
{
protected:
    void SetUp() override
    {
        bar = std::make_shared<TitleCanvas>();
        bar->layout();
        bar->setText(QString::fromUtf8("Kovex 行情"), -1, 0, Qt::AlignLeft | Qt::AlignVCenter);
        hosted.place(bar, QRect(0, 0, 400, 30));
    }

    std::shared_ptr<canvas::button::Button> buttonAt(std::size_t index) const
    {
        return std::dynamic_pointer_cast<canvas::button::Button>(bar->children().at(index));
    }

    kxtest::HostedPanel hosted {QSize(400, 200)};
    std::shared_ptr<TitleCanvas> bar;
};

TEST_F(TitleBar, WindowButtonsLineUpFromTheRightEdge)
{
    // 20-pixel buttons at factor 1.0: offset 2, gap 5.
    ASSERT_EQ(bar->children().size(), 3u);
    struct Case
    {
        std::size_t index;
        int left;
        int action;
    };
    const Case cases[] = {{0, 399 - 22, TitleCanvas::Close},
                          {1, 399 - 47, TitleCanvas::Maximise},
                          {2, 399 - 72, TitleCanvas::Minimise}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(bar->children()[c.index]->geometry(), QRect(c.left, 14 - 10, 20, 20));
        EXPECT_EQ(bar->buttonActions()[c.index], c.action);
    }
    EXPECT_EQ(bar->buttonsRect(), QRect(QPoint(399 - 72, 0), QPoint(399 - 3, 29)));
    auto empty = std::make_shared<TitleCanvas>();
    empty->setGeometry(QRect(0, 0, 100, 30));
    EXPECT_EQ(empty->buttonsRect(), QRect(99, 0, 0, 30));
}

TEST_F(TitleBar, MaximiseTurnsIntoRestoreAndBack)
{
    QSignalSpy changed(bar.get(), &TitleCanvas::sigWindowsChange);
    QSignalSpy clicked(bar.get(), &TitleCanvas::sigClicked);
    const QPoint maximise = bar->children()[1]->geometry().center();
    hosted.send(QEvent::MouseButtonPress, maximise, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), TitleCanvas::Maximise);
    EXPECT_EQ(changed.at(0).at(1).value<QObject *>(), bar.get());
    EXPECT_EQ(clicked.at(0).at(0).toInt(), TitleCanvas::Maximise);
    EXPECT_EQ(bar->state(), TitleCanvas::Maximise);
    EXPECT_EQ(bar->buttonActions()[1], TitleCanvas::Restore);
    EXPECT_EQ(buttonAt(1)->states()[0].image(), 186);

    hosted.send(QEvent::MouseButtonPress, maximise, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(changed.at(1).at(0).toInt(), TitleCanvas::Restore);
    EXPECT_EQ(bar->buttonActions()[1], TitleCanvas::Maximise);
    EXPECT_EQ(buttonAt(1)->states()[0].image(), 187);

    // Minimising is not kept as a state: every minimise is reported.
    bar->changeState(TitleCanvas::Minimise);
    bar->changeState(TitleCanvas::Minimise);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(bar->state(), TitleCanvas::Restore);
    // Close is reported as such; unknown actions are not.
    bar->changeState(TitleCanvas::Close);
    bar->changeState(7);
    bar->changeState(-1);
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(changed.at(4).at(0).toInt(), TitleCanvas::Close);
}

TEST_F(TitleBar, DoubleClickTogglesMaximised)
{
    // As Qt delivers a double click: the first press and its release, then
    // the second press as the double click.
    const auto doubleClick = [this](const QPoint &at) {
        hosted.send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        hosted.send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        hosted.send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        hosted.send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    };
    doubleClick(QPoint(100, 15));
    EXPECT_EQ(bar->state(), TitleCanvas::Maximise);
    doubleClick(QPoint(100, 15));
    EXPECT_EQ(bar->state(), TitleCanvas::Restore);
    EXPECT_FALSE(bar->leftDoubleClick(Qt::LeftButton, QPoint(100, 150)));
}

TEST_F(TitleBar, DraggingReportsMovesRelativeToThePress)
{
    QSignalSpy moved(bar.get(), &TitleCanvas::sigWindowsMove);
    QSignalSpy title(bar.get(), &TitleCanvas::sigTitle);
    hosted.send(QEvent::MouseButtonPress, QPoint(100, 15), Qt::LeftButton, Qt::LeftButton);
    hosted.send(QEvent::MouseMove, QPoint(130, 25), Qt::NoButton, Qt::LeftButton);
    hosted.send(QEvent::MouseMove, QPoint(90, 10), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.at(0), (QList<QVariant> {30, 10}));
    EXPECT_EQ(moved.at(1), (QList<QVariant> {-10, -5}));
    // Without the button held nothing moves; the release ends the drag.
    hosted.send(QEvent::MouseMove, QPoint(95, 10), Qt::NoButton, Qt::NoButton);
    hosted.send(QEvent::MouseButtonRelease, QPoint(95, 10), Qt::LeftButton, Qt::NoButton);
    hosted.send(QEvent::MouseMove, QPoint(120, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(moved.count(), 2);

    // The press on the title text reports it.
    const QPoint onText = bar->titleRect().center();
    hosted.send(QEvent::MouseButtonPress, onText, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(title.count(), 1);

    // A press on a window button starts no drag and is no title press.
    title.clear();
    hosted.send(QEvent::MouseButtonPress, bar->children()[0]->geometry().center(), Qt::LeftButton,
                Qt::LeftButton);
    EXPECT_FALSE(bar->isDragging());
    hosted.send(QEvent::MouseMove, QPoint(200, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(title.count(), 0);

    bar->setMovable(false);
    hosted.send(QEvent::MouseButtonPress, QPoint(100, 15), Qt::LeftButton, Qt::LeftButton);
    hosted.send(QEvent::MouseMove, QPoint(130, 25), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(moved.count(), 2);
}

// The window system makes each event against the window's place when it made
// it, which trails the moves asked of it on a busy machine: here none has
// reached it yet, so every event's position in the host is against its place
// at the press, while the window follows each report at once. It ends where
// the pointer's way on the screen takes it from where it was, never past it.
TEST_F(TitleBar, AWindowDraggedWhileItsMovesAreOnTheirWayEndsUnderThePointer)
{
    hosted.host->move(40, 50);
    const QPoint origin = hosted.host->mapToGlobal(QPoint());
    const QPoint start = hosted.host->pos();
    QObject::connect(bar.get(), &TitleCanvas::sigWindowsMove, hosted.host.get(),
                     [this](int dx, int dy) { hosted.host->move(hosted.host->pos() + QPoint(dx, dy)); });
    const auto sendMadeAtPress = [&](QEvent::Type type, const QPoint &at, Qt::MouseButton button,
                                     Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, origin + at, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(hosted.host.get(), &event);
    };
    sendMadeAtPress(QEvent::MouseButtonPress, QPoint(100, 15), Qt::LeftButton, Qt::LeftButton);
    for (int x : {110, 125, 145, 160}) {
        sendMadeAtPress(QEvent::MouseMove, QPoint(x, 15 + (x - 100) / 10), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(hosted.host->pos(), start + QPoint(x - 100, (x - 100) / 10)) << x;
    }
    sendMadeAtPress(QEvent::MouseButtonRelease, QPoint(160, 21), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(hosted.host->pos(), start + QPoint(60, 6));
}

// The main window's bar: the greeting centred, the product title after the
// greetings's width. Side by side where there is room, as laid out; where
// the title would run into the greeting it starts after it, elided to what
// is left.
TEST(TitleLinesTest, ALineThatWouldRunIntoAnEarlierOneStartsAfterIt)
{
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const QString greeting = QString::fromUtf8("您好,trader");
    const QString title = QString::fromUtf8("Kovex证券分析系统 2024");
    const std::vector<canvas::TitleLine> lines
        = {{greeting, -1, Qt::AlignCenter | Qt::TextSingleLine},
           {title, 1, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine}};
    const int g = metrics.horizontalAdvance(greeting);
    const int t = metrics.horizontalAdvance(title);
    const struct
    {
        int width;
        bool moved;
        bool elided;
    } cases[] = {
        {4 * (g + t), false, false}, // the greeting far right of the title
        {2 * g + t, true, true},     // the title runs into it: after it, elided
        {g + t + 2 * g + 40, true, false},
        {g, true, true},             // nothing left for the title
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const QRect rect(10, 0, c.width, 30);
        const auto placed = canvas::placeTitleLines(lines, rect, metrics, true);
        ASSERT_EQ(placed.size(), 2u);
        const QRect first = metrics.boundingRect(placed[0].box, placed[0].flags, placed[0].text);
        EXPECT_EQ(placed[0].text, greeting);
        EXPECT_EQ(first.center().x(), rect.center().x()) << "the greeting stays centred";
        EXPECT_EQ(placed[1].elided, c.elided);
        EXPECT_EQ(placed[1].box.left() > rect.left() + g, c.moved);
        if (placed[1].text.isEmpty())
            continue;
        const QRect second = metrics.boundingRect(placed[1].box, placed[1].flags, placed[1].text);
        EXPECT_FALSE(first.intersects(second));
        EXPECT_LE(second.right(), rect.right());
        EXPECT_EQ(placed[1].elided, placed[1].text != title);
        if (placed[1].elided)
            EXPECT_TRUE(placed[1].text.endsWith(QChar(0x2026))) << placed[1].text.toStdString();
    }
}

TEST(BarCanvasTest, SettingsAndCloseButtonsReportTheirActions)
{
    kxtest::HostedPanel hosted(QSize(300, 100));
    canvas::BarCanvasPtr bar = canvas::createBarCanvas();
    ASSERT_EQ(bar->actions(), std::vector<int> {TitleCanvas::Settings});
    EXPECT_FALSE(bar->isMovable());
    EXPECT_EQ(bar->fontId(), 9);
    bar->setActions({TitleCanvas::Settings, TitleCanvas::Close});
    hosted.place(bar, QRect(0, 0, 300, 30));
    QSignalSpy changed(bar.get(), &TitleCanvas::sigWindowsChange);
    QSignalSpy clicked(bar.get(), &TitleCanvas::sigClicked);

    // The settings button is the first, rightmost; close left of it.
    hosted.send(QEvent::MouseButtonPress, bar->children()[0]->geometry().center(), Qt::LeftButton,
                Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), TitleCanvas::Settings);
    EXPECT_EQ(changed.count(), 0);
    hosted.send(QEvent::MouseButtonPress, bar->children()[1]->geometry().center(), Qt::LeftButton,
                Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), TitleCanvas::Close);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), TitleCanvas::Close);

    // Each action's button is made once.
    bar->setActions({TitleCanvas::Help, TitleCanvas::Close});
    const auto help = bar->buttonOf(TitleCanvas::Help);
    const auto close = bar->buttonOf(TitleCanvas::Close);
    bar->setActions({TitleCanvas::Help, TitleCanvas::Close});
    EXPECT_EQ(bar->buttonOf(TitleCanvas::Help), help);
    EXPECT_EQ(bar->buttonOf(TitleCanvas::Close), close);
    EXPECT_EQ(bar->children().size(), 2u);
    EXPECT_EQ(help->states()[0].image(), 166);

    // A bar keeps every state; its buttons do not follow it.
    bar->setState(TitleCanvas::Minimise);
    EXPECT_EQ(bar->state(), TitleCanvas::Minimise);
    EXPECT_EQ(bar->buttonActions(), (std::vector<int> {TitleCanvas::Help, TitleCanvas::Close}));
}

} // namespace
