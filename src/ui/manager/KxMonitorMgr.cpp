/*
 * Translates monitor commands arriving as QuoteCommander signals into message centre messages, and
 * carries the user's files between server and memory. A configuration command is checked as a
 * whole, then unpacked file by file, with a flag per path noting whether the file is private. The
 * save, set off by a system message from the centre, reads those flags to choose what goes back.
 * Names and contents travel as two parallel lists, so both directions must keep them the same
 * length and in the same order.
 */
#include "ui/manager/KxMonitorMgr.h"

#include <QMetaType>
#include <QList>
#include <QStringList>

#include "control/KxController.h"
#include "control/quotecommander/QuoteCommander.h"
#include "kxlib/Base64Codec.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/LogWriter.h"
#include "kxlib/RamFiles.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/UserContext.h"

namespace ui {
namespace manager {

using client2::control::quote::QuoteCommander;
using client2::kxlib::kStdFileLog;

namespace {

const char kSettingsSection[] = "client";
const char kLoadSetting[] = "load_config_from_server";
const char kSaveSetting[] = "save_config_to_server";
// The user's files travel in Base64 with this pad character, each item
// followed by the separator.
constexpr char kPad = '@';
const char kSeparator = '!';
const char kPrivate[] = "private";

// The result starts empty and stays so if getValue writes nothing.
std::string valueOf(const monitor::MonitorMsg &msg, int key)
{
    std::string value;
    msg.getValue(key, value);
    return value;
}

} // namespace

// m_center is read from the member m_links, since the parameter has been moved from by then; this
// relies on m_links being declared before m_center.
KxMonitorMgr::KxMonitorMgr(client2::control::KxController *controller, ServiceLinks links)
    : QObject(nullptr)
    , m_controller(controller)
    , m_links(std::move(links))
    , m_center(m_links.center())
{
    // Qt needs the type registered to carry it in a queued signal from another thread.
    qRegisterMetaType<monitor::MonitorMsg>("monitor::MonitorMsg");
    QuoteCommander *commander = m_controller->getQuoteCommander().data();
    connect(commander, &QuoteCommander::sigRecvMonitorMsg, this, &KxMonitorMgr::slotRecvMonitorMsg);
    connect(commander, &QuoteCommander::sigRecvECommerceMsg, this, &KxMonitorMgr::slotRecvECommerceMsg);
    // Registered with itself as owner and sending as itself, the manager does not get its own
    // MSG_SYSTEM messages back. The mask -1 lets every second id through.
    if (m_center)
        m_center->registerReceiver(this, this, pubdef::MSG_SYSTEM, -1, false);
}

// The centre holds a raw pointer to this object, so the entry has to go before the object does.
KxMonitorMgr::~KxMonitorMgr()
{
    if (m_center)
        m_center->unregisterReceiver(this);
}

void KxMonitorMgr::slotRecvMonitorMsg(monitor::MonitorMsg msg)
{
    handleMonitorMsg(msg);
}

void KxMonitorMgr::slotRecvECommerceMsg(std::string) { }

// The save runs inside the dispatch, before later subscribers hear the message; returning false
// lets it go on to them.
bool KxMonitorMgr::recvMsg(pubdef::MsgCenterBaseData *msg)
{
    // The session's save too: a session that ends the program after it
    // (without its close) would lose what changed since the login.
    if (msg->id == pubdef::MSG_SYSTEM
        && (msg->secondId == pubdef::SYSTEM_SAVE_AND_QUIT || msg->secondId == pubdef::SYSTEM_SAVE))
        saveConfigToServer();
    return false;
}

void KxMonitorMgr::sendMonitorMsg(monitor::MonitorMsg &msg)
{
    m_controller->getQuoteCommander()->asyncSendMonitorMsg(msg);
}

void KxMonitorMgr::send(int32_t id, int32_t secondId, const QString &text)
{
    if (!m_center)
        return;
    // A local object is enough because sendMsg returns only after the receivers have run.
    pubdef::MsgCenterBaseData msg(id, secondId, this, 0, 0, text, 0);
    m_center->sendMsg(&msg);
}

bool KxMonitorMgr::isSettingOn(const char *key) const
{
    ConfigRegistry *registry = m_links.registry();
    if (!registry || !registry->global())
        return false;
    // Text that is not a number counts as off, since toInt gives 0 for it; any other number than 0
    // is on.
    return registry->global()->getValue(QLatin1String(kSettingsSection), QLatin1String(key)).toInt() != 0;
}

void KxMonitorMgr::handleMonitorMsg(const monitor::MonitorMsg &msg)
{
    switch (msg.command()) {
    case CommandUserConfigNotice:
        send(pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_NOTICE, QString());
        break;
    case CommandCloseStore:
    case CommandCloseStoreAgain:
        send(pubdef::MSG_SYSTEM, pubdef::SYSTEM_CLOSE_STORE, QString());
        break;
    case CommandUserConfig:
        installUserConfig(msg);
        break;
    default:
        break;
    }
}

// The login, the account and the list lengths are checked before the first flag or file is
// touched, so a refused message changes nothing.
void KxMonitorMgr::installUserConfig(const monitor::MonitorMsg &msg)
{
    UserContext *user = m_links.user();
    if (!user)
        return;
    // Sent by the session of a login that was withdrawn or refused, it
    // would go over the files of the user back in its place, the same
    // account's among them.
    if (user->isLoginDropped()) {
        kStdFileLog.warn(boost::format("User configuration of a login that did not work ignored"));
        return;
    }
    const bool loadFromServer = isSettingOn(kLoadSetting);
    const QString account = utils::fromGbkString(valueOf(msg, monitor::MonitorMsg::KeyAccount));
    // Case is ignored: "Abc" and "abc" are the same account here.
    if (account.toLower() != user->getUserName().toLower()) {
        kStdFileLog.warn(boost::format("User configuration for another account ignored"));
        return;
    }
    const QList<QByteArray> names
        = QByteArray::fromStdString(valueOf(msg, monitor::MonitorMsg::KeyFileList)).split(kSeparator);
    const QList<QByteArray> bodies
        = QByteArray::fromStdString(valueOf(msg, monitor::MonitorMsg::KeyContent)).split(kSeparator);
    // Names and contents are paired by index, so with unequal counts a file could receive
    // another's content. The separator after the last item gives both lists one empty entry more:
    // "a!b!" splits into "a", "b" and "".
    if (names.size() != bodies.size()) {
        kStdFileLog.warn(boost::format("User configuration ignored: %1% names for %2% contents")
                         % names.size() % bodies.size());
        return;
    }
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).isEmpty())
            continue;
        // An item is the encoded name, optionally followed by ':' and a kind. "YS5pbmk@:private"
        // is a.ini marked private, and "YS5pbmk@" alone counts as private too.
        const QList<QByteArray> parts = names.at(i).split(':');
        const QString fileName
            = utils::fromGbkString(utils::base64DecodeText(parts.at(0).toStdString(), kPad));
        const std::string content = utils::base64DecodeText(bodies.at(i).toStdString(), kPad);
        const QString path = user->getUserRamPath() + fileName;
        // Set even when loading is switched off, because the save depends on the flag and has a
        // setting of its own.
        user->setSyncFlag(path, parts.size() == 1 || parts.at(1) == kPrivate);
        if (loadFromServer)
            client2::kxlib::ramWriteFile(path, QByteArray::fromStdString(content));
    }
    // Sent after the last file is written, since receivers read the files on hearing it: the quote
    // data manager loads its id table then. It goes out with loading switched off as well.
    send(pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_INSTALLED, QString::fromUtf8(pubdef::kTextUserConfig));
}

