#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas/PanelCanvas.h"
#include "canvas/components/ComponentEntry.h"

namespace canvas {
namespace button {
class Button;
}
namespace components {

class GroupBar;

// Shows one component at a time: a caption strip with the caption and two
// tool buttons (settings, load all) on top, the component in the middle and
// a tab bar at the bottom. Components are made on their first selection.
class GroupComponents : public PanelCanvas
{
    Q_OBJECT

public:
    explicit GroupComponents(int channel);
    ~GroupComponents() override;

    // Once, before use.
    void layout() override;
    void activate() override;

    void addItem(int id, const std::string &caption, const std::string &tabText, ComponentCreator creator,
                 int flag, const std::string &key);
    using PanelCanvas::addItem;
    void select(unsigned index);
    void selectById(int id);
    void arrange();

    int currentIndex() const { return m_currentIndex; }
    const std::vector<ComponentEntry> &entries() const { return m_entries; }
    const std::shared_ptr<Canvas> &currentComponent() const { return m_current; }
    const std::shared_ptr<button::Button> &captionButton() const { return m_captionButton; }
    const std::shared_ptr<button::Button> &settingsButton() const { return m_settingsButton; }
    const std::shared_ptr<button::Button> &loadAllButton() const { return m_loadAllButton; }
    const std::shared_ptr<GroupBar> &tabBar() const { return m_tabBar; }
    const std::shared_ptr<PanelCanvas> &captionStrip() const { return m_captionStrip; }

public slots:
    void slotSelect(int position, int id);
    void slotSetting(int);
    void slotAll(int);
    void slotRequestChange();

private:
    std::vector<ComponentEntry> m_entries;
    int m_channel;
    std::shared_ptr<button::Button> m_captionButton;
    std::shared_ptr<Canvas> m_current;
    std::shared_ptr<GroupBar> m_tabBar;
    std::shared_ptr<PanelCanvas> m_captionStrip;
    std::shared_ptr<button::Button> m_settingsButton;
    std::shared_ptr<button::Button> m_loadAllButton;
    int m_currentIndex = -1;
};

} // namespace components
} // namespace canvas
