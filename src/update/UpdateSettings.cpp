/*
 * Builds the updater's settings by laying environment variables over the defaults. The numbers go
 * through readMs, which keeps the default unless the text is a whole number not below its minimum;
 * the restart answer is matched as text at the end.
 */
#include "update/UpdateSettings.h"

namespace client2 {
namespace update {

namespace {

void readMs(const QProcessEnvironment &environment, const char *name, int &value, int minimum = 0)
{
    const QString text = environment.value(QLatin1String(name));
    bool ok = false;
    const int read = text.toInt(&ok);
    // An unset variable gives empty text, which fails to parse. With a minimum of 1, "0" parses
    // but is refused, so connectRounds stays 2; with a minimum of 0 it is accepted and "-5" is
    // not.
    if (ok && read >= minimum)
        value = read;
}

} // namespace

UpdateSettings UpdateSettings::fromEnvironment(const QProcessEnvironment &environment)
{
    UpdateSettings settings;
    readMs(environment, "KX_UPDATE_CONNECT_ROUNDS", settings.connectRounds, 1);
    readMs(environment, "KX_UPDATE_RECONNECT_DELAY_MS", settings.reconnectDelayMs);
    readMs(environment, "KX_UPDATE_DIGEST_RETRIES", settings.digestRetries);
    readMs(environment, "KX_UPDATE_END_WAIT_MS", settings.politeEndWaitMs);
    readMs(environment, "KX_UPDATE_KILL_WAIT_MS", settings.forcedEndWaitMs);
    readMs(environment, "KX_UPDATE_SETTLE_MS", settings.settleMs);
    readMs(environment, "KX_UPDATE_START_CHECK_MS", settings.startCheckMs);
    readMs(environment, "KX_UPDATE_INSTALL_STEP_MS", settings.installStepMs);
    readMs(environment, "KX_UPDATE_KEEPALIVE_MS", settings.netTiming.keepAliveIntervalMs, 1);
    readMs(environment, "KX_UPDATE_SILENCE_MS", settings.netTiming.keepAliveTimeoutMs, 1);
    // Lower-cased first, so "YES" counts as well; other text leaves the answer at Ask.
    const QString answer = environment.value(QStringLiteral("KX_UPDATE_RESTART_ANSWER")).toLower();
    if (answer == QLatin1String("yes"))
        settings.restartAnswer = RestartAnswer::Yes;
    else if (answer == QLatin1String("no"))
        settings.restartAnswer = RestartAnswer::No;
    return settings;
}

} // namespace update
} // namespace client2
