#pragma once

#include <memory>
#include <vector>

#include <QDate>

#include "canvas/button/Button.h"

class QCalendarWidget;

namespace canvas {
namespace components {

// A button with the page's current date that offers the previous, current
// and next trading day of "SH" and a calendar. It only emits the chosen
// date; the page sets it and refreshes, which brings it back into the text.
class ChangeDateCanvas : public button::Button
{
    Q_OBJECT

public:
    // Menu ids.
    static constexpr int kPrevious = 7;
    static constexpr int kNext = 8;
    static constexpr int kCalendar = 9;
    static constexpr int kCurrent = 10;

    ChangeDateCanvas();
    ~ChangeDateCanvas() override;

    // The menu's entries in order, by id; their texts are the standard ones.
    static std::vector<int> menuIds();

    bool refreshRequests() override;
    void setPage(const std::shared_ptr<command::IGetPage> &page) override;

    // No date before 2009-09-28 is ever emitted.
    static int floorDate();
    // The date a menu choice stands for, given the current trading date, the
    // trading dates ascending and the page's date; -1 for none (the
    // calendar, or a trading date not known yet).
    static int chooseDate(int id, int tradeDate, const std::vector<int> &dates, int current);
    // The first trading day on or after a picked day (the last listed one
    // past the end).
    static int pickDate(int day, const std::vector<int> &dates);
    // The calendar's date for a time: the quote day at UTC+8.
    static QDate calendarDate(int seconds);

    QCalendarWidget *calendar() const { return m_calendar.get(); }

signals:
    void sigChangeDate(int date);
    void sigCloseChild(int);

public slots:
    void slotNotify(int);
    void slotMenuSelect(int id, bool checked);
    void slotDateClicked(const QDate &date);

private:
    std::vector<int> tradeDates() const;

    std::unique_ptr<QCalendarWidget> m_calendar;
};

} // namespace components
} // namespace canvas
