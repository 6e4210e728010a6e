#include "ui/manager/Manager.h"

#include "ui/manager/PathManager.h"

#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRecursiveMutex>

#include <log4cxx/logger.h>

#include "control/KxControlModule.h"
#include "control/KxController.h"
#include "data/KxData.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/FaceSchemeMgr.h"
#include "ui/manager/FontSchemeMgr.h"
#include "ui/manager/KxBlogDataMgr.h"
#include "ui/manager/KxConfigSelfSector.h"
#include "ui/manager/KxCursorMgr.h"
#include "ui/manager/KxHttpMgr.h"
#include "ui/manager/KxLogMgr.h"
#include "ui/manager/KxMonitorMgr.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/KxMsgTranslateMgr.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/KxSmsMgr.h"
#include "ui/manager/KxSmtpMgr.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/SaveFailures.h"
#include "ui/manager/SaveRequest.h"
#include "ui/manager/UserContext.h"

namespace ui {
namespace manager {

namespace {

// Recursive: managers created inside init ask for the instance again.
QRecursiveMutex instanceLock;
Manager *singleton = nullptr;

const char *const kDataDefFile = "config/DataDef.xml";
const char *const kFontScheme = "中号字体方案";
const char *const kFaceScheme = "Kovex之恋";
const char *const kCursorDir = "cursors";
// The quote store as the user knows it, and its file in a user's folder.
const char *const kStoreWhat = "本地行情数据";
const char *const kStoreFile = "data.dat";

} // namespace

Manager *Manager::instance()
{
    QMutexLocker locker(&instanceLock);
    if (singleton)
        return singleton;
    return instance(QCoreApplication::arguments());
}

Manager *Manager::instance(const QStringList &arguments)
{
    QMutexLocker locker(&instanceLock);
    if (!singleton) {
        // Stored before init, so init's managers find the object being made.
        singleton = new Manager(arguments);
        singleton->init();
    }
    return singleton;
}

void Manager::release()
{
    QMutexLocker locker(&instanceLock);
    if (!singleton)
        return;
    if (singleton->m_msgCenter)
        singleton->m_msgCenter->unregisterReceiver(singleton);
    // The control module's threads were started by init; they end here, while
    // the libraries they call are still whole. Left to the exit handlers, a
    // thread still sending could outlive OpenSSL's own clean-up.
    client2::control::KxControlModule::releaseControlModule();
    // The services' own threads end too, before the application object and
    // Qt's globals go: left running, their event loops outlive them.
    if (singleton->m_httpMgr)
        singleton->m_httpMgr->shutdown();
    if (singleton->m_smsMgr)
        singleton->m_smsMgr->shutdown();
    if (singleton->m_smtpMgr)
        singleton->m_smtpMgr->shutdown();
    KxLogMgr::shutdown();
    // Released services live on to the end of the process (callers may
    // still hold their managers), reachable from here.
    static auto *released = new std::vector<Manager *>;
    released->push_back(singleton);
    singleton = nullptr;
}

QString Manager::normalizeDir(const QString &path)
{
    QString dir = path;
    // Data directories written on Windows come with backslashes.
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::fromNativeSeparators(QDir::cleanPath(dir) + QLatin1Char('/'));
}

QString Manager::chooseDataDir(const QStringList &arguments, const QString &appDir)
{
    QString dataDir;
    // Absolute at once: the working directory moves to it below.
    if (arguments.size() >= 2 && QDir(arguments.at(1)).exists())
        dataDir = QDir(arguments.at(1)).absolutePath();
    if (dataDir.isEmpty())
        dataDir = appDir;
    return normalizeDir(dataDir);
}

Manager::Manager(const QStringList &arguments)
    : m_appDir(normalizeDir(QCoreApplication::applicationDirPath()))
    , m_dataDir(chooseDataDir(arguments, QCoreApplication::applicationDirPath()))
    , m_controller(nullptr)
    , m_msgCenter(nullptr)
    , m_translateMgr(nullptr)
    , m_fontSchemes(nullptr)
    , m_faceSchemes(nullptr)
    , m_logMgr(nullptr)
    , m_quoteDataMgr(nullptr)
    , m_blogDataMgr(nullptr)
    , m_userContext(nullptr)
    , m_smsMgr(nullptr)
    , m_httpMgr(nullptr)
    , m_cursorMgr(nullptr)
    , m_configRegistry(nullptr)
    , m_monitorMgr(nullptr)
    , m_smtpMgr(nullptr)
{
    // Relative paths anywhere in the process (the log configuration among
    // them) resolve against the data directory.
    // The path services read the same argument: before the move, so a
    // relative one means the same folder to them.
    PathManager::getInstance();
    QDir::setCurrent(m_dataDir);
}

bool Manager::init()
{
    // 1. Logging first, so everything after it logs configured.
    m_logMgr = new KxLogMgr;
    m_logMgr->init();

    // 2. The data definitions for kxcontrol, kxnet and the quote store; this
    // also starts kxcontrol's thread pool. The store stays closed until the
    // user's directory is known.
    QByteArray definitions;
    QFile definitionFile(m_dataDir + QLatin1String(kDataDefFile));
    if (definitionFile.open(QIODevice::ReadOnly))
        definitions = definitionFile.readAll();
    client2::control::KxControlModule::initControlModule(std::string(), definitions.toStdString());

    // 3. The controller, before every manager that connects to the
    // commanders' signals.
    m_controller = new client2::control::KxController(log4cxx::Logger::getRootLogger());
    m_controller->start();

    // 4. The message centre, before every manager that subscribes or sends.
    m_msgCenter = new KxMsgCenterMgr;

    // 5. The message translators, right after the message centre.
    m_translateMgr = new KxMsgTranslateMgr;

    // 6. The font scheme.
    m_fontSchemes = new FontSchemeMgr(m_dataDir);
    m_fontSchemes->load(QString::fromUtf8(kFontScheme));

    // 7. The colour scheme.
    m_faceSchemes = new FaceSchemeMgr(m_dataDir);
    m_faceSchemes->load(QString::fromUtf8(kFaceScheme));

    // 8. The quote data manager, which logs in when the login dialog asks.
    // It reaches the user context and the configuration registry only when
    // a login starts, after both exist.
    m_quoteDataMgr = new KxQuoteDataMgrImp(m_controller, QFile::encodeName(m_dataDir).toStdString());

    // 9. The micro-blog data manager; it connects after the first completed
    // login, when the user context and the server list exist.
    m_blogDataMgr = new KxBlogDataMgr(m_controller);

    // 10. The user context, before the configuration registry loads.
    m_userContext = new UserContext(m_dataDir);
    m_userContext->setKeptListener([this] { followUserKept(); });

    // 11. The HTTP manager.
    m_httpMgr = new KxHttpMgr;

    // 12. The SMS manager; it reads the gateway from client.ini when it sends.
    m_smsMgr = new KxSmsMgr;

    // 13. Every cursor of the data directory's cursor folder.
    m_cursorMgr = new KxCursorMgr;
    m_cursorMgr->setCursorDir(m_dataDir + QLatin1String(kCursorDir));
    m_cursorMgr->loadCursors();

    // 14. The configuration registry and the start-up configuration files.
    m_configRegistry = new ConfigRegistry(m_dataDir, m_userContext, m_msgCenter);
    m_configRegistry->loadAll();
    // The watch list's changes go to the micro-blog server.
    m_configRegistry->selfSector()->setBlogPoster(m_blogDataMgr);

    // 15. The monitor, once the configuration registry can be asked for the
    // settings and the files it sends and installs.
    m_monitorMgr = new KxMonitorMgr(m_controller);

    // 16. At the front: the configuration is saved before the monitor
    // manager (at the back) reads it to send it to the server.
    m_msgCenter->registerReceiver(this, this, pubdef::MSG_SYSTEM, -1, true);
    m_msgCenter->registerReceiver(this, this, pubdef::MSG_USERCONFIG, -1, true);

    // 17. The SMTP manager.
    m_smtpMgr = new KxSmtpMgr;
    return true;
}

bool Manager::saveAndCloseStore(client2::kxlib::FileWriteError *error)
{
    const QSharedPointer<client2::data::KxData> data = m_controller->getDataCommander();
    if (!data)
        return true;
    const bool saved = data->saveToDisk();
    if (!saved) {
        if (error) {
            error->code = data->storeFailureCode();
            error->detail = QString::fromStdString(data->storeFailure());
        }
        storeFailed(m_storeFolder, pubdef::kTextStoreSaveFailed);
    }
    data->closeDiskDB();
    return saved;
}

void Manager::saveStoreFor(SaveFailures *failures, bool close)
{
    const QSharedPointer<client2::data::KxData> data = m_controller->getDataCommander();
    if (!data)
        return;
    client2::kxlib::FileWriteError error;
    bool saved = true;
    if (close) {
        saved = saveAndCloseStore(&error);
    } else if (!data->saveToDisk()) {
        saved = false;
        error.code = data->storeFailureCode();
        error.detail = QString::fromStdString(data->storeFailure());
    }
    if (saved || !failures || m_storeFolder.isEmpty())
        return;
    failures->add(QString::fromUtf8(kStoreWhat), m_storeFolder + QLatin1String(kStoreFile), error,
                  storeRetry(m_storeFolder, close));
}

SaveFailures::Retry Manager::storeRetry(const QString &folder, bool close)
{
    // The caches keep what the store did not take: once there is room, the
    // store takes it in its folder (opened again there when the end closed
    // it, and closed again as the end asks). A retry that fails again
    // carries the same retry, so each answer of the user tries once more.
    return [this, folder, close](SaveFailures &again) {
        const QSharedPointer<client2::data::KxData> store = m_controller->getDataCommander();
        if (!store)
            return;
        client2::kxlib::FileWriteError failure;
        bool saved;
        if (close) {
            saved = store->init(QFile::encodeName(folder).toStdString()) && saveAndCloseStore(&failure);
            if (!saved)
                store->closeDiskDB();
        } else {
            // The store has moved to another account's folder since; that
            // move saved into this one first, and told its own failure.
            if (folder != m_storeFolder)
                return;
            saved = store->saveToDisk();
        }
        if (saved)
            return;
        if (failure.detail.isEmpty()) {
            failure.code = store->storeFailureCode();
            failure.detail = QString::fromStdString(store->storeFailure());
        }
        again.add(QString::fromUtf8(kStoreWhat), folder + QLatin1String(kStoreFile), failure,
                  storeRetry(folder, close));
    };
}

void Manager::openKeptUsersStore()
{
    // Only ever the kept user's: what a login on trial fetched is saved into
    // the store of the login that worked before it.
    const QString userPath = m_userContext->getKeptUserPath();
    const QSharedPointer<client2::data::KxData> data = m_controller->getDataCommander();
    if (userPath.isEmpty() || !data)
        return;
    // A store that moves to another account's folder saves into the one
    // before first; that save can fail too.
    std::string previousFailure;
    const bool open = data->init(QFile::encodeName(userPath).toStdString(), &previousFailure);
    const QString previousFolder = m_storeFolder;
    m_storeFolder = userPath;
    if (open)
        m_storeFailure.clear();
    if (!previousFailure.empty())
        storeFailed(previousFolder, pubdef::kTextStoreSaveFailed);
    // The store's log line names the file and the cause; the user learns
    // that the quotes are not kept, for the program goes on without them.
    if (!open)
        storeFailed(userPath, pubdef::kTextStoreFailed);
}

void Manager::storeFailed(const QString &folder, const char *text)
{
    m_storeFailure = QString::fromUtf8(text);
    // Each retry of a store that fails (at every reload of the day, login
    // and dropped trial) fails again: the log keeps every one, the user
    // hears of it once.
    if (m_storesTold.contains(folder))
        return;
    m_storesTold.insert(folder);
    pubdef::MsgCenterBaseData failed(pubdef::MSG_SYSTEM, pubdef::SYSTEM_STORE_FAILED, this, 0, 0,
                                     m_storeFailure);
    m_msgCenter->sendMsg(&failed);
}

bool Manager::recvMsg(pubdef::MsgCenterBaseData *msg)
{
    // The main window's saves come as a SaveRequest, whose list
    // (SaveRequest::failuresOf) takes what could not be written to disk.
    // The registry writes the user's copy in memory only, which no full
    // disk fails.
    if (msg->id == pubdef::MSG_SYSTEM && msg->secondId == pubdef::SYSTEM_SAVE_AND_QUIT) {
        m_configRegistry->saveUserConfigs();
        saveStoreFor(pubdef::SaveRequest::failuresOf(msg), true);
    } else if (msg->id == pubdef::MSG_SYSTEM && msg->secondId == pubdef::SYSTEM_CLOSE_STORE) {
        saveAndCloseStore();
    } else if (msg->id == pubdef::MSG_SYSTEM && msg->secondId == pubdef::SYSTEM_SAVE) {
        // The program goes on after this save: the store stays open.
        m_configRegistry->saveUserConfigs();
        saveStoreFor(pubdef::SaveRequest::failuresOf(msg), false);
    } else if (msg->id == pubdef::MSG_USERCONFIG && msg->secondId == pubdef::USERCONFIG_INSTALLED) {
        // The user's data definitions were installed by the quote commander
        // when the server sent them, in its own thread; installing them here
        // too would race it. What is left is the store, now opened in the
        // user's directory (its caches stay as they are). A login on trial
        // has it only once it works: every save and end until then (a
        // signal, a desktop's checkpoint, a drop) goes into the store of the
        // user before, whose quotes they are, and is marked saved.
        if (m_userContext->isUserOnTrial())
            m_storeAwaitsKeep = true;
        else
            openKeptUsersStore();
        // The objects in memory may still be another account's (the one
        // before a login on trial): theirs go to that account's place first.
        if (!m_userContext->isConfigTheUsers()) {
            if (!m_userContext->getConfigRamPath().isEmpty())
                m_configRegistry->saveUserConfigs();
            m_configRegistry->resetUserConfigs();
            m_userContext->followConfig();
        }
        m_configRegistry->reloadUserConfigs();
    } else if (msg->id == pubdef::MSG_USERCONFIG && msg->secondId == pubdef::USERCONFIG_USER_BACK) {
        followUserBack();
    }
    return false;
}

void Manager::followUserKept()
{
    if (!m_storeAwaitsKeep)
        return;
    m_storeAwaitsKeep = false;
    openKeptUsersStore();
}

void Manager::followUserBack()
{
    m_storeAwaitsKeep = false;
    // The store is the user's again, opened anew (it may have been closed
    // since); with no user before, none is.
    const QString userPath = m_userContext->getUserPath();
    if (userPath.isEmpty()) {
        if (const QSharedPointer<client2::data::KxData> data = m_controller->getDataCommander())
            data->closeDiskDB();
    } else {
        openKeptUsersStore();
    }
    // Objects loaded for the login that did not work give way to the
    // user's own, as saved in the user's files; the user's own objects, not
    // replaced, keep what they hold.
    if (!m_userContext->isConfigTheUsers()) {
        m_configRegistry->resetUserConfigs();
        m_userContext->followConfig();
        m_configRegistry->reloadUserConfigs();
    }
}

} // namespace manager
} // namespace ui
