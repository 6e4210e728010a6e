#pragma once

#include <QVector>

#include "ui/manager/KxConfigBase.h"
#include "ui/manager/StockEntry.h"

namespace ui {
namespace manager {

class UserContext;

// The user's "last_switch_stock.xml": the stock and the index shown last and
// the indices of the status bar, with built-in defaults.
class KxConfigLastSwitchStock : public virtual KxConfigBase
{
public:
    explicit KxConfigLastSwitchStock(UserContext *userContext);
    ~KxConfigLastSwitchStock() override;

    // False when the file cannot be parsed. Nothing is cleared: each status
    // entry read pushes out the oldest, so the list keeps its length.
    bool load() override;
    // The write's result.
    bool save() override;
    // The built-in defaults.
    void resetForUser() override;

    StockEntry getStock() const { return m_stock; }
    StockEntry getIndex() const { return m_index; }
    QVector<StockEntry> getStatusList() const { return m_statusList; }
    void setStock(const StockEntry &stock) { m_stock = stock; }
    void setIndex(const StockEntry &index) { m_index = index; }
    void setStatusList(const QVector<StockEntry> &list) { m_statusList = list; }

private:
    void readStatus(const QString &text);

    UserContext *m_userContext;
    StockEntry m_stock;
    StockEntry m_index;
    QVector<StockEntry> m_statusList;
};

} // namespace manager
} // namespace ui
