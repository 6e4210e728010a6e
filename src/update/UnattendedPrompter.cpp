/*
 * Turns each prompt into a log line and returns at once without waiting for a person; the restart
 * question gets the answer fixed at construction.
 */
#include "update/UnattendedPrompter.h"

#include "update/UpdateLog.h"
#include "update/UpdateTexts.h"

namespace client2 {
namespace update {

UnattendedPrompter::UnattendedPrompter(log4cxx::LoggerPtr logger, bool restartAnswer)
    : m_logger(std::move(logger))
    , m_restartAnswer(restartAnswer)
{
}

void UnattendedPrompter::inform(const QString &text)
{
    logInfo(m_logger, boost::format("[box] %1%") % text.toStdString());
}

bool UnattendedPrompter::askRestart()
{
    // The answer is logged with its question, so the log shows why an install went on or stopped.
    logInfo(m_logger,
            boost::format("[question] %1% -> %2%") % restartQuestionText().toStdString()
                % (m_restartAnswer ? "Yes" : "No"));
    return m_restartAnswer;
}

void UnattendedPrompter::showReleaseNotes(const QString &path)
{
    logInfo(m_logger, boost::format("[release notes] %1%") % path.toStdString());
}

} // namespace update
} // namespace client2
