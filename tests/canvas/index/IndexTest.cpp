// The chart index base: day sets and their axis, the merge of answers fed
// through the notify interfaces, line formulas, value ranges, day starts,
// properties and parameters, and the factory.
#include <cfloat>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "IndexFixtures.h"
#include "canvas/data/DailyRequest.h"
#include "canvas/data/StocklyRequest.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexDataSet.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/index/Label.h"
#include "canvas/index/ValueRange.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "ui/manager/quote/QuoteValues.h"

using namespace canvas::index;
using kxtest::FakeRequest;

namespace {

// 2024-01-02 00:00 UTC; 09:30 at UTC+8 is 01:30 UTC.
constexpr int kDay = 1704153600;
// A time of kOpen falls on bar 0, and each further 60 seconds moves one bar on.
constexpr int kOpen = kDay + 5400;

// The outer list of columns runs over the fields and the inner one over the times, so {{10.0,
// 11.0, 12.0}} is one field at three times.
ui::manager::StocklySeries makeSeries(const std::vector<int> &times,
                                      const std::vector<std::vector<QVariant>> &columns)
{
    ui::manager::StocklySeries series;
    series.times = times;
    series.columns = columns;
    return series;
}

// A plain index over fake requests, a pane and a view range.
struct Fixture
{
    // The set-up order follows the dependencies: the index is made without requests, gets its view
    // range and drawer, then its fakes, and is started last.
    explicit Fixture(const QString &xml, int requests = 1, bool intraday = true)
    {
        // Fake requests stand in for the definition's data entries.
        auto desc = kxtest::descFromXml(xml);
        // The fakes alone are to feed the set; requests built from the entries would take the
        // first source positions, and the formulas address sources by position.
        desc.drawerDesc.data.clear();
        index = createIndex(desc, {});
        range = pane.getViewRange();
        if (intraday)
            range->setIntradayMode();
        else
            range->setDayBarMode();
        index->setViewRange(range);
        drawer = std::make_shared<kxtest::LinearDrawer>(&pane);
        index->setDrawer(drawer);
        for (int i = 0; i < requests; ++i) {
            auto request = std::make_shared<FakeRequest>();
            fakes.push_back(request);
            index->addRequestToSet(request);
        }
        // Starting calls request() on the fakes, which is where they get their ids.
        index->start();
    }
    // Valid while the index is started: a stopped fake goes back to -1 and takes a new id at the
    // next start.
    int id(int i) const { return fakes[i]->requestId(); }
    std::vector<IndexPoint> &results() { return index->getDataSet(0).results; }

    // Declared first and so destroyed last, because the drawer below is given a plain pointer to
    // this pane and the index draws through that drawer.
    kxtest::TestPane pane;
    ViewRangePtr range;
    std::shared_ptr<kxtest::LinearDrawer> drawer;
    IndexPtr index;
    std::vector<std::shared_ptr<FakeRequest>> fakes;
};

// One source and one line: the pair 0,0 in fields takes column 0 of source 0, with no formula.
const QString kPlain = R"X(<index id="t" type="0" name="T" granularity="60">
    <drawer graph="0" clrs="1,2" data="1,1,0,-1" fields="0,0" exprs="" drawFields="0"/></index>)X";

TEST(IndexDataSetTest, AxisOfOneAndOfThreeDays)
{
    auto range = std::make_shared<ViewRange>();
    range->setIntradayMode();
    IndexDataSet single(range);
    single.setDay(0);
    EXPECT_EQ(0, single.dayOffset);
    // Offsets are seconds since 09:15: 09:30 is 900, 15:00 is 15300.
    EXPECT_EQ(0, single.timeToIndex(0));
    // A bar covers 60 seconds from offset 900: (959 - 900) / 60 rounds down to 0, and 960 is the
    // first second of bar 1.
    EXPECT_EQ(0, single.timeToIndex(959));
    EXPECT_EQ(1, single.timeToIndex(960));
    // From 09:15 to 15:00 the clock runs 20700 seconds; the offset 15300 leaves out the 5400 of
    // the midday break. (15300 - 900) / 60 gives 240, and later offsets stay on that last bar.
    EXPECT_EQ(240, single.timeToIndex(15300));
    EXPECT_EQ(240, single.timeToIndex(20000));

    // The copies share one view range through the pointer, while the day number and the offset
    // belong to each set.
    std::vector<IndexDataSet> days(3, IndexDataSet(range));
    for (int d = 0; d < 3; ++d) {
        days[d].updateDayOffset(3);
        days[d].setDay(d);
    }
    // Day 0 is the newest and stands rightmost: (3 - 1 - 0) * 241 = 482. Its last bar is then 482
    // + 240 = 722.
    EXPECT_EQ(482, days[0].dayOffset);
    EXPECT_EQ(722, days[0].timeToIndex(15300));
    EXPECT_EQ(0, days[2].dayOffset);
    // The way back takes the day offset off first: 483 - 482 is bar 1, which starts at 900 + 60 =
    // 960.
    EXPECT_EQ(960, days[0].indexToTime(483));
    // Three days fill the indices 0 to 722, so 723 lies outside each of them. Index 241 is the
    // first bar of day 1.
    for (const auto &day : days)
        EXPECT_FALSE(day.isInDay(723));
    EXPECT_TRUE(days[1].isInDay(241));

    // With day bars the key is the date itself and passes through unchanged, and no index is tied
    // to a single trading day.
    IndexDataSet dayBars(std::make_shared<ViewRange>());
    dayBars.viewRange->setDayBarMode();
    EXPECT_EQ(20240102, dayBars.timeToIndex(20240102));
    EXPECT_TRUE(dayBars.isInDay(99999));
}

