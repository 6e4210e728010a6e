#pragma once

#include <QProcessEnvironment>

#include "net/KxNetTiming.h"

namespace client2 {
namespace update {

// How the restart question is answered: by the user, or by the setting when
// nobody is at the screen (the box is then never shown).
enum class RestartAnswer { Ask, Yes, No };

// The updater's intervals, time-outs and retry counts. The defaults are the
// production values; each can be set through an environment variable of the
// same meaning (see fromEnvironment), so runs without a user and tests can
// shorten them.
struct UpdateSettings
{
    // Every update server is tried this many times before the updater gives up.
    int connectRounds = 2; // KX_UPDATE_CONNECT_ROUNDS
    int reconnectDelayMs = 3000; // KX_UPDATE_RECONNECT_DELAY_MS
    // Exchanges repeated after downloaded files failed their digest check.
    int digestRetries = 3; // KX_UPDATE_DIGEST_RETRIES
    // Ending the client program: after SIGTERM, then after SIGKILL.
    int politeEndWaitMs = 5000; // KX_UPDATE_END_WAIT_MS
    int forcedEndWaitMs = 5000; // KX_UPDATE_KILL_WAIT_MS
    // Pause after the client program has ended, before its files are touched.
    int settleMs = 1000; // KX_UPDATE_SETTLE_MS
    // The started client must still run after this long to count as started.
    int startCheckMs = 1000; // KX_UPDATE_START_CHECK_MS
    // Pause between two replaced files; none in production.
    int installStepMs = 0; // KX_UPDATE_INSTALL_STEP_MS
    // Keep-alive period and the longest silence of the server.
    net::KxNetTiming netTiming; // KX_UPDATE_KEEPALIVE_MS, KX_UPDATE_SILENCE_MS
    RestartAnswer restartAnswer = RestartAnswer::Ask; // KX_UPDATE_RESTART_ANSWER: yes / no

    // The defaults with every variable that is set and valid applied.
    static UpdateSettings fromEnvironment(const QProcessEnvironment &environment
                                          = QProcessEnvironment::systemEnvironment());
};

} // namespace update
} // namespace client2
