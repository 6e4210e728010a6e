#include "ui/manager/SaveFailures.h"

#include <cstring>

namespace ui {
namespace manager {

void SaveFailures::add(const QString &what, const QString &path, const client2::kxlib::FileWriteError &error,
                       Retry retry)
{
    m_failures.push_back({what, path, error, std::move(retry)});
}

void SaveFailures::append(const SaveFailures &more)
{
    m_failures.insert(m_failures.end(), more.m_failures.begin(), more.m_failures.end());
}

SaveFailures SaveFailures::retried() const
{
    SaveFailures again;
    for (const Failure &failure : m_failures) {
        // Every saver gives a retry; an empty one is kept as it is rather
        // than lost.
        if (failure.retry)
            failure.retry(again);
        else
            again.m_failures.push_back(failure);
    }
    return again;
}

QString SaveFailures::reasonOf(const client2::kxlib::FileWriteError &error)
{
    // The system's words for the error number first: a file device gives
    // none of its own for a failed flush.
    if (error.code != 0)
        return QString::fromLocal8Bit(std::strerror(error.code));
    return error.detail.isEmpty() ? error.userText() : error.detail;
}

QString SaveFailures::logLineOf(const Failure &failure)
{
    return QStringLiteral("%1: %2").arg(failure.path, reasonOf(failure.error));
}

QStringList SaveFailures::logLines() const
{
    QStringList lines;
    for (const Failure &failure : m_failures)
        lines << logLineOf(failure);
    return lines;
}

} // namespace manager
} // namespace ui
