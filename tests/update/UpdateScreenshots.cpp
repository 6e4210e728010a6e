// Renders the updater's windows into PNG files in the folder given as the
// only argument: the progress dialog as it starts and while it downloads,
// the restart question, the box of an unusable file list, and the release
// notes.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>

#include "update/KxUpdateClientDlg.h"
#include "update/ReleaseNotesDialog.h"
#include "update/UnattendedPrompter.h"
#include "update/UpdateLog.h"
#include "update/UpdateTexts.h"

using namespace client2::update;

namespace {

bool save(QWidget &widget, const QString &folder, const char *name)
{
    widget.show();
    QApplication::processEvents();
    const bool ok = widget.grab().save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
    widget.hide();
    if (!ok)
        std::fprintf(stderr, "could not write %s\n", name);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir scratch;

    // No server list: the dialog keeps its first texts; the end is ignored.
    auto context = std::make_shared<UpdateContext>();
    context->prompter = std::make_shared<UnattendedPrompter>(nullptr, false);
    context->finish = [](int) {};
    KxUpdateClientDlg dialog(nullptr, nullptr, "kxupdate", "123", "true", scratch.path() + "/",
                             scratch.path(), context);
    dialog.setGeometry(KxUpdateClientDlg::placement(QRect(0, 0, 1280, 1024)));
    bool ok = save(dialog, folder, "progress-start");
    dialog.slotUpdateTips(3, 2097152, 1048576, QStringLiteral("/bin/行情数据.dll"), 4096, 1024);
    ok = save(dialog, folder, "progress-downloading") && ok;
    dialog.slotUpdateTips(3, 2097152, 2097152, QStringLiteral("/bin/行情数据.dll"), 4096, 4096);
    ok = save(dialog, folder, "progress-done") && ok;

    QMessageBox question(QMessageBox::Question, updateBoxTitle(), restartQuestionText(),
                         QMessageBox::Yes | QMessageBox::No);
    question.setDefaultButton(QMessageBox::Yes);
    ok = save(question, folder, "restart-question") && ok;
    QMessageBox unusable(QMessageBox::Information, updateBoxTitle(), unusableListText(), QMessageBox::Yes);
    ok = save(unusable, folder, "unusable-list") && ok;

    QFile notes(scratch.path() + "/update.info");
    notes.open(QIODevice::WriteOnly);
    notes.write(QStringLiteral("Kovex 2.0.1 更新说明\n\n1. 修正日K线复权显示。\n2. 升级程序支持断点续传。\n")
                    .toUtf8());
    notes.close();
    ReleaseNotesDialog notesDialog(notes.fileName());
    ok = save(notesDialog, folder, "release-notes") && ok;
    return ok ? 0 : 1;
}
