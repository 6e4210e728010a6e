#pragma once

// A desktop's session manager for tests: the X session management protocol
// (XSMP over ICE) on a socket of this process's own, served from the test's
// event loop. A program started with SESSION_MANAGER set to networkId()
// registers with it; the test then asks it to save (a logout, a checkpoint),
// cancels the logout or ends the session, and reads what the program
// answered: whether it asked for interaction, whether its save was done.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QSocketNotifier>
#include <QString>

// After Qt: ICE's headers define Bool, Status, True and False as macros.
// Include this header last.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

namespace kxtest {

class XsmpSessionManager
{
public:
    XsmpSessionManager() = default;
    XsmpSessionManager(const XsmpSessionManager &) = delete;
    XsmpSessionManager &operator=(const XsmpSessionManager &) = delete;

    ~XsmpSessionManager()
    {
        if (m_client.connection && !m_client.closed)
            closeConnection(m_client.connection);
        m_notifiers.clear();
        if (m_listenObjects)
            IceFreeListenObjs(m_count, m_listenObjects);
    }

    // Listens on a local socket named after this process only: a name that
    // is no port number keeps ICE off TCP (it says so on stderr, once per
    // network transport).
    bool start()
    {
        // ICE's defaults end the process on a broken connection.
        IceSetIOErrorHandler([](IceConn) {});
        IceSetErrorHandler([](IceConn, Bool, int, unsigned long, int, int, IcePointer) {});
        SmsSetErrorHandler([](SmsConn, Bool, int, unsigned long, int, int, SmPointer) {});
        char error[256] = {};
        if (!SmsInitialize(const_cast<char *>("kxtest"), const_cast<char *>("1.0"),
                           &XsmpSessionManager::newClient, this, &XsmpSessionManager::anyHost, sizeof error,
                           error)) {
            std::fprintf(stderr, "SmsInitialize: %s\n", error);
            return false;
        }
        const std::string name = "kxtest-sm-" + std::to_string(::getpid());
        if (!IceListenForWellKnownConnections(const_cast<char *>(name.c_str()), &m_count, &m_listenObjects,
                                              sizeof error, error)
            || m_count == 0) {
            std::fprintf(stderr, "IceListenForWellKnownConnections: %s\n", error);
            return false;
        }
        for (int i = 0; i < m_count; ++i) {
            IceListenObj listen = m_listenObjects[i];
            IceSetHostBasedAuthProc(listen, &XsmpSessionManager::anyHost);
            auto notifier = std::make_unique<QSocketNotifier>(IceGetListenConnectionNumber(listen),
                                                              QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, [this, listen] { accept(listen); });
            m_notifiers.push_back(std::move(notifier));
        }
        char *ids = IceComposeNetworkIdList(m_count, m_listenObjects);
        m_networkId = QString::fromLatin1(ids);
        free(ids);
        return true;
    }

    // What SESSION_MANAGER names.
    QString networkId() const { return m_networkId; }

    // The one program that registered; its answers so far.
    struct Client
    {
        SmsConn connection = nullptr;
        bool registered = false;
        int interactRequests = 0;
        int savesDone = 0;
        bool lastSaveSucceeded = false;
        bool closed = false;
    };
    const Client &client() const { return m_client; }

    // SaveYourself: global and local data, as a logout (shutdown) or a
    // checkpoint asks for them.
    void saveYourself(bool shutdown, int interactStyle)
    {
        SmsSaveYourself(m_client.connection, SmSaveBoth, shutdown ? True : False, interactStyle, False);
        IceFlush(SmsGetIceConnection(m_client.connection));
    }
    void shutdownCancelled()
    {
        SmsShutdownCancelled(m_client.connection);
        IceFlush(SmsGetIceConnection(m_client.connection));
    }
    // The session's end: the program is to quit.
    void die()
    {
        SmsDie(m_client.connection);
        IceFlush(SmsGetIceConnection(m_client.connection));
    }

private:
    static Bool anyHost(char *) { return True; }

