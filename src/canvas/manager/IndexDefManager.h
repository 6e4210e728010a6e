#pragma once

#include <map>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "canvas/manager/IndexDesc.h"

class QDomDocument;

namespace canvas {
namespace manager {

// Every indicator definition of the system by id, read once from the
// indicator definition file (on disk under the root given on the command
// line, else in the user's in-memory directory). GUI thread only.
class IndexDefManager
{
public:
    // The user's copy (indexDescPath), else the shipped file when the root
    // was not given on the command line.
    static IndexDefManager &getInstance();
    // The definition file shipped under the root.
    static QString shippedPath();

    // Reads the file at the path (a marked path is read from the in-memory
    // file system). A file that cannot be read or parsed leaves the manager
    // empty.
    explicit IndexDefManager(const QString &path);
    IndexDefManager(const IndexDefManager &) = delete;
    IndexDefManager &operator=(const IndexDefManager &) = delete;

    // The definition, or a shared empty one (not valid).
    const IndexDesc &find(const std::string &id) const;
    // The definition after id in id order; the first one for an empty id
    // that has no definition. At the end, for an unknown id and on an empty
    // manager atEnd becomes true and a shared empty definition is returned;
    // otherwise atEnd is not touched.
    const IndexDesc &next(const std::string &id, bool &atEnd) const;
    // The indicators the page offers: the order list of "indexs_order" (or
    // every definition in id order when it lists none) filtered by
    // isIndexForPage; ids without a definition are skipped.
    std::vector<std::string> indexOrder(int pageId) const;
    // The definitions as a definition file, in id order. Nothing writes
    // the file; this is its form for tools and tests.
    QByteArray save() const;

    std::size_t size() const { return m_descs.size(); }

private:
    // Parses into a new table and takes it only when complete; a failure
    // is logged and the table stays as it was.
    bool load(const QString &path);
    static void readDocument(const QDomDocument &document, std::map<std::string, IndexDesc> &descs);

    std::map<std::string, IndexDesc> m_descs;
};

} // namespace manager
} // namespace canvas
