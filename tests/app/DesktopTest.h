#pragma once

// The desktop tests of the real kxterminal run as a child (Xvfb with openbox,
// and trayer where a test wants a tray), against kx-quote-server run as a
// child, driven with the X server's pointer and keys as a person drives it.

#include <memory>

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include "DesktopClient.h"
#include "QuoteServerChild.h"
#include "TrayHost.h"
#include "support/WindowManager.h"

namespace kxtest {

// The suite of a desktop test: a folder for its data, kx-quote-server run as
// a child on a copy of the runtime, openbox on the display, trayer where
// asked; and the client of the test, ended after each.
class DesktopTest : public testing::Test
{
protected:
    static void startDesktop(bool tray = false);
    static void TearDownTestSuite();

    // A user's earlier session on a data folder, ended as usual: pages
    // opened (when asked), then Alt+F4 with no box. Its runtime folder and
    // standard error are taken away: what is left are the files the cases
    // start with.
    static void runEarlierSession(const QString &dir, bool openPages = true);
    // The desktop, and the earlier session in s_session whose files the
    // cases start with.
    static void startAfterAnEarlierSession();

    // The server free of a client's subscriptions, for the next one (a
    // server stopped by a case is back by then).
    static bool serverFreed();

    void TearDown() override { finishClient(); }

    // The client gone, what it said shown after a failure, and the server
    // free of its subscriptions.
    void finishClient();

    static inline std::unique_ptr<QTemporaryDir> s_root;
    static inline std::unique_ptr<QuoteServer> s_server;
    static inline std::unique_ptr<WindowManager> s_manager;
    static inline std::unique_ptr<TrayHost> s_tray;
    static inline QString s_session;

    std::unique_ptr<DesktopClient> m_client;
};

} // namespace kxtest
