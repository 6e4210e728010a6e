#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "canvas/manager/BrowseColumnDesc.h"

class QDomDocument;

namespace canvas {
class SelectItem;

namespace grid {

// The columns the browse grids can show, by column id: a few built in, the
// rest (and replacements) from the browse definitions file. One per process.
class BrowseDefManager
{
public:
    static BrowseDefManager &instance();

    // The built-in columns and those of the document; a null document (no
    // or an unreadable file) leaves the built-in ones.
    explicit BrowseDefManager(const QDomDocument *document);

    // The column, or one shared default (id -1, width 80) when unknown.
    const manager::BrowseColumnDesc &getColumn(int columnId) const;
    void insert(const manager::BrowseColumnDesc &desc);
    const std::map<int, manager::BrowseColumnDesc> &columns() const { return m_columns; }

    static QString makeKey(int columnId, const QString &prefix);
    static std::pair<bool, int> parseKey(const QString &text, const QString &prefix);
    static bool isMovableColumn(int columnId);
    std::shared_ptr<SelectItem> buildSelectTree(const std::vector<int> &columnIds) const;

    // The definitions shipped with the client, under the root.
    static QString shippedPath();

    // Every "browse" element of the document, read as the file's columns are.
    static std::vector<manager::BrowseColumnDesc> readColumns(const QDomDocument &document);

private:
    std::map<int, manager::BrowseColumnDesc> m_columns;
};

} // namespace grid
} // namespace canvas
