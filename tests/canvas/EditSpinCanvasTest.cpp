/*
 * Drives a spin canvas wrapped around a plain QLineEdit and checks how it steps, clamps, places
 * its buttons and validates typed text. Each test starts from a fresh Spin, whose fixed geometry
 * makes the mouse positions below meaningful. The canvas starts hidden, where a step reports but a
 * change of text does not; the typing test shows it first.
 */
#include "canvas/EditSpinCanvas.h"

#include <memory>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "CanvasFixtures.h"

namespace {

using canvas::components::EditSpinCanvas;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// A spin around its own line edit, laid out at (0, 0, 120, 20).
struct Spin
{
    Spin()
    {
        spin->setSubWidget(edit.get(), QSize(0, 0));
        spin->setGeometry(QRect(0, 0, 120, 20));
    }
    // Detaches the edit while both are alive; the members then go in reverse order, the spin
    // first, and the unique_ptr remains the edit's owner.
    ~Spin() { spin->setSubWidget(nullptr, QSize()); }

    std::unique_ptr<QLineEdit> edit = std::make_unique<QLineEdit>();
    std::shared_ptr<EditSpinCanvas> spin = std::make_shared<EditSpinCanvas>();
};

TEST(EditSpinCanvasTest, SteppingClampsToTheRangeAndWritesSixDigits)
{
    // 99.5 + 1 is 100.5 and stops at 100; 1234567.5 + 1 is 1234568.5, which six significant digits
    // write as 1.23457e+06.
    const struct
    {
        const char *text;
        double step;
        double maximum;
        int direction;
        const char *result;
    } cases[] = {
        {"99.5", 1, 100, 1, "100"},
        {"0", 1, 100, -1, "0"},
        {"abc", 1, 100, 1, "1"}, // no number reads as 0
        {"", 1, 100, -1, "0"},
        {"1234567.5", 1, 1e7, 1, "1.23457e+06"},
        {"6.82", 0.01, 10000, 1, "6.83"},
        {"250", 1, 250, 1, "250"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Spin s;
        s.spin->setStep(c.step);
        s.spin->setRange(0, c.maximum);
        s.edit->setText(QString::fromUtf8(c.text));
        QSignalSpy changed(s.spin.get(), &EditSpinCanvas::sigParamChange);
        s.spin->stepBy(c.direction);
        EXPECT_EQ(s.edit->text(), QString::fromUtf8(c.result));
        // Hidden: only the step reports, typing does not.
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST(EditSpinCanvasTest, ButtonsSitRightOfTheEditDownFirst)
{
    Spin s;
    // Of the 120 pixels each button takes a cell of 20, at 80 and at 100, and sits one pixel
    // inside it; the edit keeps the other 80.
    EXPECT_EQ(s.edit->geometry(), QRect(0, 0, 80, 20));
    ASSERT_TRUE(s.spin->downButton() && s.spin->upButton());
    EXPECT_EQ(s.spin->downButton()->geometry(), QRect(81, 1, 18, 18));
    EXPECT_EQ(s.spin->upButton()->geometry(), QRect(101, 1, 18, 18));

    s.edit->setText(QStringLiteral("5"));
    // x 110 falls in the up button (101 to 118), x 90 below in the down button (81 to 98).
    s.spin->leftPress(Qt::LeftButton, QPoint(110, 10));
    EXPECT_EQ(s.edit->text(), QStringLiteral("6"));
    s.spin->leftPress(Qt::LeftButton, QPoint(90, 10));
    EXPECT_EQ(s.edit->text(), QStringLiteral("5"));
}

TEST(EditSpinCanvasTest, WheelAndHeldButtonsStep)
{
    Spin s;
    s.edit->setText(QStringLiteral("50"));
    // The rows share one spin and build on each other, so their order matters: 50, 51, 50, 49, 49,
    // 50, 49, 49. The wheel steps by the sign of its delta wherever it is inside, even down over
    // the up button, and returns false although it stepped; a hold steps only on a button.
    const struct
    {
        const char *what;
        bool hold;
        short delta;
        QPoint at;
        const char *text;
        bool handled;
    } cases[] = {
        {"wheel up", false, 120, {10, 10}, "51", false},
        {"wheel 0 steps down", false, 0, {10, 10}, "50", false},
        {"wheel down", false, -120, {110, 10}, "49", false},
        {"wheel outside", false, 120, {10, 30}, "49", false},
        {"hold up", true, 0, {110, 10}, "50", true},
        {"hold down", true, 0, {90, 10}, "49", true},
        {"hold on the edit", true, 0, {10, 10}, "49", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool handled
            = c.hold ? s.spin->leftHold(Qt::LeftButton, c.at) : s.spin->wheel(Qt::NoButton, c.delta, c.at);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(s.edit->text(), QString::fromUtf8(c.text));
    }
}

TEST(EditSpinCanvasTest, TheEditTakesOnlyNumbersInsideTheRange)
{
    Spin s;
    s.spin->setRange(1, 250);
    s.spin->setVisible(true);
    s.edit->clear();
    QSignalSpy changed(s.spin.get(), &EditSpinCanvas::sigParamChange);
    // The letters are refused, so the text changes twice, to 1 and to 12.
    QTest::keyClicks(s.edit.get(), QStringLiteral("a1b2"));
    EXPECT_EQ(s.edit->text(), QStringLiteral("12"));
    // Visible: every change of the text reports.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(s.spin->hasValidValue());
    const struct
    {
        const char *text;
        bool valid;
    } cases[] = {{"", false}, {"0", false}, {"1", true}, {"250", true}, {"251", false}, {"x", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // setText bypasses the line edit's validator, so texts that could not be typed get in and
        // both checks must judge them.
        s.edit->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(s.spin->hasValidValue(), c.valid);
        EXPECT_EQ(s.edit->hasAcceptableInput(), c.valid);
    }
    s.spin->setVisible(false);
}

} // namespace
