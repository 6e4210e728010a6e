#pragma once

#include <QDate>
#include <QPointer>

class QCalendarWidget;

namespace canvas {
namespace panel {

class BasePanel;

// A quote page's date: stepped through the trade dates from the chart's
// menu, or picked in a calendar; a new date clears the page and asks for
// its data again.
class PageDates
{
public:
    explicit PageDates(BasePanel &page);

    // The chart menu's date step; 9 opens the calendar.
    void step(int type);
    void pick(const QDate &day);
    // The calendar of the last pick, while it is open.
    QCalendarWidget *picker() const { return m_picker; }

private:
    void apply(int target, bool force);

    BasePanel &m_page;
    QPointer<QCalendarWidget> m_picker;
};

} // namespace panel
} // namespace canvas
