#include "app/SaveFailureBox.h"

#include <QDir>
#include <QPointer>
#include <QStringList>

#include "canvas/manager/UserConfManager.h"
#include "canvas/popview/MessageBoxView.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/Manager.h"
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
    // Files left as they were, and files whose new content is in place but
    // not known to be on the disk: the box says which of the two it leaves.
    bool kept = false;
    bool inPlace = false;
    for (const ui::manager::SaveFailures::Failure &failure : failures.failures()) {
        lines << QString::fromUtf8("%1（%2）：%3")
                     .arg(failure.what, shownPath(failure.path, root), failure.error.userText());
        inPlace = inPlace || failure.error.inPlace;
        kept = kept || !failure.error.inPlace;
        full = full || (!failure.error.inPlace && failure.error.diskFull());
    }
    if (inPlace)
        lines << (kept ? QString::fromUtf8("标为“已写入”的文件已写入新内容，但未能确认已存入磁盘，"
                                           "断电或系统崩溃时可能丢失。")
                       : QString::fromUtf8(
                           "新内容已写入文件，但未能确认已存入磁盘，断电或系统崩溃时可能丢失。"));
    if (full)
        lines << QString::fromUtf8("请释放磁盘空间后点“确定”重新保存，");
    else if (!kept)
        lines << QString::fromUtf8("请检查磁盘及所在文件夹的读取权限后点“确定”重新保存，");
    else
        lines << QString::fromUtf8("请检查磁盘后点“确定”重新保存，");
    const bool toSwitch = moment == SaveFailureMoment::Switch;
    if (!inPlace)
        lines << (toSwitch ? QString::fromUtf8("点“取消”则不保存而切换帐号，原有文件保持不变。")
                           : QString::fromUtf8("点“取消”则退出，原有文件保持不变。"));
    else if (!kept)
        lines << (toSwitch ? QString::fromUtf8("点“取消”则切换帐号，文件保留已写入的新内容。")
                           : QString::fromUtf8("点“取消”则退出，文件保留已写入的新内容。"));
    else
        lines << (toSwitch ? QString::fromUtf8("点“取消”则不再保存而切换帐号，未能写入的原有文件保持不变，"
                                               "已写入的文件保留新内容。")
                           : QString::fromUtf8("点“取消”则退出，未能写入的原有文件保持不变，"
                                               "已写入的文件保留新内容。"));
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
    // The switch is made as the login of a new user works, before that user
    // is kept and its work told: its box never asks inside that message's
    // dispatch, and what the box's answer finds (the login ended meanwhile,
    // the program's end begun) decides whether the switch is made.
    ui::manager::Manager *services = ui::manager::Manager::instance();
    if (auto *quotes = dynamic_cast<ui::manager::KxQuoteDataMgrImp *>(services->quoteDataMgr()))
        quotes->setUserFollower([](const std::function<bool()> &stands) {
            canvas::manager::UserConfManager::getInstance().followUser(
                ui::manager::PathManager::getInstance().loginUserIndexPath(), stands);
        });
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
