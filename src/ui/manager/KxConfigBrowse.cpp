/*
 * Loads a user's browse lists from three XML files into maps and writes two of them back. Column
 * definitions go into a map by id first, and each column group then copies the definitions it
 * names, so the order of reading matters. Groups are kept by category tag and subcategory tag,
 * sector items by category tag, and a load empties these maps before it fills them. A group
 * remembers which file it came from, and saving uses that mark to choose what to write. A missing
 * or unreadable file adds nothing and is not reported by the load.
 */
#include "ui/manager/KxConfigBrowse.h"

#include <QDomDocument>

#include "ui/manager/ConfigFiles.h"

namespace ui {
namespace manager {

namespace {

const char kColumnFile[] = "column_desc.xml";
const char kColumnGroupFile[] = "column_group_desc.xml";
const char kSectorFile[] = "sector_desc.xml";
const char kColumnRoot[] = "columndesc";
const char kColumnMetaElement[] = "columnmeta";
const char kSectorRoot[] = "sectordesc";

// Walks the document's own children because the XML declaration and comments can stand there
// beside the root. When no node has the name, the null element returned has no children, so the
// callers' loops simply do not run.
QDomElement topLevelElement(const QDomDocument &document, const char *name)
{
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.nodeName() == QLatin1String(name))
            return node.toElement();
    }
    return QDomElement();
}

// "r,g,b,a" with each part 0 to 255; anything else leaves the default.
void readColour(const QString &text, QColor &colour)
{
    // A missing attribute arrives as an empty text, which splits into one part and so keeps the
    // default.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return;
    // The parts are collected first and the colour is set only once all four have passed, so
    // "255,0,300,255" changes nothing rather than half of the colour.
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok || values[i] < 0 || values[i] > 255)
            return;
    }
    colour = QColor(values[0], values[1], values[2], values[3]);
}

// Builds one definition from an element: settings from the attributes, data fields from the text.
// The defaults passed here, such as width 75 and precision 2, match those in ColumnMeta and must
// stay in step with them.
ColumnMeta readColumnMeta(const QDomElement &element)
{
    ColumnMeta meta;
    meta.id = intAttribute(element, QStringLiteral("id"));
    meta.option = flagAttribute(element, QStringLiteral("option"));
    meta.lock = flagAttribute(element, QStringLiteral("lock"));
    meta.width = intAttribute(element, QStringLiteral("width"), 75);
    meta.sort = intAttribute(element, QStringLiteral("sort"), 0);
    meta.diffAddSub = flagAttribute(element, QStringLiteral("diffaddsub"));
    meta.precision = intAttribute(element, QStringLiteral("precision"), 2);
    meta.name = element.attribute(QStringLiteral("name"));
    meta.format = element.attribute(QStringLiteral("format"));
    meta.expr = element.attribute(QStringLiteral("expr"));
    // Three cases: without "diffaddsub" the expression is "0" even if one is given; with it on and
    // no expression it is "0" too; otherwise the attribute is taken as it stands, which is empty
    // when the flag is off and no expression is given.
    const bool hasExpr = element.hasAttribute(QStringLiteral("diffAddSubExpr"));
    if (!element.hasAttribute(QStringLiteral("diffaddsub")) || (meta.diffAddSub && !hasExpr))
        meta.diffAddSubExpr = QStringLiteral("0");
    else
        meta.diffAddSubExpr = element.attribute(QStringLiteral("diffAddSubExpr"));
    readColour(element.attribute(QStringLiteral("norcolor")), meta.normalColor);

    // The text lists fields separated by "|", each as meta id, field id and an optional index. For
    // example "1,20|1,21,3" gives the fields (1, 20, -1) and (1, 21, 3). A piece with fewer than
    // two numbers, such as the single empty piece of an empty text, is skipped.
    const QStringList pieces = element.text().split(QLatin1Char('|'));
    for (const QString &piece : pieces) {
        const QStringList numbers = piece.split(QLatin1Char(','));
        if (numbers.size() < 2)
            continue;
        ColumnField field;
        field.metaId = intText(numbers.at(0));
        field.fieldId = intText(numbers.at(1));
        field.index = numbers.size() > 2 ? intText(numbers.at(2)) : -1;
        meta.fields.append(field);
        // The request list grows in step with the fields, so entry i of one belongs to entry i of
        // the other; the index is not part of a request.
        meta.request.append(ColumnRequestItem {field.metaId, field.fieldId, true});
    }
    return meta;
}

