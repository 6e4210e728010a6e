/*
 * Keeps the grid's column definitions in one map by id, where a later insert replaces an earlier
 * one. The constructor depends on that order: built-in columns first, then the document's, then
 * column 6, so a document can replace any built-in column but 6. instance() runs this once, from
 * the user's file or the shipped one. Lookups and the selection tree then go by id, and an unknown
 * id resolves to a shared default.
 */
#include "canvas/grid/BrowseDefManager.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QStringList>

#include "canvas/manager/SelectItem.h"
#include "ui/manager/PathManager.h"

namespace canvas {
namespace grid {

using manager::BrowseColumnDesc;

namespace {

const BrowseColumnDesc &defaultColumn()
{
    static const BrowseColumnDesc desc(-1, std::string(), 80, 0x82, -1);
    return desc;
}

// The user's copy that the server fills, else the file shipped with the
// client, so that a session the server sent none still has its columns.
QDomDocument loadBrowseDocument(bool &loaded)
{
    ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
    QDomDocument document;
    loaded = ui::manager::PathManager::loadXml(paths.browseDescPath(), document);
    // A root given on the command line rules the shipped file out; if loading fails there, only
    // the built-in columns remain.
    if (!loaded && !paths.rootFromCommandLine()) {
        document = QDomDocument();
        loaded = ui::manager::PathManager::loadXml(BrowseDefManager::shippedPath(), document);
    }
    return document;
}

} // namespace

BrowseDefManager &BrowseDefManager::instance()
{
    // Loading happens inside the static's initializer, so the file is read once and later edits to
    // it are not seen. The paths must be settled before the first call.
    static BrowseDefManager manager = [] {
        bool loaded = false;
        const QDomDocument document = loadBrowseDocument(loaded);
        return BrowseDefManager(loaded ? &document : nullptr);
    }();
    return manager;
}

BrowseDefManager::BrowseDefManager(const QDomDocument *document)
{
    insert(BrowseColumnDesc(0, "序号", 40, 0x81, -1));
    insert(BrowseColumnDesc(4, "代码", 82, 0x84, 12));
    insert(BrowseColumnDesc(3, "代码", 72, 0x82, -1));
    insert(BrowseColumnDesc(5, "名称", 82, 0x82, -1));
    BrowseColumnDesc price(1, "价格", 66, 0x82, 1);
    // The ids of the two columns inserted next; both carry this column's id, 1, as their
    // requestcol.
    price.linked = {2, 7};
    price.data = {{1, 1, 0, -1}, {20001, 1, 0, -1}};
    price.dataindex = {{2, 1, 0, -1}, {20001, 1, 0, -1}};
    price.exprs = {std::string(), std::string()};
    price.fields = {{{0, 0}}, {{0, 1}}};
    price.requestcol = 1;
    insert(price);
    BrowseColumnDesc change(2, "涨跌幅", 78, 0x82, 3);
    change.requestcol = 1;
    insert(change);
    BrowseColumnDesc rate(7, "涨跌幅", 78, 0x82, 2);
    rate.requestcol = 1;
    insert(rate);
    if (document) {
        for (const BrowseColumnDesc &desc : readColumns(*document))
            insert(desc);
    }
    // Inserted after the document's columns, so a definition with id 6 there is replaced.
    BrowseColumnDesc money(6, "资金", 95, 0x82, 1);
    money.data = {{99, 1, 0, -1}};
    money.exprs = {std::string()};
    money.fields = {{{0, 0}}};
    money.requestcol = 6;
    insert(money);
}

std::vector<BrowseColumnDesc> BrowseDefManager::readColumns(const QDomDocument &document)
{
    std::vector<BrowseColumnDesc> columns;
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("browse"));
    for (int i = 0; i < elements.count(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        BrowseColumnDesc desc(-1, std::string(), 80, 0x82, -1);
        desc.fromXml(element);
        // The shared attribute reader turns a width that is no number into
        // 0, which would hide the column: it keeps the default instead.
        const QString width = element.attribute(QStringLiteral("width"));
        // toInt is called only for ok, since fromXml has already set the width. "0x50" passes as
        // hexadecimal and "66" as decimal; "wide" fails both and gives 80. Without the attribute,
        // the width stays as fromXml left it.
        if (element.hasAttribute(QStringLiteral("width"))) {
            bool ok = false;
            if (width.contains(QLatin1Char('x'), Qt::CaseInsensitive))
                width.toInt(&ok, 16);
            if (!ok)
                width.toInt(&ok, 10);
            if (!ok)
                desc.width = 80;
        }
        columns.push_back(desc);
    }
    return columns;
}

QString BrowseDefManager::shippedPath()
{
    QString root = ui::manager::PathManager::getInstance().rootPath();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + QStringLiteral("conf/browse_desc_qt.xml");
}

// The result refers into the map: inserting the same id again destroys that column, so do not keep
// the reference across inserts.
const BrowseColumnDesc &BrowseDefManager::getColumn(int columnId) const
{
    const auto it = m_columns.find(columnId);
    return it == m_columns.end() ? defaultColumn() : it->second;
}

void BrowseDefManager::insert(const BrowseColumnDesc &desc)
{
    // emplace would keep an existing entry, so the old one has to go first.
    m_columns.erase(desc.id);
    m_columns.emplace(desc.id, desc);
}

QString BrowseDefManager::makeKey(int columnId, const QString &prefix)
{
    return QStringLiteral("%1_%2").arg(prefix).arg(columnId);
}

// Undoes makeKey: "main_12" with prefix "main" gives {true, 12}. Exactly two pieces are accepted,
// so a prefix that contains an underscore never matches.
std::pair<bool, int> BrowseDefManager::parseKey(const QString &text, const QString &prefix)
{
    const QStringList pieces = text.split(QLatin1Char('_'));
    if (pieces.size() != 2 || pieces.at(0) != prefix)
        return {false, 0};
    return {true, pieces.at(1).toInt()};
}

bool BrowseDefManager::isMovableColumn(int columnId)
{
    return columnId != 0 && columnId != 3 && columnId != 4 && columnId != 5;
}

std::shared_ptr<SelectItem> BrowseDefManager::buildSelectTree(const std::vector<int> &columnIds) const
{
    auto root = std::make_shared<SelectItem>(QString(), std::string());
    for (int id : columnIds) {
        // An unknown id still gets a node, with the default column's name but its own id as key.
        auto child
            = std::make_shared<SelectItem>(QString::fromStdString(getColumn(id).name), std::to_string(id));
        child->setSize(167, 167);
        root->addChild(child);
    }
    return root;
}

} // namespace grid
} // namespace canvas
