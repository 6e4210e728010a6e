/*
 * Converts between Unix seconds and calendar days around an embedded date edit. A day chosen in
 * the edit goes through slotDateChanged() into m_time and out as a signal, while setTime() works
 * the other way.
 */
#include "canvas/EditDateCanvas.h"

#include "canvas/skin/FontManager.h"
#include "kxlib/TimeHelpers.h"

namespace canvas {
namespace components {

EditDateCanvas::EditDateCanvas(const std::string &key)
    : EditBaseCanvas(key)
{
}

EditDateCanvas::~EditDateCanvas()
{
    if (m_editor && m_dateEdit)
        m_editor->setSubWidget(nullptr, QSize());
    delete m_dateEdit.data();
}

QDate EditDateCanvas::dateOf(int time)
{
    const int date = utils::secondsToDate(time);
    // The date is packed in decimal digits: 20240315 gives 2024, then 315 / 100 = 3, then 15.
    return QDate(date / 10000, date % 10000 / 100, date % 100);
}

int EditDateCanvas::timeOf(const QDate &date)
{
    return utils::dateTimeToSeconds(0, date.year() * 10000 + date.month() * 100 + date.day());
}

void EditDateCanvas::layout()
{
    if (m_editor)
        return;
    m_editor = std::make_shared<SimpleCanvasEx>();
    addChild(m_editor);
    m_dateEdit = new QDateEdit();
    m_dateEdit->setFont(manager::FontManager::instance().font(fontId()));
    // The days whose start the seconds hold: a later typed year would be
    // stored wrapped into the past.
    m_dateEdit->setDateRange(QDate(1970, 1, 1), QDate(2037, 12, 31));
    connect(m_dateEdit.data(), &QDateEdit::dateChanged, this, &EditDateCanvas::slotDateChanged);
    m_editor->setSubWidget(m_dateEdit.data(), QSize(0, 0));
}

void EditDateCanvas::slotDateChanged(const QDate &date)
{
    m_time = timeOf(date);
    if (isVisible())
        emit sigParamChange(key(), std::to_string(m_time));
}

void EditDateCanvas::setTime(int time)
{
    // Stored first because setDate() may call slotDateChanged(), which replaces it with the start
    // of the day and reports it if visible. If the edit already shows that day, the exact time
    // stays. Before layout() only m_time is set.
    m_time = time;
    if (m_dateEdit)
        m_dateEdit->setDate(dateOf(time));
}

} // namespace components
} // namespace canvas
