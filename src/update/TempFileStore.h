#pragma once

#include <memory>
#include <string>
#include <vector>

#include <log4cxx/logger.h>

#include <QString>

#include "update/UpdateProtocol.h"

class QFile;

namespace client2 {
namespace update {

// The update's files on disk before the install: the comparison of the
// installed files with the server's list, the version file of the last list,
// the downloaded files in the temporary directory and their check.
class TempFileStore
{
public:
    TempFileStore(log4cxx::LoggerPtr logger, const QString &installDirectory,
                  const QString &temporaryDirectory);
    ~TempFileStore();

    enum class PickResult {
        Ok,
        // An entry cannot be placed inside the install and temporary
        // directories, or an empty file whose digest is not that of nothing.
        Refused
    };

    // Sorts the list into files to download (needed, each with the bytes
    // already held) and files complete in the temporary directory (ready),
    // reusing what the previous list (read from the version file before it is
    // replaced) left there; then saves this list as the version file.
    PickResult pickupOutdateFiles(const std::vector<FileInfo> &list, std::vector<FileInfo> &needed,
                                  std::vector<FileInfo> &ready);
    // Writes the list as the version file, replacing the old one.
    bool saveVersionInfo(const std::vector<FileInfo> &list);
    // 0 with the version file's list, -1 when there is none or it does not
    // decode (the list is then empty).
    int loadVersionInfo(std::vector<FileInfo> &list);

    enum class SaveResult { Stored, Failed };
    // Appends a piece of a needed file to its temporary file. held is the
    // entry's count before this piece: the first piece of a file (its path is
    // not the one being written) cuts the file to it, so bytes of an earlier
    // run that no version file vouches for are never kept in front.
    SaveResult saveFile(const FileContent &piece, std::int32_t held);
    // The file being written is done: close it.
    void finishFile();
    // Forgets the file being written (the connection was lost).
    void resetWriting();
    const std::string &fileBeingWritten() const { return m_writingPath; }

    // Every needed file is in the temporary directory with its digest; the
    // bad ones are deleted.
    bool IsAllFileOK(const std::vector<FileInfo> &needed);

    // The file's size, -1 when it cannot be had or does not fit 32 bits.
    static qint64 fileSize(const QString &path);
    // Local paths of a list entry; empty when it cannot be placed safely.
    QString installedPath(const std::string &listPath) const;
    QString temporaryPath(const std::string &listPath) const;
    const QString &temporaryDirectory() const { return m_tempDirectory; }
    QString versionFilePath() const;

private:
    bool removeFile(const QString &path);

    log4cxx::LoggerPtr m_logger;
    QString m_installDirectory;
    QString m_tempDirectory;
    // The file whose pieces are being written, and its stream.
    std::string m_writingPath;
    std::unique_ptr<QFile> m_stream;
};

} // namespace update
} // namespace client2
