#pragma once

#include <memory>
#include <string>
#include <vector>

namespace canvas {
class SelectHelper;
namespace manager {
class NameIdMap;
} // namespace manager
namespace popview {
class MenuView;
} // namespace popview
namespace index {

class IndexCanvas;

// The chart pane's menus and the actions behind them: the settings pop-up or
// chart menu of the title bar, the menu ids, the F5 cycle pop-up and saving
// the pane's stock to a sector. The pane keeps its slots and hands them here.
class IndexCanvasMenu
{
public:
    explicit IndexCanvasMenu(IndexCanvas &pane);
    ~IndexCanvasMenu();

    IndexCanvasMenu(const IndexCanvasMenu &) = delete;
    IndexCanvasMenu &operator=(const IndexCanvasMenu &) = delete;

    void openSettingsOrMenu();
    popview::MenuView *openContextMenu();
    void menuSelect(int id, bool checked);
    void checkChange(const std::string &key, const std::vector<double> &values);
    void selectSector(const std::string &code);

private:
    void chooseMainIndex(int id, bool checked);
    void openStrategyParams(int id);
    void openF5Settings();
    void resetView();
    void repaintNow();

    IndexCanvas &m_pane;
    std::shared_ptr<manager::NameIdMap> m_idRegistry;
    std::shared_ptr<SelectHelper> m_selectHelper;
};

} // namespace index
} // namespace canvas
