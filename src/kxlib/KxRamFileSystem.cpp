/*
 * Keeps a tree of files and directories in memory. Nodes sit in a fixed table of slots, and a
 * separate map holds one listing per directory, keyed by its full path, that leads from entry
 * names to slot numbers. Creating an entry links its name, fills a slot and, for a directory, adds
 * a listing; removing undoes these steps. The store owns the nodes, and handles hold plain
 * pointers to them, which the open count protects from removal.
 */
#include "kxlib/KxRamFileSystem.h"

#include <cstring>
#include <ctime>
#include <new>

namespace client2 {
namespace kxlib {

namespace {

// Name length plus the four 32-bit fields from the record length on.
constexpr uint32_t kRecordFixedLength = 12;

} // namespace

// Builds the map key from the first count components: {a, b, c} with count 2 gives "/a/b", and
// count 0 gives the root "/".
std::string ramListingKey(const std::vector<std::string> &components, std::size_t count)
{
    if (count == 0)
        return "/";
    std::string key;
    for (std::size_t i = 0; i < count && i < components.size(); ++i) {
        key += '/';
        key += components[i];
    }
    return key;
}

KxRamFileSystem::KxRamFileSystem(uint32_t capacity)
    : m_capacity(capacity)
    , m_nodes(capacity)
    , m_blockLimit(UINT32_MAX)
{
    // Filled from the top down because slots are taken from the back: capacity 3 stores 2, 1, 0,
    // so slot 0 is used first.
    m_freeSlots.reserve(capacity);
    for (uint32_t i = capacity; i > 0; --i)
        m_freeSlots.push_back(i - 1);
    // The root has a listing but no node, so it takes no slot and cannot be looked up or removed
    // as an entry.
    m_listings.emplace("/", Listing());
}

KxRamFileSystem::~KxRamFileSystem() = default;

KxRamFileSystem &KxRamFileSystem::instance()
{
    static KxRamFileSystem fs;
    return fs;
}

// Empty components are dropped, so "/a//b/" and "a/b" name the same entry. "." and ".." get no
// special treatment and count as ordinary names.
std::vector<std::string> KxRamFileSystem::splitRamPath(const char *path, uint32_t length)
{
    std::vector<std::string> components;
    std::string current;
    for (uint32_t i = 0; i < length; ++i) {
        if (path[i] == '/') {
            if (!current.empty())
                components.push_back(current);
            current.clear();
        } else {
            current += path[i];
        }
    }
    if (!current.empty())
        components.push_back(current);
    return components;
}

int32_t KxRamFileSystem::findParent(const std::vector<std::string> &components, std::string &parentKey,
                                    Listing *&parent)
{
    // A path without components names the root, which is no entry of its own.
    if (components.empty())
        return RamFsMissing;
    // The parent is found by its listing alone. A missing parent and a parent that is a file both
    // lack one, and both give RamFsMissing.
    parentKey = ramListingKey(components, components.size() - 1);
    const auto found = m_listings.find(parentKey);
    if (found == m_listings.end())
        return RamFsMissing;
    parent = &found->second;
    return RamFsOk;
}

int32_t KxRamFileSystem::insertPath(const char *path, uint32_t length, uint32_t nodeNumber)
{
    const std::vector<std::string> components = splitRamPath(path, length);
    std::string parentKey;
    Listing *parent = nullptr;
    const int32_t code = findParent(components, parentKey, parent);
    if (code != RamFsOk)
        return code;
    // The name must be free whatever the kind of the entry that holds it.
    if (parent->count(components.back()))
        return RamFsExists;
    parent->emplace(components.back(), nodeNumber);
    return RamFsOk;
}

int32_t KxRamFileSystem::unlinkPath(const char *path, uint32_t length, uint32_t &nodeNumber)
{
    const std::vector<std::string> components = splitRamPath(path, length);
    std::string parentKey;
    Listing *parent = nullptr;
    const int32_t code = findParent(components, parentKey, parent);
    if (code != RamFsOk)
        return code;
    const auto entry = parent->find(components.back());
    if (entry == parent->end())
        return RamFsMissing;
    const std::string ownKey = ramListingKey(components, components.size());
    const auto own = m_listings.find(ownKey);
    // Tested before anything is changed, so a directory with entries stays whole. A file has no
    // listing of its own and passes.
    if (own != m_listings.end() && !own->second.empty())
        return RamFsNotEmpty;
    nodeNumber = entry->second;
    parent->erase(entry);
    if (own != m_listings.end())
        m_listings.erase(own);
    return RamFsOk;
}

int32_t KxRamFileSystem::lookup(const char *path, uint32_t length, uint32_t kindMask, KxRamNode *&node)
{
    const std::vector<std::string> components = splitRamPath(path, length);
    std::string parentKey;
    Listing *parent = nullptr;
    const int32_t code = findParent(components, parentKey, parent);
    if (code != RamFsOk)
        return code;
    const auto entry = parent->find(components.back());
    // A name whose slot is out of range or empty counts as missing.
    if (entry == parent->end() || entry->second >= m_capacity || !m_nodes[entry->second])
        return RamFsMissing;
    KxRamNode *found = m_nodes[entry->second].get();
    // The name is taken by an entry of another kind. The caller's node pointer is set only on
    // success.
    if ((found->kind & kindMask) == 0)
        return RamFsExists;
    node = found;
    return RamFsOk;
}

bool KxRamFileSystem::allocBlock(uint32_t size, std::unique_ptr<uint8_t[]> &block) const
{
    if (size > m_blockLimit)
        return false;
    // The trailing parentheses zero the block, which resizeData() relies on for bytes it does not
    // copy. nothrow turns lack of memory into a null pointer and so into false.
    block.reset(new (std::nothrow) uint8_t[size]());
    return block != nullptr;
}

int32_t KxRamFileSystem::allocNode(const char *path, uint32_t length, const uint8_t *bytes, uint32_t size,
                                   KxRamNode *&node)
{
    // This test comes before the name is looked at, so a full table reports RamFsFull even for an
    // existing entry; the handles' open functions look the entry up again for that reason.
    if (m_freeSlots.empty())
        return RamFsFull;
    // The slot is only read here and taken off the list at the end, so the early returns leave it
    // free.
    const uint32_t number = m_freeSlots.back();
    const int32_t code = insertPath(path, length, number);
    if (code != RamFsOk)
        return code;

    std::unique_ptr<KxRamNode> created(new (std::nothrow) KxRamNode);
    std::unique_ptr<uint8_t[]> block;
    if (!created || (size != 0 && !allocBlock(size, block))) {
        // The name is already linked, so it is taken out again; otherwise it would point to an
        // empty slot.
        uint32_t unlinked = 0;
        unlinkPath(path, length, unlinked);
        return RamFsNoMemory;
    }
    created->recordLength = length + kRecordFixedLength;
    created->size = size;
    created->nodeNumber = number;
    created->nameLength = length;
    // The name is the whole path as it was passed in, not its last component; handles pass it back
    // to remove or list the entry.
    created->name.assign(path, length);
    // Without source bytes the new content stays zeroed.
    if (size != 0 && bytes)
        std::memcpy(block.get(), bytes, size);
    created->data = std::move(block);
    node = created.get();
    m_nodes[number] = std::move(created);
    m_freeSlots.pop_back();
    return RamFsOk;
}

// Completes a node made by allocNode(). Until a directory has gone through here it has no listing,
// and creating an entry in it fails with RamFsMissing.
void KxRamFileSystem::finishEntry(KxRamNode &node, uint32_t kind, const std::vector<std::string> &components)
{
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    node.created = now;
    node.modified = now;
    node.accessed = now;
    node.kind = kind;
    // Only directories hold a listing, so no path can pass through a file.
    if (kind == RamFsDirectory)
        m_listings.emplace(ramListingKey(components, components.size()), Listing());
}

int32_t KxRamFileSystem::createEntry(const char *path, uint32_t length, const uint8_t *bytes, uint32_t size,
                                     uint32_t kind, KxRamNode *&node)
{
    KxRamNode *created = nullptr;
    const int32_t code = allocNode(path, length, bytes, size, created);
    if (code != RamFsOk)
        return code;
    finishEntry(*created, kind, splitRamPath(path, length));
    node = created;
    return RamFsOk;
}

int32_t KxRamFileSystem::createEntryWithParents(const char *path, uint32_t length, const uint8_t *bytes,
                                                uint32_t size, uint32_t kind, KxRamNode *&node)
{
    KxRamNode *created = nullptr;
    int32_t code = allocNode(path, length, bytes, size, created);
    if (code == RamFsMissing) {
        const std::vector<std::string> components = splitRamPath(path, length);
        // For "/a/b/c" this makes "/a" and then "/a/b"; the last component is left to the second
        // allocNode() call.
        for (std::size_t i = 1; i < components.size(); ++i) {
            const std::string ancestor = ramListingKey(components, i);
            KxRamNode *made = nullptr;
            const int32_t made_code = createEntry(ancestor.data(), static_cast<uint32_t>(ancestor.size()),
                                                  nullptr, 0, RamFsDirectory, made);
            // An existing ancestor is fine here. If it is a file, the next step below it fails
            // with RamFsMissing. Ancestors made before a failure stay in the store.
            if (made_code != RamFsOk && made_code != RamFsExists)
                return made_code;
        }
        code = allocNode(path, length, bytes, size, created);
    }
    if (code != RamFsOk)
        return code;
    finishEntry(*created, kind, splitRamPath(path, length));
    node = created;
    return RamFsOk;
}

int32_t KxRamFileSystem::removeNode(const char *path, uint32_t length)
{
    uint32_t number = 0;
    // Unlinking comes first because it also checks that a directory is empty, so a directory that
    // is both open and filled reports RamFsNotEmpty, not RamFsBusy.
    const int32_t code = unlinkPath(path, length, number);
    if (code != RamFsOk)
        return code;
    KxRamNode *node = number < m_capacity ? m_nodes[number].get() : nullptr;
    if (!node || node->openCount > 0) {
        // Put the name back as it was.
        insertPath(path, length, number);
        // unlinkPath() dropped the directory's empty listing along with the name, so it is made
        // anew; without it the directory could take no more entries.
        if (node && node->kind == RamFsDirectory) {
            const std::vector<std::string> components = splitRamPath(path, length);
            m_listings.emplace(ramListingKey(components, components.size()), Listing());
        }
        return node ? RamFsBusy : RamFsNoNode;
    }
    m_nodes[number].reset();
    // The freed slot goes to the back of the list and is the next one handed out.
    m_freeSlots.push_back(number);
    return RamFsOk;
}

int32_t KxRamFileSystem::listDirectory(const char *path, uint32_t length, std::vector<KxRamNode *> &out)
{
    const std::vector<std::string> components = splitRamPath(path, length);
    // The root has no parent to check, so its listing is read directly.
    if (!components.empty()) {
        std::string parentKey;
        Listing *parent = nullptr;
        const int32_t code = findParent(components, parentKey, parent);
        if (code != RamFsOk)
            return code;
        if (!parent->count(components.back()))
            return RamFsMissing;
    }
    const auto own = m_listings.find(ramListingKey(components, components.size()));
    // A file has no listing, so listing it succeeds and adds nothing.
    if (own == m_listings.end())
        return RamFsOk;
    for (const auto &entry : own->second) {
        // Entries are added to what the caller's vector already holds. The pointers stay owned by
        // the store and are valid until the entry is removed.
        if (entry.second < m_capacity && m_nodes[entry.second])
            out.push_back(m_nodes[entry.second].get());
    }
    return RamFsOk;
}

int32_t KxRamFileSystem::replaceData(KxRamNode &node, const uint8_t *bytes, uint32_t size)
{
    std::unique_ptr<uint8_t[]> block;
    if (size != 0) {
        if (!allocBlock(size, block))
            return RamFsNoMemory;
        std::memcpy(block.get(), bytes, size);
    }
    // For size 0 the block is null, so an empty file has no data pointer; read() tests for that.
    node.data = std::move(block);
    node.size = size;
    return RamFsOk;
}

int32_t KxRamFileSystem::resizeData(KxRamNode &node, uint32_t size, uint32_t keep)
{
    std::unique_ptr<uint8_t[]> block;
    if (!allocBlock(size, block))
        return RamFsNoMemory;
    // A write position can lie past the old end after another handle shrank the file. With old
    // size 10, keep 12 and new size 20, 10 bytes are copied and the rest are zero. The caller must
    // not pass a keep larger than the new size.
    if (keep > node.size)
        keep = node.size;
    if (keep != 0 && node.data)
        std::memcpy(block.get(), node.data.get(), keep);
    node.data = std::move(block);
    node.size = size;
    return RamFsOk;
}

} // namespace kxlib
} // namespace client2
