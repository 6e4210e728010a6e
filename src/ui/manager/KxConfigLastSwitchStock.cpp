/*
 * Keeps the stock, the index and the status bar entries in memory and moves them between there and
 * the user's XML file. The constructor puts the built-in values in place, and a load then
 * overwrites only what the file contains. The status entries travel as one text, with "-" between
 * the parts of an entry and ";" after each entry, so the reading and the writing code must agree
 * on these two characters.
 */
#include "ui/manager/KxConfigLastSwitchStock.h"

#include <QDomDocument>
#include <QStringList>

#include "ui/manager/ConfigFiles.h"
#include "ui/manager/VersionInfo.h"

namespace ui {
namespace manager {

namespace {

const char kFileName[] = "last_switch_stock.xml";

// An element that lacks one of the attributes sets that part to an empty string; the entry's name
// is not touched.
void readMarketAndCode(const QDomElement &element, StockEntry &entry)
{
    entry.market = element.attribute(QStringLiteral("market"));
    entry.code = element.attribute(QStringLiteral("code"));
}

void writeMarketAndCode(QXmlStreamWriter &xml, const QString &tag, const StockEntry &entry)
{
    xml.writeStartElement(tag);
    xml.writeAttribute(QStringLiteral("market"), entry.market);
    xml.writeAttribute(QStringLiteral("code"), entry.code);
    xml.writeEndElement();
}

} // namespace

KxConfigLastSwitchStock::KxConfigLastSwitchStock(UserContext *userContext)
    : m_userContext(userContext)
{
    // Gives the getters usable values before the first load, and also when the user has no file
    // yet.
    resetForUser();
    setFlags(ConfigReloadForUser | ConfigSaveForUser);
}

// Also sets the length of the status list to four, which readStatus then keeps.
void KxConfigLastSwitchStock::resetForUser()
{
    m_stock = StockEntry(QStringLiteral("SH"), QStringLiteral("600000"));
    m_index = StockEntry(QStringLiteral("SH"), QStringLiteral("000001"));
    m_statusList = {StockEntry(QStringLiteral("SH"), QStringLiteral("000001"), QStringLiteral("上证指数")),
                    StockEntry(QStringLiteral("SZ"), QStringLiteral("399001"), QStringLiteral("深证成指")),
                    StockEntry(QStringLiteral("SH"), QStringLiteral("000300"), QStringLiteral("沪深300")),
                    StockEntry(QStringLiteral("SZ"), QStringLiteral("399006"), QStringLiteral("创业板指"))};
}

KxConfigLastSwitchStock::~KxConfigLastSwitchStock() = default;

bool KxConfigLastSwitchStock::load()
{
    const QString path = userRamFile(m_userContext, kFileName);
    QDomDocument document;
    // Both early failures leave the current content as it is. A document that parses but has no
    // "switch" root counts as success below and changes nothing either.
    if (path.isEmpty() || !readConfigDocument(path, document))
        return false;
    const QDomElement root = document.firstChildElement(QStringLiteral("switch"));
    if (root.isNull())
        return true;
    for (QDomElement element = root.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        // The names of the stock and the index are not stored; they stay.
        if (element.tagName() == QLatin1String("index"))
            readMarketAndCode(element, m_index);
        else if (element.tagName() == QLatin1String("stock"))
            readMarketAndCode(element, m_stock);
        else if (element.tagName() == QLatin1String("status"))
            readStatus(element.text());
    }
    return true;
}

void KxConfigLastSwitchStock::readStatus(const QString &text)
{
    // "SH-000001-上证指数;SZ-399001-深证成指;": a piece that is not exactly
    // market, code and name (the empty one after the last ";", a name with a
    // "-") is skipped.
    // A list emptied by setStatusList has no oldest entry to push out: the
    // file's entries fill it.
    const bool filling = m_statusList.isEmpty();
    // With the four defaults in place, a text of two valid entries drops the first two defaults
    // and leaves the last two followed by the new ones. Four valid entries replace the whole list
    // in file order.
    const QStringList pieces = text.split(QLatin1Char(';'));
    for (const QString &piece : pieces) {
        const QStringList parts = piece.split(QLatin1Char('-'));
        if (parts.size() != 3)
            continue;
        // Each removal is followed by an append, so a list that was not empty at the start never
        // runs empty here.
        if (!filling)
            m_statusList.removeFirst();
        m_statusList.append(StockEntry(parts.at(0), parts.at(1), parts.at(2)));
    }
}

// Writes the current values under the element names that load looks for. The version attribute is
// written but not checked on loading.
bool KxConfigLastSwitchStock::save()
{
    const QString path = userRamFile(m_userContext, kFileName);
    if (path.isEmpty())
        return false;
    ConfigXmlWriter writer;
    QXmlStreamWriter &xml = writer.xml();
    xml.writeStartElement(QStringLiteral("switch"));
    xml.writeAttribute(QStringLiteral("version"), utils::getClientVersion());
    writeMarketAndCode(xml, QStringLiteral("index"), m_index);
    writeMarketAndCode(xml, QStringLiteral("stock"), m_stock);
    QString status;
    // Each entry ends with ";", the last one too, which is why readStatus meets an empty last
    // piece.
    for (const StockEntry &entry : m_statusList)
        status += entry.market + QLatin1Char('-') + entry.code + QLatin1Char('-') + entry.name
            + QLatin1Char(';');
    xml.writeTextElement(QStringLiteral("status"), status);
    xml.writeEndElement();
    return writeConfigFile(path, writer.finish());
}

} // namespace manager
} // namespace ui
