// The browse column definitions file (conf/browse_desc_qt.xml, or the copy
// the server sends): any XML text through the column reader and the
// registry built over it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QDomDocument>
#include <QString>

#include "FuzzInput.h"
#include "canvas/grid/BrowseDefManager.h"
#include "canvas/manager/SelectItem.h"

namespace {

using canvas::grid::BrowseDefManager;
using canvas::manager::BrowseColumnDesc;

void check(const QDomDocument &document)
{
    const std::vector<BrowseColumnDesc> columns = BrowseDefManager::readColumns(document);
    for (const BrowseColumnDesc &desc : columns) {
        // Every column has an expression slot, and its request sources when it has data.
        if (desc.exprs.empty())
            std::abort();
        if (!desc.data.empty() && desc.dataindex.empty())
            std::abort();
        QString text;
        desc.formatter(1.5, text, desc.digital);
        desc.requestColumns();
    }
    const BrowseDefManager manager(&document);
    // The money column is always the built-in one; every id finds its own column.
    const BrowseColumnDesc &money = manager.getColumn(6);
    if (money.name != "资金" || money.width != 95 || money.requestcol != 6)
        std::abort();
    for (const auto &entry : manager.columns()) {
        if (manager.getColumn(entry.first).id != entry.first)
            std::abort();
    }
    std::vector<int> ids;
    for (const auto &entry : manager.columns())
        ids.push_back(entry.first);
    if (manager.buildSelectTree(ids)->children.size() != ids.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool silenced = (kxfuzz::silenceLogging(), true);
    (void)silenced;
    kxfuzz::FuzzInput input(data, size);
    const std::vector<unsigned char> rest = input.rest();
    const QByteArray bytes(reinterpret_cast<const char *>(rest.data()), static_cast<int>(rest.size()));
    QDomDocument document;
    if (!document.setContent(bytes))
        return 0;
    check(document);
    return 0;
}
