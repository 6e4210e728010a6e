#pragma once

#include <QString>

class QWidget;

namespace canvas {
namespace popview {
class MessageBoxView;
}
} // namespace canvas
namespace ui {
namespace manager {
class SaveFailures;
}
} // namespace ui

// The box that tells, at the main window's close or before a switch of
// account, what could not be saved and why, and asks what follows: "确定"
// writes those parts again, "取消" (or the box closed) ends the program, or
// switches, with the files as the failed saves left them.
namespace app {

// What 取消 goes on with.
enum class SaveFailureMoment { End, Switch };

// The box's text: each part in the user's words with its file (under the
// data folder root, as the user finds it there) and why, then the question,
// saying what 取消 leaves on the disk: the files as they were, or the new
// content written but not known to be on the disk (its folder not synced).
QString saveFailureText(const ui::manager::SaveFailures &failures, const QString &root,
                        SaveFailureMoment moment = SaveFailureMoment::End);

// The box centred over the parent, a window, built and not yet shown; the
// caller runs it and deletes it.
canvas::popview::MessageBoxView *newSaveFailureBox(QWidget *parent, const ui::manager::SaveFailures &failures,
                                                   const QString &root,
                                                   SaveFailureMoment moment = SaveFailureMoment::End);

// From now on a failed save of the user's pages before a switch of account
// asks with the box over the window (while it lives); the switch is made as
// the login that keeps the new user works, before its work is told.
void askBeforeSwitchesOver(QWidget *window);

} // namespace app
