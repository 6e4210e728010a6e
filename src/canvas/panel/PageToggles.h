#pragma once

#include <string>
#include <vector>

namespace canvas {
namespace panel {

class BasePanel;

// A quote page's toggles: the money-flow and browse windows that replace
// the content, the stock list with its sector, the side part and the
// indicator list; each rebuilds the page's children and remembers its state
// in the user's page record where it is kept.
class PageToggles
{
public:
    explicit PageToggles(BasePanel &page);

    // -1 without the toggle; otherwise the state, set when it differs.
    int setMagicChecked(bool checked);
    int setBrowseChecked(bool checked);
    void toggleMagic();
    void showMagic(bool on);
    void toggleBrowse();
    void toggleRanking();
    void showRanking(bool hidden, const std::string &sector);
    std::string rankingSector() const;
    std::string nextRankingSector(const std::vector<std::string> &sectors) const;
    void toggleSidePart();
    void toggleIndicatorList();

private:
    void afterToggle();

    BasePanel &m_page;
};

} // namespace panel
} // namespace canvas