TEST(IndexDataSetTest, ArrivalChecksAndLastIndex)
{
    auto range = std::make_shared<ViewRange>();
    range->setIntradayMode();
    IndexDataSet set(range);
    set.setDay(0);
    auto first = std::make_shared<FakeRequest>();
    auto second = std::make_shared<FakeRequest>();
    set.addRequest(first);
    set.addRequest(second);
    EXPECT_FALSE(set.isStarted());
    set.startRequests();
    EXPECT_TRUE(set.isStarted());
    // The second request alone does not complete the set; the call returns true once both have
    // answered, and a repeated answer does not undo that.
    EXPECT_FALSE(set.markArrived(1));
    EXPECT_TRUE(set.markArrived(0));
    EXPECT_TRUE(set.markArrived(0));
    // A position without a request is turned down, and so is an answer that comes after the
    // requests were stopped.
    EXPECT_FALSE(set.markArrived(40));
    set.stopRequests();
    EXPECT_FALSE(set.markArrived(0));

    // Only the second request changed: its points go, results stay.
    set.sourcePoints[0].resize(2);
    set.sourcePoints[1].resize(3);
    set.results.resize(2);
    set.refValue = 10;
    // setCode marks the fake as changed. updateStock reports that once and clears the mark, so
    // each checkRequests sees a change a single time.
    second->setCode("600001");
    EXPECT_FALSE(set.checkRequests());
    EXPECT_EQ(2u, set.sourcePoints[0].size());
    EXPECT_TRUE(set.sourcePoints[1].empty());
    EXPECT_EQ(2u, set.results.size());
    EXPECT_EQ(10, set.refValue);
    // The first request decides the chart's stock, so its change also drops the results and the
    // reference value, and checkRequests returns true.
    first->setCode("600002");
    EXPECT_TRUE(set.checkRequests());
    EXPECT_TRUE(set.results.empty());
    EXPECT_EQ(0.0, set.refValue);

    // Beyond the 32 bits of the masks a request is refused.
    IndexDataSet many(range);
    // Positions 0 to 31 are taken; the 33rd request gets false.
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(i < 32, many.addRequest(std::make_shared<FakeRequest>()));

    // The last index is one less than the bar of the last key, but not below 0: key 900 is bar 0
    // and key 960 is bar 1, and both give 0.
    for (int key : {900, 960}) {
        set.results.assign(1, IndexPoint(1));
        set.results.back().key = key;
        EXPECT_EQ(0, set.getLastIndex());
    }
    // (1200 - 900) / 60 is bar 5, so the last index is 4.
    set.results.back().key = 1200;
    EXPECT_EQ(4, set.getLastIndex());
}

// What a set drops it gives back: a chart out of sight (its requests
// stopped), one whose stock changed and one whose results are cleared hold
// no room for the points they no longer have; the lists they keep stay.
TEST(IndexDataSetTest, DroppedPointsGiveTheirMemoryBack)
{
    struct Case
    {
        const char *name;
        // The first request is passed along with the set because the stock change has to start
        // there.
        std::function<void(IndexDataSet &, FakeRequest &first)> drop;
        // The two flags say which lists must be empty afterwards: the source points, or the
        // merged, intermediate and final lists, which go together.
        bool sourcesGo;
        bool resultsGo;
    };
    const Case cases[] = {
        {"requests stopped", [](IndexDataSet &set, FakeRequest &) { set.stopRequests(); }, true, false},
        {"results cleared", [](IndexDataSet &set, FakeRequest &) { set.clearResults(); }, false, true},
        {"first stock changed",
         [](IndexDataSet &set, FakeRequest &first) {
             // The new code has no effect on the set until checkRequests asks the request about
             // it.
             first.setCode("600002");
             set.checkRequests();
         },
         true, true},
        {"reset", [](IndexDataSet &set, FakeRequest &) { set.resetResults(); }, true, true},
    };
    constexpr std::size_t kPoints = 40000;
    auto range = std::make_shared<ViewRange>();
    range->setIntradayMode();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IndexDataSet set(range);
        set.setDay(0);
        auto first = std::make_shared<FakeRequest>();
        set.addRequest(first);
        set.startRequests();
        // The lists are filled directly, without answers, so each case starts with the same number
        // of points in all four.
        for (std::vector<IndexPoint> *list :
             {&set.sourcePoints[0], &set.merged, &set.intermediate, &set.results})
            list->assign(kPoints, IndexPoint(6));
        c.drop(set, *first);
        EXPECT_EQ(c.sourcesGo ? 0u : kPoints, set.sourcePoints[0].size());
        // clear() empties a vector but keeps its buffer; a capacity of 0 shows that the buffer
        // went too.
        if (c.sourcesGo)
            EXPECT_EQ(0u, set.sourcePoints[0].capacity());
        for (const std::vector<IndexPoint> *list : {&set.merged, &set.intermediate, &set.results}) {
            EXPECT_EQ(c.resultsGo ? 0u : kPoints, list->size());
            if (c.resultsGo)
                EXPECT_EQ(0u, list->capacity());
        }
    }
}

