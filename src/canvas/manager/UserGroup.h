#pragma once

#include <memory>
#include <string>
#include <vector>

class QDomDocument;
class QDomElement;

namespace canvas {
namespace manager {

struct UserIndex;

// One indicator group of a page. The group with id -1 holds the entries the
// indicator view does not show.
struct UserGroup
{
    int id = -1;
    std::string name;
    std::vector<std::shared_ptr<UserIndex>> entries;

    // The entry with that id; null when there is none.
    std::shared_ptr<UserIndex> index(int entryId) const;
    // Returns the entry's id in the group. An entry whose id is taken
    // updates that entry's indicators unless it holds them all already; any
    // other entry is copied in under the smallest free id, at position (-1
    // or past the end: at the end). -1 for a null entry.
    int addIndex(const UserIndex &entry, int position);
    int addIndex(const std::shared_ptr<UserIndex> &entry, int position);
    // The entries become those of the ids, in that order; an id no entry
    // has is left out.
    void reorderIndexes(const std::vector<int> &entryIds);
    // Takes the entry at from out and puts it at to, counted without it
    // (clamped); nothing when from is outside the list.
    void moveIndex(int from, int to);

    void fromXml(const QDomElement &element);
    // Appends a "group" element to parent.
    void toXml(QDomDocument &document, QDomElement &parent) const;
};

} // namespace manager
} // namespace canvas