// Resolves a group's column ids against the definitions read so far. The metas map has to be
// filled before this runs, since an id it lacks is left out of the group.
ColumnGroup readColumnGroup(const QDomElement &element, const QMap<int32_t, ColumnMeta> &metas,
                            bool groupFile)
{
    ColumnGroup group;
    group.tag = element.tagName();
    group.id = intAttribute(element, QStringLiteral("id"));
    group.name = element.attribute(QStringLiteral("name"));
    group.fromGroupFile = groupFile;
    // The default of -1 means no sort column, as only ids above 0 are compared below.
    const int32_t sortColumn = intAttribute(element, QStringLiteral("sortcol"), -1);
    const QString sortDirection = element.attribute(QStringLiteral("sortdir"));

    // With definitions for 12 and 15 only, "12:L|15|7" gives column 12 locked, then column 15, and
    // drops 7. The order of the text is the order of the columns.
    const QStringList pieces = element.text().split(QLatin1Char('|'));
    for (const QString &piece : pieces) {
        const QStringList parts = piece.split(QLatin1Char(':'));
        const int32_t id = intText(parts.at(0));
        const auto meta = metas.constFind(id);
        if (id == 0 || meta == metas.cend())
            continue;
        // Works on a copy, so that the sort and lock of this group do not reach the shared
        // definition or other groups showing the same column.
        ColumnMeta column = *meta;
        // Only the group's sort column is overridden here, and a direction other than "desc" or
        // "asc" clears its sort. The other columns keep the sort of their definition.
        if (sortColumn > 0 && sortColumn == id) {
            if (sortDirection == QLatin1String("desc"))
                column.sort = 2;
            else if (sortDirection == QLatin1String("asc"))
                column.sort = 1;
            else
                column.sort = 0;
        }
        // The mark can only add a lock: a column locked by its definition stays locked without
        // ":L".
        if (parts.size() > 1 && parts.at(1) == QLatin1String("L"))
            column.lock = true;
        group.columns.append(column);
    }
    return group;
}

// The fallbacks for group and sector equal the defaults in SectorDescItem. An item without text
// gets a stock list holding one empty string, which joins back to an empty text on saving.
SectorDescItem readSectorItem(const QDomElement &element)
{
    SectorDescItem item;
    item.id = intAttribute(element, QStringLiteral("id"));
    item.type = intAttribute(element, QStringLiteral("type"));
    item.name = element.attribute(QStringLiteral("name"));
    item.group = element.attribute(QStringLiteral("group"), QStringLiteral("stock"));
    item.sector = element.attribute(QStringLiteral("sector"), QStringLiteral("system"));
    item.stocks = element.text().split(QLatin1Char('|'));
    return item;
}

// The counterpart of readColumnGroup: ids joined by "|", with ":L" after the locked ones, and the
// sort column as attributes.
void writeColumnGroup(QXmlStreamWriter &xml, const ColumnGroup &group)
{
    xml.writeStartElement(group.tag);
    xml.writeAttribute(QStringLiteral("id"), QString::number(group.id));
    xml.writeAttribute(QStringLiteral("name"), group.name);
    // A later sorted column replaces an earlier one's attributes.
    const ColumnMeta *sorted = nullptr;
    // The pieces are collected before anything is written as text, because the stream writer
    // accepts attributes only directly after the start of the element, and the sort column is
    // known only after the loop.
    QStringList pieces;
    for (const ColumnMeta &column : group.columns) {
        pieces.append(column.lock ? QString::number(column.id) + QLatin1String(":L")
                                  : QString::number(column.id));
        if (column.sort == 1 || column.sort == 2)
            sorted = &column;
    }
    if (sorted) {
        xml.writeAttribute(QStringLiteral("sortcol"), QString::number(sorted->id));
        xml.writeAttribute(QStringLiteral("sortdir"),
                           sorted->sort == 1 ? QStringLiteral("asc") : QStringLiteral("desc"));
    }
    xml.writeCharacters(pieces.join(QLatin1Char('|')));
    xml.writeEndElement();
}

} // namespace

// Replaces the default load at start-up with a load when the user changes and a save for the user.
// The context is kept as a plain pointer and used by later loads and saves, so it has to outlive
// them.
KxConfigBrowse::KxConfigBrowse(UserContext *userContext)
    : m_userContext(userContext)
{
    setFlags(ConfigReloadForUser | ConfigSaveForUser);
}

KxConfigBrowse::~KxConfigBrowse() = default;

// The maps must be emptied first, because groups and sector items are appended: a second load
// would otherwise double them.
bool KxConfigBrowse::load()
{
    m_columnMetas.clear();
    m_columnGroups.clear();
    m_sectorItems.clear();
    // Groups look their columns up as they are read: the definitions stand
    // in "column_desc.xml" or earlier in the same file.
    readColumnFile(kColumnFile, false);
    readColumnFile(kColumnGroupFile, true);
    readSectorFile();
    return true;
}