    void accept(IceListenObj listen)
    {
        IceAcceptStatus status;
        IceConn connection = IceAcceptConnection(listen, &status);
        if (!connection)
            return;
        auto notifier
            = std::make_unique<QSocketNotifier>(IceConnectionNumber(connection), QSocketNotifier::Read);
        QSocketNotifier *raw = notifier.get();
        QObject::connect(raw, &QSocketNotifier::activated, [this, connection, raw] {
            const IceProcessMessagesStatus result = IceProcessMessages(connection, nullptr, nullptr);
            if (result == IceProcessMessagesIOError) {
                // Gone without a word (the program died).
                if (m_client.connection && !m_client.closed
                    && SmsGetIceConnection(m_client.connection) == connection) {
                    m_client.closed = true;
                    closeConnection(m_client.connection);
                } else {
                    IceSetShutdownNegotiation(connection, False);
                    IceCloseConnection(connection);
                }
            }
            if (result != IceProcessMessagesSuccess)
                raw->setEnabled(false);
        });
        m_notifiers.push_back(std::move(notifier));
    }

    static void closeConnection(SmsConn connection)
    {
        IceConn ice = SmsGetIceConnection(connection);
        SmsCleanUp(connection);
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
    }

    static Status newClient(SmsConn connection, SmPointer data, unsigned long *mask, SmsCallbacks *callbacks,
                            char **)
    {
        auto *self = static_cast<XsmpSessionManager *>(data);
        self->m_client = Client();
        self->m_client.connection = connection;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
            | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
            | SmsGetPropertiesProcMask;
        callbacks->register_client.callback
            = [](SmsConn connection, SmPointer data, char *previousId) -> Status {
            free(previousId);
            char *id = SmsGenerateClientID(connection);
            SmsRegisterClientReply(connection, id);
            free(id);
            static_cast<XsmpSessionManager *>(data)->m_client.registered = true;
            return 1;
        };
        // Granted, as a session manager does: the program goes on with its
        // save, and the test sees it asked.
        callbacks->interact_request.callback = [](SmsConn connection, SmPointer data, int) {
            ++static_cast<XsmpSessionManager *>(data)->m_client.interactRequests;
            SmsInteract(connection);
        };
        callbacks->interact_done.callback = [](SmsConn, SmPointer, Bool) {};
        callbacks->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {};
        callbacks->save_yourself_phase2_request.callback
            = [](SmsConn connection, SmPointer) { SmsSaveYourselfPhase2(connection); };
        callbacks->save_yourself_done.callback = [](SmsConn, SmPointer data, Bool success) {
            auto *self = static_cast<XsmpSessionManager *>(data);
            ++self->m_client.savesDone;
            self->m_client.lastSaveSucceeded = success;
        };
        callbacks->close_connection.callback
            = [](SmsConn connection, SmPointer data, int count, char **reasons) {
                  SmFreeReasons(count, reasons);
                  static_cast<XsmpSessionManager *>(data)->m_client.closed = true;
                  closeConnection(connection);
              };
        callbacks->set_properties.callback = [](SmsConn, SmPointer, int count, SmProp **properties) {
            for (int i = 0; i < count; ++i)
                SmFreeProperty(properties[i]);
            free(properties);
        };
        callbacks->delete_properties.callback = [](SmsConn, SmPointer, int count, char **names) {
            for (int i = 0; i < count; ++i)
                free(names[i]);
            free(names);
        };
        callbacks->get_properties.callback
            = [](SmsConn connection, SmPointer) { SmsReturnProperties(connection, 0, nullptr); };
        for (auto *entry :
             {&callbacks->register_client.manager_data, &callbacks->interact_request.manager_data,
              &callbacks->interact_done.manager_data, &callbacks->save_yourself_request.manager_data,
              &callbacks->save_yourself_phase2_request.manager_data,
              &callbacks->save_yourself_done.manager_data, &callbacks->close_connection.manager_data,
              &callbacks->set_properties.manager_data, &callbacks->delete_properties.manager_data,
              &callbacks->get_properties.manager_data})
            *entry = self;
        return 1;
    }

    int m_count = 0;
    IceListenObj *m_listenObjects = nullptr;
    QString m_networkId;
    Client m_client;
    std::vector<std::unique_ptr<QSocketNotifier>> m_notifiers;
};

} // namespace kxtest
