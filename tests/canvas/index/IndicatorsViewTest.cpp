// The indicator groups under the main chart, offscreen over the generated
// skins with the shipped definitions, fixture definitions of trade panes and
// a user configuration in a temporary data folder.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "IndicatorsUser.h"
#include "canvas/button/Button.h"
#include "canvas/index/ImageBar.h"
#include "canvas/index/IndicatorsView.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserIndex.h"
#include "canvas/manager/UserPage.h"
#include "canvas/popview/IndicatorsMgr.h"
#include "canvas/popview/ReNameView.h"
#include "canvas/skin/ImageManager.h"
#include "support/CapturingAppender.h"

using canvas::index::IndexCanvas;
using canvas::index::IndexCanvasPtr;
using canvas::index::IndicatorsView;
using canvas::index::IndicatorsViewPtr;
using canvas::manager::IndexDefManager;
using canvas::manager::UserConfManager;
using canvas::manager::UserGroup;
using canvas::manager::UserIndex;
using canvas::manager::UserPage;

namespace {

// Registered while the program's globals are initialised, so the user is logged in before the
// first test asks for a definition or a page. GoogleTest owns the environment and deletes it; the
// pointer must not be freed here.
const testing::Environment *const kUser = testing::AddGlobalTestEnvironment(new kxtest::IndicatorsUser);

constexpr int kDayPage = 101;

// Main indicator ids in pane order. A pane without a main index yields an empty string instead of
// being skipped, so positions in the result match view.panes().
std::vector<std::string> mainIds(const IndicatorsView &view)
{
    std::vector<std::string> ids;
    for (const IndexCanvasPtr &pane : view.panes())
        ids.push_back(pane->getMainIndex() ? pane->getMainIndex()->desc().id : std::string());
    return ids;
}

// The stored counterpart of mainIds(): it reads the group's entries, not the panes, and takes the
// first id of each entry. Tests compare the two to show that screen and configuration agree.
std::vector<std::string> entryIds(const UserGroup &group)
{
    std::vector<std::string> ids;
    for (const auto &entry : group.entries)
        ids.push_back(entry->indexs.empty() ? std::string() : entry->indexs.front());
    return ids;
}

// Reads the title bar's current action list, so the answer has to be asked for again after a pane
// is added or closed.
bool hasAction(const IndexCanvasPtr &pane, int action)
{
    const auto &actions = pane->titleBar()->actions();
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// Gives each test a host with a panel and an emptied day page. The configuration outlives the
// tests, so what one leaves on another page, or in the user's file, is still there for the next.
class IndicatorsViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The configuration is the process's: every test starts the page
        // afresh.
        page().groups().clear();
        m_hosted = std::make_unique<kxtest::HostedPanel>(QSize(900, 760));
    }

    void TearDown() override
    {
        // The runner is static and would otherwise carry over into the next test. The fixture's
        // references to the views go before the host; a test that has already reset m_hosted loses
        // nothing by the second reset.
        IndexCanvas::setDialogRunner(nullptr);
        m_views.clear();
        m_hosted.reset();
    }

    // Returns the live page of the process-wide manager by reference, so edits made through it and
    // edits made by a view meet in the same groups.
    static UserPage &page(int id = kDayPage) { return UserConfManager::getInstance().page(id); }

    // Stores a group with one entry per indicator, named from its definition. An empty list leaves
    // a group without entries, the case that brings up the placeholder. The tests call it before
    // makeView(), which builds from the groups stored by then.
    static void addGroup(int id, const std::string &name, const std::vector<std::string> &indicators)
    {
        page().addGroup(id, name);
        for (const std::string &indicator : indicators) {
            UserIndex entry;
            entry.indexs = {indicator};
            entry.name = IndexDefManager::getInstance().find(indicator).cname;
            page().addIndex(id, entry, -1, name);
        }
    }

