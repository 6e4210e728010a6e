/*
 * Checks buttons, text links and check boxes in two ways: by calling them directly and reading
 * back their state, and by placing them in a hosted panel where mouse events go in and signals,
 * modes and back-buffer pixels come out. The pixel checks load the expected pictures from the same
 * image manager ids the widgets were built with and compare them at a point where the pictures
 * differ. Tests on the HostedButton fixture share one button at a fixed place, so their pointer
 * coordinates hold only for that rectangle.
 */
#include "canvas/button/Button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "CanvasFixtures.h"
#include "canvas/button/CheckButton.h"
#include "canvas/button/TxtCanvas.h"
#include "canvas/popview/TipView.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"

namespace {

using canvas::button::Button;
using canvas::button::CheckButton;
using canvas::button::TxtCanvas;
using canvas::manager::ImageManager;

// Registered during static initialisation, so it is in place before the tests run. googletest
// takes ownership of the environment, and the pointer is kept only to give the call a variable to
// initialise; it must not be deleted.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Converting to one 32-bit format with unpremultiplied alpha gives the comparisons the same kind
// of pixel whatever format the manager holds.
QImage picture(int id)
{
    return ImageManager::instance().image(id).convertToFormat(QImage::Format_ARGB32);
}

TEST(ButtonTest, FactoriesBuildTheirStatesAndStyles)
{
    // The ids go in as pressed, hover, normal: mode 3 yields 87, mode 2 yields 88, and modes 0 and
    // 1 both yield 89.
    auto triple = canvas::button::createButton(87, 88, 89);
    ASSERT_EQ(triple->states().size(), 1u);
    EXPECT_EQ(triple->style(), 40);
    const std::pair<int, int> modes[] = {{0, 89}, {1, 89}, {2, 88}, {3, 87}};
    for (const auto &mode : modes) {
        // A copy, so trying out modes leaves the button's own state as the factory built it.
        canvas::manager::ButtonState state = triple->states()[0];
        state.setMode(mode.first);
        EXPECT_EQ(state.image(), mode.second) << mode.first;
    }
    auto single = canvas::button::createButton(5);
    for (int mode = 0; mode < 4; ++mode) {
        canvas::manager::ButtonState state = single->states()[0];
        state.setMode(mode);
        EXPECT_EQ(state.image(), 5);
    }
    // With -1 there is no state at all rather than a state without a picture, so states()[0] must
    // not be read here. The mode still starts at 1.
    auto none = canvas::button::createButton(-1);
    EXPECT_TRUE(none->states().empty());
    EXPECT_EQ(none->style(), 0);
    EXPECT_EQ(none->stateMode(), 1);

    // Six ids make two states. Asked for hover, the first answers 1 instead of -1, and the second
    // answers 4 in the mode it starts with.
    auto toggle = canvas::button::createToggleButton(1, -1, 3, 4, 5, -1);
    ASSERT_EQ(toggle->states().size(), 2u);
    EXPECT_EQ(toggle->style(), 104);
    canvas::manager::ButtonState hover = toggle->states()[0];
    hover.setMode(2);
    EXPECT_EQ(hover.image(), 1);
    EXPECT_EQ(toggle->states()[1].image(), 4);

    // Checking selects the second id, 174. The CheckButton constructed directly in a later test
    // draws its first id when checked, so the two argument orders are not interchangeable.
    auto check = canvas::button::createCheckButton(163, 174);
    EXPECT_EQ(check->style(), 40);
    EXPECT_FALSE(check->isChecked());
    check->setChecked(true, false);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(check->states()[check->currentState()].image(), 174);
}

TEST(ButtonTest, StatesAndStylesAreKeptAsSet)
{
    Button button(7);
    // The return value is the style that was replaced: 0 on this first call, then 12 on the next.
    // An empty list leaves no current state, which reads as -1.
    EXPECT_EQ(button.setStates(12, {}), 0);
    EXPECT_EQ(button.currentState(), -1);
    canvas::manager::ButtonState a;
    a.set(1, 2, 3);
    EXPECT_EQ(button.setStates(40, {a, a}), 12);
    EXPECT_EQ(button.currentState(), 0);
    // The chosen index survives a new list as long as it is still in range: state 1 stays current
    // when two states become three.
    button.setState(1, false);
    button.setStates(40, {a, a, a});
    EXPECT_EQ(button.currentState(), 1);
    // The first argument names the bits to clear, the second those to add: 40 is 32 | 8, so
    // dropping 8 and adding 256 leaves 288.
    button.setStyle(8, 256);
    EXPECT_EQ(button.style(), 32 | 256);
    EXPECT_TRUE(button.testStyle(32 | 256));
    // One matching bit is not enough. 32 is set but 8 was cleared, so the combined test fails.
    EXPECT_FALSE(button.testStyle(32 | 8));
    // Returns whether the mode changed, so setting the same mode again gives false.
    EXPECT_TRUE(button.setFirstStateMode(3));
    EXPECT_FALSE(button.setFirstStateMode(3));
}

// Builds a fresh button for each test, so a mode, style or disabled flag set in one cannot reach
// the next.
class HostedButton : public testing::Test
{
protected:
    void SetUp() override
    {
        button = canvas::button::createButton(87, 88, 89);
        // A distinctive id, so a click signal carrying it cannot be mistaken for one carrying a
        // default 0.
        button->setId(42);
        hosted.place(button, QRect(50, 40, 187, 38));
    }