TEST(IndexDataSetTest, CloneMakesFreshRequestsForItsDay)
{
    auto range = std::make_shared<ViewRange>();
    range->setIntradayMode();
    IndexDataSet set(range);
    set.setDay(0);
    auto request = std::make_shared<FakeRequest>();
    set.addRequest(request);
    set.startRequests();
    set.results.resize(3);
    // The arguments are the day and the number of days: day 2 of 3 is the leftmost, hence the
    // offset 0.
    const auto copy = set.clone(2, 3);
    ASSERT_EQ(1u, copy->requests.size());
    EXPECT_NE(request, copy->requests.front());
    EXPECT_EQ(2, copy->requests.front()->dateOffset());
    EXPECT_TRUE(copy->results.empty());
    EXPECT_EQ(2, copy->dayNumber);
    EXPECT_EQ(0, copy->dayOffset);
    // The copy has an empty point list ready for each request, since answers are stored by the
    // request's position.
    EXPECT_EQ(1u, copy->sourcePoints.size());
}

TEST(ValueRangeTest, TypesAndExtension)
{
    ValueRange range;
    // DBL_MAX marks a missing value and must not widen the range, so max stays at its starting
    // value of -DBL_MAX.
    range.extendValue(DBL_MAX);
    EXPECT_EQ(-DBL_MAX, range.max);
    range.extendValue(-3);
    range.extendValue(2);
    // Symmetric takes the larger distance from zero for both ends: -3 and 2 become -3 to 3.
    range.setRangeType(ValueRange::Symmetric);
    range.applyRangeType();
    EXPECT_EQ(-3, range.min);
    EXPECT_EQ(3, range.max);
    range.reset();
    // The two calls cover 1 to 5 and 2 to 7, which join to 1 to 7.
    range.extend(5, 1);
    range.extend(7, 2);
    EXPECT_EQ(1, range.min);
    EXPECT_EQ(7, range.max);
    // A percent range is fixed: values no longer extend it, so 500 leaves the maximum at 100.
    range.setRangeType(ValueRange::Percent);
    EXPECT_TRUE(range.isFixed());
    range.extendValue(500);
    EXPECT_EQ(100, range.max);
    range.reset();
    // This type runs from 0 to the largest absolute value. -8 counts as 8 and beats the 3.
    range.setRangeType(ValueRange::FromZeroAbs);
    range.extendValue(-8);
    range.extendValue(3);
    range.applyRangeType();
    EXPECT_EQ(0, range.min);
    EXPECT_EQ(8, range.max);
}

