#pragma once

#include <functional>
#include <memory>

#include <log4cxx/logger.h>

#include <QString>

#include "update/IUpdatePrompter.h"
#include "update/UpdateSettings.h"

namespace client2 {
namespace update {

// Exit codes of kxupdate: 0 only for an update done or nothing to do.
enum UpdateExitCode : int {
    kExitOk = 0,
    // The user closed the progress dialog.
    kExitCancelled = 1,
    kExitBadCommandLine = 2,
    // No update server could be reached (or none is configured).
    kExitConnectFailed = 3,
    // The server's answers could not be used (empty or unsafe list, digests
    // that keep failing).
    kExitServerError = 4,
    // Files could not be stored or installed; the installation is as before.
    kExitInstallFailed = 5,
    // The client program could not be checked or ended.
    kExitClientNotEnded = 6,
    // The backup could not be put back; it is kept for the next start.
    kExitRecoveryFailed = 7
};

// What the working objects of the updater share: its settings, its pop-ups
// and the way it ends. finish is called once; the caller returns at once and
// the process ends when the event loop next runs.
struct UpdateContext
{
    UpdateSettings settings;
    std::shared_ptr<IUpdatePrompter> prompter;
    std::function<void(int exitCode)> finish;
};

// Ends the process with the code once the event loop runs (also when called
// before the loop has started).
void finishThroughEventLoop(int exitCode);

// Settings from the environment, boxes in the log with the restart question
// answered as the settings say (No when they say nothing), and the end through
// the event loop.
std::shared_ptr<UpdateContext> defaultUpdateContext(const log4cxx::LoggerPtr &logger);

// The give-up step when no update server can be reached: the log line, the
// box when the dialog is shown, the end with kExitConnectFailed.
void giveUpConnecting(const log4cxx::LoggerPtr &logger, const QString &showFlag, UpdateContext &context);

} // namespace update
} // namespace client2
