/*
 * Checks that a real-time update keeps its concrete type and its values while it is handled as a
 * shared pointer to the common base. One test builds kinds 1 to 12 from a table and tries every
 * downcast on each; the other fills containers and reads them back through the base. The kind
 * number ties the table, isKind() and the reported kind together, so all three must agree on the
 * order.
 */
#include "control/quotecommander/KxRealTimeDataBase.h"

#include <functional>

#include <gtest/gtest.h>

#include "control/quotecommander/KxRealTimeDaily.h"
#include "control/quotecommander/KxRealTimeStockly.h"

using namespace client2::control::quote;

namespace {

using Container = QSharedPointer<KxRealTimeDataBase>;

// A cast to the wrong class gives a null pointer, as does a null container, so both read as false.
template<typename Kind> bool downcasts(const Container &container)
{
    return !qSharedPointerDynamicCast<Kind>(container).isNull();
}

// Kinds 1 to 6 are the Stockly classes and 7 to 12 the Daily ones; other numbers match nothing.
bool isKind(const Container &c, int kind)
{
    switch (kind) {
    case 1:
        return downcasts<KxRealTimeStockly1>(c);
    case 2:
        return downcasts<KxRealTimeStockly2>(c);
    case 3:
        return downcasts<KxRealTimeStockly3>(c);
    case 4:
        return downcasts<KxRealTimeStockly4>(c);
    case 5:
        return downcasts<KxRealTimeStockly5>(c);
    case 6:
        return downcasts<KxRealTimeStockly6>(c);
    case 7:
        return downcasts<KxRealTimeDaily1>(c);
    case 8:
        return downcasts<KxRealTimeDaily2>(c);
    case 9:
        return downcasts<KxRealTimeDaily3>(c);
    case 10:
        return downcasts<KxRealTimeDaily4>(c);
    case 11:
        return downcasts<KxRealTimeDaily5>(c);
    case 12:
        return downcasts<KxRealTimeDaily6>(c);
    }
    return false;
}

// The 5 is a field id, which the kind test never reads.
template<typename Stockly> Container stockly(const std::set<int> &seqs)
{
    return Container(new Stockly(seqs, 5));
}

template<typename Daily> Container daily(const std::set<int> &seqs)
{
    return Container(new Daily(seqs));
}

// The receiver's way: switch on kind, downcast, drop what does not match.
TEST(KxRealTimeDataTest, EveryKindReportsItselfAndDowncastsOnlyToItsClass)
{
    // Position matters: kind k is made by the entry at index k - 1, so kind 7 comes from index 6,
    // the first Daily class.
    const std::vector<std::function<Container(const std::set<int> &)>> makers = {
        stockly<KxRealTimeStockly1>, stockly<KxRealTimeStockly2>, stockly<KxRealTimeStockly3>,
        stockly<KxRealTimeStockly4>, stockly<KxRealTimeStockly5>, stockly<KxRealTimeStockly6>,
        daily<KxRealTimeDaily1>,     daily<KxRealTimeDaily2>,     daily<KxRealTimeDaily3>,
        daily<KxRealTimeDaily4>,     daily<KxRealTimeDaily5>,     daily<KxRealTimeDaily6>,
    };
    for (int kind = 1; kind <= 12; ++kind) {
        SCOPED_TRACE(kind);
        const Container container = makers[static_cast<std::size_t>(kind - 1)]({7, 3, 5});
        EXPECT_EQ(container->kind, kind);
        EXPECT_EQ(container->seqs, (std::vector<int> {3, 5, 7}));
        // Trying the other kinds as well catches a class that derives from another kind, which its
        // own downcast alone would not show.
        for (int other = 1; other <= 12; ++other)
            EXPECT_EQ(isKind(container, other), other == kind) << "as kind " << other;
    }
}

TEST(KxRealTimeDataTest, ValuesTravelWithTheContainer)
{
    auto tick = QSharedPointer<KxRealTimeStockly4>::create(std::set<int> {9}, 12);
    tick->item.time = 93000;
    tick->item.value = {1, 2, 3};
    const Container asBase = tick;
    // Leaves the base pointer as the sole owner, so the values below can only have survived
    // through it.
    tick.reset();

    const auto back = qSharedPointerDynamicCast<KxRealTimeStockly4>(asBase);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->fieldId, 12);
    EXPECT_EQ(back->item.time, 93000);
    EXPECT_EQ(back->item.value, (std::vector<int> {1, 2, 3}));

    // A day-bar update may go to nobody; its pairs keep the producer's order.
    auto bars = QSharedPointer<KxRealTimeDaily2>::create(std::set<int> {});
    // The codes are in descending order on purpose: a container that sorted them would put 600000
    // first and fail the checks below.
    bars->values = {{"600004", 2.5}, {"600000", 1.25}};
    const Container barsAsBase = bars;
    EXPECT_TRUE(barsAsBase->seqs.empty());
    const auto barsBack = qSharedPointerDynamicCast<KxRealTimeDaily2>(barsAsBase);
    ASSERT_FALSE(barsBack.isNull());
    ASSERT_EQ(barsBack->values.size(), 2u);
    EXPECT_EQ(barsBack->values[0].first, "600004");
    EXPECT_EQ(barsBack->values[1].second, 1.25);
}

} // namespace
