/*
 * Builds the context that the updater's objects share and ends the process through the event loop,
 * so the code that asks for the end can still return normally.
 */
#include "update/UpdateContext.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "update/UnattendedPrompter.h"
#include "update/UpdateLog.h"

namespace client2 {
namespace update {

void finishThroughEventLoop(int exitCode)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // QCoreApplication::exit has no effect before the loop runs; the queued call waits for it.
    QMetaObject::invokeMethod(
        app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

std::shared_ptr<UpdateContext> defaultUpdateContext(const log4cxx::LoggerPtr &logger)
{
    auto context = std::make_shared<UpdateContext>();
    context->settings = UpdateSettings::fromEnvironment();
    context->prompter
        = std::make_shared<UnattendedPrompter>(logger, context->settings.restartAnswer == RestartAnswer::Yes);
    context->finish = finishThroughEventLoop;
    return context;
}

void giveUpConnecting(const log4cxx::LoggerPtr &logger, const QString &showFlag, UpdateContext &context)
{
    logError(logger, "Connect failed.");
    // Only the exact text "true" brings up the box; otherwise the log line alone precedes the
    // exit.
    if (showFlag == QLatin1String("true") && context.prompter)
        context.prompter->inform(QStringLiteral("连接升级服务器失败,请稍后再试."));
    if (context.finish)
        context.finish(kExitConnectFailed);
}

} // namespace update
} // namespace client2