TEST(IndexTest, InitBuildsRequestsFromTheDataEntries)
{
    // The data entries below name slot 1000, which must hold a stock for their requests to be
    // built. A stock set there earlier is kept.
    canvas::manager::StockSelection::getInstance().setStockIfUnset(1000, "SH", "600000");
    // In each entry the last number is the stock slot and the one before it the kind of request.
    // The kinds here are 0, 1, 2 and 9.
    const auto desc = kxtest::descFromXml(R"X(<index id="q" type="0" name="Q" granularity="60" lastpos="1">
        <drawer graph="2" clrs="1,2,3,4" data="1,3,4,0,1000|20001,1,1,1000|2,1,2,1000|3,1,9,1000"
                fields="0,0" exprs="" drawFields="0"/></index>)X");
    const IndexPtr index = createIndex(desc, {});
    auto &set = index->getDataSet(0);
    // Kind 9 creates nothing.
    ASSERT_EQ(3u, set.requests.size());
    auto series = std::dynamic_pointer_cast<canvas::data::StocklyRequest>(set.requests[0]);
    ASSERT_TRUE(series);
    ASSERT_TRUE(series->param());
    // The 3 and the 4 of the first entry share one request as two sub-parameters.
    EXPECT_EQ(2u, series->param()->subParams.size());
    EXPECT_TRUE(std::dynamic_pointer_cast<canvas::data::DailyRequest>(set.requests[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<canvas::data::StocklyRequest>(set.requests[2]));
    EXPECT_EQ(3u, set.sourcePoints.size());
    // The definition has no titles, and without them no label is made.
    EXPECT_FALSE(index->label());

    // A replacing stock slot without a stock ends the requests.
    const IndexPtr cut = createIndex(desc, {1000, 2999});
    // The second entry meets the empty slot. The entries after it get no request either, although
    // the definition gives them slot 1000.
    EXPECT_EQ(1u, cut->getDataSet(0).requests.size());

    // More entries than the arrival masks hold: refused.
    QString entries;
    // The separator goes before each entry but the first, which makes 33 entries with no empty
    // one.
    for (int i = 0; i < 33; ++i)
        entries += QString(i ? "|" : "") + "1,1,0,1000";
    const auto tooMany = kxtest::descFromXml(
        QString(R"X(<index id="m" type="0"><drawer graph="0" data="ENTRIES" fields="0,0"/></index>)X")
            .replace("ENTRIES", entries));
    Index plain;
    // The whole list is refused, not just the 33rd entry: init returns false, and the factory
    // still hands out an index, but one without requests.
    EXPECT_FALSE(plain.init(tooMany, {}));
    EXPECT_TRUE(createIndex(tooMany, {})->getDataSet(0).requests.empty());

    // Unknown types give a plain index.
    auto other = desc;
    other.type = 7;
    // typeid on the dereferenced pointer gives the type of the object itself, so a derived index
    // would fail here.
    EXPECT_EQ(typeid(Index), typeid(*createIndex(other, {})));
}

TEST(IndexTest, SeriesAnswersBuildOnePointPerBar)
{
    // In these calls a full answer comes in the first series with true, and an update in the
    // second series with false.
    Fixture f(kPlain);
    // Two times in one minute: one point with the later values.
    f.index->onStocklyNotify(f.id(0), makeSeries({kOpen, kOpen + 60, kOpen + 100}, {{10.0, 11.0, 12.0}}), {},
                             true);
    // The reference stays on the source list through the later answers, so the checks below see
    // what each of them adds.
    auto &list = f.index->getDataSet(0).sourcePoints[0];
    ASSERT_EQ(2u, list.size());
    // kOpen + 60 and kOpen + 100 both lie in bar 1. The later one replaces the point's time as
    // well as its value.
    EXPECT_EQ(kOpen + 100, list[1].time);
    EXPECT_EQ(12.0, list[1].values[0]);
    ASSERT_EQ(2u, f.results().size());
    EXPECT_EQ(12.0, f.results()[1].values[0]);

    // A value that does not convert is missing, never 0.
    f.index->onStocklyNotify(f.id(0), {}, makeSeries({kOpen + 120}, {{QVariant()}}), false);
    ASSERT_EQ(3u, list.size());
    // DBL_MAX is the mark for a missing value, and it goes through the merge into the results.
    EXPECT_EQ(DBL_MAX, list[2].values[0]);
    EXPECT_EQ(DBL_MAX, f.results().back().values[0]);
    // Older times than the last point are skipped; vector values give all
    // their elements.
    f.index->onStocklyNotify(f.id(0), {}, makeSeries({kOpen + 30}, {{1.0}}), false);
    // kOpen + 30 is earlier than the last point at kOpen + 120, so the list keeps its three
    // points.
    EXPECT_EQ(3u, list.size());

    // Not a number in the very first point: the list stays empty.
    Fixture g(kPlain);
    g.index->onStocklyNotify(g.id(0), makeSeries({kOpen}, {{ui::manager::toQuoteValue(std::string("x"))}}),
                             {}, true);
    EXPECT_TRUE(g.index->getDataSet(0).sourcePoints[0].empty());
    g.index->onStocklyNotify(
        g.id(0), makeSeries({kOpen}, {{ui::manager::toQuoteValue(std::vector<double> {1, 2})}}), {}, true);
    // One column holding a vector of two numbers gives a point with two values.
    EXPECT_EQ(2u, g.index->getDataSet(0).sourcePoints[0][0].values.size());
    // An unknown id changes nothing.
    g.index->onStocklyNotify(424242, makeSeries({kOpen + 60}, {{1.0}}), {}, true);
    EXPECT_EQ(1u, g.index->getDataSet(0).sourcePoints[0].size());
}

// Each group in fields is one line, and exprs has its formula at the same position; an empty
// formula takes the value as it is. A group lists pairs of source and column, and %1% and %2%
// stand for its first and second pair. The second line thus subtracts source 1 from source 0, the
// fourth formula is incomplete, and the last two groups point past the data.
const QString kFormula = R"X(<index id="f" type="0" name="F" granularity="60">
    <drawer graph="0" clrs="1,2,3,4" data="1,1,0,-1|1,2,0,-1" fields="0,0|0,0,1,0|1,0|0,0|0,5|3,0"
            exprs="%1%*2|%1%-%2%||%1%/||" drawFields="0,1,2"/></index>)X";

TEST(IndexTest, FormulasTakeEveryDigitAndMissingSources)
{
    Fixture f(kFormula, 2);
    f.index->onStocklyNotify(f.id(0), makeSeries({kOpen, kOpen + 60}, {{3456.789, 123456789.0}}), {}, true);
    // The second source has not answered: nothing is merged.
    EXPECT_TRUE(f.results().empty());
    f.index->onStocklyNotify(f.id(1), makeSeries({kOpen, kOpen + 60}, {{-5.0, QVariant()}}), {}, true);
    ASSERT_EQ(2u, f.results().size());
    const auto &first = f.results()[0].values;
    ASSERT_EQ(6u, first.size());
    // Columns beyond the row and entries beyond the sources are missing.
    EXPECT_EQ(DBL_MAX, first[4]);
    EXPECT_EQ(DBL_MAX, first[5]);
    // 3456.789 * 2 = 6913.578; the fractional digits must survive being put into the formula text.
    EXPECT_DOUBLE_EQ(6913.578, first[0]);
    // The second operand is -5.0, so the formula has a minus sign followed by a negative number:
    // 3456.789 + 5 = 3461.789.
    EXPECT_DOUBLE_EQ(3461.789, first[1]);
    EXPECT_EQ(-5.0, first[2]);
    // A formula that does not compute is missing.
    EXPECT_EQ(DBL_MAX, first[3]);
    const auto &second = f.results()[1].values;
    // Text cut to six digits would turn 123456789 into 1.23457e+08 and the result into 246914000,
    // so this value shows that the digits are kept.
    EXPECT_DOUBLE_EQ(246913578.0, second[0]);
    // A missing source leaves its lines missing without evaluation.
    EXPECT_EQ(DBL_MAX, second[1]);
    // This line has no formula; the missing value of the second source is passed on as it is.
    EXPECT_EQ(DBL_MAX, second[2]);
}

TEST(IndexTest, SingleAnswersGiveTheReference)
{
    // The first source is a series and the second a daily row that comes through onSingleNotify.
    // The second line shows that row's value.
    Fixture f(R"X(<index id="q" type="0" name="Q" granularity="60" lastpos="1">
        <drawer graph="2" clrs="1,2" data="1,1,0,-1|20001,1,1,-1" fields="0,0|1,0" exprs="|" drawFields="0"/>
        </index>)X",
              2);
    using Row = ui::manager::DailyRow;
    // A first row without values is ignored.
    f.index->onSingleNotify(f.id(1), 20240102, 0, {Row("600000", {})}, {});
    // Until a row with a value arrives the reference counts as missing, not as 0.
    EXPECT_EQ(DBL_MAX, f.index->getRefValue());
    EXPECT_TRUE(f.index->getDataSet(0).sourcePoints[1].empty());
    f.index->onSingleNotify(f.id(1), 20240102, 0, {Row("600000", {QVariant(9.5)})}, {});
    EXPECT_EQ(9.5, f.index->getRefValue());
    f.index->onStocklyNotify(f.id(0), makeSeries({kOpen, kOpen + 60}, {{10.0, 10.5}}), {}, true);
    ASSERT_EQ(2u, f.results().size());
    EXPECT_EQ(10.5, f.results()[1].values[0]);
    // The daily source has a single value, yet the second bar's point carries it too, so it is not
    // tied to the first bar.
    EXPECT_EQ(9.5, f.results()[1].values[1]);
}

