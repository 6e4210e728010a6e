#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <log4cxx/logger.h>

#include <QFile>
#include <QObject>
#include <QString>

#include "control/KxControlModule.h"
#include "control/KxController.h"
#include "control/blogcommander/KxBlogCommander.h"
#include "control/quotecommander/QuoteCommander.h"
#include "control/quotecommander/QuoteCommanderTiming.h"
#include "net/KxNetTiming.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/KxConfigServerList.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/ServiceLinks.h"
#include "ui/manager/UserContext.h"
#include "KxTestPaths.h"

namespace kxtest {

// One message as a subscriber saw it.
struct SeenMsg
{
    int id;
    int secondId;
    void *sender;
    QString text;
    // The login a quote status belongs to.
    int serial = 0;
};

// Notes every message of the ids it is subscribed to, in order.
class MsgRecorder : public ui::pubdef::IMsgReceive
{
public:
    bool recvMsg(ui::pubdef::MsgCenterBaseData *msg) override
    {
        seen.push_back({msg->id, msg->secondId, msg->sender, msg->text, msg->wParam});
        return false;
    }
    // (id, second id) of every message, in order.
    std::vector<std::pair<int, int>> ids() const
    {
        std::vector<std::pair<int, int>> out;
        for (const SeenMsg &msg : seen)
            out.emplace_back(msg.id, msg.secondId);
        return out;
    }
    int count(int id, int secondId) const
    {
        int n = 0;
        for (const SeenMsg &msg : seen)
            n += msg.id == id && msg.secondId == secondId ? 1 : 0;
        return n;
    }
    std::vector<SeenMsg> seen;
};

inline std::string shippedDataDef()
{
    QFile file(KX_RUNTIME_DIR "/config/DataDef.xml");
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// What the Manager builds around the quote managers, without the Manager:
// a started controller with short commander intervals, the message centre,
// the user context and the configuration registry over a temporary data
// directory, and a recorder behind every other subscriber.
class QuoteServicesTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        static const bool moduleReady = [] {
            client2::control::KxControlModule::initControlModule(std::string(), shippedDataDef());
            return true;
        }();
        (void)moduleReady;
        m_controller = new client2::control::KxController(log4cxx::Logger::getRootLogger());
        client2::control::quote::QuoteCommanderTiming timing;
        timing.reconnectBudget = 0;
        timing.loadStepTimeoutMs = 5000;
        timing.net.releaseWaitMs = 100;
        commander()->setTiming(timing);
        m_controller->getBlogCommander()->setTiming(timing.net);
        m_controller->start();
        m_center.reset(new ui::manager::KxMsgCenterMgr);
        m_user.reset(new ui::manager::UserContext(dataDir()));
        m_registry.reset(new ui::manager::ConfigRegistry(dataDir(), m_user.get(), m_center.get()));
        m_registry->loadAll();
    }

    void TearDown() override
    {
        // The controller goes in its own thread, as its owner would end it.
        auto gone = std::make_shared<std::atomic<bool>>(false);
        QObject::connect(m_controller, &QObject::destroyed, [gone] { *gone = true; });
        m_controller->deleteLater();
        waitUntil([gone] { return gone->load(); });
    }

    QString dataDir() const { return dirPath() + "/"; }
    client2::control::quote::QuoteCommander *commander() const
    {
        return m_controller->getQuoteCommander().data();
    }

    ui::manager::ServiceLinks links()
    {
        ui::manager::ServiceLinks links;
        links.msgCenter = [this] { return m_center.get(); };
        links.userContext = [this] { return m_user.get(); };
        links.configRegistry = [this] { return m_registry.get(); };
        return links;
    }

    // A server list of one checked entry, the speed peer on that port, read
    // again.
    void useServer(const QString &name, quint16 speedPort)
    {
        const QString servers = QStringLiteral("<servers><free><agent name=\"%1\" ip=\"127.0.0.1\" "
                                               "port=\"%2\" checked=\"1\"/></free></servers>")
                                    .arg(name)
                                    .arg(speedPort);
        ASSERT_TRUE(writeFile(dataDir() + "config/servers.xml", servers.toUtf8()));
        m_registry->serverList()->load();
    }

    // Replaces client.ini and reads it again.
    void setSettings(const QByteArray &ini)
    {
        ASSERT_TRUE(writeFile(dataDir() + "config/client.ini", ini));
        m_registry->global()->load();
    }

    void record(int id) { m_center->registerReceiver(nullptr, &m_recorder, id, -1, false); }

    client2::control::KxController *m_controller = nullptr;
    std::unique_ptr<ui::manager::KxMsgCenterMgr> m_center;
    std::unique_ptr<ui::manager::UserContext> m_user;
    std::unique_ptr<ui::manager::ConfigRegistry> m_registry;
    MsgRecorder m_recorder;
};

} // namespace kxtest
