#pragma once

#include <string>

#include <QDate>
#include <QDateEdit>
#include <QPointer>

#include "canvas/EditBaseCanvas.h"

namespace canvas {
namespace components {

// A labelled date edit; reports 00:00 UTC+8 of the chosen day as Unix
// seconds. Dates are shown and read on the quote days' UTC+8 calendar, so a
// stored day comes back unchanged in any machine zone.
class EditDateCanvas : public EditBaseCanvas
{
    Q_OBJECT

public:
    explicit EditDateCanvas(const std::string &key);
    ~EditDateCanvas() override;

    void layout() override;
    void setTime(int time);
    int time() const { return m_time; }
    QDateEdit *dateEdit() const { return m_dateEdit.data(); }

    // The UTC+8 calendar day of a time, and 00:00 UTC+8 of a day.
    static QDate dateOf(int time);
    static int timeOf(const QDate &date);

public slots:
    void slotDateChanged(const QDate &date);

private:
    QPointer<QDateEdit> m_dateEdit;
    int m_time = -1;
};

} // namespace components
} // namespace canvas
