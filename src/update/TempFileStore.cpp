/*
 * Keeps the downloaded files in a temporary directory that mirrors the install directory, and
 * decides what still has to be fetched. pickupOutdateFiles comes first: it compares the server's
 * list with the installed files, then with what an earlier run left behind, and saves the list for
 * the next run. saveFile then appends the pieces through one open stream, finishFile closes it,
 * and IsAllFileOK checks the digests before the files are used. The saved list is what makes
 * resuming possible, since it ties the partial files to a digest.
 */
#include "update/TempFileStore.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cipher/Sha1Digest.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/WholeFile.h"
#include "update/FileHelpers.h"
#include "update/UpdateLog.h"
#include "update/UpdatePaths.h"

namespace client2 {
namespace update {

namespace {

// List paths are GBK bytes, while the log text is UTF-8.
std::string shown(const std::string &listPath)
{
    return utils::gbkToUtf8(listPath);
}

// The digest and read helpers take a path as bytes, so it is converted to the encoding the
// platform uses for file names.
std::string localBytes(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

TempFileStore::TempFileStore(log4cxx::LoggerPtr logger, const QString &installDirectory,
                             const QString &temporaryDirectory)
    : m_logger(std::move(logger))
    , m_installDirectory(installDirectory)
    , m_tempDirectory(temporaryDirectory)
{
}

TempFileStore::~TempFileStore() = default;

// An empty result means the path was refused; callers have to test for it before touching the
// disk. temporaryPath follows the same rule.
QString TempFileStore::installedPath(const std::string &listPath) const
{
    return isSafeListPath(listPath) ? resolveInside(m_installDirectory, localRelativePath(listPath))
                                    : QString();
}

QString TempFileStore::temporaryPath(const std::string &listPath) const
{
    return isSafeListPath(listPath) ? resolveInside(m_tempDirectory, localRelativePath(listPath)) : QString();
}

QString TempFileStore::versionFilePath() const
{
    return m_tempDirectory + QStringLiteral("/version.dat");
}

// A missing file counts as 0 bytes held. -1 stands for something that is not a regular file or is
// larger than 2147483647 bytes, so any other result fits the 32-bit held field.
qint64 TempFileStore::fileSize(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    if (!info.isFile() || info.size() > std::numeric_limits<std::int32_t>::max())
        return -1;
    return info.size();
}

// A file that was not there counts as removed; false means that something still stands at the
// path.
bool TempFileStore::removeFile(const QString &path)
{
    return QFile::remove(path) || !QFileInfo(path).exists();
}

// Works in stages: check each path, collect the files whose installed copy is missing or
// different, then take out of needed what the temporary directory already holds. Files in ready
// are complete there; those in needed carry in held the offset to continue from.
TempFileStore::PickResult TempFileStore::pickupOutdateFiles(const std::vector<FileInfo> &list,
                                                            std::vector<FileInfo> &needed,
                                                            std::vector<FileInfo> &ready)
{
    needed.clear();
    ready.clear();
    if (!QDir().mkpath(m_tempDirectory)) {
        logError(m_logger, boost::format("Make directory \"%1%\" failed.") % localBytes(m_tempDirectory));
        return PickResult::Refused;
    }
    // The whole list is checked before any file is examined or deleted, so one bad path refuses
    // the update with nothing half done.
    for (const FileInfo &info : list) {
        if (installedPath(info.path).isEmpty() || temporaryPath(info.path).isEmpty()) {
            logError(m_logger,
                     boost::format("Refused file list: <%1%> leads out of the install directory.")
                         % shown(info.path));
            return PickResult::Refused;
        }
    }
    // The previous list tells which temporary files belong to which version;
    // it is read before this list replaces it.
    std::vector<FileInfo> previous;
    // The result can be ignored: on failure previous is empty, and no temporary file is then
    // matched for resuming.
    loadVersionInfo(previous);

    logInfo(m_logger, "依据升级列表，挑出需要更新的文件.");
    for (const FileInfo &info : list) {
        const QString local = installedPath(info.path);
        FileInfo entry = info;
        // The received value is not used; only the temporary file's size may set held, further
        // down.
        entry.held = 0;
        if (!QFileInfo::exists(local)) {
            logInfo(m_logger, boost::format("【%1%】文件丢失，需要更新.") % shown(info.path));
            needed.push_back(entry);
            continue;
        }
        const std::string digest = fileDigest(localBytes(local));
        // An empty digest means the file could not be read for hashing; it is fetched again rather
        // than assumed current.
        if (digest.empty()) {
            logError(m_logger, boost::format("【%1%】 无法计算摘要，需要更新.") % shown(info.path));
            needed.push_back(entry);
        } else if (digest != info.digest) {
            logInfo(m_logger, boost::format("【%1%】 文件过期，需要更新.") % shown(info.path));
            needed.push_back(entry);
        }
    }

    if (!needed.empty()) {
        logInfo(m_logger, "从上一步的更新列表中删除临时目录中已经OK的文件.");
        for (const FileInfo &old : previous) {
            auto found = std::find_if(needed.begin(), needed.end(),
                                      [&old](const FileInfo &n) { return n.path == old.path; });
            if (found == needed.end())
                continue;
            const QString temp = temporaryPath(found->path);
            if (temp.isEmpty())
                continue;
            // The temporary bytes belong to other content, so continuing after them would mix two
            // versions in one file.
            if (old.digest != found->digest) {
                if (QFileInfo::exists(temp)) {
                    logInfo(m_logger, boost::format("<%1%> outdate,delete it.") % shown(found->path));
                    removeFile(temp);
                }
                continue;
            }
            // With a size of 1000, a temporary file of 400 bytes sets held to 400, one of 1000 has
            // its digest checked, and one of 1200 is deleted and starts again from 0. A missing
            // file of size 0 also matches by size; the exists tests leave it in needed for the
            // loop below.
            const qint64 held = fileSize(temp);
            if (held < 0) {
                logError(m_logger, "get file size failed!");
                removeFile(temp);
            } else if (held == found->size) {
                // Complete by its size; installed only if its bytes are right.
                if (QFileInfo::exists(temp) && fileDigest(localBytes(temp)) == found->digest) {
                    logInfo(m_logger, boost::format("<%1%> ok.") % shown(found->path));
                    ready.push_back(*found);
                    // Copied to ready first, because erasing invalidates found; it is not used
                    // again in this pass.
                    needed.erase(found);
                } else if (QFileInfo::exists(temp)) {
                    logError(m_logger, boost::format("<%1%> damaged,delete it.") % shown(found->path));
                    removeFile(temp);
                }
            } else if (held < found->size) {
                logInfo(m_logger,
                        boost::format("<%1%> not complete[%2%/%3%].") % shown(found->path) % held
                            % found->size);
                found->held = std::int32_t(held);
            } else {
                logInfo(m_logger, boost::format("<%1%> overload,delete!.") % shown(found->path));
                removeFile(temp);
            }
        }

        // An empty file needs no download: made here when the list's digest
        // is that of nothing, refused otherwise.
        static const std::string emptyDigest = sha1Digest("", 0);
        // Advances by hand, since erase already returns the next entry.
        for (auto it = needed.begin(); it != needed.end();) {
            if (it->size != 0) {
                ++it;
                continue;
            }
            const QString temp = temporaryPath(it->path);
            kxlib::FileWriteError error;
            // The digest is compared first, so an entry that claims size 0 with another digest is
            // refused before anything is written.
            if (it->digest != emptyDigest || !QDir().mkpath(QFileInfo(temp).absolutePath())
                || !kxlib::writeWholeFile(temp, QByteArray(), &error)) {
                if (error.inPlace)
                    logError(m_logger,
                             boost::format("<%1%> of size 0 made, but not known to be on the disk: %2%")
                                 % shown(it->path) % error.detail.toStdString());
                else
                    logError(m_logger, boost::format("<%1%> of size 0 cannot be made.") % shown(it->path));
                return PickResult::Refused;
            }
            logInfo(m_logger, boost::format("<%1%> ok.") % shown(it->path));
            ready.push_back(*it);
            it = needed.erase(it);
        }
    }
    // The downloads that follow write this list's bytes into the temporary
    // files: an older list left in place would vouch for them as its own at
    // the next run, while none vouches for nothing.
    if (!saveVersionInfo(list) && QFile::remove(versionFilePath()))
        logInfo(m_logger, "Delete old version info.");
    return PickResult::Ok;
}

// False covers two cases: nothing was replaced, or the new file is in place but not confirmed on
// the disk. pickupOutdateFiles removes the version file in both.
bool TempFileStore::saveVersionInfo(const std::vector<FileInfo> &list)
{
    if (!QFileInfo::exists(m_tempDirectory)) {
        logInfo(m_logger, boost::format("Make directory \"%1%\".") % localBytes(m_tempDirectory));
        QDir().mkpath(m_tempDirectory);
    }
    const Bytes bytes = encodeFileInfoList(list);
    kxlib::FileWriteError error;
    // The old list stays until the new one is whole.
    if (!kxlib::writeWholeFile(versionFilePath(),
                               QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())),
                               &error)) {
        if (error.inPlace)
            logError(m_logger,
                     boost::format("Save version info failed: written, but not known to be on the disk: %1%")
                         % error.detail.toStdString());
        else
            logError(m_logger, boost::format("Save version info failed: %1%") % error.detail.toStdString());
        return false;
    }
    logInfo(m_logger, "Save version info success.");
    return true;
}

// Returns 0 with the list filled, or -1 with the list empty.
int TempFileStore::loadVersionInfo(std::vector<FileInfo> &list)
{
    list.clear();
    const QString path = versionFilePath();
    logInfo(m_logger, "从下面路径中加载最新文件列表：");
    logInfo(m_logger, boost::format("【%1%】") % localBytes(path));
    if (!QFileInfo::exists(path)) {
        logInfo(m_logger, boost::format("版本文件不存在【%1%】") % localBytes(path));
        return -1;
    }
    std::string content;
    readWholeFile(localBytes(path), content);
    logInfo(m_logger, boost::format("读取文件内容成功，内容大小 = %1%") % content.size());
    const Bytes bytes(content.begin(), content.end());
    int pos = 0;
    if (!decodeFileInfoList(bytes, pos, list)) {
        logError(m_logger, "版本文件无法解码，不使用临时目录中的文件。");
        // Decoding may have added entries before it failed; none of them may be used to match
        // temporary files.
        list.clear();
        return -1;
    }
    logInfo(m_logger, boost::format("解码文件内容成功，文件数 = %1%") % list.size());
    return 0;
}

// held matters only when the file is opened. With held at 400, the file is cut to 400 bytes and a
// first piece of 100 fills bytes 400 to 499; the next piece of the same path follows at 500,
// whatever held says then. A piece of another path closes the current file.
TempFileStore::SaveResult TempFileStore::saveFile(const FileContent &piece, std::int32_t held)
{
    const QString target = temporaryPath(piece.path);
    if (target.isEmpty()) {
        logError(m_logger,
                 boost::format("<%1%> cannot be stored inside the temporary directory.") % shown(piece.path));
        return SaveResult::Failed;
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        logError(m_logger, boost::format("Create directory failed,error code =%1%") % errno);
        return SaveResult::Failed;
    }
    if (!m_stream || piece.path != m_writingPath) {
        resetWriting();
        m_stream = std::make_unique<QFile>(target);
        // ReadWrite keeps the existing bytes, where WriteOnly alone would empty the file. The
        // resize drops whatever lies beyond held, so no old tail survives behind the new data.
        if (!m_stream->open(QIODevice::ReadWrite) || !m_stream->resize(held) || !m_stream->seek(held)) {
            logError(m_logger, boost::format("Open file failed,error code =%1%") % errno);
            resetWriting();
            return SaveResult::Failed;
        }
        m_writingPath = piece.path;
    }
    const qint64 size = qint64(piece.data.size());
    // A short write counts as a failure. Flushing after each piece hands the bytes to the system,
    // so the file's size shows the next run how far the download came.
    if (m_stream->write(piece.data.data(), size) != size || !m_stream->flush()) {
        logError(m_logger, boost::format("Write file failed: %1%") % m_stream->errorString().toStdString());
        // With the stream closed, the next piece has to reopen the file and position it by its own
        // held.
        resetWriting();
        return SaveResult::Failed;
    }
    return SaveResult::Stored;
}

// Needed when a file is complete: otherwise a repeated download of the same path would be appended
// to the open stream instead of starting at its held.
void TempFileStore::finishFile()
{
    resetWriting();
}

// Can be called with nothing open; the cleared path goes with the missing stream, so the next
// saveFile opens its target anew.
void TempFileStore::resetWriting()
{
    if (m_stream)
        m_stream->close();
    m_stream.reset();
    m_writingPath.clear();
}

// Goes on after a bad file, so one pass reports and handles them all. An empty list gives true.
bool TempFileStore::IsAllFileOK(const std::vector<FileInfo> &needed)
{
    bool result = true;
    logInfo(m_logger, "===========FILE CHECK==========");
    for (const FileInfo &info : needed) {
        const QString temp = temporaryPath(info.path);
        if (temp.isEmpty() || !QFileInfo::exists(temp)) {
            result = false;
            logInfo(m_logger, boost::format("<%1%> lost.") % shown(info.path));
        } else if (fileDigest(localBytes(temp)) != info.digest) {
            result = false;
            logError(m_logger, boost::format("<%1%> outdate.") % shown(info.path));
            // Removed so that the next pickup finds 0 bytes held and fetches the file whole,
            // rather than meeting the same wrong bytes again.
            removeFile(temp);
        }
    }
    return result;
}

} // namespace update
} // namespace client2
