#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace client2 {
namespace kxlib {

// Result codes of the in-memory file system; 0 is success.
enum RamFsCode : int32_t {
    RamFsOk = 0,
    RamFsNoMemory = 2,
    RamFsMissing = 4,
    RamFsFull = 5,
    RamFsNotEmpty = 6,
    RamFsNotOpen = 7,
    RamFsBusy = 8,
    RamFsNoNode = 9,
    RamFsEndOfFile = 10,
    RamFsBadMode = 11,
    RamFsSeekNotOpen = 12,
    RamFsBeyondEnd = 13,
    RamFsExists = 14,
    RamFsNotAFile = 99
};

enum RamFsKind : uint32_t { RamFsFile = 1, RamFsDirectory = 2 };

// One file or directory.
struct KxRamNode
{
    uint32_t created = 0;
    uint32_t modified = 0;
    uint32_t accessed = 0;
    int32_t openCount = 0;
    uint32_t size = 0;
    // Exactly size bytes; empty while the entry has no content.
    std::unique_ptr<uint8_t[]> data;
    uint32_t recordLength = 0;
    uint32_t nodeNumber = 0;
    uint32_t kind = 0;
    uint32_t nameLength = 0;
    // The path as it was given at creation; listings hand it out whole.
    std::string name;
};

// The store of the in-memory file system: a node table and, per directory,
// the listing of the names directly below it. Listings are keyed by the
// directory's full normalised path, so two directories of the same name in
// different places keep separate listings. A removed entry frees its slot of
// the node table for the next creation.
//
// Paths are 8-bit texts given as pointer and length; their components are
// the non-empty segments between "/" characters. Not thread-safe: the GUI
// thread alone uses it.
class KxRamFileSystem
{
public:
    static constexpr uint32_t kDefaultCapacity = 1024;

    explicit KxRamFileSystem(uint32_t capacity = kDefaultCapacity);
    virtual ~KxRamFileSystem();
    KxRamFileSystem(const KxRamFileSystem &) = delete;
    KxRamFileSystem &operator=(const KxRamFileSystem &) = delete;

    static KxRamFileSystem &instance();

    static std::vector<std::string> splitRamPath(const char *path, uint32_t length);

    int32_t insertPath(const char *path, uint32_t length, uint32_t nodeNumber);
    int32_t unlinkPath(const char *path, uint32_t length, uint32_t &nodeNumber);
    int32_t lookup(const char *path, uint32_t length, uint32_t kindMask, KxRamNode *&node);
    int32_t allocNode(const char *path, uint32_t length, const uint8_t *bytes, uint32_t size,
                      KxRamNode *&node);
    int32_t createEntry(const char *path, uint32_t length, const uint8_t *bytes, uint32_t size, uint32_t kind,
                        KxRamNode *&node);
    int32_t createEntryWithParents(const char *path, uint32_t length, const uint8_t *bytes, uint32_t size,
                                   uint32_t kind, KxRamNode *&node);
    int32_t removeNode(const char *path, uint32_t length);
    int32_t listDirectory(const char *path, uint32_t length, std::vector<KxRamNode *> &out);

    // Gives the node a new data block of the bytes (null with size 0 for
    // no content); the old block goes only once the new one exists.
    int32_t replaceData(KxRamNode &node, const uint8_t *bytes, uint32_t size);
    // Grows or makes the node's block to hold size bytes, keeping the first
    // keep bytes of the old one.
    int32_t resizeData(KxRamNode &node, uint32_t size, uint32_t keep);

    // Data blocks above this many bytes fail as out of memory; no limit by
    // default. Lets tests reach the failure paths of a write.
    void setBlockLimit(uint32_t bytes) { m_blockLimit = bytes; }
    uint32_t capacity() const { return m_capacity; }
    uint32_t nodeCount() const { return m_capacity - static_cast<uint32_t>(m_freeSlots.size()); }

private:
    using Listing = std::map<std::string, uint32_t>;

    // Walks to the listing that holds the last component; RamFsMissing when
    // a directory on the way is absent.
    int32_t findParent(const std::vector<std::string> &components, std::string &parentKey, Listing *&parent);
    bool allocBlock(uint32_t size, std::unique_ptr<uint8_t[]> &block) const;
    void finishEntry(KxRamNode &node, uint32_t kind, const std::vector<std::string> &components);

    uint32_t m_capacity;
    std::vector<std::unique_ptr<KxRamNode>> m_nodes;
    // Free slots of the node table; the lowest number is handed out first.
    std::vector<uint32_t> m_freeSlots;
    std::unordered_map<std::string, Listing> m_listings;
    uint32_t m_blockLimit;
};

// The key of a directory listing: "/" followed by the components joined by
// "/"; "/" for the root.
std::string ramListingKey(const std::vector<std::string> &components, std::size_t count);

} // namespace kxlib
} // namespace client2
