/*
 * Checks, line by line, the message the user gets when saving fails, without opening the box
 * itself. Small helpers build write errors and gather them into a SaveFailures list, which
 * app::saveFailureText turns into text for one moment, the end of the program or an account
 * switch. A table pairs each set of failed files with the exact lines expected, so any change of
 * wording or line order has to be made here as well.
 */
#include "app/SaveFailureBox.h"

#include <cerrno>

#include <gtest/gtest.h>

#include <QStringList>

#include "ui/manager/SaveFailures.h"

namespace {

using app::SaveFailureMoment;
using client2::kxlib::FileWriteError;

// Leaves inPlace at its default, so the file counts as not written; ENOSPC is what brings the
// words for a full disk and the advice to free space.
FileWriteError fullDisk()
{
    FileWriteError error;
    error.code = ENOSPC;
    return error;
}

// The new file in place, its folder not synced.
FileWriteError writtenInPlace()
{
    FileWriteError error;
    // The code does not show in the expected lines: inPlace alone picks the wording here.
    error.code = EIO;
    error.inPlace = true;
    return error;
}

// Every file is put under /data/, the root the test hands to saveFailureText, so
// "/data/users/login.xml" is expected as "users/login.xml". Files are added in the order given,
// and the text must list them in that order.
ui::manager::SaveFailures failuresOf(const std::vector<std::pair<const char *, FileWriteError>> &files)
{
    ui::manager::SaveFailures failures;
    for (const auto &file : files)
        failures.add(QString::fromUtf8("页面设置和自选板块"), QString("/data/") + file.first, file.second,
                     [](ui::manager::SaveFailures &) {});
    return failures;
}

// The box says what each file holds after the failed save and what 取消
// leaves: files left as they were keep the words they always had; a file
// whose new content is in place is never said to be as it was, but written
// and not known to be on the disk, with what the user can do; both together
// are told apart.
TEST(SaveFailureBox, TheTextSaysWhatTheFailedSaveLeftOnTheDisk)
{
    // Both files carry the same item name, so only the path in brackets tells their lines apart.
    const QString pages = QString::fromUtf8("页面设置和自选板块（users/u/index_user.xml）：");
    const QString login = QString::fromUtf8("页面设置和自选板块（users/login.xml）：");
    const struct
    {
        const char *name;
        std::vector<std::pair<const char *, FileWriteError>> files;
        // Between the two in-place cases only the moment differs, and only the last line changes
        // with it: 退出 at the end, 切换帐号 before a switch.
        SaveFailureMoment moment;
        // Four lines for files left as they were, five when the only file is in place, six for one
        // of each. In the mixed cases the advice follows the file that was not written: free space
        // for the full disk, check the disk otherwise.
        QStringList expected;
    } cases[] = {
        {"a full disk, at the end",
         {{"users/u/index_user.xml", fullDisk()}},
         SaveFailureMoment::End,
         {QString::fromUtf8("以下数据未能保存："), pages + QString::fromUtf8("磁盘已满"),
          QString::fromUtf8("请释放磁盘空间后点“确定”重新保存，"),
          QString::fromUtf8("点“取消”则退出，原有文件保持不变。")}},
        {"a read-only file, before a switch",
         {{"users/u/index_user.xml", FileWriteError()}},
         SaveFailureMoment::Switch,
         {QString::fromUtf8("以下数据未能保存："), pages + QString::fromUtf8("无法写入"),
          QString::fromUtf8("请检查磁盘后点“确定”重新保存，"),
          QString::fromUtf8("点“取消”则不保存而切换帐号，原有文件保持不变。")}},
        {"written in place, at the end",
         {{"users/u/index_user.xml", writtenInPlace()}},
         SaveFailureMoment::End,
         {QString::fromUtf8("以下数据未能保存："), pages + QString::fromUtf8("已写入，未能确认存盘"),
          QString::fromUtf8("新内容已写入文件，但未能确认已存入磁盘，断电或系统崩溃时可能丢失。"),
          QString::fromUtf8("请检查磁盘及所在文件夹的读取权限后点“确定”重新保存，"),
          QString::fromUtf8("点“取消”则退出，文件保留已写入的新内容。")}},
        {"written in place, before a switch",
         {{"users/u/index_user.xml", writtenInPlace()}},
         SaveFailureMoment::Switch,
         {QString::fromUtf8("以下数据未能保存："), pages + QString::fromUtf8("已写入，未能确认存盘"),
          QString::fromUtf8("新内容已写入文件，但未能确认已存入磁盘，断电或系统崩溃时可能丢失。"),
          QString::fromUtf8("请检查磁盘及所在文件夹的读取权限后点“确定”重新保存，"),
          QString::fromUtf8("点“取消”则切换帐号，文件保留已写入的新内容。")}},
        {"one of each, at the end",
         {{"users/u/index_user.xml", writtenInPlace()}, {"users/login.xml", fullDisk()}},
         SaveFailureMoment::End,
         {QString::fromUtf8("以下数据未能保存："), pages + QString::fromUtf8("已写入，未能确认存盘"),
          login + QString::fromUtf8("磁盘已满"),
          QString::fromUtf8("标为“已写入”的文件已写入新内容，但未能确认已存入磁盘，断电或系统崩溃时可能丢失。"),
          QString::fromUtf8("请释放磁盘空间后点“确定”重新保存，"),
          QString::fromUtf8("点“取消”则退出，未能写入的原有文件保持不变，已写入的文件保留新内容。")}},
        {"one of each, before a switch",
         {{"users/login.xml", FileWriteError()}, {"users/u/index_user.xml", writtenInPlace()}},
         SaveFailureMoment::Switch,
         {QString::fromUtf8("以下数据未能保存："), login + QString::fromUtf8("无法写入"),
          pages + QString::fromUtf8("已写入，未能确认存盘"),
          QString::fromUtf8("标为“已写入”的文件已写入新内容，但未能确认已存入磁盘，断电或系统崩溃时可能丢失。"),
          QString::fromUtf8("请检查磁盘后点“确定”重新保存，"),
          QString::fromUtf8(
              "点“取消”则不再保存而切换帐号，未能写入的原有文件保持不变，已写入的文件保留新内容。")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = app::saveFailureText(failuresOf(c.files), "/data", c.moment);
        // Comparing whole lists also catches a missing or an extra line, and a line break at the
        // end, which would add an empty entry.
        EXPECT_EQ(text.split(QStringLiteral("\r\n")), c.expected);
    }
}

} // namespace
