/*
 * Checks how several series of points are brought onto one time axis, for an axis taken from the
 * first series and for one fixed at construction. The last argument of align selects the mode:
 * null aligns whole series and yields one column per input, while a pointer makes the call a round
 * that reports how the newest point merges with the axis. An alignment object keeps its axis
 * between calls, so tests of rounds run a full alignment first or pass the axis to the
 * constructor.
 */
#include "ui/manager/quote/SeriesAlignment.h"

#include <vector>

#include <gtest/gtest.h>

#include "kxlib/TimeHelpers.h"
#include "ui/manager/quote/FirstFieldAlignment.h"
#include "ui/manager/quote/FixTimeAlignment.h"

namespace {

using ui::manager::FirstFieldAlignment;
using ui::manager::FixTimeAlignment;
using ui::manager::StocklySeries;

constexpr int kDate = 20140616;

// Takes the time as a plain integer, so 100005 is 10:00:05 and at(0) is midnight of the date.
// Morning times are written without a leading zero (93000), as a leading zero would make the
// literal octal.
int at(int hhmmss, int date = kDate)
{
    return utils::dateTimeToSeconds(hhmmss, date);
}

// Builds a series with a single column, where values[i] belongs to times[i]; both lists need the
// same length.
StocklySeries series(std::vector<int> times, std::vector<QVariant> values)
{
    StocklySeries s;
    s.times = std::move(times);
    s.columns.push_back(std::move(values));
    return s;
}

StocklySeries point(int time, double value)
{
    return series({time}, {value});
}

// Granularity 0 returns the time itself, -1 puts everything into bucket 0, and a positive one
// rounds down. Truncating division would turn -1 into 0 instead of -60. The raw date 20140616 must
// be recognised as a date: rounded as seconds it would give 20131200, not that day's midnight.
TEST(SeriesAlignmentTest, BucketsByGranularity)
{
    struct Case
    {
        const char *name;
        int time;
        int granularity;
        int bucket;
    };
    const Case cases[] = {
        {"none keeps the time", at(100005), 0, at(100005)},
        {"one bucket", at(100005), -1, 0},
        {"minute", at(100050), 60, at(100000)},
        {"minute, negative rounds down", -1, 60, -60},
        {"day of a time", at(140000), 86400, at(0)},
        {"day of a YYYYMMDD date", kDate, 86400, at(0)},
        {"five minutes", at(100459), 300, at(100000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::manager::alignmentBucket(c.time, c.granularity), c.bucket);
    }
}

// Two fields ticking at different seconds of one minute share its tag; a
// field without a point at a tag gets an invalid value there, never its
// neighbour's.
TEST(SeriesAlignmentTest, FullAlignmentPutsEverySeriesOnTheFirstSeriesBuckets)
{
    FirstFieldAlignment alignment(60);
    // The second series has no point in 10:01, so its 30 from 10:02:50 must land in the third row
    // and leave the second invalid. The empty third series still yields a column.
    const std::vector<StocklySeries> list = {
        series({at(100005), at(100105), at(100205)}, {1.0, 2.0, 3.0}),
        series({at(100050), at(100250)}, {10, 30}),
        StocklySeries(),
    };
    StocklySeries out;
    alignment.align(list, &out, nullptr);
    EXPECT_EQ(out.times, (std::vector<int> {at(100000), at(100100), at(100200)}));
    // The column count is asserted because the lines below index the columns and would read out of
    // bounds if one were missing.
    ASSERT_EQ(out.columns.size(), 3u);
    EXPECT_EQ(out.columns[0], (std::vector<QVariant> {1.0, 2.0, 3.0}));
    EXPECT_EQ(out.columns[1], (std::vector<QVariant> {10, QVariant(), 30}));
    // Three default QVariants, all invalid: a column is as long as the axis even when its field
    // has no points.
    EXPECT_EQ(out.columns[2], (std::vector<QVariant>(3)));
    EXPECT_EQ(alignment.axis(), out.times);
}

// A whole minute from history followed by a later quote of the same minute
// (a cached newest point): one tag, every field's latest value of the
// minute, no row left with a field missing.
TEST(SeriesAlignmentTest, SeveralPointsOfOneBucketGiveOneRowWithTheLatestValues)
{
    FirstFieldAlignment alignment(60);
    const std::vector<StocklySeries> list = {
        series({at(93000), at(93030), at(93100)}, {20.89, 20.9, 21.0}),
        series({at(93000), at(93100)}, {100, 200}),
    };
    StocklySeries out;
    alignment.align(list, &out, nullptr);
    EXPECT_EQ(out.times, (std::vector<int> {at(93000), at(93100)}));
    ASSERT_EQ(out.columns.size(), 2u);
    EXPECT_EQ(out.columns[0], (std::vector<QVariant> {20.9, 21.0}));
    EXPECT_EQ(out.columns[1], (std::vector<QVariant> {100, 200}));
}

// Rounds against an axis whose last tag is 10:01: the merge type follows
// the minute of the newest point; the point keeps its own time.
TEST(SeriesAlignmentTest, FirstFieldRoundsUpdateAppendOrRefuseByMinute)
{
    struct Case
    {
        const char *name;
        int time;
        int mergeType;
        // The appended tag is the bucket, and only a later bucket extends the axis; updating or
        // refusing leaves it as it was.
        std::vector<int> axisAfter;
    };
    const Case cases[] = {
        {"59 seconds into the last minute",
         at(100159),
         ui::manager::MergeUpdateLast,
         {at(100000), at(100100)}},
        {"the next minute", at(100200), ui::manager::MergeAppend, {at(100000), at(100100), at(100200)}},
        {"an earlier minute", at(100030), ui::manager::MergeOlder, {at(100000), at(100100)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case, since an append changes the axis and would shift the outcome of
        // the next case.
        FirstFieldAlignment alignment(60);
        StocklySeries full;
        alignment.align({series({at(100000), at(100100)}, {1.0, 2.0})}, &full, nullptr);

        int mergeType = -1;
        StocklySeries out;
        // The second field has no point in this round. It still gets a column with one invalid
        // value, so column positions keep matching the fields.
        alignment.align({point(c.time, 5.0), StocklySeries()}, &out, &mergeType);
        EXPECT_EQ(mergeType, c.mergeType);
        // 10:01:59 is compared as 10:01 but reported unrounded.
        EXPECT_EQ(out.times, std::vector<int> {c.time});
        ASSERT_EQ(out.columns.size(), 2u);
        EXPECT_EQ(out.columns[0], std::vector<QVariant> {5.0});
        EXPECT_EQ(out.columns[1], std::vector<QVariant>(1));
        EXPECT_EQ(alignment.axis(), c.axisAfter);
    }
}

TEST(SeriesAlignmentTest, DayGranularityPutsTodaysPointOnTodaysStart)
{
    FirstFieldAlignment alignment(86400);
    // The previous tag lies three calendar days back; neighbouring tags need not be one
    // granularity apart.
    const int yesterday = at(0, 20140613);
    const int today = at(0);
    StocklySeries out;
    // The 14:00 point falls into the bucket of today's midnight, so 7.0 goes to the second row and
    // the first stays invalid.
    alignment.align({series({yesterday, today}, {1.0, 2.0}), series({at(140000)}, {7.0})}, &out, nullptr);
    EXPECT_EQ(out.times, (std::vector<int> {yesterday, today}));
    EXPECT_EQ(out.columns[1], (std::vector<QVariant> {QVariant(), 7.0}));

    int mergeType = -1;
    // 14:30 also rounds down to midnight, which equals the last tag, so the round updates that row
    // and adds none.
    alignment.align({point(at(143000), 2.5)}, &out, &mergeType);
    EXPECT_EQ(mergeType, ui::manager::MergeUpdateLast);
    EXPECT_EQ(alignment.axis().size(), 2u);
}

TEST(SeriesAlignmentTest, FullAlignmentAfterRoundsStartsFromTheFirstSeriesAgain)
{
    FirstFieldAlignment alignment(60);
    StocklySeries out;
    alignment.align({series({at(100000)}, {1.0})}, &out, nullptr);
    int mergeType = -1;
    alignment.align({point(at(100100), 2.0)}, &out, &mergeType);
    alignment.align({point(at(100200), 3.0)}, &out, &mergeType);
    // Confirms that both rounds extended the axis; otherwise the full alignment below would have
    // nothing to discard.
    ASSERT_EQ(alignment.axis().size(), 3u);

    // The new first series ends at 10:01, so the 10:02 tag appended by a round must disappear.
    alignment.align({series({at(100000), at(100100)}, {1.0, 2.0})}, &out, nullptr);
    EXPECT_EQ(alignment.axis(), (std::vector<int> {at(100000), at(100100)}));
}

// A round without any point: nothing at all while the axis is empty (a tag
// of -1 would become the first point of the receiver's series), and a point
// that merges nothing afterwards; the axis never takes -1.
TEST(SeriesAlignmentTest, RoundWithoutPointsNeverReachesTheAxis)
{
    // The granularities matter because -1 buckets differently: it stays -1 with 0 and becomes -60
    // with 60. Neither may end up as a tag.
    for (const int granularity : {60, 0, 86400}) {
        SCOPED_TRACE(granularity);
        FirstFieldAlignment alignment(granularity);
        int mergeType = -1;
        // Starts filled, so the emptiness check shows that align clears old contents instead of
        // merely leaving the output alone.
        StocklySeries out = point(1, 1.0);
        alignment.align({StocklySeries(), StocklySeries()}, &out, &mergeType);
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(alignment.axis().empty());

        alignment.align({series({at(100000)}, {1.0})}, &out, nullptr);
        // With one tag on the axis the same kind of round does produce a row: time -1, one invalid
        // value, and the merge type for an older point.
        alignment.align({StocklySeries()}, &out, &mergeType);
        EXPECT_EQ(mergeType, ui::manager::MergeOlder);
        EXPECT_EQ(out.times, std::vector<int> {-1});
        EXPECT_EQ(out.columns, std::vector<std::vector<QVariant>>(1, std::vector<QVariant>(1)));
        EXPECT_EQ(alignment.axis().size(), 1u);
    }

    // An empty fixed axis behaves the same way: a round without points clears the output.
    FixTimeAlignment empty({}, 60);
    int mergeType = -1;
    StocklySeries out = point(1, 1.0);
    empty.align({StocklySeries()}, &out, &mergeType);
    EXPECT_TRUE(out.empty());
}

// The fixed axis never grows; a round's point carries its bucket's tag and
// is compared by bucket, so a day's point in the afternoon updates the day.
TEST(SeriesAlignmentTest, FixTimeRoundsReportTheBucketAndKeepTheAxis)
{
    struct Case
    {
        const char *name;
        std::vector<int> axis;
        int granularity;
        int time;
        int mergeType;
        // The bucket's tag, not the point's own time: 10:01:30 is reported as 10:01, where the
        // first-field alignment would keep the seconds.
        int reported;
    };
    // With granularity -1 the 14:00 point becomes bucket 0, equal to the only tag, hence an
    // update. On an empty axis there is no last tag to compare with, so a real point counts as an
    // append.
    const Case cases[] = {
        {"same minute", {at(100000), at(100100)}, 60, at(100130), ui::manager::MergeUpdateLast, at(100100)},
        {"later minute", {at(100000), at(100100)}, 60, at(100230), ui::manager::MergeAppend, at(100200)},
        {"earlier minute", {at(100000), at(100100)}, 60, at(100030), ui::manager::MergeOlder, at(100000)},
        {"today's afternoon",
         {at(0, 20140613), at(0)},
         86400,
         at(140000),
         ui::manager::MergeUpdateLast,
         at(0)},
        {"one bucket", {0}, -1, at(140000), ui::manager::MergeUpdateLast, 0},
        {"empty axis", {}, 60, at(100130), ui::manager::MergeAppend, at(100100)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FixTimeAlignment alignment(c.axis, c.granularity);
        int mergeType = -1;
        StocklySeries out;
        alignment.align({point(c.time, 4.0)}, &out, &mergeType);
        EXPECT_EQ(mergeType, c.mergeType);
        EXPECT_EQ(out.times, std::vector<int> {c.reported});

        // A full alignment after the round exposes the axis through its times. In the later-minute
        // case 10:02 was reported as an append, yet the axis must still end at 10:01.
        alignment.align({series({c.time}, {4.0})}, &out, nullptr);
        EXPECT_EQ(out.times, c.axis);
    }
}

TEST(SeriesAlignmentTest, FixTimeFullAlignmentUsesTheGivenAxis)
{
    FixTimeAlignment alignment({at(93000), at(93100), at(93200)}, 60);
    StocklySeries out;
    // 09:31:05 fills the 09:31 row. 09:33 has no tag on the fixed axis, so its 2.0 is dropped
    // instead of adding a row or moving into 09:32.
    alignment.align({series({at(93105), at(93300)}, {1.0, 2.0})}, &out, nullptr);
    EXPECT_EQ(out.times, (std::vector<int> {at(93000), at(93100), at(93200)}));
    EXPECT_EQ(out.columns[0], (std::vector<QVariant> {QVariant(), 1.0, QVariant()}));
}

} // namespace