TEST(IndexTest, IncrementalAnswersRecomputeTheTail)
{
    Fixture f(kFormula, 2);
    // The second source answers first, so the answer of the first source below completes the set
    // and sets off the merge.
    f.index->onStocklyNotify(f.id(1), makeSeries({kOpen}, {{1.0}}), {}, true);
    std::vector<int> times;
    std::vector<QVariant> values;
    for (int i = 0; i < 10; ++i) {
        times.push_back(kOpen + 60 * i);
        values.push_back(10.0 + i);
    }
    f.index->onStocklyNotify(f.id(0), makeSeries(times, {values}), {}, true);
    // The results follow the bars of the first source: ten come out although the second source has
    // one point.
    ASSERT_EQ(10u, f.results().size());
    // The last bar replaced, one appended.
    f.index->onStocklyNotify(f.id(0), {}, makeSeries({kOpen + 540, kOpen + 600}, {{50.0, 60.0}}), false);
    ASSERT_EQ(11u, f.results().size());
    // Bar 9 is replaced by 50 and bar 10 added with 60, and the first line doubles both. Bar 8
    // keeps 18 * 2 = 36, so the update leaves earlier bars intact.
    EXPECT_EQ(100.0, f.results()[9].values[0]);
    EXPECT_EQ(120.0, f.results()[10].values[0]);
    EXPECT_EQ(36.0, f.results()[8].values[0]);
}

TEST(IndexTest, RangesOfTheVisiblePoints)
{
    Fixture f(R"X(<index id="r" type="0" name="R" granularity="60" minmax="4">
        <drawer graph="0" clrs="1" data="1,1,0,-1" fields="0,0" drawFields="0"/></index>)X");
    // calcRange looks at the visible bars, so the view range is set to the whole day first.
    f.range->first = 0;
    f.range->last = 240;
    f.index->onStocklyNotify(f.id(0), makeSeries({kOpen, kOpen + 60, kOpen + 120}, {{1000.0, 4.0, -6.0}}), {},
                             true);
    EXPECT_TRUE(f.index->calcRange());
    // The oldest point is not ranged under type 4.
    EXPECT_EQ(0, f.index->valueRange().min);
    // Without the 1000 of the oldest point, 4 and -6 remain; their absolute values make the range
    // 0 to 6.
    EXPECT_EQ(6, f.index->valueRange().max);
    EXPECT_EQ(Index::Position(0, 1), f.index->maxPos());

    Fixture self(R"X(<index id="s" type="0" name="S" granularity="60" drawself="1">
        <drawer graph="0" clrs="1" data="1,1,0,-1" fields="0,0" drawFields="0"/></index>)X");
    self.range->first = 0;
    self.range->last = 240;
    self.index->onStocklyNotify(self.id(0), makeSeries({kOpen}, {{5.0}}), {}, true);
    // An index that draws by itself returns false here, but its own range is still worked out.
    EXPECT_FALSE(self.index->calcRange());
    EXPECT_EQ(5, self.index->valueRange().max);

    // drawFields beyond the row mean missing.
    Fixture wide(R"X(<index id="w" type="0" name="W" granularity="60">
        <drawer graph="0" clrs="1" data="1,1,0,-1" fields="0,0" drawFields="0,7"/></index>)X");
    wide.range->first = 0;
    wide.range->last = 240;
    wide.index->onStocklyNotify(wide.id(0), makeSeries({kOpen}, {{5.0}}), {}, true);
    // The row has a single value, so field 7 adds nothing and the range comes from the 5 of field
    // 0.
    EXPECT_TRUE(wide.index->calcRange());
    EXPECT_EQ(5, wide.index->valueRange().max);
}

