#pragma once

#include <QString>

namespace client2 {
namespace update {

// The title of every box of the updater, and of the progress dialog.
QString updateBoxTitle();
QString progressDialogTitle();
QString restartQuestionText();
// The boxes when the server's answers cannot be used: a file list that
// cannot be installed, and files that keep failing their digests.
QString unusableListText();
QString failedDigestsText();

// The progress dialog's lower line: count files, done and total bytes of the
// whole update.
QString overallTipText(int count, int total, int done);
// Its upper line: the file (its list path; the leading separator is not
// shown) with done and total bytes.
QString fileTipText(const QString &file, int fileTotal, int fileDone);

} // namespace update
} // namespace client2
