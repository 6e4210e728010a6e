/*
 * Shows the page's date on a button and turns a menu or calendar choice into a date to emit. A
 * click builds the menu in slotNotify; its choice reaches slotMenuSelect, which either opens the
 * calendar or asks chooseDate for a trading day, while a calendar click goes through
 * slotDateClicked and pickDate. Both paths end in sigChangeDate and leave the button's text alone
 * until refreshRequests runs again. Dates travel as seconds and are compared with the ascending
 * list from tradeDates.
 */
#include "canvas/components/ChangeDateCanvas.h"

#include <algorithm>

#include <QCalendarWidget>
#include <QWidget>

#include "canvas/WindowGate.h"
#include "canvas/manager/DataManager.h"
#include "canvas/popview/MenuText.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/SelectView.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/IKxQuoteDataMgr.h"

namespace canvas {
namespace components {

using manager::DataManager;

namespace {

const char *const kMarket = "SH";

} // namespace

ChangeDateCanvas::ChangeDateCanvas()
    : Button(0)
{
    // Stands in until setPage or a refresh writes the page's own date.
    setText(QStringLiteral("2011-01-01"));
    connect(this, &Button::sigClicked, this, &ChangeDateCanvas::slotNotify);
}

ChangeDateCanvas::~ChangeDateCanvas() = default;

int ChangeDateCanvas::floorDate()
{
    return utils::dateTimeToSeconds(0, 20090928);
}

int ChangeDateCanvas::chooseDate(int id, int tradeDate, const std::vector<int> &dates, int current)
{
    // Before the reference data the current trading date is unknown.
    if (id == kCalendar || tradeDate <= 0 || tradeDate == DataManager::kUnknownDate)
        return -1;
    // The trading date is the answer for kCurrent and also the fallback when the wanted neighbour
    // does not exist.
    int d = tradeDate;
    const auto i = std::lower_bound(dates.begin(), dates.end(), current);
    // lower_bound gives end() for an empty list or a date past the last one, so both neighbours
    // are checked before they are read. With Mon, Tue, Thu listed and Tue current, previous gives
    // Mon and next gives Thu.
    if (id == kPrevious && i != dates.end() && i != dates.begin())
        d = *(i - 1);
    else if (id == kNext && i != dates.end() && i + 1 != dates.end())
        d = *(i + 1);
    return std::max(d, floorDate());
}

int ChangeDateCanvas::pickDate(int day, const std::vector<int> &dates)
{
    // With Friday and Monday listed, a picked Saturday becomes Monday and a picked Friday stays.
    // An empty list keeps the day as picked, subject only to the floor.
    const auto i = std::lower_bound(dates.begin(), dates.end(), day);
    if (i != dates.end())
        day = *i;
    else if (!dates.empty())
        day = dates.back();
    return std::max(day, floorDate());
}

QDate ChangeDateCanvas::calendarDate(int seconds)
{
    const int date = utils::secondsToDate(seconds);
    // Splits yyyymmdd: 20240315 gives 2024, then 315 / 100 = 3, then 15.
    return QDate(date / 10000, date % 10000 / 100, date % 100);
}

std::vector<int> ChangeDateCanvas::tradeDates() const
{
    std::vector<int> dates;
    if (ui::manager::IKxQuoteDataMgr *quotes = DataManager::getInstance().quoteDataMgr()) {
        for (const int32_t d : quotes->getTradeDates(kMarket))
            dates.push_back(d);
    }
    return dates;
}

bool ChangeDateCanvas::refreshRequests()
{
    QString text;
    utils::formatDateDots(DataManager::getInstance().currentDate(pageId()), text);
    text.replace(QLatin1Char('.'), QLatin1Char('/'));
    setText(text);
    return false;
}

void ChangeDateCanvas::setPage(const std::shared_ptr<command::IGetPage> &page)
{
    Button::setPage(page);
    refreshRequests();
}

std::vector<int> ChangeDateCanvas::menuIds()
{
    return {kPrevious, kCurrent, kNext, kCalendar};
}

void ChangeDateCanvas::slotNotify(int)
{
    // Closes a menu left from an earlier click. It has to precede the connect below, or the new
    // menu would be closed by this very signal.
    emit sigCloseChild(0);
    auto *menu = new popview::MenuView(hostWidget());
    menu->setReleasedOnClose(true);
    for (const int id : menuIds())
        menu->addItem(popview::menuText(id), id, 0);
    menu->createItems(hostWidget());
    connect(menu, &popview::MenuView::sigMenuSelect, this, &ChangeDateCanvas::slotMenuSelect);
    connect(this, &ChangeDateCanvas::sigCloseChild, menu, &popview::PopView::slotForceClose);
    menu->showAndRaise();
}

void ChangeDateCanvas::slotMenuSelect(int id, bool)
{
    if (id == kCalendar) {
        m_calendar = std::make_unique<QCalendarWidget>();
        m_calendar->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        // While the program's end asks, no calendar comes up over its box.
        if (!WindowGate::mayShow(m_calendar.get())) {
            // Destroyed, not just left hidden, so calendar() returns null again.
            m_calendar.reset();
            return;
        }
        QPoint p = cursorPos();
        // A popup is placed in screen coordinates, so the host-relative pointer is mapped first.
        if (QWidget *host = hostWidget())
            p = host->mapToGlobal(p);
        m_calendar->move(p.x() - 347, p.y() - 145);
        connect(m_calendar.get(), &QCalendarWidget::clicked, this, &ChangeDateCanvas::slotDateClicked);
        m_calendar->setSelectedDate(calendarDate(DataManager::getInstance().currentDate(pageId())));
        m_calendar->show();
        return;
    }
    ui::manager::IKxQuoteDataMgr *quotes = DataManager::getInstance().quoteDataMgr();
    const int tradeDate = quotes ? quotes->getTradeDate(kMarket) : DataManager::kUnknownDate;
    const int d = chooseDate(id, tradeDate, tradeDates(), DataManager::getInstance().currentDate(pageId()));
    if (d >= 0)
        emit sigChangeDate(d);
}

void ChangeDateCanvas::slotDateClicked(const QDate &date)
{
    // Hidden only: this slot runs inside the calendar's own signal, so deleting it here would
    // destroy the sender.
    if (m_calendar)
        m_calendar->hide();
    const int t = utils::dateTimeToSeconds(0, date.year() * 10000 + date.month() * 100 + date.day());
    emit sigChangeDate(pickDate(t, tradeDates()));
}

} // namespace components
} // namespace canvas
