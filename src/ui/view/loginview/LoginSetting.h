#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "canvas/popview/PopView.h"
#include "ui/manager/KxConfigProxy.h"

namespace canvas {
class EditCanvas;
class PanelCanvas;
namespace button {
class Button;
class CheckButton;
} // namespace button
namespace grid {
class GridCtrl;
} // namespace grid
namespace index {
class ImageBar;
} // namespace index
} // namespace canvas

namespace ui {
namespace view {
namespace loginview {

class KxOptimizeServerClient;

// The settings pop-up of the login dialog: the quote servers with a tick
// each and a speed test ("服务器设置"), and the proxy form ("代理设置"),
// which edits the dialog's copy of the proxy record. Ticks are saved as soon
// as they change; the proxy goes to the record on OK only.
class LoginSetting : public canvas::popview::PopView
{
    Q_OBJECT

public:
    static constexpr int kUseProxyId = 0;
    static constexpr int kValidateId = 1;
    static constexpr int kSocks5Id = 10;
    static constexpr int kHttpId = 12;
    static constexpr int kAddressId = 20;
    static constexpr int kPortId = 21;
    static constexpr int kUserId = 22;
    static constexpr int kPasswordId = 23;

    LoginSetting(manager::ProxyInfo *proxy, QWidget *parent = nullptr);
    ~LoginSetting() override;

    static QSize defaultSize() { return QSize(457, 410); }
    // The speed column's text for a time in milliseconds (negative: none).
    static QString speedText(int ms);

    int titleHeight() override { return 35; }

    // For the tests and the screenshots.
    canvas::grid::GridCtrl *grid() const { return m_grid.get(); }
    canvas::index::ImageBar *tabBar() const { return m_tabBar.get(); }
    KxOptimizeServerClient *probe() const { return m_probe; }
    std::shared_ptr<canvas::button::Button> preferredButton() const { return m_preferred; }
    std::shared_ptr<canvas::button::CheckButton> check(int id) const;
    canvas::EditCanvas *edit(int id) const;
    int shownPage() const { return m_shownPage; }

public slots:
    void slotPageChange(int position, int index);
    void slotChecks(int id);
    void slotOK(int id);
    void slotCancel(int id);
    void slotYX(int id);
    void slotCheck(std::pair<int, std::string> key, bool ticked);
    void slotOptimizing(QString address, short port, int time, int index, QString title);
    void slotStartOptimize();
    void showServers();
    void showSpeed(int index);

private:
    void buildServerPage();
    void buildProxyPage();
    void applyEnabling();
    manager::ProxyInfo readProxyForm() const;

    std::shared_ptr<canvas::index::ImageBar> m_tabBar;
    std::shared_ptr<canvas::PanelCanvas> m_pages[2];
    std::shared_ptr<canvas::button::Button> m_preferred;
    std::shared_ptr<canvas::grid::GridCtrl> m_grid;
    KxOptimizeServerClient *m_probe = nullptr;
    int m_answers = 0;
    manager::ProxyInfo *m_proxy;
    std::vector<std::shared_ptr<canvas::button::CheckButton>> m_checks;
    std::vector<canvas::EditCanvas *> m_edits;
    int m_shownPage = -1;
};

} // namespace loginview
} // namespace view
} // namespace ui