    // Hosted (for its pop-ups) but hidden: shown panes would start their
    // requests, and there is no market here.
    IndicatorsViewPtr makeView(const QRect &rect = QRect(0, 0, 400, 300), int pageId = kDayPage)
    {
        // The page is set before layout(), because the layout reads that page's groups and fills
        // them in when there are none. The top margin of 12 is what the height test later
        // subtracts.
        auto view = std::make_shared<IndicatorsView>();
        view->setPage(std::make_shared<kxtest::FixedPage>(pageId));
        view->setMargins(6, 12, 6, 0);
        m_hosted->panel->addChild(view);
        view->layout();
        view->setGeometry(rect);
        // This second reference keeps the view alive for the whole test. A test that wants the
        // view destroyed must clear m_views as well as drop its own pointer.
        m_views.push_back(view);
        return view;
    }

    // Tests may reset this, or just its host, early to check the order in which widgets are
    // destroyed.
    std::unique_ptr<kxtest::HostedPanel> m_hosted;
    std::vector<IndicatorsViewPtr> m_views;
};

} // namespace

TEST_F(IndicatorsViewTest, APageWithoutGroupsGetsOneGroupPerIndicatorOfItsKind)
{
    // Two pages are checked because the indicator order is asked for by page id, and the groups
    // must follow the order of their own page.
    for (int pageId : {kDayPage, 102}) {
        SCOPED_TRACE(pageId);
        page(pageId).groups().clear();
        const std::vector<std::string> order = IndexDefManager::getInstance().indexOrder(pageId);
        ASSERT_GE(order.size(), 2u);
        IndicatorsViewPtr view = makeView(QRect(0, 0, 400, 300), pageId);
        const auto &groups = page(pageId).groups();
        ASSERT_EQ(order.size(), groups.size());
        // A generated group's id is its position: order[0] becomes group 0, order[1] group 1, and
        // so on. Group, entry and tab all carry the indicator's cname.
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::string &cname = IndexDefManager::getInstance().find(order[k]).cname;
            EXPECT_EQ(int(k), groups[k].id);
            EXPECT_EQ(cname, groups[k].name);
            ASSERT_EQ(std::vector<std::string> {order[k]}, entryIds(groups[k]));
            EXPECT_EQ(cname, groups[k].entries[0]->name);
            EXPECT_EQ(QString::fromStdString(cname), view->groupBar()->items()[k].getText());
        }
        EXPECT_EQ(0, view->groupBar()->currentId());
        EXPECT_EQ(std::vector<std::string> {order[0]}, mainIds(*view));
        // The group bar is the last cell, after the panes, so cell counts in these tests are one
        // higher than the number of panes or placeholder above it.
        EXPECT_EQ(view->groupBar(), view->cells().back());
    }

    // Stored groups are kept as they are.
    page().groups().clear();
    // Generated ids start at 0, so finding 7 as the current id shows that the view took the stored
    // group and did not generate its own.
    addGroup(7, "mine", {"af_dsi_rsi"});
    IndicatorsViewPtr view = makeView();
    ASSERT_EQ(1u, page().groups().size());
    EXPECT_EQ(7, view->groupBar()->currentId());
    EXPECT_EQ(std::vector<std::string> {"af_dsi_rsi"}, mainIds(*view));
}