TEST(IndexTest, DaysStartOneAfterAnother)
{
    // Made without fakes, so that the set has no request until the one added below, which each
    // day's set then gets a copy of.
    Fixture f(kPlain, 0);
    auto &set0 = f.index->getDataSet(0);
    set0.addRequest(std::make_shared<FakeRequest>());
    // The fixture has already started the index; it is stopped so that the days are set while
    // nothing runs.
    f.index->stop();
    f.index->setDays({5, 4, 3, 2, 1}, {});
    ASSERT_EQ(5u, f.index->getDataSets().size());
    // The flags come out in the order of the day numbers, newest first.
    auto started = [&] {
        std::vector<bool> out;
        for (auto &entry : f.index->getDataSets())
            out.push_back(entry.second->isStarted());
        return out;
    };
    // Before start nothing happens.
    f.index->requestStartByKey(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(std::vector<bool>(5, false), started());
    f.index->start();
    // Starting the index starts the newest two days; the older ones wait for the answers of the
    // day before them.
    EXPECT_EQ((std::vector<bool> {true, true, false, false, false}), started());
    f.index->requestStartByKey(0);
    QCoreApplication::processEvents();
    EXPECT_EQ((std::vector<bool> {true, true, false, false, false}), started());
    for (int day = 1; day < 4; ++day) {
        auto &set = *f.index->getDataSets().at(day);
        f.index->onStocklyNotify(set.requests[0]->requestId(), makeSeries({kOpen}, {{1.0}}), {}, true);
        // The answer does not start the next day on the spot. That start waits in the event queue,
        // so the flag is still false here and turns true after processEvents.
        EXPECT_EQ(day + 1 < 5 ? false : true, started()[day + 1]);
        QCoreApplication::processEvents();
        EXPECT_TRUE(started()[day + 1]) << day;
    }
    EXPECT_EQ(std::vector<bool>(5, true), started());
    // The sets of a day list: day 0 rightmost.
    EXPECT_EQ(4 * 241, f.index->getDataSets().at(0)->dayOffset);
    EXPECT_EQ(0, f.index->getDataSets().at(4)->dayOffset);

    // A new day: the kept days move one place back with their data, the
    // oldest goes, the new one gets a fresh set.
    const auto day5 = f.index->getDataSets().at(0);
    // Three results mark this set, so that it can be told from a new one after the move.
    day5->results.resize(3);
    // The first list is the new one and the second the list shown so far; days found in both keep
    // their sets.
    f.index->setDays({6, 5, 4, 3, 2}, {5, 4, 3, 2, 1});
    auto &sets = f.index->getDataSets();
    ASSERT_EQ(5u, sets.size());
    // The same object must stand under the new number, since the points are moved with their set
    // and not requested again.
    EXPECT_EQ(day5, sets.at(1));
    EXPECT_EQ(3u, sets.at(1)->results.size());
    EXPECT_TRUE(sets.at(0)->results.empty());
    EXPECT_EQ(1u, sets.at(0)->requests.size());
    for (auto &entry : sets) {
        // A kept set must also take on its new number and offset. The set of day 5 goes from 0 to
        // 1 and from offset 964 to 723.
        EXPECT_EQ(entry.first, entry.second->dayNumber);
        EXPECT_EQ((4 - entry.first) * 241, entry.second->dayOffset);
    }
    EXPECT_EQ((std::vector<int> {6, 5, 4, 3, 2}), f.index->dayList());
}

// TRADE is replaced by each test, as it decides whether stored parameters apply. The defaults are
// 5 and 10, and vspan limits a parameter to 1 to 250.
const QString kTradeDesc = R"X(<index id="ma" type="0" name="MA(%1%,%2%)" granularity="60" trade="TRADE"
    params="5,10" vspan="1,1,250" vindexshow="1,1">
    <drawer graph="0" clrs="1,2" data="1,1,0,-1" fields="0,0|0,0" exprs="|%1%*2" drawFields="0,1"/></index>)X";

