/*
 * Builds labelled edit canvases for a number, a list choice and a date, and checks their geometry
 * and the key and value pairs they report. Tests go through build(), which collects what
 * sigParamChange sends in a Reports vector that the test owns. Reports are expected only while an
 * edit is visible, so tests show it before the changes they count and hide it at the end. The last
 * test also switches the process's time zone, to show that a stored day does not depend on it.
 */
#include "canvas/EditBaseCanvas.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include "CanvasFixtures.h"
#include "canvas/EditComboxCanvas.h"
#include "canvas/EditDateCanvas.h"
#include "canvas/EditEditCanvas.h"
#include "canvas/skin/DrawingUtils.h"
#include "kxlib/TimeHelpers.h"

namespace {

using namespace canvas::components;

// Registered during static initialisation, so it is in place before the tests run; googletest
// takes ownership and deletes the environment.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

using Reports = std::vector<std::pair<std::string, std::string>>;

// The connected lambda keeps a reference to reports, so the vector must outlive the edit: callers
// declare it first, as locals go in reverse order.
template<typename Edit>
std::shared_ptr<Edit> build(const std::string &key, const char *title, Reports &reports)
{
    auto edit = std::make_shared<Edit>(key);
    edit->setFontId(15);
    if (title)
        edit->setTitle(QString::fromUtf8(title));
    edit->layout();
    // Connected only after layout(), so a signal sent while the edit is put together would not
    // show up in reports.
    QObject::connect(edit.get(), &EditBaseCanvas::sigParamChange,
                     [&reports](std::string key, std::string value) { reports.emplace_back(key, value); });
    edit->setGeometry(QRect(0, 0, 200, 24));
    return edit;
}

// Sets TZ for the scope.
class Zone
{
public:
    explicit Zone(const char *zone)
    {
        const char *old = std::getenv("TZ");
        // Copied at once, since the setenv below may invalidate the pointer that getenv returned.
        m_old = old ? old : "";
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ now; the destructor does the same after restoring
        // the old one.
        tzset();
    }
    ~Zone()
    {
        setenv("TZ", m_old.c_str(), 1);
        tzset();
    }

private:
    std::string m_old;
};

TEST(EditBaseCanvasTest, TheLabelTakesItsTextWidthAndTheEditorTheRest)
{
    Reports reports;
    auto titled = build<EditDateCanvas>("bgn", "起始时间", reports);
    const int text = utils::textWidth(15, QString::fromUtf8("起始时间"));
    ASSERT_TRUE(titled->titleLabel());
    // QRect corners are inclusive, so label and editor share one column: with a text 48 wide the
    // label covers 0 to 58 and the editor 58 to 199.
    EXPECT_EQ(titled->titleLabel()->geometry(), QRect(0, 0, text + 11, 24));
    EXPECT_EQ(titled->editor()->geometry(), QRect(QPoint(text + 10, 0), QPoint(199, 23)));
    EXPECT_EQ(titled->titleLabel()->fontId(), 15);

    auto plain = build<EditComboxCanvas>("open", nullptr, reports);
    EXPECT_FALSE(plain->titleLabel());
    EXPECT_EQ(plain->editor()->geometry(), QRect(0, 0, 200, 24));
    EXPECT_FALSE(plain->comboBox()->isEditable());
}

TEST(EditBaseCanvasTest, TheLabelledEditReportsEachNewValidTextOnce)
{
    Reports reports;
    auto edit = build<EditEditCanvas>("cost", "交易费率", reports);
    edit->spin()->setStep(0.01);
    edit->spin()->setRange(0, 10000);
    edit->setVisible(true);
    edit->lineEdit()->setText(QStringLiteral("6.82"));
    // A step changes the text (one report through typing) and reports again:
    // the second finds the text unchanged.
    edit->spin()->slotIncrease(0);
    // The first text gives one change and the two steps two each, five in all, of which only three
    // carry a new text.
    edit->spin()->slotIncrease(0);
    const Reports expected = {{"cost", "6.82"}, {"cost", "6.83"}, {"cost", "6.84"}};
    EXPECT_EQ(reports, expected);

    // Nothing while it holds no number; the value again once it does.
    reports.clear();
    edit->lineEdit()->setText(QString());
    edit->lineEdit()->setText(QStringLiteral("abc"));
    EXPECT_TRUE(reports.empty());
    // 6.84 was the last value reported, so coming back to it through the empty text and abc adds
    // nothing; 7 is the only new one.
    edit->lineEdit()->setText(QStringLiteral("6.84"));
    edit->lineEdit()->setText(QStringLiteral("7"));
    const Reports after = {{"cost", "7"}};
    EXPECT_EQ(reports, after);
    edit->setVisible(false);
}

TEST(EditBaseCanvasTest, AHiddenComboReportsNothing)
{
    Reports reports;
    auto combo = build<EditComboxCanvas>("open", "开仓设置", reports);
    for (const char *side : {"多空", "多单", "空单"})
        combo->comboBox()->addItem(QString::fromUtf8(side));
    combo->comboBox()->setCurrentIndex(2);
    EXPECT_TRUE(reports.empty());
    // Showing the combo does not make up for the choice of index 2 made while it was hidden.
    combo->setVisible(true);
    EXPECT_TRUE(reports.empty());
    combo->comboBox()->setCurrentIndex(1);
    // The value reported is the index chosen, not the item's text.
    const Reports expected = {{"open", "1"}};
    EXPECT_EQ(reports, expected);
    combo->setVisible(false);
}

TEST(EditBaseCanvasTest, AChosenDateIsReportedAsItsStartAtUtc8)
{
    Reports reports;
    auto date = build<EditDateCanvas>("end", "结束时间", reports);
    date->dateEdit()->setDate(QDate(2012, 4, 30));
    const int hidden = utils::dateTimeToSeconds(0, 20120430);
    // A hidden edit still follows the chosen date; only the report is held back.
    EXPECT_EQ(date->time(), hidden);
    EXPECT_TRUE(reports.empty());
    date->setVisible(true);
    date->dateEdit()->setDate(QDate(2012, 5, 1));
    const int may1 = utils::dateTimeToSeconds(0, 20120501);
    EXPECT_EQ(date->time(), may1);
    const Reports expected = {{"end", std::to_string(may1)}};
    EXPECT_EQ(reports, expected);

    // A day the seconds cannot hold stops at the last or first one they can.
    const struct
    {
        QDate chosen;
        QDate shown;
        int day;
    } beyond[] = {{QDate(2040, 3, 1), QDate(2037, 12, 31), 20371231},
                  {QDate(1960, 3, 1), QDate(1970, 1, 1), 19700101}};
    for (const auto &c : beyond) {
        SCOPED_TRACE(c.chosen.toString(Qt::ISODate).toStdString());
        // 2040 lies past the end of signed 32-bit seconds in January 2038 and 1960 before their
        // zero in 1970; the editor itself moves to the nearest day allowed, so what it shows and
        // time() agree.
        date->dateEdit()->setDate(c.chosen);
        EXPECT_EQ(date->dateEdit()->date(), c.shown);
        EXPECT_EQ(date->time(), utils::dateTimeToSeconds(0, c.day));
        EXPECT_EQ(EditDateCanvas::dateOf(date->time()), c.shown);
    }
    date->setVisible(false);
}

TEST(EditBaseCanvasTest, AStoredDaySurvivesOpeningInEveryZone)
{
    const int stored = utils::dateTimeToSeconds(0, 20240105);
    // 15:00 UTC+8 is still the same quote day.
    const int afternoon = stored + 7 * 3600;
    // UTC and New York lie behind UTC+8 and Auckland ahead of it, so a slip through local time
    // would move the day in one zone or another.
    for (const char *zone : {"UTC", "Asia/Shanghai", "America/New_York", "Pacific/Auckland"}) {
        SCOPED_TRACE(zone);
        // Lives for one pass, so the old zone is back before the next one is set.
        Zone scope(zone);
        for (const int time : {stored, afternoon}) {
            Reports reports;
            auto date = build<EditDateCanvas>("bgn", "起始时间", reports);
            date->setVisible(true);
            date->setTime(time);
            EXPECT_EQ(date->dateEdit()->date(), QDate(2024, 1, 5));
            date->setVisible(false);
            // Opened and closed again: the day goes back as it came (a time
            // of day as the day's start), never the day before.
            EXPECT_EQ(date->time(), stored);
            // Passes with no report at all; if any comes, it must carry the day's start, for the
            // afternoon time too.
            for (const auto &report : reports)
                EXPECT_EQ(report.second, std::to_string(stored));
        }
    }
}

} // namespace
