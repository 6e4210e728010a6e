#pragma once

#include <memory>
#include <vector>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "update/IUpdatePrompter.h"
#include "update/UpdateContext.h"

namespace kxtest {

// Answers the updater's pop-ups as a test says and keeps what they showed.
class RecordingPrompter : public client2::update::IUpdatePrompter
{
public:
    void inform(const QString &text) override { informed << text; }
    bool askRestart() override
    {
        ++questions;
        return restartAnswer;
    }
    void showReleaseNotes(const QString &path) override { notes << path; }

    bool restartAnswer = true;
    int questions = 0;
    QStringList informed;
    QStringList notes;
};

// A context with short intervals whose end is only recorded.
struct TestUpdateContext
{
    TestUpdateContext()
        : context(std::make_shared<client2::update::UpdateContext>())
        , prompter(std::make_shared<RecordingPrompter>())
    {
        auto &settings = context->settings;
        settings.reconnectDelayMs = 10;
        settings.politeEndWaitMs = 2000;
        // A killed program ends: the wait after the kill is one for an event.
        settings.forcedEndWaitMs = kEventTimeoutMs;
        settings.settleMs = 0;
        settings.startCheckMs = 200;
        settings.netTiming.keepAliveIntervalMs = 50;
        settings.netTiming.keepAliveTimeoutMs = 20000;
        context->prompter = prompter;
        auto codes = exitCodes;
        context->finish = [codes](int code) { codes->push_back(code); };
    }

    bool finished() const { return !exitCodes->empty(); }
    int exitCode() const { return exitCodes->empty() ? -1 : exitCodes->front(); }

    std::shared_ptr<client2::update::UpdateContext> context;
    std::shared_ptr<RecordingPrompter> prompter;
    std::shared_ptr<std::vector<int>> exitCodes = std::make_shared<std::vector<int>>();
};

// A loopback port nobody listens on.
inline quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// "config/servers.xml" of a client directory with the given update agents
// (ip, port text) and a quote group beside them.
inline bool writeServerList(const QString &clientDirectory,
                            const std::vector<std::pair<QString, QString>> &agents)
{
    QString xml = QStringLiteral(
        "<servers>\n  <free>\n    <agent name=\"q\" ip=\"127.0.0.1\" port=\"1\"/>\n  </free>\n"
        "  <update>\n");
    for (const auto &agent : agents)
        xml += QStringLiteral("    <agent name=\"u\" ip=\"%1\" port=\"%2\"/>\n")
                   .arg(agent.first, agent.second);
    xml += QStringLiteral("  </update>\n</servers>\n");
    return writeFile(clientDirectory + QStringLiteral("/config/servers.xml"), xml.toUtf8());
}

} // namespace kxtest
