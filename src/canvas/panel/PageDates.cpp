/*
 * Moves a quote page to another trade day, by stepping, by a popup calendar or by a picked date.
 * The current day is kept per page id in DataManager; once it is set, the page is told to clear,
 * its requests are renewed and it is repainted. Trade days come from the SH calendar of the quote
 * manager.
 */
#include "canvas/panel/PageDates.h"

#include <vector>

#include <QCalendarWidget>
#include <QCursor>

#include "canvas/ReleasedCanvases.h"
#include "canvas/WindowGate.h"
#include "canvas/manager/DataManager.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/QuotePageRules.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/IKxQuoteDataMgr.h"

namespace canvas {
namespace panel {

PageDates::PageDates(BasePanel &page)
    : m_page(page)
{
}

void PageDates::apply(int target, bool force)
{
    manager::DataManager &data = manager::DataManager::getInstance();
    // force lets the refresh go on even when setCurrentDate answers false.
    if (!data.setCurrentDate(m_page.pageIdOfPanel(), target) && !force)
        return;
    emit m_page.sigClear();
    m_page.refreshRequests();
    if (m_page.isVisible() && !m_page.testFlag(0x40000))
        m_page.activate();
    if (m_page.isVisible())
        m_page.repaint();
}

void PageDates::step(int type)
{
    manager::DataManager &data = manager::DataManager::getInstance();
    ui::manager::IKxQuoteDataMgr *quotes = data.quoteDataMgr();
    // Type 9 opens the calendar and changes no date; the change follows in pick once a day is
    // clicked.
    if (type == 9) {
        auto *picker = new QCalendarWidget;
        picker->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        // While the program's end asks, no calendar comes up over its box.
        if (!WindowGate::mayShow(picker)) {
            delete picker;
            return;
        }
        releaseOnClose(picker);
        // Reached only when the new calendar may show, so a refusal leaves an earlier one open.
        if (m_picker)
            m_picker->close();
        m_picker = picker;
        picker->move(QCursor::pos() - QPoint(347, 145));
        QObject::connect(picker, &QCalendarWidget::clicked, &m_page, &BasePanel::slotDateClicked);
        int date = 0, time = 0;
        // The date is a yyyymmdd number: 20240315 splits into 2024, 3 and 15.
        utils::secondsToDateTime(data.currentDate(m_page.pageIdOfPanel()), date, time);
        picker->setSelectedDate(QDate(date / 10000, date / 100 % 100, date % 100));
        picker->show();
        return;
    }
    const int tradeDate = quotes ? quotes->getTradeDate("SH") : data.tradeDate("SH");
    // The main panel's look at a new trade day: a page on the current day
    // (moved there with the data) shows it again; one on a day the user
    // picked stays on it.
    if (type < 0 && data.currentDate(m_page.pageIdOfPanel()) != tradeDate)
        return;
    // Without a quote manager the list is empty, and the step has just the current day and the
    // trade date to go by.
    const std::vector<int32_t> dates = quotes ? quotes->getTradeDates("SH") : std::vector<int32_t>();
    const int target = steppedTradeDate(type, std::vector<int>(dates.begin(), dates.end()),
                                        data.currentDate(m_page.pageIdOfPanel()), tradeDate);
    apply(target, type < 0);
}

void PageDates::pick(const QDate &day)
{
    if (m_picker)
        m_picker->hide();
    manager::DataManager &data = manager::DataManager::getInstance();
    ui::manager::IKxQuoteDataMgr *quotes = data.quoteDataMgr();
    const std::vector<int32_t> dates = quotes ? quotes->getTradeDates("SH") : std::vector<int32_t>();
    const int target = pickedTradeDate(dateOfPick(day), std::vector<int>(dates.begin(), dates.end()));
    if (!data.setCurrentDate(m_page.pageIdOfPanel(), target))
        return;
    emit m_page.sigClear();
    m_page.refreshRequests();
    // Unlike apply, this activates and repaints without asking whether the page is visible.
    m_page.activate();
    m_page.repaint();
}

} // namespace panel
} // namespace canvas
