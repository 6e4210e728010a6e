/*
 * Shows the updater's messages, restart question and release notes as modal windows, each call
 * blocking until its window is closed.
 */
#include "update/GuiPrompter.h"

#include <QMessageBox>

#include "update/ReleaseNotesDialog.h"
#include "update/UpdateTexts.h"

namespace client2 {
namespace update {

void GuiPrompter::inform(const QString &text)
{
    QMessageBox::information(nullptr, updateBoxTitle(), text, QMessageBox::Yes, QMessageBox::Yes);
}

bool GuiPrompter::askRestart()
{
    // Yes is the preselected button; any other result counts as a refusal.
    return QMessageBox::question(nullptr, updateBoxTitle(), restartQuestionText(),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

void GuiPrompter::showReleaseNotes(const QString &path)
{
    ReleaseNotesDialog dialog(path);
    dialog.exec();
}

} // namespace update
} // namespace client2
