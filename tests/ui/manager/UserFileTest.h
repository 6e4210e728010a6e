#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "kxlib/RamFiles.h"
#include "support/TempDir.h"
#include "ui/manager/UserContext.h"

namespace kxtest {

// A logged-in user of its own for every test, so the tests of one process
// never share a file of the in-memory file system.
class UserFileTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        static int accounts = 0;
        m_user = std::make_unique<ui::manager::UserContext>(dirPath() + "/");
        ASSERT_TRUE(m_user->setUser(QStringLiteral("user%1").arg(++accounts), QStringLiteral("pw")));
    }

    ui::manager::UserContext *user() const { return m_user.get(); }
    QString dataDir() const { return dirPath() + "/"; }
    QString ramFile(const QString &name) const
    {
        return client2::kxlib::toRamPath(m_user->getUserRamPath() + name);
    }
    void putUserFile(const QString &name, const QByteArray &bytes)
    {
        ASSERT_TRUE(client2::kxlib::ramWriteFile(ramFile(name), bytes));
    }
    QByteArray userFile(const QString &name) const
    {
        QByteArray bytes;
        client2::kxlib::ramReadFile(ramFile(name), bytes);
        return bytes;
    }

private:
    std::unique_ptr<ui::manager::UserContext> m_user;
};

} // namespace kxtest
