/*
 * Checks geometry helpers for hit tests, distances, angles and boxes, and helpers that search and
 * combine lists, maps and variants. The geometry cases use whole-number points whose results can
 * be worked out by hand. The collection cases use two small structs, Request and Holder, that
 * offer just what the templates call. Out-parameters are preset to values that a correct call
 * would change, or must leave alone.
 */
#include "ui/manager/Geometry.h"

#include <cmath>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "support/FloatCompare.h"
#include "ui/manager/CollectionUtils.h"

// QVariant::fromValue() needs this declaration for the type, and the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

using namespace utils;

TEST(Geometry, HitTests)
{
    // The point (15, 0) lies on the line but beyond the end of the segment, so only the line test
    // accepts it. Two equal end points give no direction and nothing is near them, not even the
    // same point. In the last row products of coordinates reach 1e10, which does not fit a 32-bit
    // int.
    const struct
    {
        QPoint a, b, p;
        double tolerance;
        bool nearSegment;
        bool nearLine;
    } cases[] = {
        {{0, 0}, {10, 0}, {5, 2}, 3, true, true},
        {{0, 0}, {10, 0}, {15, 0}, 3, false, true},
        {{0, 0}, {10, 0}, {5, 4}, 3, false, false},
        {{0, 0}, {0, 10}, {1, 5}, 2, true, true},
        {{0, 0}, {10, 10}, {5, 6}, 1, true, true},
        {{3, 3}, {3, 3}, {3, 3}, 5, false, false},
        {{0, 0}, {100000, 100000}, {50000, 50001}, 1, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        EXPECT_EQ(pointNearSegment(c.a, c.b, c.p, c.tolerance), c.nearSegment);
        EXPECT_EQ(pointNearLine(c.a, c.b, c.p, c.tolerance), c.nearLine);
    }
}

TEST(Geometry, DistancesAnglesAndBoxes)
{
    EXPECT_NEARLY(3.0, pointLineDistance(0, 0, 10, 0, 5, 3));
    // The point's foot, x = 20, lies outside the segment from 0 to 10, and 10000 is returned in
    // place of a distance.
    EXPECT_EQ(pointLineDistance(0, 0, 10, 0, 20, 30), 10000);
    EXPECT_NEARLY(4.0, pointLineDistance(1, 1, 1, 1, 1, 5));
    // A segment of no length measures only points with the same x; this one is really 5 away but
    // gets 10000.
    EXPECT_EQ(pointLineDistance(1, 1, 1, 1, 4, 5), 10000);

    EXPECT_TRUE(kxtest::nearlyEqual(45, vectorAngle(1, 1), 1e-6));
    EXPECT_TRUE(kxtest::nearlyEqual(135, vectorAngle(-1, 1), 1e-6));
    EXPECT_TRUE(kxtest::nearlyEqual(-45, vectorAngle(1, -1), 1e-6));
    // Angles run past 180 on this side: (0, -1) gives 270 although (1, -1) gives -45, so the two
    // cannot be compared directly.
    EXPECT_EQ(vectorAngle(0, -1), 270);
    EXPECT_EQ(vectorAngle(0, 1), 90);

    // A flat segment would have an empty box, so it is widened to 10 with the line in the middle,
    // from -5.
    EXPECT_EQ(shapeBoundingRect({0, 0}, {10, 0}, false), QRect(0, -5, 10, 10));
    EXPECT_EQ(shapeBoundingRect({10, 8}, {2, 3}, true), QRect(QPoint(2, 3), QPoint(10, 8)));
}

TEST(Geometry, ParallelLinesReachOppositeEdges)
{
    const QRect rect(0, 0, 101, 51); // right 100, bottom 50
    // Near horizontal: left and right edges.
    QPoint a(10, 10), b(20, 12), d, e;
    // The slope is 2 / 10, so the line through (10, 10) meets x = 0 at 8 and x = 100 at 28. The
    // parallel through (10, 30) lies 20 lower. Both a and b are overwritten by the call.
    ASSERT_TRUE(extendParallelLines(a, b, QPoint(10, 30), d, e, rect));
    EXPECT_EQ(a, QPoint(0, 8));
    EXPECT_EQ(b, QPoint(100, 28));
    EXPECT_EQ(d, QPoint(0, 28));
    EXPECT_EQ(e, QPoint(100, 48));

    // Vertical: top and bottom edges.
    a = QPoint(30, 10);
    b = QPoint(30, 20);
    ASSERT_TRUE(extendParallelLines(a, b, QPoint(60, 25), d, e, rect));
    EXPECT_EQ(a, QPoint(30, 0));
    EXPECT_EQ(b, QPoint(30, 50));
    EXPECT_EQ(d, QPoint(60, 0));
    EXPECT_EQ(e, QPoint(60, 50));

    // No direction: nothing moves.
    a = b = QPoint(5, 5);
    d = e = QPoint(-1, -1);
    EXPECT_FALSE(extendParallelLines(a, b, QPoint(1, 1), d, e, rect));
    EXPECT_EQ(a, QPoint(5, 5));
    EXPECT_EQ(d, QPoint(-1, -1));
}

// The list helpers find an entry by asking isRequestId(), so that is the one method a type needs
// here.
struct Request
{
    int id;
    bool isRequestId(int other) const { return other == id; }
};

struct Holder
{
    std::vector<std::shared_ptr<Request>> requests;
};

TEST(CollectionUtils, SumsAndSequences)
{
    double positive = -1, negative = -1;
    sumPositiveNegative({1, -2, 0, 3}, positive, negative);
    EXPECT_EQ(positive, 4);
    EXPECT_EQ(negative, -2);
    double up = -1, down = -1;
    // Pairs are subtracted: 5 - 3 = 2 goes up and 1 - 4 = -3 goes down. The third element has no
    // partner and is ignored.
    sumDifferenceUpDown({5, 1, 2}, {3, 4}, up, down);
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, -3);
    EXPECT_EQ(makeIntTriple(1, 2, 3), (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(makeIndexSequence(3), (std::vector<int> {0, 1, 2}));
    EXPECT_TRUE(makeIndexSequence(-2).empty());
    int word = 0b1111;
    // The bits of the second argument are cleared before those of the third are set: 1111 becomes
    // 1001, then 11001.
    replaceBits(word, 0b0110, 0b10000);
    EXPECT_EQ(word, 0b11001);
}

TEST(CollectionUtils, ListsAndMaps)
{
    auto first = std::make_shared<Request>(Request {7});
    auto second = std::make_shared<Request>(Request {9});
    std::vector<std::shared_ptr<Request>> list {first, second, first};
    EXPECT_EQ(indexOfAccepting(list, 9), 1);
    EXPECT_EQ(indexOfAccepting(list, 8), -1);
    // The same pointer is in the list twice and only one is removed. Entries are compared by
    // pointer, so the new Request with id 7 below is not found.
    EXPECT_EQ(takeFromList(list, first), first);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(takeFromList(list, std::make_shared<Request>(Request {7})), nullptr);

    std::map<int, std::shared_ptr<Holder>> groups;
    groups[3] = std::make_shared<Holder>(Holder {{first}});
    groups[1] = std::make_shared<Holder>(Holder {{second, first}});
    std::shared_ptr<Holder> holder;
    int key = -1;
    // The return type has to be a reference; plain deduction would copy the vector on each call.
    const auto requestsOf = [](const std::shared_ptr<Holder> &h) -> const auto &
    {
        return h->requests;
    };
    // Groups are visited in key order, so group 1 is searched before group 3. The result is the
    // position inside that group, and the group and its key come back through the arguments.
    EXPECT_EQ(findAcceptingInGroups(groups, 7, holder, key, requestsOf), 1);
    EXPECT_EQ(key, 1);
    EXPECT_EQ(holder, groups[1]);
    key = -1;
    EXPECT_EQ(findAcceptingInGroups(groups, 5, holder, key, requestsOf), -1);
    EXPECT_EQ(key, -1);

    EXPECT_EQ(findFreeKey(std::map<int, int> {{0, 0}, {1, 0}, {3, 0}}), 2);
    std::map<int, int> full;
    for (int i = 0; i < 10000; ++i)
        full[i] = i;
    // With the keys 0 to 9999 taken the search gives up instead of answering 10000.
    EXPECT_EQ(findFreeKey(full), -1);

    int out = -1;
    EXPECT_TRUE(stepInList({4, 7, 9}, 9, 1, out));
    EXPECT_EQ(out, 4);
    EXPECT_TRUE(stepInList({4, 7, 9}, 4, -1, out));
    EXPECT_EQ(out, 9);
    // Steps wrap around: from position 1, two steps reach 3, which is 0 in a list of three.
    EXPECT_TRUE(stepInList({4, 7, 9}, 7, 2, out));
    EXPECT_EQ(out, 4);
    EXPECT_FALSE(stepInList({4, 7, 9}, 5, 1, out));
    EXPECT_FALSE(stepInList({}, 5, 1, out));
}

TEST(CollectionUtils, Variants)
{
    const QVariantList a {1, 2};
    const QVariantList b {"x"};
    EXPECT_EQ(pickVariant(a, b, 1, 0), QVariant(2));
    // An index outside the first list falls back to the second list at the last argument; if that
    // is out of range too, the variant is invalid.
    EXPECT_EQ(pickVariant(a, b, 2, 0), QVariant("x"));
    EXPECT_EQ(pickVariant(a, b, -1, 0), QVariant("x"));
    EXPECT_FALSE(pickVariant(a, b, -1, 1).isValid());

    qRegisterMetaType<std::vector<double>>("std::vector<double>");
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    std::vector<double> out;
    // Conversion stops at the first entry that is no number, and what was added before it stays in
    // the output.
    EXPECT_FALSE(appendVariantListNumbers({1, "text", 2.5}, out));
    EXPECT_EQ(out, (std::vector<double> {1}));
    out.clear();
    const QVariantList numbers {true, 2u, 3.5, QVariant::fromValue(std::vector<double> {4, 5}),
                                QVariant::fromValue(std::vector<int> {6})};
    // Vectors inside the list are flattened into the output, and true counts as 1.
    EXPECT_TRUE(appendVariantListNumbers(numbers, out));
    EXPECT_EQ(out, (std::vector<double> {1, 2, 3.5, 4, 5, 6}));
}

} // namespace
