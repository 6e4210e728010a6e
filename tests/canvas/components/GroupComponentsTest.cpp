// The component group: components made on their first selection only,
// selection by index and by tab id, the tool buttons that follow the entry's
// flag, and the group's events reaching the component.
#include "canvas/components/GroupComponents.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "canvas/button/Button.h"
#include "canvas/components/BaseComponents.h"
#include "canvas/components/GroupBar.h"

namespace {

using canvas::components::BaseComponents;
using canvas::components::GroupComponents;

class EventComponent : public BaseComponents
{
public:
    explicit EventComponent(int channel)
        : BaseComponents(channel, "EventComponent")
    {
    }
    void layout() override { ++layouts; }
    void onEvent(int code, int, int, int) override { events.push_back(code); }
    void onSingleNotify(int, int, int, const ui::manager::DailyRows &,
                        const std::vector<ui::manager::DailyRows> &) override
    {
    }
    void onStocklyNotify(int, const ui::manager::StocklySeries &, const ui::manager::StocklySeries &,
                         bool) override
    {
    }
    int layouts = 0;
    std::vector<int> events;
};

bool placed(const canvas::PanelCanvas &panel, const std::shared_ptr<canvas::Canvas> &child)
{
    for (const auto &c : panel.children()) {
        if (c == child)
            return true;
    }
    return false;
}

TEST(GroupComponentsTest, ComponentsAreMadeOnceAndFollowTheSelection)
{
    auto group = std::make_shared<GroupComponents>(1000);
    group->layout();
    std::vector<std::string> made;
    std::vector<std::shared_ptr<EventComponent>> components;
    auto creator = [&](int channel, const std::string &key) {
        made.push_back(key);
        auto component = std::make_shared<EventComponent>(channel);
        components.push_back(component);
        return component;
    };
    group->addItem(7, "分时成交", "分", creator, 1, "ts");
    group->addItem(9, "其他", "其", creator, 0, "other");
    ASSERT_EQ(group->tabBar()->items().size(), 2u);
    group->setGeometry(QRect(0, 0, 240, 400));

    EXPECT_EQ(group->currentIndex(), -1);
    group->select(5);
    EXPECT_EQ(group->currentIndex(), -1);
    EXPECT_TRUE(made.empty());

    group->select(0);
    ASSERT_EQ(made, std::vector<std::string> {"ts"});
    EXPECT_EQ(components[0]->layouts, 1);
    EXPECT_EQ(group->currentComponent(), components[0]);
    EXPECT_EQ(group->captionButton()->text(), QStringLiteral("分时成交"));
    EXPECT_EQ(group->tabBar()->currentId(), 7);
    EXPECT_TRUE(placed(*group, components[0]));
    // Flag set: both tool buttons in the caption strip.
    EXPECT_TRUE(placed(*group->captionStrip(), group->settingsButton()));
    EXPECT_TRUE(placed(*group->captionStrip(), group->loadAllButton()));

    // The group's buttons reach the component as events.
    group->slotSetting(0);
    group->slotAll(0);
    EXPECT_EQ(components[0]->events,
              (std::vector<int> {BaseComponents::kEventOpenSetting, BaseComponents::kEventLoadAll}));

    // The same entry again: no new component, no new layout.
    group->select(0);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(components[0]->layouts, 1);

    group->selectById(9);
    EXPECT_EQ(group->currentIndex(), 1);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_FALSE(placed(*group, components[0]));
    EXPECT_FALSE(placed(*group->captionStrip(), group->settingsButton()));
    group->selectById(7);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(group->currentComponent(), components[0]);
    // An unknown id changes nothing.
    group->selectById(42);
    EXPECT_EQ(group->currentIndex(), 0);
}

} // namespace
