#pragma once

#include <log4cxx/logger.h>

#include "update/IUpdatePrompter.h"

namespace client2 {
namespace update {

// For runs without anyone at the screen: boxes go to the log, the restart
// question takes its answer from the settings.
class UnattendedPrompter : public IUpdatePrompter
{
public:
    UnattendedPrompter(log4cxx::LoggerPtr logger, bool restartAnswer);

    void inform(const QString &text) override;
    bool askRestart() override;
    void showReleaseNotes(const QString &path) override;

private:
    log4cxx::LoggerPtr m_logger;
    bool m_restartAnswer;
};

} // namespace update
} // namespace client2