// Serves both column files, as they share one layout: below the root stand definition blocks and
// categories, a category holds subcategories, and these hold the groups. The flag groupFile only
// marks where the groups came from.
void KxConfigBrowse::readColumnFile(const char *fileName, bool groupFile)
{
    const QString path = userRamFile(m_userContext, fileName);
    QDomDocument document;
    if (path.isEmpty() || !readConfigDocument(path, document))
        return;
    const QDomElement root = topLevelElement(document, kColumnRoot);
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String(kColumnMetaElement)) {
            for (QDomElement meta = child.firstChildElement(); !meta.isNull();
                 meta = meta.nextSiblingElement()) {
                // A later definition with the same id replaces the earlier one, but groups already
                // read keep the copy they took.
                const ColumnMeta column = readColumnMeta(meta);
                m_columnMetas.insert(column.id, column);
            }
            continue;
        }
        for (QDomElement subcategory = child.firstChildElement(); !subcategory.isNull();
             subcategory = subcategory.nextSiblingElement()) {
            // The map entries come into being with the first group, so a category or subcategory
            // without groups leaves no trace in the map.
            for (QDomElement group = subcategory.firstChildElement(); !group.isNull();
                 group = group.nextSiblingElement())
                m_columnGroups[child.tagName()][subcategory.tagName()].append(
                    readColumnGroup(group, m_columnMetas, groupFile));
        }
    }
}

// Only "item" elements are read, and a category without them gets no map entry, so it is not
// written back either.
void KxConfigBrowse::readSectorFile()
{
    const QString path = userRamFile(m_userContext, kSectorFile);
    QDomDocument document;
    if (path.isEmpty() || !readConfigDocument(path, document))
        return;
    const QDomElement root = topLevelElement(document, kSectorRoot);
    for (QDomElement category = root.firstChildElement(); !category.isNull();
         category = category.nextSiblingElement()) {
        for (QDomElement item = category.firstChildElement(QStringLiteral("item")); !item.isNull();
             item = item.nextSiblingElement(QStringLiteral("item")))
            m_sectorItems[category.tagName()].append(readSectorItem(item));
    }
}

// Opens the category and subcategory elements only when a group to be written turns up. If a
// category holds nothing but groups of "column_desc.xml", no empty element is left behind for it.
QByteArray KxConfigBrowse::columnGroupBytes() const
{
    ConfigXmlWriter writer;
    QXmlStreamWriter &xml = writer.xml();
    xml.writeStartElement(QLatin1String(kColumnRoot));
    // The map runs in key order, so categories and subcategories are written sorted by tag,
    // whatever their order in the file read. Groups within a subcategory keep their order.
    for (auto category = m_columnGroups.cbegin(); category != m_columnGroups.cend(); ++category) {
        bool categoryOpen = false;
        for (auto subcategory = category->cbegin(); subcategory != category->cend(); ++subcategory) {
            bool subcategoryOpen = false;
            for (const ColumnGroup &group : subcategory.value()) {
                // The groups of "column_desc.xml" are read from there at
                // every load; written here too they would come twice.
                if (!group.fromGroupFile)
                    continue;
                if (!categoryOpen) {
                    xml.writeStartElement(category.key());
                    categoryOpen = true;
                }
                if (!subcategoryOpen) {
                    xml.writeStartElement(subcategory.key());
                    subcategoryOpen = true;
                }
                writeColumnGroup(xml, group);
            }
            // The end elements depend on the same flags as the start elements, which keeps the
            // nesting balanced.
            if (subcategoryOpen)
                xml.writeEndElement();
        }
        if (categoryOpen)
            xml.writeEndElement();
    }
    xml.writeEndElement();
    return writer.finish();
}

// Writes each sector item, as there is one source file and so no mark to check. The attributes
// come before the stock text, as the stream writer requires.
QByteArray KxConfigBrowse::sectorBytes() const
{
    ConfigXmlWriter writer;
    QXmlStreamWriter &xml = writer.xml();
    xml.writeStartElement(QLatin1String(kSectorRoot));
    for (auto category = m_sectorItems.cbegin(); category != m_sectorItems.cend(); ++category) {
        xml.writeStartElement(category.key());
        for (const SectorDescItem &item : category.value()) {
            xml.writeStartElement(QStringLiteral("item"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(item.id));
            xml.writeAttribute(QStringLiteral("name"), item.name);
            xml.writeAttribute(QStringLiteral("type"), QString::number(item.type));
            xml.writeAttribute(QStringLiteral("group"), item.group);
            xml.writeAttribute(QStringLiteral("sector"), item.sector);
            xml.writeCharacters(item.stocks.join(QLatin1Char('|')));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return writer.finish();
}

// Both paths are found before anything is written, so without one of them neither file is touched.
bool KxConfigBrowse::save()
{
    const QString groupPath = userRamFile(m_userContext, kColumnGroupFile);
    const QString sectorPath = userRamFile(m_userContext, kSectorFile);
    if (groupPath.isEmpty() || sectorPath.isEmpty())
        return false;
    // The results are held separately so that the sector file is still written when the group file
    // fails.
    const bool groupsWritten = writeConfigFile(groupPath, columnGroupBytes());
    const bool sectorsWritten = writeConfigFile(sectorPath, sectorBytes());
    return groupsWritten && sectorsWritten;
}

} // namespace manager
} // namespace ui