    // Takes a point relative to the picture's top-left corner. The offset must match the position
    // given in SetUp, and the comparison relies on the picture being drawn unscaled from that
    // corner.
    QColor shown(const QPoint &inPicture)
    {
        return hosted.backBuffer().pixelColor(QPoint(50, 40) + inPicture);
    }

    kxtest::HostedPanel hosted;
    canvas::button::ButtonPtr button;
};

TEST_F(HostedButton, EachModeDrawsItsOwnPicture)
{
    const QImage normal = picture(89);
    const QImage hover = picture(88);
    const QImage pressed = picture(87);
    // A negative x means no pixel tells the pictures apart. The assertion then stops the test,
    // since the colour checks below would prove nothing.
    const QPoint at = kxtest::distinguishingPixel({normal, hover, pressed});
    ASSERT_GE(at.x(), 0) << "the three pictures differ somewhere";

    EXPECT_TRUE(kxtest::nearColor(shown(at), normal.pixelColor(at)));
    hosted.send(QEvent::MouseMove, QPoint(100, 60), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(button->stateMode(), Button::ModeHover);
    EXPECT_TRUE(kxtest::nearColor(shown(at), hover.pixelColor(at)));
    // Sets the mode without a mouse event; update() follows because the next check reads pixels,
    // not the mode.
    button->setFirstStateMode(Button::ModePressed);
    button->update();
    EXPECT_TRUE(kxtest::nearColor(shown(at), pressed.pixelColor(at)));
    // The pressed look stays while the pointer comes and goes.
    hosted.send(QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    hosted.send(QEvent::MouseMove, QPoint(100, 60), Qt::NoButton, Qt::NoButton);
    button->leave();
    EXPECT_EQ(button->stateMode(), Button::ModePressed);
    EXPECT_TRUE(kxtest::nearColor(shown(at), pressed.pixelColor(at)));
}

// The button covers x 50 to 236 and y 40 to 77, so the shrunk area is 51 to 235 by 41 to 76. The
// cases sit on both sides of the left, right and bottom edges: (235, 76) is the last point inside,
// while (235, 77) is already out.
TEST_F(HostedButton, HoverUsesTheGeometryShrunkByOnePixel)
{
    QSignalSpy moved(button.get(), &Button::sigMoveState);
    struct Case
    {
        QPoint pos;
        int mode;
    };
    const Case cases[]
        = {{{50, 60}, 1}, {{51, 60}, 2}, {{236, 60}, 1}, {{235, 77}, 1}, {{235, 76}, 2}, {{300, 60}, 1}};
    for (const Case &c : cases) {
        hosted.send(QEvent::MouseMove, c.pos, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(button->stateMode(), c.mode) << c.pos.x() << "," << c.pos.y();
    }
    // The mode changes four times over the cases, but the signal comes once per visit to the
    // inside, hence two. Its argument is 0, not the button's id 42.
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 0);
}

TEST_F(HostedButton, ClickIsReportedOnThePressOnlyWhileEnabled)
{
    QSignalSpy clicked(button.get(), &Button::sigClicked);
    hosted.send(QEvent::MouseButtonPress, QPoint(100, 60), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 42);
    // The release adds nothing, so a handler must not wait for it; a press outside the rectangle
    // adds nothing either.
    hosted.send(QEvent::MouseButtonRelease, QPoint(100, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicked.count(), 1);
    hosted.send(QEvent::MouseButtonPress, QPoint(300, 60), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);

    // Disabling stops the signal but not the tracking of the mode, which is why the veil is
    // compared with the hover picture below.
    button->setEnabled(false);
    hosted.send(QEvent::MouseButtonPress, QPoint(100, 60), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // A grey veil covers it, over the picture of its mode (the press made it
    // hover).
    EXPECT_EQ(button->stateMode(), Button::ModeHover);
    const QImage hover = picture(88);
    const QPoint at = kxtest::distinguishingPixel({hover});
    const QColor plain = hover.pixelColor(at);
    const QColor veiled = shown(at);
    EXPECT_FALSE(kxtest::nearColor(veiled, plain, 3));
    // Ordinary source-over blending of grey 128 at opacity 168/255, rounded by adding 0.5. A
    // channel of 255 becomes 84.3 + 87 = 171. The tolerance of 2 leaves room for rounding in the
    // painter.
    const double a = 168 / 255.0;
    EXPECT_TRUE(kxtest::nearColor(veiled,
                                  QColor(static_cast<int>(128 * a + plain.red() * (1 - a) + 0.5),
                                         static_cast<int>(128 * a + plain.green() * (1 - a) + 0.5),
                                         static_cast<int>(128 * a + plain.blue() * (1 - a) + 0.5)),
                                  2));
}

TEST_F(HostedButton, CursorIsTheHandOrTheArrowInsideAndNoPreferenceOutside)
{
    EXPECT_EQ(button->getCursor(QPoint(100, 60)), Qt::PointingHandCursor);
    button->setStyle(0, Button::StyleArrowCursor);
    EXPECT_EQ(button->getCursor(QPoint(100, 60)), Qt::ArrowCursor);
    EXPECT_EQ(button->getCursor(QPoint(10, 10)), canvas::Canvas::kNoCursor);
    // Being disabled outranks the position and the style: even inside, the button then states no
    // preference.
    button->setEnabled(false);
    EXPECT_EQ(button->getCursor(QPoint(100, 60)), canvas::Canvas::kNoCursor);
}

TEST_F(HostedButton, ToolTipShowsOnTheFirstHoverTickAndClosesWhenThePointerLeaves)
{
    button->setTip("打开板块", "");
    // The real cursor has to be moved as well as the event sent, because the tip's position is
    // checked against QCursor::pos().
    hosted.placeCursor(QPoint(100, 60));
    hosted.send(QEvent::MouseMove, QPoint(100, 60), Qt::NoButton, Qt::NoButton);
    // The move itself shows nothing yet; the tip appears later, from the event loop that waitUntil
    // keeps running.
    EXPECT_EQ(kxtest::shownTip(), nullptr);
    ASSERT_TRUE(kxtest::waitUntil([] { return kxtest::shownTip() != nullptr; }));
    // A QPointer turns null when its object is destroyed, so the final wait proves the tip is
    // deleted, not merely hidden.
    QPointer<canvas::popview::TipView> tip = kxtest::shownTip();
    EXPECT_EQ(tip->titleButton()->text(), QString::fromUtf8("提示!"));
    EXPECT_EQ(tip->textButton()->text(), QString::fromUtf8("打开板块"));
    // Centred on the pointer, 16 pixels below it.
    const QPoint cursor = QCursor::pos();
    EXPECT_EQ(tip->geometry().top(), cursor.y() + 16);
    EXPECT_EQ(tip->geometry().left(), cursor.x() - tip->width() / 2);

    // Resting outside the button closes it.
    hosted.placeCursor(QPoint(10, 10));
    hosted.send(QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(kxtest::waitUntil([&tip] { return tip.isNull(); }));
}

// Without a link a press reports one click under the arrow cursor. With a link, the click's 0 is
// reported first, and a differing id adds a second signal, so a receiver may be called twice for
// one press.
TEST(TxtCanvasTest, ALinkReportsOneClickPerPress)
{
    kxtest::HostedPanel hosted;
    auto text = std::make_shared<TxtCanvas>();
    text->setText(QString::fromUtf8("查看公告"), false);
    hosted.place(text, QRect(10, 10, 200, 40));
    QSignalSpy clicked(text.get(), &Button::sigClicked);

    hosted.send(QEvent::MouseButtonPress, QPoint(50, 20), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(text->getCursor(QPoint(50, 20)), Qt::ArrowCursor);

    text->setLink("www.example.com");
    EXPECT_EQ(text->getCursor(QPoint(50, 20)), Qt::PointingHandCursor);
    // The spy keeps adding up, so it is emptied before each press to count that press alone.
    clicked.clear();
    hosted.send(QEvent::MouseButtonPress, QPoint(50, 20), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 0);

    // Another id: the link's 0 and the id.
    text->setId(7);
    clicked.clear();
    hosted.send(QEvent::MouseButtonPress, QPoint(50, 20), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 0);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 7);
    // The height is not a fixed multiple of the argument: 10 gives 18, but 15 gives 24 rather than
    // 27.
    EXPECT_EQ(TxtCanvas::lineHeightFor(10), 18);
    EXPECT_EQ(TxtCanvas::lineHeightFor(15), 24);
}

TEST(CheckButtonTest, BoxAndTextRectangles)
{
    QRect box;
    QRect text;
    // Stretched: as wide as the picture's proportions at the rectangle's
    // height.
    CheckButton::boxAndTextRects(QRect(10, 0, 200, 20), QSize(16, 16), true, box, text);
    EXPECT_EQ(box, QRect(10, 0, 20, 20));
    EXPECT_EQ(text.left(), 35);
    EXPECT_EQ(text.right(), 209);
    // Unstretched and tall enough: the picture's width plus two.
    CheckButton::boxAndTextRects(QRect(10, 0, 200, 20), QSize(16, 16), false, box, text);
    EXPECT_EQ(box, QRect(10, 0, 18, 20));
    EXPECT_EQ(text.left(), 33);
    // No box picture.
    CheckButton::boxAndTextRects(QRect(10, 0, 200, 20), QSize(), false, box, text);
    EXPECT_FALSE(box.isValid());
    EXPECT_EQ(text, QRect(12, 0, 198, 20));
}

TEST(CheckButtonTest, LinesAreCentredAsABlock)
{
    const QRect text(0, 0, 100, 100);
    const int h = 20;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const std::vector<QRect> lines = CheckButton::lineRects(text, n, h);
        // Must be an assertion that stops the test, because front() and back() below are undefined
        // on an empty vector.
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(n));
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].top(), lines[i - 1].top() + h);
        // Integer halves make the centre inexact for some line counts, hence the allowance of one
        // pixel.
        const int blockCentre = (lines.front().top() + lines.back().bottom()) / 2;
        EXPECT_LE(std::abs(blockCentre - text.center().y()), 1);
    }
    // Two lines: one line's height above the centred line, plus half a line.
    EXPECT_EQ(CheckButton::lineRects(text, 2, h).front().top(), 40 - 20 + 10);
}

TEST(CheckButtonTest, TheBoxShowsTheCheckedOrTheEmptyPicture)
{
    kxtest::HostedPanel hosted;
    auto check = std::make_shared<CheckButton>(163, 174, -1);
    check->setText(QString::fromUtf8("显示成交量"), false);
    // At 16 pixels high the box keeps the picture's own size, so a picture point maps straight to
    // a panel point offset by (20, 20).
    hosted.place(check, QRect(20, 20, 200, 16));
    const QImage checked = picture(163);
    const QImage empty = picture(174);
    const QPoint at = kxtest::distinguishingPixel({checked, empty});
    ASSERT_GE(at.x(), 0);

    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(kxtest::nearColor(hosted.backBuffer().pixelColor(QPoint(20, 20) + at), empty.pixelColor(at)));
    check->setChecked(true, true);
    EXPECT_TRUE(
        kxtest::nearColor(hosted.backBuffer().pixelColor(QPoint(20, 20) + at), checked.pixelColor(at)));
    // The text starts 5 pixels right of the 16-pixel box: nothing of it in
    // the gap, some of it after.
    const QImage image = hosted.backBuffer();
    bool inGap = false;
    bool after = false;
    // The box ends at x 35, so 36 to 40 is the gap and the text begins at 41. A non-zero alpha
    // counts as painted, which works only while the back buffer is transparent where nothing was
    // drawn.
    for (int y = 20; y < 36; ++y) {
        for (int x = 36; x < 41; ++x)
            inGap = inGap || qAlpha(image.pixel(x, y)) != 0;
        for (int x = 41; x < 120; ++x)
            after = after || qAlpha(image.pixel(x, y)) != 0;
    }
    EXPECT_FALSE(inGap);
    EXPECT_TRUE(after);
}

} // namespace
