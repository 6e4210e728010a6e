#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas/PanelCanvas.h"
#include "canvas/command/ISingleNotify.h"
#include "canvas/command/IStocklyNotify.h"

namespace canvas {
namespace grid {
class GridCtrl;
}
namespace components {

// A quote component that lists its data in a grid of its own: follows the
// current stock of one channel, keeps a few numeric settings under its name
// in the page's configuration, and keeps its last request short (the most
// recent records only) while hidden or just refreshed.
class BaseComponents : public PanelCanvas, public command::ISingleNotify, public command::IStocklyNotify
{
    Q_OBJECT

public:
    // Events of the component group: open the settings, load the whole day.
    static constexpr int kEventOpenSetting = 65539;
    static constexpr int kEventLoadAll = 65540;
    static constexpr int kDefaultEndCount = 1000;

    BaseComponents(int channel, const std::string &name);
    ~BaseComponents() override;

    bool rightPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool refreshRequests() override;
    void setVisible(bool visible) override;
    void onSettingChange(const std::string &key, const std::vector<double> &params) override;
    void onEvent(int code, int a, int b, int c) override;

    virtual void onSettingChanged();
    virtual void openSetting(int);
    virtual void onRequest(int);
    virtual std::shared_ptr<grid::GridCtrl> createGrid();

    // Reads the settings from the page's configuration once.
    void loadSettings();
    const std::vector<double> &settings() const { return m_settings; }
    const std::string &name() const { return m_name; }
    int channel() const { return m_channel; }

signals:
    void sigRequestChange();

protected:
    // The whole day from now on, unless already asked.
    bool askWholeDay();

    int m_channel;
    std::vector<double> m_settings;
    std::string m_name;
    int m_defaultEndCount = kDefaultEndCount;
};

} // namespace components
} // namespace canvas
