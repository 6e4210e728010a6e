/*
 * Keeps the user's sectors in a map by name, loads and saves them as XML, and passes watch-list
 * changes on to a server. addStock() and removeStock() do the editing and send the announcements;
 * subscribeStock() and unsubscribeStock() post to the server and then call them with the watch
 * list's name. A counter shared by the whole process links loading to editing: load() raises it to
 * the numbers it reads, so that addStock() can number a new sector above them. Edits stay in
 * memory until save() runs.
 */
#include "ui/manager/KxConfigSelfSector.h"

#include <QDomDocument>

#include "kxlib/KxLogger.h"
#include "ui/manager/ConfigFiles.h"
#include "ui/manager/GeneralUtils.h"
#include "ui/manager/IBlogDataPoster.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"

namespace ui {
namespace manager {

namespace {

const char kFileName[] = "self_sector.xml";
constexpr int32_t kFirstCounter = 50000;
// The number of a code is its last five characters.
constexpr int kNumberDigits = 5;
constexpr int kFixedCodeLength = 6;

// Shared by every instance for the life of the process; GUI thread only.
int32_t g_counter = kFirstCounter;

// Only ever moves the counter up, so reading a file with lower numbers cannot make addStock() hand
// out a number a second time.
void raiseCounter(int32_t value)
{
    if (value > g_counter)
        g_counter = value;
}

} // namespace

KxConfigSelfSector::KxConfigSelfSector(UserContext *userContext, KxMsgCenterMgr *msgCenter)
    : m_userContext(userContext)
    , m_msgCenter(msgCenter)
    , m_blogPoster(nullptr)
{
    setFlags(ConfigReloadForUser | ConfigSaveForUser);
}

KxConfigSelfSector::~KxConfigSelfSector() = default;

int32_t KxConfigSelfSector::selfSectorCounter()
{
    return g_counter;
}

QString KxConfigSelfSector::watchListName()
{
    return QStringLiteral("我的关注");
}

bool KxConfigSelfSector::load()
{
    const QString path = userRamFile(m_userContext, kFileName);
    QDomDocument document;
    if (path.isEmpty() || !readConfigDocument(path, document))
        return false;
    const QDomElement root = document.firstChildElement(QStringLiteral("sectors"));
    if (root.isNull())
        return true;

    // The old sectors go only once a root element has been found; the returns above leave them in
    // place.
    m_sectors.clear();
    for (QDomElement element = root.firstChildElement(QStringLiteral("sector")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("sector"))) {
        SelfSector sector;
        sector.code = element.attribute(QStringLiteral("code"));
        sector.name = element.attribute(QStringLiteral("name"));
        // A code is refused only when both tests fail: six characters pass whatever the first one
        // is, and any other length passes with a leading "S". "S1" is kept, "AB" and an empty code
        // are skipped, and a skipped sector does not touch the counter.
        if (sector.code.size() != kFixedCodeLength && !sector.code.startsWith(QLatin1Char('S')))
            continue;
        // For "S50007" the last five characters give 50007, so the next sector made here becomes
        // S50008. Text that is no number gives 0, which raiseCounter() ignores.
        raiseCounter(sector.code.right(kNumberDigits).toInt());
        for (QDomElement stock = element.firstChildElement(QStringLiteral("stock")); !stock.isNull();
             stock = stock.nextSiblingElement(QStringLiteral("stock")))
            sector.stocks.append(StockEntry(stock.attribute(QStringLiteral("market")),
                                            stock.attribute(QStringLiteral("code"))));
        // The name is the key, so of two sectors with one name in the file the later one stays.
        m_sectors.insert(sector.name, sector);
    }
    return true;
}

bool KxConfigSelfSector::save()
{
    const QString path = userRamFile(m_userContext, kFileName);
    if (path.isEmpty())
        return false;
    ConfigXmlWriter writer;
    QXmlStreamWriter &xml = writer.xml();
    xml.writeStartElement(QStringLiteral("sectors"));
    // The map is sorted by key, so sectors are written in the order of their names, not in the
    // order they were made or read.
    for (const SelfSector &sector : m_sectors) {
        xml.writeStartElement(QStringLiteral("sector"));
        xml.writeAttribute(QStringLiteral("code"), sector.code);
        xml.writeAttribute(QStringLiteral("name"), sector.name);
        for (const StockEntry &stock : sector.stocks) {
            xml.writeStartElement(QStringLiteral("stock"));
            xml.writeAttribute(QStringLiteral("market"), stock.market);
            xml.writeAttribute(QStringLiteral("code"), stock.code);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return writeConfigFile(path, writer.finish());
}

void KxConfigSelfSector::resetForUser()
{
    // The counter is left alone, so sectors made for the next user go on from the numbers already
    // used.
    m_sectors.clear();
}

// The pointer reaches into m_sectors, so it must not be kept across a load(), a resetForUser() or
// the removal of the sector. Changes made through it bypass the limit and the announcements of
// addStock().
QVector<StockEntry> *KxConfigSelfSector::getStocks(const QString &name)
{
    const auto sector = m_sectors.find(name);
    return sector == m_sectors.end() ? nullptr : &sector->stocks;
}

bool KxConfigSelfSector::addStock(const QString &sectorName, const StockEntry &stock)
{
    const auto existing = m_sectors.find(sectorName);
    if (existing != m_sectors.end()) {
        // Tested before the limit, so adding a listed stock again neither pushes out the oldest
        // one nor moves the stock to the end.
        if (existing->stocks.contains(stock))
            return false;
        // New stocks go to the end, so the first is the oldest: with 30 listed, one goes and the
        // new one makes it 30 again.
        if (existing->stocks.size() >= kMaxStocks)
            existing->stocks.removeFirst();
        existing->stocks.append(stock);
    } else {
        SelfSector sector;
        // Counted up before use: with the counter still at 50000 the first sector made gets
        // S50001.
        sector.code = QLatin1Char('S') + QString::number(++g_counter);
        sector.name = sectorName;
        sector.stocks.append(stock);
        m_sectors.insert(sectorName, sector);
    }
    announce(pubdef::SELFSECTOR_ADDED, sectorName);
    return true;
}

bool KxConfigSelfSector::removeStock(const QString &sectorName, const StockEntry &stock)
{
    const auto sector = m_sectors.find(sectorName);
    if (sector == m_sectors.end())
        return true;
    // Every copy goes: a sector read from a file may hold a stock twice.
    for (int i = 0; i < sector->stocks.size();) {
        // The index moves on only when nothing was removed, because remove() shifts the next stock
        // into place i. Removing A from A, A, B looks at index 0 three times and announces twice.
        if (sector->stocks.at(i) == stock) {
            sector->stocks.remove(i);
            announce(pubdef::SELFSECTOR_REMOVED, QString());
        } else {
            ++i;
        }
    }
    return true;
}

bool KxConfigSelfSector::subscribeStock(const StockEntry &stock)
{
    // The server is told first, also when the stock is already listed here.
    post("/subscribe_stock?stock_val=", stock);
    return addStock(watchListName(), stock);
}

bool KxConfigSelfSector::unsubscribeStock(const StockEntry &stock)
{
    // Posted whether or not the stock is in the watch list. The result below is the local one and
    // says nothing about the server.
    post("/unsubscribe_stock?stock_val=", stock);
    return removeStock(watchListName(), stock);
}

void KxConfigSelfSector::announce(int32_t secondId, const QString &text)
{
    if (!m_msgCenter)
        return;
    // The message lives in this stack frame, so the pointer is good only until sendMsg() returns
    // and must not be kept by a receiver.
    pubdef::MsgCenterBaseData message(pubdef::MSG_SELFSECTOR, secondId, this, 0, 0, text, 0);
    m_msgCenter->sendMsg(&message);
}

void KxConfigSelfSector::post(const char *command, const StockEntry &stock)
{
    if (!m_blogPoster) {
        client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_DEBUG,
                                                  "No micro-blog poster: the watch-list change stays local");
        return;
    }
    // Encoded, so a code read from a file cannot add query items of its own.
    const QByteArray value = utils::percentEncode(stock.market + stock.code, "GBK");
    // The id is dropped on return: no answer is matched to this call, and the local list changes
    // whatever the server replies.
    int requestId = 0;
    m_blogPoster->postData(QLatin1String(command) + QString::fromLatin1(value), QString(), &requestId);
}

} // namespace manager
} // namespace ui
