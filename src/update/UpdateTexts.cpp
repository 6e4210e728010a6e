/*
 * Holds the wording of the updater's boxes and progress dialog, and formats byte counts for its
 * two progress lines.
 */
#include "update/UpdateTexts.h"

namespace client2 {
namespace update {

QString updateBoxTitle()
{
    return QStringLiteral("Kovex证券分析系统");
}

QString progressDialogTitle()
{
    return QStringLiteral("Kovex证券分析系统 - 正在升级 ...");
}

QString restartQuestionText()
{
    return QStringLiteral("升级完成,是否重启客户端?");
}

QString unusableListText()
{
    return QStringLiteral("升级服务器返回的文件列表无效,请稍后再试.");
}

QString failedDigestsText()
{
    return QStringLiteral("下载的升级文件校验失败,请稍后再试.");
}

QString overallTipText(int count, int total, int done)
{
    // Equal counts mean finished, 0 of 0 included. Otherwise 1572864 of 3145728 bytes reads
    // 1.500MB/3.000MB.
    if (done == total)
        return QStringLiteral("共%1个文件需要更新,全部下载完成.").arg(count);
    return QStringLiteral("共%1个文件需要更新,正在下载(%2MB/%3MB)...")
        .arg(count)
        .arg(done / 1024.0 / 1024.0, 0, 'f', 3)
        .arg(total / 1024.0 / 1024.0, 0, 'f', 3);
}

QString fileTipText(const QString &file, int fileTotal, int fileDone)
{
    // Dividing by 1024.0 keeps the fraction: 1536 bytes show as 1.500KB.
    return QStringLiteral("正在下载\"%1\"(%2KB/%3KB)...")
        .arg(file.mid(1))
        .arg(fileDone / 1024.0, 0, 'f', 3)
        .arg(fileTotal / 1024.0, 0, 'f', 3);
}

} // namespace update
} // namespace client2
