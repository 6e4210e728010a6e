// One incremental answer (the last point replaced, one appended) into a
// chart index with a formula line: the merge resumes at the tail, so a
// series of 100,000 points costs about what one of 1,000 does.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QVariant>

#include "canvas/data/DataRequest.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexFactory.h"
#include "support/GoalReport.h"
#include "support/PairedTiming.h"

#include <QDomDocument>

namespace {

using canvas::index::IndexPtr;

class BenchRequest : public canvas::data::DataRequest
{
public:
    explicit BenchRequest(int id)
        : DataRequest(std::weak_ptr<canvas::command::INotify>())
    {
        m_requestId = id;
    }
    void request() override { }
    void unrequest() override { }
    bool isValid() const override { return true; }
    std::shared_ptr<canvas::command::IRequest> clone() const override
    {
        return std::make_shared<BenchRequest>(m_requestId);
    }
};

constexpr int kStart = 1704153600;

// An index whose one line is a formula over its one source, answered with
// n points a minute apart.
struct Chart
{
    explicit Chart(int n)
    {
        QDomDocument document;
        document.setContent(QStringLiteral("<index id=\"b\" type=\"0\" name=\"B\" granularity=\"86400\">"
                                           "<drawer graph=\"0\" clrs=\"1\" fields=\"0,0|0,0\" "
                                           "exprs=\"|(%1%*2+1)/3\" drawFields=\"0,1\"/></index>"));
        canvas::manager::IndexDesc desc;
        desc.fromXml(document.documentElement());
        index = canvas::index::createIndex(desc, {});
        auto range = std::make_shared<canvas::index::ViewRange>();
        range->setDayBarMode();
        index->setViewRange(range);
        index->addRequestToSet(std::make_shared<BenchRequest>(7));
        ui::manager::StocklySeries series;
        for (int i = 0; i < n; ++i) {
            series.times.push_back(kStart + 60 * i);
            values.push_back(100.0 + (i % 17) * 0.01);
        }
        series.columns.emplace_back(values.begin(), values.end());
        index->onStocklyNotify(7, series, series, true);
        last = series.times.back();
    }
    // The last point again with a new value, and the next one.
    void tick(double value)
    {
        ui::manager::StocklySeries series;
        series.times = {last, last + 60};
        series.columns = {{QVariant(value), QVariant(value + 0.01)}};
        index->onStocklyNotify(7, series, series, false);
        last += 60;
    }

    IndexPtr index;
    std::vector<QVariant> values;
    int last = 0;
};

void BM_IncrementalAnswerIntoLongSeries(benchmark::State &state)
{
    Chart longSeries(100000);
    Chart shortSeries(1000);
    int n = 0;
    kxbench::PairedTiming timing(state);
    timing.run([&] { longSeries.tick(100 + (n++ % 7) * 0.1); },
               [&] { shortSeries.tick(100 + (n % 7) * 0.1); });
    timing.reportCalls(1);
    kxbench::reportGoal(state, 1 / timing.rateRatio(), kxbench::Goal::AtMost, 1.5);
}
BENCHMARK(BM_IncrementalAnswerIntoLongSeries)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