TEST_F(IndicatorsViewTest, AnEmptyGroupOffersThePlaceholderWhoseClickOpensTheAddPopUp)
{
    // With no entries the view holds two cells, the placeholder and the bar. Adding an indicator
    // swaps the placeholder for a pane, so the count is two again afterwards.
    addGroup(3, "空", {});
    IndicatorsViewPtr view = makeView();
    ASSERT_TRUE(view->placeholder());
    EXPECT_EQ(QString::fromUtf8("请选择您要配置的指标"), view->placeholder()->text());
    EXPECT_EQ(0x184, view->placeholder()->textFlags());
    EXPECT_EQ(2u, view->cells().size());
    EXPECT_TRUE(view->panes().empty());

    emit view->placeholder()->sigClicked(0);
    // A QPointer turns null by itself if the pop-up is deleted, so the comparison at the end of
    // the test cannot be made with a dangling address.
    QPointer<canvas::popview::IndicatorsMgr> popup = view->indicatorsMgr();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(kDayPage, popup->kind());
    // The pop-up is a child of the host widget and not of the view, which is no widget parent for
    // it; the two lifetime tests at the end rest on this.
    EXPECT_EQ(m_hosted->host.get(), popup->parentWidget());

    emit popup->sigAddIndex("af_dsi_kdj");
    EXPECT_FALSE(view->placeholder());
    EXPECT_EQ(std::vector<std::string> {"af_dsi_kdj"}, mainIds(*view));
    EXPECT_EQ(2u, view->cells().size());
    ASSERT_EQ(std::vector<std::string> {"af_dsi_kdj"}, entryIds(page().group(3)));
    EXPECT_EQ("随机指标", page().group(3).entries[0]->name);
    // Pane and group refer to the same entry object, so a change made through the pane reaches the
    // stored group without being copied back.
    EXPECT_EQ(page().group(3).entries[0], view->panes()[0]->getIndexEntry());

    // Added twice through the no-repeat slot, it stays one pane.
    view->slotAddIndicatorsNotRepeat("af_dsi_kdj");
    EXPECT_EQ(1u, view->panes().size());
    view->slotAddIndicatorsNotRepeat("af_dsi_rsi");
    EXPECT_EQ((std::vector<std::string> {"af_dsi_kdj", "af_dsi_rsi"}), mainIds(*view));
    // The pop-up is made once.
    view->slotAddIndex(0);
    EXPECT_EQ(popup.data(), view->indicatorsMgr());
}

TEST_F(IndicatorsViewTest, AnEntryThatCannotBeBuiltLeavesItsGroup)
{
    // The unknown id sits between two good ones, so the test also shows that building goes on
    // after the failure and that the order of the others is kept.
    addGroup(4, "坏", {"af_dsi_macd", "no_such_indicator", "af_dsi_rsi"});
    // The capture has to exist before makeView(), since the message is logged while the panes are
    // being built.
    kxtest::LogCapture log;
    IndicatorsViewPtr view = makeView();
    EXPECT_EQ((std::vector<std::string> {"af_dsi_macd", "af_dsi_rsi"}), mainIds(*view));
    EXPECT_EQ((std::vector<std::string> {"af_dsi_macd", "af_dsi_rsi"}), entryIds(page().group(4)));
    EXPECT_FALSE(log.matching("cannot be built").empty());
}

// The cases fit one rule: the fx_trade_src pane offers no close action, and an ordinary pane
// offers it when another ordinary pane would remain. With macd and fx_trade_src there is one
// ordinary pane, so neither closes; adding kdj makes two, so macd and kdj can close while
// fx_trade_src still cannot.
TEST_F(IndicatorsViewTest, TheLastPaneAndPanesBesideATradeFlagCannotBeClosed)
{
    struct Case
    {
        std::vector<std::string> indicators;
        // Matched by position: closable[i] is the expected answer for the pane of indicators[i].
        std::vector<bool> closable;
    } cases[] = {
        {{"af_dsi_macd"}, {false}},
        {{"af_dsi_macd", "af_dsi_kdj"}, {true, true}},
        {{"af_dsi_macd", "fx_trade_src"}, {false, false}},
        {{"af_dsi_macd", "af_dsi_kdj", "fx_trade_src"}, {true, true, false}},
    };
    int group = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.indicators));
        page().groups().clear();
        addGroup(group++, "g", c.indicators);
        IndicatorsViewPtr view = makeView(QRect(0, 0, 400, 500));
        const auto panes = view->panes();
        ASSERT_EQ(c.closable.size(), panes.size());
        for (std::size_t i = 0; i < panes.size(); ++i) {
            EXPECT_EQ(c.closable[i], hasAction(panes[i], IndexCanvas::ActionClose)) << i;
            // The settings action depends on the index itself and not on its neighbours, so it is
            // compared with hasSettings() whichever way the close action went.
            EXPECT_EQ(panes[i]->getMainIndex()->hasSettings(),
                      hasAction(panes[i], IndexCanvas::ActionSettings))
                << i;
        }
    }
    // The pane that can be closed loses the action when it becomes the last.
    page().groups().clear();
    addGroup(20, "g", {"af_dsi_macd", "af_dsi_kdj"});
    IndicatorsViewPtr view = makeView();
    // Closing kdj leaves macd alone. Its title bar had the close action until then, so the view
    // must work out the actions of the remaining panes again.
    view->panes()[1]->slotClicked(IndexCanvas::ActionClose);
    ASSERT_EQ(1u, view->panes().size());
    EXPECT_FALSE(hasAction(view->panes()[0], IndexCanvas::ActionClose));
}

