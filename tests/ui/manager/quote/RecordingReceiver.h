/*
 * Collects answers for tests to inspect afterwards. Each callback first compares the current
 * thread with the application object's, then stores the answer, then runs the hook, so a hook
 * already finds its own answer in the lists. A QCoreApplication must exist before an answer
 * arrives, since its instance is dereferenced.
 */
#pragma once

#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QThread>

#include "ui/manager/quote/IDailyReceiver.h"
#include "ui/manager/quote/IStocklyReceiver.h"

namespace kxtest {

// Keeps every answer a data manager passes on, and whether each came in the
// GUI thread. onAnswer, when set, runs inside the answer.
class RecordingReceiver : public ui::manager::IDailyReceiver, public ui::manager::IStocklyReceiver
{
public:
    struct Daily
    {
        int id;
        int backType;
        ui::manager::DailyRows rows;
    };
    struct Stockly
    {
        int id;
        int mergeType;
        ui::manager::StocklySeries series;
    };

    void onDailyData(int id, int backType, const ui::manager::DailyRows &rows) override
    {
        offGuiThread += QThread::currentThread() != QCoreApplication::instance()->thread() ? 1 : 0;
        daily.push_back({id, backType, rows});
        // Calling an empty std::function throws, hence the check.
        if (onAnswer)
            onAnswer(id);
    }
    void onStocklyData(int id, int mergeType, ui::manager::StocklySeries &series) override
    {
        offGuiThread += QThread::currentThread() != QCoreApplication::instance()->thread() ? 1 : 0;
        // The series arrives by non-const reference; the stored copy keeps what was delivered even
        // if the hook or the caller changes it later.
        stockly.push_back({id, mergeType, series});
        if (onAnswer)
            onAnswer(id);
    }

    std::vector<Daily> dailyOf(int backType) const
    {
        std::vector<Daily> out;
        for (const Daily &d : daily) {
            if (d.backType == backType)
                out.push_back(d);
        }
        return out;
    }

    std::vector<Daily> daily;
    std::vector<Stockly> stockly;
    int offGuiThread = 0;
    std::function<void(int)> onAnswer;
};

} // namespace kxtest
