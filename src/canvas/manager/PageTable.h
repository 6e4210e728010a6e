#pragma once

#include <string>
#include <utility>
#include <vector>

namespace canvas {
namespace manager {

class UserConfManager;

// The quote pages: a page id is group + index; group 100 holds the stock
// pages (100 intraday, 101 day bars, 102 minute bars), group 200 the index
// pages (200 seconds, 201 intraday, 202 day bars, 203 minute bars).
int pageIdOf(int group, int index);
int groupOf(int pageId);
int pageIndexOf(int pageId);

// The page ids of the group of pageId in menu order; empty for other groups.
std::vector<int> pagesOfGroup(int pageId);
// The same reduced to indexes.
std::vector<int> pageIndicesOfGroup(int pageId);

// (role, indicator key) of the charts a page shows, in order.
using PageDefinition = std::vector<std::pair<std::string, std::string>>;
PageDefinition pageDefinition(int pageId);
// (name, indicator key) of the overlays a page offers.
PageDefinition pageOverlayDefinition(int pageId);

// "未知页" for an id outside the table.
std::string pageTitle(int pageId);

// The user-setting key of the F5 cycle of the page's group.
std::string f5ConfigKey(int pageId);
// The page's entry of its group's F5 setting ("1~0~1": one number per page
// in menu order); 1 when the setting does not hold one number per page.
int isInF5Cycle(int pageId, const std::string &setting);
// The same, read from the user's global page settings (the process's unless
// given).
int isInF5Cycle(int pageId);
int isInF5Cycle(int pageId, const UserConfManager &userConf);

// The result kinds the quick search offers on the page shown.
std::vector<int> defaultSearchKinds(int currentPageId);

// Whether the stock is in the system index list ("S_HS_S").
bool isInSecondsList(const std::string &market, const std::string &code);

} // namespace manager
} // namespace canvas
