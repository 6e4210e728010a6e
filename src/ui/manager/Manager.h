#pragma once

#include <functional>

#include <QSet>
#include <QString>
#include <QStringList>

#include "ui/manager/IMsgReceive.h"

namespace client2 {
namespace control {
class KxController;
}
namespace kxlib {
struct FileWriteError;
}
} // namespace client2

namespace ui {
namespace manager {

class ConfigRegistry;
class FaceSchemeMgr;
class FontSchemeMgr;
class IKxQuoteDataMgr;
class KxBlogDataMgr;
class KxCursorMgr;
class KxHttpMgr;
class KxLogMgr;
class KxMonitorMgr;
class KxMsgCenterMgr;
class KxMsgTranslateMgr;
class KxSmsMgr;
class SaveFailures;
class KxSmtpMgr;
class UserContext;

// The GUI program's service singleton: fixes the application and data
// directories, sets up logging, hands the data definitions to kxcontrol,
// starts the controller and creates the client-service managers in a fixed
// order. It owns them for the life of the process; everything else reaches
// them through instance(). It also receives the system message (save and
// close the quote store) and the user-configuration message.
class Manager : public pubdef::IMsgReceive
{
public:
    // Creates and initialises the singleton on the first call, from the
    // process's command line. Calls made while init runs (same thread)
    // return the object under construction.
    static Manager *instance();
    // The same with the command line given, for the first call.
    static Manager *instance(const QStringList &arguments);
    // Ends the Manager's subscriptions, stops the control module's threads
    // and forgets the singleton; the object and its managers live on until
    // the process ends.
    static void release();

    // The start-up sequence; the result is not acted on.
    bool init();
    // MSG_SYSTEM 2, 4 and 8, MSG_USERCONFIG 1 and 4; never reports a message
    // handled. Sends MSG_SYSTEM 16 when the quote store fails to open, to be
    // written or to save, once per store in a run.
    bool recvMsg(pubdef::MsgCenterBaseData *msg) override;

    // Both end with exactly one "/".
    QString appDir() const { return m_appDir; }
    QString dataDir() const { return m_dataDir; }

    client2::control::KxController *controller() const { return m_controller; }
    KxMsgCenterMgr *msgCenter() const { return m_msgCenter; }
    KxMsgTranslateMgr *translateMgr() const { return m_translateMgr; }
    FontSchemeMgr *fontSchemes() const { return m_fontSchemes; }
    FaceSchemeMgr *faceSchemes() const { return m_faceSchemes; }
    KxLogMgr *logMgr() const { return m_logMgr; }
    IKxQuoteDataMgr *quoteDataMgr() const { return m_quoteDataMgr; }
    KxBlogDataMgr *blogDataMgr() const { return m_blogDataMgr; }
    UserContext *userContext() const { return m_userContext; }
    KxSmsMgr *smsMgr() const { return m_smsMgr; }
    KxHttpMgr *httpMgr() const { return m_httpMgr; }
    KxCursorMgr *cursorMgr() const { return m_cursorMgr; }
    ConfigRegistry *configRegistry() const { return m_configRegistry; }
    KxMonitorMgr *monitorMgr() const { return m_monitorMgr; }
    KxSmtpMgr *smtpMgr() const { return m_smtpMgr; }
    // What the user is told of the quote store's last failure (also sent as
    // SYSTEM_STORE_FAILED, once per store); empty from the next open that
    // works. A window made later (the main window, after the start-up login)
    // shows it.
    QString storeFailure() const { return m_storeFailure; }

    // Cleaned, "/" separators, one trailing "/".
    static QString normalizeDir(const QString &path);
    // The first argument when it names an existing directory, else appDir;
    // normalised.
    static QString chooseDataDir(const QStringList &arguments, const QString &appDir);

private:
    explicit Manager(const QStringList &arguments);

    // Saves the quote caches into the store and closes it. False, with
    // SQLite's reason in *error, when the store did not take them all (a
    // write or the commit failed, or the store could not be opened or
    // written); the user is told as storeFailed says.
    bool saveAndCloseStore(client2::kxlib::FileWriteError *error = nullptr);
    // The store's save for a save request of the main window: what it
    // could not write goes into failures (none given: logged only), with a
    // retry that opens the store in its folder again when closing it.
    void saveStoreFor(SaveFailures *failures, bool close);
    // Writes the store of the folder again, as saveStoreFor did (close
    // given), for every retry the user asks for.
    std::function<void(SaveFailures &again)> storeRetry(const QString &folder, bool close);
    // The store in the folder of the user whose login worked last; none
    // for no user. The store before saves its own account's quotes first.
    void openKeptUsersStore();
    // The store of the folder failed: text is what the user is told, sent
    // the first time in the run for that store only.
    void storeFailed(const QString &folder, const char *text);
    // A login on trial worked: the store its configuration was waiting with
    // opens in its folder.
    void followUserKept();
    // A login on trial did not work: the store and the configuration
    // objects are the user's before it again.
    void followUserBack();

    QString m_appDir;
    QString m_dataDir;
    client2::control::KxController *m_controller;
    KxMsgCenterMgr *m_msgCenter;
    KxMsgTranslateMgr *m_translateMgr;
    FontSchemeMgr *m_fontSchemes;
    FaceSchemeMgr *m_faceSchemes;
    KxLogMgr *m_logMgr;
    IKxQuoteDataMgr *m_quoteDataMgr;
    KxBlogDataMgr *m_blogDataMgr;
    UserContext *m_userContext;
    KxSmsMgr *m_smsMgr;
    KxHttpMgr *m_httpMgr;
    KxCursorMgr *m_cursorMgr;
    ConfigRegistry *m_configRegistry;
    KxMonitorMgr *m_monitorMgr;
    KxSmtpMgr *m_smtpMgr;
    // The configuration of a login on trial came: its store opens once the
    // login works.
    bool m_storeAwaitsKeep = false;
    QString m_storeFailure;
    // The folder of the store opened last, or tried.
    QString m_storeFolder;
    // The folders whose store failure the user has been told of.
    QSet<QString> m_storesTold;
};

} // namespace manager
} // namespace ui