// The panes split what is left after the top margin of 12 and the bar's 30 pixels. For a height of
// 300 that is 258, or 86 for each of three panes; for 140 it is 98, or about 32.7, and there the
// pop-up refuses to open.
TEST_F(IndicatorsViewTest, PanesShareTheHeightAboveTheBarAndThePopUpNeedsRoomPerCell)
{
    struct Case
    {
        int height;
        bool opens;
    } cases[] = {{300, true}, {140, false}};
    int group = 30;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        page().groups().clear();
        addGroup(group++, "三", {"af_dsi_macd", "af_dsi_kdj", "af_dsi_rsi"});
        // The view is placed at (20, 40) and not at the origin, so a cell laid out relative to the
        // view instead of in its coordinates would miss the checks below.
        IndicatorsViewPtr view = makeView(QRect(20, 40, 400, c.height));
        ASSERT_EQ(4u, view->cells().size());
        const QRect bar = view->groupBar()->geometry();
        // Its row of 30 pixels, and the pixel it shares with the pane above.
        EXPECT_EQ(31, bar.height());
        EXPECT_EQ(view->geometry().bottom(), bar.bottom());
        // The add and more buttons at the bar's top right, at their pictures' size.
        const QRect add = view->addButton()->geometry();
        const QRect more = view->moreButton()->geometry();
        const QPixmap *addImage
            = canvas::manager::ImageManager::instance().pixmap(IndicatorsView::kAddButtonImage);
        const QPixmap *moreImage
            = canvas::manager::ImageManager::instance().pixmap(IndicatorsView::kMoreButtonImage);
        // The pixmaps are dereferenced next, so a skin without either picture must stop the test
        // here.
        ASSERT_TRUE(addImage && moreImage);
        EXPECT_EQ(addImage->size(), add.size());
        EXPECT_EQ(moreImage->size(), more.size());
        EXPECT_EQ(bar.top() + 3, add.top());
        EXPECT_EQ(bar.top() + 3, more.top());
        EXPECT_NEAR(bar.right() - 17, add.right(), 1);
        // The offset of the "more" button counts its own picture's width, so a wider picture moves
        // its right edge further left, while the add button's right edge stays 17 pixels in.
        EXPECT_NEAR(bar.right() - moreImage->width() - 35, more.right(), 1);
        const auto panes = view->panes();
        EXPECT_EQ(view->geometry().top() + 12, panes[0]->geometry().top());
        for (const IndexCanvasPtr &pane : panes)
            EXPECT_NEAR((c.height - 12 - 30) / 3.0, pane->geometry().height(), 1.5);
        EXPECT_NEAR(bar.top(), panes[2]->geometry().bottom(), 1);

        view->slotAddIndex(0);
        EXPECT_EQ(c.opens, view->indicatorsMgr() != nullptr);
        // Without a pop-up indicatorsMgr() is null, and the geometry checks below would
        // dereference it.
        if (!c.opens)
            continue;
        const QRect popup = view->indicatorsMgr()->geometry();
        // The host's rectangle is taken in global coordinates to match the pop-up's geometry. The
        // host is 760 high and the pop-up 592, so centring it leaves about 84 pixels above and
        // below.
        const QRect hostRect(m_hosted->host->mapToGlobal(QPoint(0, 0)), m_hosted->host->size());
        EXPECT_EQ(QSize(286, 592), popup.size());
        EXPECT_EQ(hostRect.left(), popup.left());
        EXPECT_TRUE(hostRect.contains(popup)) << popup.top() << " " << popup.bottom();
        EXPECT_NEAR(hostRect.center().y(), popup.center().y(), 1);
    }
    // Before its layout the view has no cell to measure: nothing opens.
    auto bare = std::make_shared<IndicatorsView>();
    bare->setPage(std::make_shared<kxtest::FixedPage>(kDayPage));
    m_hosted->panel->addChild(bare);
    bare->setGeometry(QRect(0, 0, 400, 300));
    bare->slotAddIndex(0);
    EXPECT_EQ(nullptr, bare->indicatorsMgr());
    // This view was not made by makeView() and is not in m_views, so the test takes it off the
    // panel itself.
    m_hosted->panel->removeChild(bare);
}

