#pragma once

#include <cstdint>

#include <QMap>
#include <QString>
#include <QVector>

#include "ui/manager/KxConfigBase.h"
#include "ui/manager/StockEntry.h"

namespace ui {
namespace manager {

class IBlogDataPoster;
class KxMsgCenterMgr;
class UserContext;

// One of the user's own sectors; the name is its key.
struct SelfSector
{
    // "S" and a number, such as S50001.
    QString code;
    QString name;
    QVector<StockEntry> stocks;
};

// The user's own sectors in "self_sector.xml", among them the watch list
// "我的关注", and the operations on them. Every change is announced on the
// message centre (MSG_SELFSECTOR).
class KxConfigSelfSector : public virtual KxConfigBase
{
public:
    // addStock keeps at most this many stocks, dropping the oldest.
    static constexpr int kMaxStocks = 30;

    // msgCenter may be null: changes are then not announced.
    KxConfigSelfSector(UserContext *userContext, KxMsgCenterMgr *msgCenter);
    ~KxConfigSelfSector() override;

    // The watch list's server side; until one is set, subscriptions change
    // only the local list.
    void setBlogPoster(IBlogDataPoster *poster) { m_blogPoster = poster; }

    // False when the file cannot be parsed; the sectors of the file replace
    // all others.
    bool load() override;
    // The write's result.
    bool save() override;
    // No sectors.
    void resetForUser() override;

    QMap<QString, SelfSector> &getSectors() { return m_sectors; }
    // Null when there is no sector of that name.
    QVector<StockEntry> *getStocks(const QString &name);

    // Creates the sector when needed; false only when the stock is already
    // in it.
    bool addStock(const QString &sectorName, const StockEntry &stock);
    // Always true, also when the sector or the stock is not there.
    bool removeStock(const QString &sectorName, const StockEntry &stock);
    // Tell the server, then change the watch list; the local result.
    bool subscribeStock(const StockEntry &stock);
    bool unsubscribeStock(const StockEntry &stock);

    // The highest sector number seen or made in this process; it only grows.
    static int32_t selfSectorCounter();
    // The name of the watch list.
    static QString watchListName();

private:
    void announce(int32_t secondId, const QString &text);
    void post(const char *command, const StockEntry &stock);

    UserContext *m_userContext;
    KxMsgCenterMgr *m_msgCenter;
    IBlogDataPoster *m_blogPoster;
    QMap<QString, SelfSector> m_sectors;
};

} // namespace manager
} // namespace ui
