/*
 * Answers questions about quote pages from fixed tables: their group, order, title, and the
 * indicators they start with. A page id is a group, a multiple of 100, plus an index below 100,
 * and most functions here derive one from the other. The F5 check combines the group's page order
 * with a user setting, so that order also gives the setting's items their meaning.
 */
#include "canvas/manager/PageTable.h"

#include <algorithm>
#include <cstdlib>

#include "canvas/manager/DataManager.h"
#include "canvas/manager/PageKinds.h"
#include "canvas/manager/UserConfManager.h"

namespace canvas {
namespace manager {

int pageIdOf(int group, int index)
{
    return group + index;
}

int groupOf(int pageId)
{
    // For 203 this gives 200, and pageIndexOf gives 3; pageIdOf joins them again.
    return pageId - pageId % 100;
}

int pageIndexOf(int pageId)
{
    return pageId % 100;
}

std::vector<int> pagesOfGroup(int pageId)
{
    // Any id of the group selects its list, so 203 and 200 give the same pages.
    switch (groupOf(pageId)) {
    case 200:
        // Not in numeric order: 203 comes before 202. isInF5Cycle matches setting items to pages
        // by position, so reordering a list changes what stored settings mean.
        return {200, 201, 203, 202};
    case 100:
        return {100, 102, 101};
    default:
        return {};
    }
}

std::vector<int> pageIndicesOfGroup(int pageId)
{
    // Keeps the group's order, so page 200 gives 0, 1, 3, 2.
    std::vector<int> indexes;
    for (int id : pagesOfGroup(pageId))
        indexes.push_back(pageIndexOf(id));
    return indexes;
}

PageDefinition pageDefinition(int pageId)
{
    // Chosen by kind, so pages 102 and 203 share the last set, and an id pageKindOf does not know
    // gets that of kind 0.
    switch (pageKindOf(pageId)) {
    case 0:
        return {{"main", "rt_main_si_quote"}, {"vol", "rt_main_si_vol"}, {"领先指数", "rt_main_si_jjzs"}};
    case 1:
        return {{"main", "rt_main_mi_quote"}, {"vol", "rt_main_mi_vol"}, {"领先指数", "rt_main_mi_jjzs"}};
    case 2:
        return {{"main", "af_main_di_quote"},   {"vol", "af_main_di_vol"},
                {"MA均线", "af_main_dsi_ma"},   {"EMA均线", "af_main_dsi_ema"},
                {"CYC均线", "af_main_dsi_cyc"}, {"布林线", "af_main_dsi_boll"}};
    case 3:
        return {{"main", "rt_main_ms_quote"}, {"vol", "rt_main_ms_vol"}};
    case 4:
        return {{"main", "af_main_ds_quote"},   {"vol", "af_main_ds_vol"},
                {"MA均线", "af_main_dsi_ma"},   {"EMA均线", "af_main_dsi_ema"},
                {"CYC均线", "af_main_dsi_cyc"}, {"布林线", "af_main_dsi_boll"}};
    default:
        return {{"main", "mk_main_si_quote"},  {"vol", "mk_main_si_vol"},     {"MA均线", "mk_main_si_ma"},
                {"EMA均线", "mk_main_si_ema"}, {"CYC均线", "mk_main_si_cyc"}, {"布林线", "mk_main_si_boll"}};
    }
}

PageDefinition pageOverlayDefinition(int pageId)
{
    switch (pageKindOf(pageId)) {
    case 1:
        return {{"红绿柱", "rt_main_msi_dlz"}};
    case 3:
        return {{"成本均线", "rt_main_ms_cbjx"}, {"叠加指数", "rt_main_ms_quote_index"}};
    default:
        return {};
    }
}

std::string pageTitle(int pageId)
{
    // Goes by page id and not by kind, so an unknown id gets its own title here although it counts
    // as kind 0 elsewhere.
    switch (pageId) {
    case 100:
        return "个股分时";
    case 101:
    case 202:
        return "日K";
    case 102:
    case 203:
        return "分钟K";
    case 200:
        return "指数秒时";
    case 201:
        return "指数分时";
    default:
        return "未知页";
    }
}

std::string f5ConfigKey(int pageId)
{
    // Built from the group, so its pages share one setting: 201 and 202 both give "set_f5200".
    return "set_f5" + std::to_string(groupOf(pageId));
}

int isInF5Cycle(int pageId, const std::string &setting)
{
    // Splits at each "~" and keeps empty items, so that positions hold: "1~~0" gives three items,
    // and an empty setting gives one empty item.
    std::vector<std::string> items;
    std::string::size_type start = 0;
    for (;;) {
        const auto tilde = setting.find('~', start);
        items.push_back(
            setting.substr(start, tilde == std::string::npos ? std::string::npos : tilde - start));
        if (tilde == std::string::npos)
            break;
        start = tilde + 1;
    }
    const std::vector<int> pages = pagesOfGroup(pageId);
    // A setting that does not fit the group counts as 1. This covers unknown groups too, as their
    // page list is empty while items has at least one entry.
    if (items.size() != pages.size())
        return 1;
    const auto it = std::find(pages.begin(), pages.end(), pageId);
    // Reached by an id that is in a known group but not in its list, such as 204.
    if (it == pages.end())
        return 1;
    // For page 102 and "1~0~1" the position is 1 and the result 0. The number is returned as
    // written, and text without a leading number gives 0.
    return std::atoi(items[it - pages.begin()].c_str());
}

int isInF5Cycle(int pageId, const UserConfManager &userConf)
{
    return isInF5Cycle(pageId, userConf.globalValue(f5ConfigKey(pageId)));
}

int isInF5Cycle(int pageId)
{
    return isInF5Cycle(pageId, UserConfManager::getInstance());
}

std::vector<int> defaultSearchKinds(int currentPageId)
{
    std::vector<int> kinds {12, 0, 1};
    // Page 200 leaves out kind 10; the page's own id comes last in either case.
    if (currentPageId != 200)
        kinds.push_back(10);
    kinds.push_back(11);
    kinds.push_back(currentPageId);
    return kinds;
}

bool isInSecondsList(const std::string &market, const std::string &code)
{
    // Held in a local so that begin and end belong to the same list; market and code must both
    // match.
    const auto list = DataManager::getInstance().defaultStockList();
    return std::find(list.begin(), list.end(), std::make_pair(market, code)) != list.end();
}

} // namespace manager
} // namespace canvas