TEST(IndexTest, ParameterPrecedence)
{
    using Props = Index::Properties;
    for (int trade : {0, 2}) {
        SCOPED_TRACE(trade);
        Fixture f(QString(kTradeDesc).replace("TRADE", QString::number(trade)));
        // The key joins the market and code of the first request's stock with the definition id.
        EXPECT_EQ("SH600000ma", f.index->stockParamKey());
        // Three keys compete here: the stock's own under "param" and the stock key, the general
        // one under the bare id, and the one for the visible lines.
        f.index->setProperties({{"paramSH600000ma", "7|14"}, {"ma", "6|12"}, {"mavindexshow", "1|0"}});
        EXPECT_EQ((std::vector<int> {1, 0}), f.index->desc().vindexshow);
        // With trade 2 the stock's entry wins over the general one. With trade 0 both are ignored
        // and 5 and 10 stay, though the visible lines are taken over in either case.
        EXPECT_EQ(trade == 2 ? (std::vector<double> {7, 14}) : (std::vector<double> {5, 10}),
                  f.index->desc().params);
        // Without an entry for the stock, trade 2 falls back to the general one.
        f.index->setProperties({{"ma", "6|12"}});
        EXPECT_EQ(trade == 2 ? (std::vector<double> {6, 12}) : (std::vector<double> {5, 10}),
                  f.index->desc().params);
    }

    Fixture f(QString(kTradeDesc).replace("TRADE", "2"));
    QSignalSpy redraws(f.index.get(), &Index::sigRedraw);
    const std::vector<double> defaults {5, 10};
    // Damaged texts: wrong length, no number, not finite, outside the
    // editor range, empty.
    for (const char *text : {"5|10|20", "5|x", "5|inf", "5|nan", "0|10", "5|251", "", "5|"}) {
        // One bad element rejects the whole text; the good 5 in "5|x" is not taken over on its
        // own.
        f.index->setProperties(Props {{"ma", text}});
        EXPECT_EQ(defaults, f.index->desc().params) << text;
    }
    EXPECT_EQ(0, redraws.count());
    // Unchanged values and a list of the wrong length both end without a redraw.
    f.index->setParams({5, 10});
    f.index->setParams({5});
    EXPECT_EQ(0, redraws.count());
    f.index->setParams({5, 11});
    // At least one redraw is asked for; the exact number is left open.
    EXPECT_GE(redraws.count(), 1);
    EXPECT_EQ((std::vector<double> {5, 11}), f.index->desc().params);

    // Per period kind.
    const std::string periodKey = f.index->periodParamKey();
    // find returns a position, so 0 means that the key begins with this text.
    EXPECT_EQ(0u, periodKey.find("params_"));
    f.index->savePeriodParams({8, 16.5});
    // The values of a period are joined by ~, not by the | of the other parameter texts, and
    // fractions are kept.
    EXPECT_EQ("8~16.5", f.index->getProperty(periodKey));
    f.index->loadPeriodParams();
    EXPECT_EQ((std::vector<double> {8, 16.5}), f.index->desc().params);
    for (const char *text : {"8~300", "8~x", "8", "8~16~1"}) {
        f.index->setProperties(Props {{periodKey, text}});
        f.index->loadPeriodParams();
        // A damaged text leaves the parameters of the last good load in place.
        EXPECT_EQ((std::vector<double> {8, 16.5}), f.index->desc().params) << text;
    }
}