TEST_F(IndicatorsViewTest, ClosingAPaneStoresTheOrderOfTheRest)
{
    addGroup(5, "五", {"af_dsi_macd", "af_dsi_kdj", "af_dsi_rsi"});
    IndicatorsViewPtr view = makeView(QRect(0, 0, 400, 500));
    // The entry ids are noted before the close, because the entries move up one place afterwards.
    // Comparing them shows that the same entries stayed, and not new ones for the same indicators.
    const int kdj = view->panes()[1]->getIndexEntry()->id;
    const int rsi = view->panes()[2]->getIndexEntry()->id;
    view->panes()[0]->slotClicked(IndexCanvas::ActionClose);
    EXPECT_EQ((std::vector<std::string> {"af_dsi_kdj", "af_dsi_rsi"}), mainIds(*view));
    ASSERT_EQ((std::vector<std::string> {"af_dsi_kdj", "af_dsi_rsi"}), entryIds(page().group(5)));
    EXPECT_EQ(kdj, page().group(5).entries[0]->id);
    EXPECT_EQ(rsi, page().group(5).entries[1]->id);
    EXPECT_EQ(3u, view->cells().size());

    UserConfManager::getInstance().save();
    // A second manager reads the user's file from scratch, so the comparison does not depend on
    // what the process-wide manager holds in memory.
    UserConfManager reloaded(kxtest::IndicatorsUser::userFile());
    EXPECT_EQ((std::vector<std::string> {"af_dsi_kdj", "af_dsi_rsi"}),
              entryIds(reloaded.page(kDayPage).group(5)));
}

