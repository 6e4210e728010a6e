/*
 * Builds the process-wide surroundings of the login dialog tests. start() copies the runtime tree,
 * starts the peers, writes their ports into the copied configuration and creates the Manager last,
 * on the finished files. Its result must be checked, since a failure leaves the setup half done.
 */
#include "LoginServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/LocalServerGuard.h"
#include "support/TempDir.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/Manager.h"
#include "ui/manager/PathManager.h"
#include "KxTestPaths.h"

namespace kxtest {

namespace {

std::unique_ptr<LoginServices> &services()
{
    static std::unique_ptr<LoginServices> instance;
    return instance;
}

} // namespace

LoginServices &LoginServices::instance()
{
    // After destroy() the next call makes a new object, which needs its own start().
    if (!services())
        services().reset(new LoginServices);
    return *services();
}

void LoginServices::destroy()
{
    services().reset();
}

bool LoginServices::start()
{
    if (!m_dir.isValid() || !copyTree(QStringLiteral(KX_BUILD_RUNTIME_DIR), m_dir.path()))
        return false;
    m_market = std::make_unique<kxpeer::MarketPeer>(std::make_shared<const kxpeer::SyntheticMarket>(),
                                                    readFile(dataDir() + "config/DataDef.xml").toStdString());
    if (!m_market->start() || !m_speed.start() || !m_web.start())
        return false;
    kxpeer::AccountTable accounts;
    accounts.add("trader", "secret");
    accounts.add("frozen", "cold", true);
    m_market->quote().setAccountTable(accounts);
    // The speed-test peer sends clients on to the market, whose port is known only once it runs.
    m_speed.setAnswer("t1", "t2", "127.0.0.1", m_market->port());
    QByteArray ini = readFile(dataDir() + "config/client.ini");
    ini += "\n[login]\nwebHost=http://127.0.0.1:" + QByteArray::number(m_web.port()) + "\n";
    if (!writeFile(dataDir() + "config/client.ini", ini))
        return false;
    // The list's only server is the speed-test peer, and it is ticked.
    writeFile(
        dataDir() + "config/servers.xml",
        QString::fromUtf8("<servers><free><agent name=\"本机\" ip=\"127.0.0.1\" port=\"%1\" checked=\"1\"/>"
                          "</free></servers>")
            .arg(m_speed.port())
            .toUtf8());
    platform::setLocalServerWaitMs(200);
    // The skin and the login file live under the data directory, as in
    // kxterminal started on it.
    ui::manager::PathManager::getInstance().setRoot(m_dir.path());
    // Comes after the files above, which lie in the directory it is given.
    ui::manager::Manager::instance({"kxterminal", m_dir.path()});
    return true;
}

void LoginServices::closeServer()
{
    m_speed.frames().stopListening();
}

} // namespace kxtest
