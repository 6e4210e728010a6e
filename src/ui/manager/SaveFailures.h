#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "kxlib/WholeFile.h"

namespace ui {
namespace manager {

// What one save of the user's data could not write, gathered from every part
// of it (the path manager's savers, the services' save on the system
// message), so that whoever asked for the save can tell it all at once. Each
// entry says which data and file, why, and how that part is written again:
// every entry can be, as often as the user asks, so that room made at any
// time saves it.
class SaveFailures
{
public:
    // Writes the part again; what fails again goes into the list given,
    // with a retry of its own again.
    using Retry = std::function<void(SaveFailures &again)>;

    struct Failure
    {
        // The data in the user's words ("页面设置和自选板块").
        QString what;
        // The file that was not replaced, or was but is not known to be on
        // the disk (error.inPlace).
        QString path;
        client2::kxlib::FileWriteError error;
        Retry retry;
    };

    void add(const QString &what, const QString &path, const client2::kxlib::FileWriteError &error,
             Retry retry);
    void append(const SaveFailures &more);
    bool isEmpty() const { return m_failures.empty(); }
    const std::vector<Failure> &failures() const { return m_failures; }

    // Every part that failed written again; what still fails, each with its
    // retry.
    SaveFailures retried() const;

    // One line a failure for the log: the file and why, in the system's
    // words.
    QStringList logLines() const;
    static QString logLineOf(const Failure &failure);
    // Why a file could not be written, in the system's words, for the log.
    static QString reasonOf(const client2::kxlib::FileWriteError &error);

private:
    std::vector<Failure> m_failures;
};

} // namespace manager
} // namespace ui