TEST_F(IndicatorsViewTest, GroupEditsSurviveASaveAndAReload)
{
    addGroup(1, "一", {"af_dsi_macd"});
    addGroup(2, "二", {"af_dsi_kdj"});
    IndicatorsViewPtr view = makeView(QRect(0, 0, 900, 300));

    // A new group without a name takes the smallest free key.
    view->newGroup(std::string());
    // Groups 1 and 2 exist, so 0 is the smallest free key, and the generated name ends in that
    // key. With 0, 1 and 2 taken, the next new group gets 3.
    EXPECT_EQ(0, view->groupBar()->currentId());
    EXPECT_EQ("新建-0", page().group(0).name);
    EXPECT_TRUE(view->placeholder());

    // "More" asks for the name, then offers the add pop-up.
    IndexCanvas::setDialogRunner([](canvas::popview::PopView *dialog) {
        // The runner stands in for running the dialog, which would wait for a user. Returning 1
        // accepts and 0 cancels; a dialog other than the rename one is cancelled, so the group
        // count would give it away.
        auto *rename = qobject_cast<canvas::popview::ReNameView *>(dialog);
        if (!rename)
            return 0;
        rename->combo()->setEditText(QString::fromUtf8("自选"));
        return 1;
    });
    view->slotMoreIndex(0);
    EXPECT_EQ(3, view->groupBar()->currentId());
    EXPECT_EQ("自选", page().group(3).name);
    ASSERT_TRUE(view->indicatorsMgr());
    EXPECT_TRUE(view->indicatorsMgr()->isVisible());
    emit view->indicatorsMgr()->sigAddIndex("af_dsi_boll");
    EXPECT_EQ(std::vector<std::string> {"af_dsi_boll"}, entryIds(page().group(3)));

    // A cancelled name makes no group.
    IndexCanvas::setDialogRunner([](canvas::popview::PopView *) { return 0; });
    view->slotMoreIndex(0);
    // Groups 0, 1, 2 and 3; the cancelled dialog must not leave a fourth key behind as an unnamed
    // group.
    EXPECT_EQ(4u, page().groups().size());

    view->slotEditName(1, "改名");
    // The current tab's close box deletes its group; the next tab becomes
    // current.
    canvas::index::BaseBar::setModalRunner([](QDialog &) { return 1; });
    const auto bar = view->groupBar();
    // The tabs stand in the order 1, 2, 0, 3 here. Group 0 is selected first because the close box
    // belongs to the current tab; once it is deleted, 3 has moved into its place and becomes
    // current.
    bar->slotMenuSelect(0, true);
    EXPECT_TRUE(view->placeholder());
    ASSERT_FALSE(bar->closeRect().isEmpty());
    bar->leftPress(Qt::LeftButton, bar->closeRect().center());
    canvas::index::BaseBar::setModalRunner(nullptr);
    EXPECT_EQ(-1, bar->indexOfId(0));
    EXPECT_EQ(3, bar->currentId());
    EXPECT_EQ(std::vector<std::string> {"af_dsi_boll"}, mainIds(*view));
    // The order of the tabs after a drag.
    view->slotRepos({2, 3, 1});

    UserConfManager::getInstance().save();
    UserConfManager reloaded(kxtest::IndicatorsUser::userFile());
    const auto &groups = reloaded.page(kDayPage).groups();
    // Id and name are compared as pairs in file order, so one check covers the new tab order, the
    // renamed group 1 and the absence of the deleted group 0. Groups with id -1 are left out.
    std::vector<std::pair<int, std::string>> seen;
    for (const UserGroup &group : groups)
        if (group.id != -1)
            seen.emplace_back(group.id, group.name);
    EXPECT_EQ((std::vector<std::pair<int, std::string>> {{2, "二"}, {3, "自选"}, {1, "改名"}}), seen);
    EXPECT_EQ(std::vector<std::string> {"af_dsi_boll"}, entryIds(reloaded.page(kDayPage).group(3)));
}

