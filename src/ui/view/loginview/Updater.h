#pragma once

#include <string>

#include <QString>
#include <QStringList>

class QWidget;

namespace ui {
namespace view {
namespace loginview {

// Staging and start of the updater: kxupdate and the one project library it
// loads are copied from the installation directory into its "update"
// folder, and the copy is started from there, detached, so that it can
// replace the installed files and outlives whoever started it.

// The files staged, each relative to the installation directory.
QStringList stagedUpdaterFiles();
// The file name of the running program: the updater's single-instance name.
QString singleInstanceName();
// The five arguments the updater reads.
QStringList updaterArguments(const QString &installDir, const std::string &showDialog, int version,
                             const QString &instanceName);
// Copies every staged file of installDir into stageDir, replacing what was
// there; true only when each one was copied in this call and equals its
// source.
bool stageUpdaterFiles(const QString &installDir, const QString &stageDir);

// showDialog "true" (the update button): an updater already running is
// reported in a message box and nothing is started; a failed staging or
// start is reported in a message box too. "false" (the start of the
// program): failures are only logged. True when the updater was started.
bool startUpdater(const std::string &showDialog, QWidget *parent);
// The same with the installation directory given (tests).
bool startUpdaterFrom(const QString &installDir, const std::string &showDialog, QWidget *parent);

} // namespace loginview
} // namespace view
} // namespace ui
