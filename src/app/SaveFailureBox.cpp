#include "app/SaveFailureBox.h"

#include <QDir>
#include <QPointer>
#include <QStringList>

#include "canvas/manager/UserConfManager.h"
#include "canvas/popview/MessageBoxView.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/SaveFailures.h"

namespace app {

namespace {

QString shownPath(const QString &path, const QString &root)
{
    const QString base = QDir::cleanPath(root) + QLatin1Char('/');
    const QString clean = QDir::cleanPath(path);
    return clean.startsWith(base) ? clean.mid(base.size()) : clean;
}

} // namespace

QString saveFailureText(const ui::manager::SaveFailures &failures, const QString &root,
                        SaveFailureMoment moment)
{
    QStringList lines {QString::fromUtf8("以下数据未能保存：")};
    bool full = false;
    for (const ui::manager::SaveFailures::Failure &failure : failures.failures()) {
        lines << QString::fromUtf8("%1（%2）：%3")
                     .arg(failure.what, shownPath(failure.path, root), failure.error.userText());
        full = full || failure.error.diskFull();
    }
    lines << (full ? QString::fromUtf8("请释放磁盘空间后点“确定”重新保存，")
                   : QString::fromUtf8("请检查磁盘后点“确定”重新保存，"))
          << (moment == SaveFailureMoment::Switch
                  ? QString::fromUtf8("点“取消”则不保存而切换帐号，原有文件保持不变。")
                  : QString::fromUtf8("点“取消”则退出，原有文件保持不变。"));
    return lines.join(QStringLiteral("\r\n"));
}

canvas::popview::MessageBoxView *newSaveFailureBox(QWidget *parent, const ui::manager::SaveFailures &failures,
                                                   const QString &root, SaveFailureMoment moment)
{
    auto *box = new canvas::popview::MessageBoxView(parent, saveFailureText(failures, root, moment));
    // Centred on the window's own geometry, which is the screen's: mapped
    // once more, it would be moved off by the window's place.
    box->setButtons(canvas::popview::MessageBoxView::ButtonOk
                    | canvas::popview::MessageBoxView::ButtonCancel);
    box->createUi();
    return box;
}

void askBeforeSwitchesOver(QWidget *window)
{
    const QPointer<QWidget> parent(window);
    canvas::manager::UserConfManager::setSwitchAsker([parent](const ui::manager::SaveFailures &failures) {
        if (!parent)
            return false;
        const QString root = ui::manager::PathManager::getInstance().rootPath();
        const QPointer<canvas::popview::MessageBoxView> box
            = newSaveFailureBox(parent, failures, root, SaveFailureMoment::Switch);
        const int answer = box->exec();
        delete box.data();
        return answer == QDialog::Accepted;
    });
}

} // namespace app