TEST_F(IndicatorsViewTest, ShowingAnIndicatorSelectsTheGroupThatHoldsIt)
{
    IndicatorsViewPtr view = makeView();
    const std::vector<std::string> order = IndexDefManager::getInstance().indexOrder(kDayPage);
    // The page starts without groups, so the view generates them and their ids equal their
    // positions. That is why showing order[2] must select group 2 and leave the number of groups
    // unchanged.
    ASSERT_GE(order.size(), 3u);
    EXPECT_TRUE(view->execCommand(kDayPage, "0", order[2]));
    EXPECT_EQ(2, view->groupBar()->currentId());
    EXPECT_EQ(std::vector<std::string> {order[2]}, mainIds(*view));
    EXPECT_EQ(order.size(), page().groups().size());

    // One in no group gets a group of its own, named after it.
    EXPECT_TRUE(view->execCommand(kDayPage, "0", "fx_trade_pane"));
    EXPECT_EQ(order.size() + 1, page().groups().size());
    // The key of the new group is read from the bar, which must have switched to it, and is then
    // used to look the group up in the configuration.
    const int created = view->groupBar()->currentId();
    EXPECT_EQ("交易收益", page().group(created).name);
    EXPECT_EQ(std::vector<std::string> {"fx_trade_pane"}, entryIds(page().group(created)));
    EXPECT_EQ(std::vector<std::string> {"fx_trade_pane"}, mainIds(*view));

    // Another page's command is not this view's.
    EXPECT_FALSE(view->execCommand(kDayPage + 1, "0", order[0]));
    EXPECT_EQ(created, view->groupBar()->currentId());
}

// A trade pane is shown and removed by its source's signal. It comes last, whatever the source's
// position, and has no entry in the group: four panes stand against three stored entries.
TEST_F(IndicatorsViewTest, ATradePaneFollowsItsIndexAndIsNeverStored)
{
    addGroup(6, "交易", {"fx_trade_src", "af_dsi_macd", "fx_trade_lost"});
    IndicatorsViewPtr view = makeView(QRect(0, 0, 400, 600));
    view->selectInCanvases(std::make_shared<canvas::index::ViewRange>());
    ASSERT_EQ(3u, view->panes().size());
    const canvas::index::IndexPtr source = view->panes()[0]->getMainIndex();

    emit source->sigShowTrade(true, source);
    ASSERT_EQ((std::vector<std::string> {"fx_trade_src", "af_dsi_macd", "fx_trade_lost", "fx_trade_pane"}),
              mainIds(*view));
    const IndexCanvasPtr trade = view->panes()[3];
    // The trade pane's index holds its source weakly, so it does not keep the source alive; lock()
    // must still give the very index that sent the signal.
    EXPECT_EQ(source, trade->getMainIndex()->getTradeParam().lock());
    EXPECT_EQ(view->viewRange(), trade->getViewRange());
    // Shown twice, still one.
    emit source->sigShowTrade(true, source);
    EXPECT_EQ(4u, view->panes().size());
    EXPECT_EQ(3u, page().group(6).entries.size());

    // Saved while the trade pane is on screen, since that is the moment when it could wrongly
    // reach the file.
    UserConfManager::getInstance().save();
    QFile file(kxtest::IndicatorsUser::userFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("fx_trade_src"));
    EXPECT_FALSE(stored.contains("fx_trade_pane"));

    emit source->sigShowTrade(false, source);
    EXPECT_EQ((std::vector<std::string> {"fx_trade_src", "af_dsi_macd", "fx_trade_lost"}), mainIds(*view));

    // An index whose trade pane has no definition gets none, and says so.
    kxtest::LogCapture log;
    // The capture starts just above, so a match can only come from this request. The missing id
    // must be named in the message and the panes must stay as they were.
    const canvas::index::IndexPtr lost = view->panes()[2]->getMainIndex();
    emit lost->sigShowTrade(true, lost);
    EXPECT_EQ(3u, view->panes().size());
    EXPECT_FALSE(log.matching("fx_no_such_pane").empty());

    // Closing the source takes its trade pane along; the file keeps the
    // other entries.
    emit source->sigShowTrade(true, source);
    ASSERT_EQ(4u, view->panes().size());
    // The panes are source, macd, lost and trade. Closing index 1 first leaves the source at index
    // 0 for the next call; closing that removes two panes, and fx_trade_lost remains.
    view->panes()[1]->slotClicked(IndexCanvas::ActionClose);
    view->panes()[0]->slotClicked(IndexCanvas::ActionClose);
    EXPECT_EQ(std::vector<std::string> {"fx_trade_lost"}, mainIds(*view));
    EXPECT_EQ(std::vector<std::string> {"fx_trade_lost"}, entryIds(page().group(6)));
}