TEST(IndexTest, SlotsStorePropertiesInThePane)
{
    Fixture f(QString(kTradeDesc).replace("TRADE", "2"));
    // slotOver from the box with id 1 ticks it.
    QSignalSpy overs(f.index.get(), &Index::sigOver);
    f.index->slotOver(1);
    EXPECT_EQ("1", f.index->getProperty("1"));
    // The pane's copy is checked as well, since a property that stays in the index alone would not
    // reach the user configuration.
    EXPECT_EQ("1", f.pane.entry.mapconfs[0]["1"]);
    ASSERT_EQ(1, overs.count());
    EXPECT_TRUE(overs.at(0).at(0).toBool());
    f.index->emitOverState(false);
    EXPECT_FALSE(overs.at(1).at(0).toBool());
    f.index->emitOverState(true);
    // With the box ticked, the state passed in goes out as it is.
    EXPECT_TRUE(overs.at(2).at(0).toBool());

    f.index->slotCheckShow(1);
    // The box flips the second of the two flags, so 1,1 becomes 1|0, stored under the id with
    // "vindexshow" added.
    EXPECT_EQ("1|0", f.pane.entry.mapconfs[0]["mavindexshow"]);
    // No cost is stored yet, so this is the value used without one; further down a stored 3 takes
    // its place.
    EXPECT_EQ(6.82, f.index->cost());

    // Save as default: cancelled changes nothing; accepted keeps the id's
    // own key and every key not beginning with "param".
    Index::Properties props {
        {"paramSH600000ma", "7|14"}, {"params_10", "8~16"}, {"cost", "3"}, {"myparam", "x"}};
    // The four keys cover the rule: two begin with "param", one only contains it, and one has
    // nothing to do with it.
    f.index->setProperties(props);
    int asked = 0;
    QString question;
    // The runner stands in for the dialog: it returns 0 for the first question, which cancels, and
    // 1 for the second, which accepts.
    Index::setDialogRunner([&](QWidget *, const QString &text, int buttons) {
        ++asked;
        question = text;
        EXPECT_EQ(31, buttons);
        return asked == 1 ? 0 : 1;
    });
    f.index->slotSaveParam2Default(0);
    EXPECT_EQ(props, f.index->properties());
    f.index->slotSaveParam2Default(0);
    // The runner is static and its lambda refers to locals of this test, so it has to be taken out
    // before they go.
    Index::setDialogRunner(nullptr);
    EXPECT_EQ(2, asked);
    EXPECT_TRUE(question.startsWith(QString::fromUtf8("保存为默认参数")));
    // The stock's 7|14, which is in force, becomes the general entry under "ma". The two keys
    // beginning with "param" are gone, and "myparam" stays.
    EXPECT_EQ((Index::Properties {{"cost", "3"}, {"ma", "7|14"}, {"myparam", "x"}}),
              f.pane.entry.mapconfs[0]);
    EXPECT_EQ(3.0, f.index->cost());

    // A definition id that begins with "param" keeps its own key.
    Fixture g(R"X(<index id="param9" type="0" name="P" params="3" granularity="60">
        <drawer graph="0" clrs="1" data="1,1,0,-1" fields="0,0" drawFields="0"/></index>)X");
    g.index->setProperties({{"paramSH600000param9", "4"}});
    Index::setDialogRunner([](QWidget *, const QString &, int) { return 1; });
    g.index->slotSaveParam2Default(0);
    Index::setDialogRunner(nullptr);
    // The definition has no trade setting, so the stock's 4 was not applied and the 3 in force is
    // saved. The cleanup by prefix must spare the key just written.
    EXPECT_EQ((Index::Properties {{"param9", "3"}}), g.index->properties());

    // A parameter of the pop-ups: stored in the properties, the pane and the
    // global settings, then recalculated.
    QSignalSpy recalcs(f.index.get(), &Index::sigRecalc);
    // The text is stored unchanged in all three places, and cost() reads it as a number.
    f.index->slotParamChange("cost", "3.5");
    EXPECT_EQ(3.5, f.index->cost());
    EXPECT_EQ("3.5", f.pane.entry.mapconfs[0]["cost"]);
    EXPECT_EQ("3.5", canvas::manager::UserConfManager::getInstance().globalValue("cost"));
    EXPECT_EQ(1, recalcs.count());

    // Without an index pane nothing is stored.
    Index bare;
    // The false return is how a caller learns that there was no pane to store in.
    EXPECT_FALSE(bare.saveProperties());
}

TEST(IndexTest, StockChangeReappliesStockParameters)
{
    Fixture f(QString(kTradeDesc).replace("TRADE", "2"));
    // Entries for both stocks are present from the start; the current stock, 600000, decides which
    // one applies.
    f.index->setProperties({{"paramSH600000ma", "7|14"}, {"paramSH600001ma", "9|18"}});
    EXPECT_EQ((std::vector<double> {7, 14}), f.index->desc().params);
    f.fakes[0]->setCode("600001");
    // The change of the first request's stock brings a new stock key, so the parameters are looked
    // up again and 9|18 applies.
    EXPECT_TRUE(f.index->checkRequests());
    EXPECT_EQ((std::vector<double> {9, 18}), f.index->desc().params);
    // The change was used up by the first check, so a second one finds nothing new.
    EXPECT_FALSE(f.index->checkRequests());
}

} // namespace

namespace {

// Every definition of the shipped file makes an index with a request per
// served data entry; the process's definitions fall back to that file.
TEST(IndexTest, ShippedDefinitions)
{
    const auto &shipped = canvas::manager::IndexDefManager::getInstance();
    ASSERT_GT(shipped.size(), 10u);
    EXPECT_TRUE(shipped.find("rt_main_ms_quote").isValid());
    canvas::manager::IndexDefManager file(canvas::manager::IndexDefManager::shippedPath());
    // The process-wide definitions and a fresh reading of the shipped file must agree in number,
    // which shows that the fallback took place.
    EXPECT_EQ(file.size(), shipped.size());
    bool atEnd = false;
    int made = 0;
    // next() takes the id of the definition before, and an empty id begins the walk. atEnd is
    // tested before the body, so what comes back at the end is not used.
    for (const auto *desc = &file.next(std::string(), atEnd); !atEnd; desc = &file.next(desc->id, atEnd)) {
        if (desc->drawerDesc.data.empty())
            continue;
        std::size_t served = 0;
        for (const auto &entry : desc->drawerDesc.data) {
            // The kind is the number before the last. An entry with fewer than three numbers gets
            // -1 and does not count as served.
            const int kind = entry.size() >= 3 ? entry[entry.size() - 2] : -1;
            // The comparison adds 1 for the kinds 0 to 3 and 0 for others, matching the factory,
            // which makes no request for a kind such as 9.
            served += kind >= 0 && kind <= 3;
        }
        const IndexPtr index = createIndex(*desc, {});
        ASSERT_TRUE(index) << desc->id;
        EXPECT_EQ(served, index->getDataSet(0).requests.size()) << desc->id;
        // A label exists exactly when the definition has titles.
        EXPECT_EQ(desc->titles.empty(), !index->label()) << desc->id;
        ++made;
    }
    // Without this count the test would also pass if the walk ended at once or skipped each
    // definition.
    EXPECT_GT(made, 10);
}

} // namespace
