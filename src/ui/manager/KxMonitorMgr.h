#pragma once

#include <cstdint>
#include <string>

#include <QObject>

#include "kxlib/MonitorMsg.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/ServiceLinks.h"

namespace client2 {
namespace control {
class KxController;
}
} // namespace client2

namespace ui {
namespace manager {

// Turns the quote server's monitor commands into messages of the message
// centre, and keeps the user's configuration files in step with the
// server's copy: installs the files the server sends (command 31) into the
// user's in-memory directory, and on quitting and at the session's save
// sends back those it sent as private (command 28). Both directions follow the settings
// "load_config_from_server" and "save_config_to_server" of client.ini.
class KxMonitorMgr : public QObject, public pubdef::IMsgReceive
{
    Q_OBJECT

public:
    enum Command : int32_t {
        CommandUserConfigNotice = 26,
        CommandSaveUserConfig = 28,
        CommandCloseStore = 29,
        CommandUserConfig = 31,
        CommandCloseStoreAgain = 37
    };

    explicit KxMonitorMgr(client2::control::KxController *controller,
                          ServiceLinks links = ServiceLinks::fromManager());
    ~KxMonitorMgr() override;

    // MSG_SYSTEM 2 and 8 send the files back; never reports a message
    // handled.
    bool recvMsg(pubdef::MsgCenterBaseData *msg) override;

    void handleMonitorMsg(const monitor::MonitorMsg &msg);
    void saveConfigToServer();
    void sendMonitorMsg(monitor::MonitorMsg &msg);

public slots:
    void slotRecvMonitorMsg(monitor::MonitorMsg msg);
    void slotRecvECommerceMsg(std::string text);

private:
    void installUserConfig(const monitor::MonitorMsg &msg);
    bool isSettingOn(const char *key) const;
    void send(int32_t id, int32_t secondId, const QString &text);

    client2::control::KxController *m_controller;
    ServiceLinks m_links;
    // Made before every manager; kept, so that leaving it needs no look-up.
    KxMsgCenterMgr *m_center;
};

} // namespace manager
} // namespace ui