// The user closing a trade pane turns its index's show-trade setting off
// and stores that: the next load of the group brings no trade pane back.
TEST_F(IndicatorsViewTest, ClosingATradePaneTurnsItsSettingOff)
{
    addGroup(6, "交易", {"fx_trade_src", "af_dsi_macd"});
    IndicatorsViewPtr view = makeView(QRect(0, 0, 400, 600));
    // Trade panes take over the view's range, so one is given before the trade pane is asked for.
    view->selectInCanvases(std::make_shared<canvas::index::ViewRange>());
    const canvas::index::IndexPtr source = view->panes()[0]->getMainIndex();
    // The check box "收益线" of the index.
    source->slotShowTrade(2);
    // Unlike emitting sigShowTrade directly, as the test before does, the slot also changes the
    // property, and it is this property that the close must set back.
    EXPECT_EQ(source->getProperty("2"), "1");
    ASSERT_EQ((std::vector<std::string> {"fx_trade_src", "af_dsi_macd", "fx_trade_pane"}), mainIds(*view));

    view->panes()[2]->slotClicked(IndexCanvas::ActionClose);
    EXPECT_EQ((std::vector<std::string> {"fx_trade_src", "af_dsi_macd"}), mainIds(*view));
    EXPECT_EQ(source->getProperty("2"), "0");
    EXPECT_EQ(std::vector<std::string>({"fx_trade_src", "af_dsi_macd"}), entryIds(page().group(6)));

    // The group loaded again, from the stored settings.
    m_hosted->panel->removeChild(view);
    // Both references have to go for the view to be destroyed. The page's groups are not cleared,
    // so the second view builds from the entries the first one left.
    m_views.clear();
    view.reset();
    IndicatorsViewPtr again = makeView(QRect(0, 0, 400, 600));
    again->selectInCanvases(std::make_shared<canvas::index::ViewRange>());
    EXPECT_EQ((std::vector<std::string> {"fx_trade_src", "af_dsi_macd"}), mainIds(*again));
    // Read from the new view's index and not from source, which this test still holds and which
    // would show the old object's value.
    EXPECT_EQ(again->panes()[0]->getMainIndex()->getProperty("2"), "0");
}

TEST_F(IndicatorsViewTest, TheHostGoingFirstFreesThePopUpOnce)
{
    addGroup(8, "八", {"af_dsi_macd"});
    IndicatorsViewPtr view = makeView();
    view->slotAddIndex(0);
    QPointer<canvas::popview::IndicatorsMgr> popup = view->indicatorsMgr();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->isVisible());
    // Destroying the host deletes its child widgets, the pop-up among them. The view must notice
    // and report null, because its own destruction just below would otherwise touch or delete the
    // pop-up a second time.
    m_hosted->host.reset();
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(nullptr, view->indicatorsMgr());
    m_views.clear();
    view.reset();
}

// The reverse order of the test above: hiding the view hides the pop-up, destroying the view
// leaves it alive, and the host finally deletes it.
TEST_F(IndicatorsViewTest, ThePopUpOutlivesTheViewWithItsHostAndHidesWithTheView)
{
    addGroup(9, "九", {"af_dsi_macd"});
    IndicatorsViewPtr view = makeView();
    view->slotAddIndex(0);
    QPointer<canvas::popview::IndicatorsMgr> popup = view->indicatorsMgr();
    ASSERT_TRUE(popup);
    view->setVisible(false);
    EXPECT_FALSE(popup->isVisible());
    // The view is taken off the panel before the references are dropped, so that it is really gone
    // when the pop-up is checked.
    m_hosted->panel->removeChild(view);
    m_views.clear();
    view.reset();
    ASSERT_TRUE(popup);
    m_hosted.reset();
    EXPECT_TRUE(popup.isNull());
}
