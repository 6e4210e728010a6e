/*
 * Checks the in-memory file system at three levels: the node table in KxRamFileSystem, the file
 * and directory handles opened on it, and the ram helpers that do a whole operation by path. Tests
 * that need a store build their own and pass its address to handles and helpers, so no entries
 * leak between them; only the last test uses the process-wide store. Directories are made first,
 * because a file can be opened only where its directory exists. Content is then written and read
 * back, and result codes are compared at each step.
 */
#include "kxlib/KxRamFileSystem.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kxlib/KxRamDiskFsDirent.h"
#include "kxlib/KxRamDiskFsFile.h"
#include "kxlib/RamFiles.h"

namespace {

using namespace client2::kxlib;

constexpr int32_t kReadWrite = KxRamDiskFsEntry::ModeRead | KxRamDiskFsEntry::ModeWrite;

int32_t openFile(KxRamDiskFsFile &file, const std::string &path, int32_t mode = kReadWrite)
{
    return file.open(path.data(), static_cast<uint32_t>(path.size()), mode);
}

int32_t openDir(KxRamDiskFsDirent &dir, const std::string &path, int32_t mode = kReadWrite)
{
    return dir.open(path.data(), static_cast<uint32_t>(path.size()), mode);
}

// Reading a missing file creates it if its directory exists, so a mistyped path here can return
// empty bytes without a failure and add a node to the store.
QByteArray readAll(const QString &path, KxRamFileSystem &fs)
{
    QByteArray bytes;
    EXPECT_TRUE(ramReadFile(path, bytes, &fs)) << path.toStdString();
    return bytes;
}

// Leading, doubled and trailing slashes yield no empty components, so "/" and "" both give none,
// and a path without a leading slash splits like a rooted one.
TEST(KxRamFileSystem, SplitsPathsIntoNonEmptyComponents)
{
    const struct
    {
        const char *path;
        std::vector<std::string> components;
    } cases[] = {
        {"/users/alice/", {"users", "alice"}},
        {"//a//b", {"a", "b"}},
        {"/", {}},
        {"", {}},
        {"users/alice/x.xml", {"users", "alice", "x.xml"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(KxRamFileSystem::splitRamPath(c.path, static_cast<uint32_t>(std::strlen(c.path))),
                  c.components);
    }
}

TEST(KxRamFileSystem, MkdirCreatesAncestorsOnceAndListsFullPaths)
{
    KxRamFileSystem fs;
    EXPECT_TRUE(ramListFiles("/", &fs).isEmpty());
    EXPECT_TRUE(ramListDirs("/", &fs).isEmpty());

    EXPECT_TRUE(ramMkdir("/users/alice/", &fs));
    EXPECT_EQ(ramListDirs("/", &fs), QVector<QString>({"/users"}));
    // A listing keeps the spelling used at creation: the directory named in the call keeps its
    // trailing slash, while the ancestor made on the way is listed without one.
    EXPECT_EQ(ramListDirs("/users", &fs), QVector<QString>({"/users/alice/"}));
    const uint32_t nodes = fs.nodeCount();
    EXPECT_TRUE(ramMkdir("/users/alice/", &fs));
    EXPECT_EQ(fs.nodeCount(), nodes);

    EXPECT_TRUE(ramWriteFile("/users/alice/ui_config.xml", "<a/>", &fs));
    EXPECT_TRUE(ramWriteFile("/users/alice/b.xml", "b", &fs));
    // The order is not that of writing: b.xml was written second and is listed first.
    EXPECT_EQ(ramListFiles("/users/alice/", &fs),
              QVector<QString>({"/users/alice/b.xml", "/users/alice/ui_config.xml"}));
    EXPECT_TRUE(ramListDirs("/users/alice/", &fs).isEmpty());
}

TEST(KxRamFileSystem, ReadingAMissingFileCreatesItOnlyWhereItsDirectoryExists)
{
    KxRamFileSystem fs;
    ramMkdir("/users/alice", &fs);
    // Old content in the caller's array must be gone after a read that finds an empty file.
    QByteArray bytes("stale");
    EXPECT_TRUE(ramReadFile("/users/alice/none.xml", bytes, &fs));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(ramListFiles("/users/alice", &fs), QVector<QString>({"/users/alice/none.xml"}));

    // Here the directory is missing too, so the read fails and must not create /users/bob on the
    // way.
    EXPECT_FALSE(ramReadFile("/users/bob/none.xml", bytes, &fs));
    EXPECT_TRUE(ramListDirs("/users", &fs).contains("/users/alice"));
    EXPECT_FALSE(ramListDirs("/users", &fs).contains("/users/bob"));
}

TEST(KxRamFileSystem, WriteReplacesTheWholeContent)
{
    KxRamFileSystem fs;
    ramMkdir("/d", &fs);
    ASSERT_TRUE(ramWriteFile("/d/f", QByteArray(100, 'x'), &fs));
    // Ten bytes over a hundred: none of the old 90 remaining bytes may show.
    ASSERT_TRUE(ramWriteFile("/d/f", "0123456789", &fs));
    EXPECT_EQ(readAll("/d/f", fs), QByteArray("0123456789"));
    ASSERT_TRUE(ramWriteFile("/d/f", QByteArray(), &fs));
    EXPECT_TRUE(readAll("/d/f", fs).isEmpty());
}

TEST(KxRamFileSystem, HandleCodes)
{
    KxRamFileSystem fs;
    ramMkdir("/d/sub", &fs);
    ramWriteFile("/d/f", "abc", &fs);
    ramWriteFile("/d/empty", QByteArray(), &fs);

    // Kinds do not mix.
    KxRamDiskFsFile file(&fs);
    // A path held by an entry of the other kind answers RamFsExists, which keeps it apart from a
    // path that is not there.
    EXPECT_EQ(openFile(file, "/d/sub"), RamFsExists);
    KxRamDiskFsDirent dir(&fs);
    EXPECT_EQ(openDir(dir, "/d/f"), RamFsExists);
    EXPECT_EQ(openFile(file, "/missing/f"), RamFsMissing);

    // Closed handles.
    char buffer[16];
    uint32_t length = sizeof buffer;
    // No single code stands for a closed handle: read, append and the position calls each answer
    // in their own way, and size gives 0.
    EXPECT_EQ(file.read(buffer, length), RamFsNotOpen);
    EXPECT_EQ(file.append(buffer, length), RamFsBadMode);
    uint32_t position = 0;
    EXPECT_EQ(file.seekRead(position), RamFsSeekNotOpen);
    EXPECT_EQ(file.writePosition(position), RamFsSeekNotOpen);
    EXPECT_EQ(file.size(), 0u);

    // Modes.
    ASSERT_EQ(openFile(file, "/d/f", KxRamDiskFsEntry::ModeWrite), RamFsOk);
    EXPECT_EQ(file.read(buffer, length), RamFsBadMode);
    // Opening again without a close is accepted, and the new mode replaces the old one.
    ASSERT_EQ(openFile(file, "/d/f", KxRamDiskFsEntry::ModeRead), RamFsOk);
    EXPECT_EQ(file.append(buffer, length), RamFsBadMode);

    // Reading to the end, seeking to and past it.
    length = sizeof buffer;
    // The length goes in as the room in the buffer and comes out as the bytes read, so it must be
    // set again before the next read.
    ASSERT_EQ(file.read(buffer, length), RamFsOk);
    EXPECT_EQ(std::string(buffer, length), "abc");
    // The end is reported by its own code, not as a successful read of zero bytes.
    EXPECT_EQ(file.read(buffer, length), RamFsEndOfFile);
    position = 1;
    // The argument works both ways: the new position 1 goes in and the previous one, 3, comes out.
    // It must be set afresh before each seek.
    EXPECT_EQ(file.seekRead(position), RamFsOk);
    EXPECT_EQ(position, 3u);
    length = sizeof buffer;
    ASSERT_EQ(file.read(buffer, length), RamFsOk);
    EXPECT_EQ(std::string(buffer, length), "bc");
    position = 3;
    // The end itself (3) is a valid position, though a read there finds nothing; 4 is refused.
    EXPECT_EQ(file.seekRead(position), RamFsOk);
    EXPECT_EQ(file.read(buffer, length), RamFsEndOfFile);
    position = 4;
    EXPECT_EQ(file.seekRead(position), RamFsBeyondEnd);
    file.close();

    ASSERT_EQ(openFile(file, "/d/empty"), RamFsOk);
    length = sizeof buffer;
    EXPECT_EQ(file.read(buffer, length), RamFsEndOfFile);
    file.close();

    // A directory handle does no byte work.
    ASSERT_EQ(openDir(dir, "/d/sub"), RamFsOk);
    EXPECT_EQ(dir.read(buffer, length), RamFsNotAFile);
    EXPECT_EQ(dir.append(buffer, length), RamFsNotAFile);
    EXPECT_EQ(dir.seekWrite(position), RamFsNotAFile);
    EXPECT_EQ(dir.readPosition(position), RamFsNotAFile);
    dir.close();
}

TEST(KxRamFileSystem, AppendAtTheStartKeepsTheTail)
{
    KxRamFileSystem fs;
    ramMkdir("/d", &fs);
    ramWriteFile("/d/f", "abcdef", &fs);
    KxRamDiskFsFile file(&fs);
    ASSERT_EQ(openFile(file, "/d/f"), RamFsOk);
    uint32_t length = 2;
    // A new handle writes from position 0, so append overwrites there: "abcdef" becomes "XYcdef".
    // The seek to 6 then returns the old position 2, and "123" lands at the end.
    ASSERT_EQ(file.append("XY", length), RamFsOk);
    uint32_t position = 6;
    ASSERT_EQ(file.seekWrite(position), RamFsOk);
    EXPECT_EQ(position, 2u);
    length = 3;
    ASSERT_EQ(file.append("123", length), RamFsOk);
    file.close();
    EXPECT_EQ(readAll("/d/f", fs), QByteArray("XYcdef123"));
}

TEST(KxRamFileSystem, RemovalRefusesBusyEntriesAndFullDirectories)
{
    KxRamFileSystem fs;
    ramMkdir("/d/sub", &fs);
    ramWriteFile("/d/sub/f", "keep", &fs);

    KxRamDiskFsDirent dir(&fs);
    ASSERT_EQ(openDir(dir, "/d/sub"), RamFsOk);
    EXPECT_EQ(dir.remove(), RamFsNotEmpty);
    // A refusal because of content leaves the handle open, so it still has to be closed.
    EXPECT_TRUE(dir.isOpen());
    dir.close();

    KxRamDiskFsFile holder(&fs);
    ASSERT_EQ(openFile(holder, "/d/sub/f"), RamFsOk);
    KxRamDiskFsFile remover(&fs);
    ASSERT_EQ(openFile(remover, "/d/sub/f"), RamFsOk);
    // The other open handle makes the entry busy. Unlike the directory case, this refusal closes
    // the handle, so it must be opened again before the next try.
    EXPECT_EQ(remover.remove(), RamFsBusy);
    EXPECT_FALSE(remover.isOpen());
    EXPECT_EQ(readAll("/d/sub/f", fs), QByteArray("keep"));

    holder.close();
    ASSERT_EQ(openFile(remover, "/d/sub/f"), RamFsOk);
    // The remover's own open handle does not count as a use that blocks removal.
    EXPECT_EQ(remover.remove(), RamFsOk);
    EXPECT_TRUE(ramListFiles("/d/sub", &fs).isEmpty());
    ASSERT_EQ(openDir(dir, "/d/sub"), RamFsOk);
    EXPECT_EQ(dir.remove(), RamFsOk);
    EXPECT_FALSE(ramListDirs("/d", &fs).contains("/d/sub"));
}

TEST(KxRamFileSystem, FreedSlotsAreReusedForEver)
{
    KxRamFileSystem fs;
    ramMkdir("/users/alice", &fs);
    const uint32_t base = fs.nodeCount();
    // Each round writes, reads and removes one of seven names, so at most one file exists at a
    // time. The node count must come back to its start, and no round may run out of room.
    for (int i = 0; i < 5000; ++i) {
        const QString path = QString("/users/alice/f%1.xml").arg(i % 7);
        ASSERT_TRUE(ramWriteFile(path, QByteArray::number(i), &fs)) << i;
        ASSERT_EQ(readAll(path, fs), QByteArray::number(i)) << i;
        KxRamDiskFsFile file(&fs);
        const QByteArray name = path.toUtf8();
        // Removal works through an open handle, so the file is opened first.
        ASSERT_EQ(file.open(name.constData(), static_cast<uint32_t>(name.size()), kReadWrite), RamFsOk);
        ASSERT_EQ(file.remove(), RamFsOk) << i;
    }
    EXPECT_EQ(fs.nodeCount(), base);
}

TEST(KxRamFileSystem, AFullTableFailsUntilAnEntryGoes)
{
    // Of four nodes "/d" takes one and three files take the rest, so the fourth file finds no
    // room.
    KxRamFileSystem fs(4);
    ramMkdir("/d", &fs);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ramWriteFile(QString("/d/%1").arg(i), "x", &fs));
    EXPECT_FALSE(ramWriteFile("/d/3", "x", &fs));
    KxRamNode *node = nullptr;
    // The helper only tells that it failed; the direct call shows that the reason is the full
    // table.
    EXPECT_EQ(fs.createEntry("/d/3", 4, nullptr, 0, RamFsFile, node), RamFsFull);
    // Rewriting an existing file needs no new node.
    EXPECT_TRUE(ramWriteFile("/d/0", "again", &fs));

    // Removing one file frees its node, and the write refused above now succeeds.
    EXPECT_EQ(fs.removeNode("/d/1", 4), RamFsOk);
    EXPECT_TRUE(ramWriteFile("/d/3", "x", &fs));
}

// Both directories have the same last name, so entries must be told apart by their full path or
// one would show the other's files.
TEST(KxRamFileSystem, SameNamedDirectoriesKeepSeparateListings)
{
    KxRamFileSystem fs;
    ramMkdir("/a/x", &fs);
    ramMkdir("/b/x", &fs);
    ASSERT_TRUE(ramWriteFile("/a/x/f", "in a", &fs));
    EXPECT_EQ(ramListFiles("/a/x", &fs), QVector<QString>({"/a/x/f"}));
    EXPECT_TRUE(ramListFiles("/b/x", &fs).isEmpty());
    KxRamNode *node = nullptr;
    EXPECT_EQ(fs.lookup("/b/x/f", 6, RamFsFile, node), RamFsMissing);

    // A file named like a directory elsewhere: rewriting it leaves the
    // directory's listing alone.
    ramMkdir("/c", &fs);
    ASSERT_TRUE(ramWriteFile("/c/x", "file", &fs));
    ASSERT_TRUE(ramWriteFile("/c/x", "file again", &fs));
    EXPECT_EQ(readAll("/c/x", fs), QByteArray("file again"));
    EXPECT_EQ(ramListFiles("/a/x", &fs), QVector<QString>({"/a/x/f"}));
    EXPECT_EQ(readAll("/a/x/f", fs), QByteArray("in a"));

    // No path passes through a file.
    EXPECT_FALSE(ramWriteFile("/c/x/inner", "no", &fs));
}

TEST(KxRamFileSystem, AFailedWriteKeepsTheOldContent)
{
    KxRamFileSystem fs;
    ramMkdir("/d", &fs);
    ASSERT_TRUE(ramWriteFile("/d/f", "0123456789", &fs));
    // The limit is set after the first write, so only the replacement meets it. The old ten bytes
    // must survive, which means that they may not be given up before the new content is stored.
    fs.setBlockLimit(50);
    EXPECT_FALSE(ramWriteFile("/d/f", QByteArray(100, 'x'), &fs));
    EXPECT_EQ(readAll("/d/f", fs), QByteArray("0123456789"));

    // A file that did not exist is not left behind empty.
    const uint32_t nodes = fs.nodeCount();
    EXPECT_FALSE(ramWriteFile("/d/new", QByteArray(100, 'x'), &fs));
    // The node count shows that an entry made for the failed write is taken back.
    EXPECT_EQ(fs.nodeCount(), nodes);
    EXPECT_EQ(ramListFiles("/d", &fs), QVector<QString>({"/d/f"}));
}

TEST(KxRamFileSystem, MarkedAndBarePathsNameTheSameFile)
{
    EXPECT_TRUE(isRamPath("ram:/users/a/x.xml"));
    EXPECT_FALSE(isRamPath("/users/a/x.xml"));
    EXPECT_EQ(toRamPath("/users/a/"), QString("ram:/users/a/"));
    // Marking a path that is already marked changes nothing, so callers may do it twice.
    EXPECT_EQ(toRamPath("ram:/users/a/"), QString("ram:/users/a/"));
    // Removing the marker also turns backslashes into slashes.
    EXPECT_EQ(stripRamMarker("ram:\\users\\a\\x.xml"), QString("/users/a/x.xml"));

    KxRamFileSystem fs;
    ASSERT_TRUE(ramMkdir("ram:/users/a", &fs));
    ASSERT_TRUE(ramWriteFile("ram:/users/a/x.xml", "marked", &fs));
    EXPECT_EQ(readAll("/users/a/x.xml", fs), QByteArray("marked"));
    // Listings give bare paths even when asked with a marked one.
    EXPECT_EQ(ramListFiles("ram:/users/a", &fs), QVector<QString>({"/users/a/x.xml"}));
}

TEST(KxRamFileSystem, AHandleDestroyedOpenLeavesItsEntryRemovable)
{
    KxRamFileSystem fs;
    ramMkdir("/d", &fs);
    ramWriteFile("/d/f", "x", &fs);
    {
        // The handle goes out of scope without a close; its destructor must release the entry, or
        // the removal below would find it busy.
        KxRamDiskFsFile file(&fs);
        ASSERT_EQ(openFile(file, "/d/f"), RamFsOk);
    }
    EXPECT_EQ(fs.removeNode("/d/f", 4), RamFsOk);
}

TEST(KxRamFileSystem, TheProcessStoreIsShared)
{
    // Without a store argument the helpers use KxRamFileSystem::instance(). That store outlives
    // this test, hence a directory that no other test here uses.
    ASSERT_TRUE(ramMkdir("/shared/t"));
    ASSERT_TRUE(ramWriteFile("/shared/t/f", "one"));
    QByteArray bytes;
    ASSERT_TRUE(ramReadFile("/shared/t/f", bytes, &KxRamFileSystem::instance()));
    EXPECT_EQ(bytes, QByteArray("one"));
}

} // namespace
