#pragma once

#include <string>

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace kxtest {

// A fresh directory per test, removed afterwards.
class TempDirTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString dirPath() const { return m_dir.path(); }
    // Absolute path of a name inside the directory.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // The directory with a trailing slash, as the store and config code expect.
    std::string dirWithSlash() const;

private:
    QTemporaryDir m_dir;
};

// Writes bytes to a file, creating parent folders; false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// Copies every file below from (hidden ones too) to the same place below
// to, making the folders; false when one cannot be copied.
bool copyTree(const QString &from, const QString &to);
// The permission bits of a file; 0 when there is none.
unsigned fileMode(const QString &path);

} // namespace kxtest