// Without a user, a folder or the save setting the two lists stay empty, and the command is still
// sent.
void KxMonitorMgr::saveConfigToServer()
{
    UserContext *user = m_links.user();
    // The files of the user whose login worked: a login on trial has no
    // files of its own to give yet (its folder holds the installed defaults
    // until its configuration comes), and no say over the server's copy.
    const QString account = user ? user->getKeptUserName() : QString();
    const QString folder = user ? user->getKeptFilesRamPath() : QString();
    const QString home = user ? user->getKeptUserRamPath() : QString();
    std::string names;
    std::string bodies;
    if (!folder.isEmpty() && isSettingOn(kSaveSetting)) {
        for (const QString &path : client2::kxlib::ramListFiles(folder)) {
            const QString fileName = path.split(QLatin1Char('/')).last();
            // Only what came from the server as private goes back.
            if (!user->syncFlag(home + fileName))
                continue;
            QByteArray content;
            // Left out of both lists at once, which keeps them paired.
            if (!client2::kxlib::ramReadFile(path, content) || content.isEmpty())
                continue;
            // The name goes without a kind, which installUserConfig reads as private when the
            // server sends it back in this form.
            names += utils::base64EncodeText(utils::toGbkString(fileName), kPad) + kSeparator;
            bodies += utils::base64EncodeText(content.toStdString(), kPad) + kSeparator;
        }
    }
    monitor::MonitorMsg msg;
    msg.setCommand(CommandSaveUserConfig);
    msg.setValue(monitor::MonitorMsg::KeyAccount, utils::toGbkString(account));
    msg.setValue(monitor::MonitorMsg::KeyFileList, names);
    msg.setValue(monitor::MonitorMsg::KeyContent, bodies);
    sendMonitorMsg(msg);
}

} // namespace manager
} // namespace ui
