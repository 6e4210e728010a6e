#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "canvas/EditCanvas.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/panel/KeySmartEntries.h"
#include "canvas/popview/PopView.h"
#include "ui/manager/IMsgReceive.h"

namespace ui {
namespace manager {
class IKxQuoteDataMgr;
class KxMsgCenterMgr;
} // namespace manager
} // namespace ui

namespace canvas {

class Canvas;

namespace popview {

// The keyboard quick search "键盘精灵": a printable key typed over a page
// opens it with that text; it lists every stock, index, sector, ranking
// command and indicator whose codes, names or name initials hold the typed
// text, and hands the pick to the first registered canvas whose
// execCommand (kind, market, code) takes it, or in pick mode to whoever
// connected sigSelCodeChange. Kept for the life of the process; GUI thread.
class KeySmartMgr : public PopView, public ui::pubdef::IMsgReceive
{
    Q_OBJECT

public:
    static constexpr int kWidth = 312;
    static constexpr int kHeight = 504;

    // Created on first use. Its pop-up and entries (from the data manager's
    // quote services and the sector and indicator managers) are built when
    // it is first opened or asked for them: the main window comes up
    // without the cost of listing every code.
    static KeySmartMgr &getInstance();

    // quotes: where stocks come from (the data manager's when null).
    explicit KeySmartMgr(QWidget *parent = nullptr, ui::manager::IKxQuoteDataMgr *quotes = nullptr);
    ~KeySmartMgr() override;

    // Subscribes, at the front, to the quote status: stocks and indexes are
    // loaded again whenever the connection reaches its working state (a new
    // login or day brings a new code list) and on the code-list message,
    // once built.
    void subscribe(ui::manager::KxMsgCenterMgr *center);
    // The centre subscribed to, while it exists; null otherwise.
    ui::manager::KxMsgCenterMgr *subscribedCenter() const;

    // False, and nothing done, for keys that move or confirm, Space, an
    // empty text and a key that is no printable character.
    bool acceptKey(QWidget *widget, int key, const QString &text);
    void showFor(QWidget *widget, const QString &text, bool sectorsOnly);
    void showForPick(QWidget *widget, const QString &text);
    void registerTarget(bool add, const std::shared_ptr<Canvas> &canvas);
    void setSearchKinds(const std::vector<int> &kinds) { m_searchKinds = kinds; }

    bool recvMsg(ui::pubdef::MsgCenterBaseData *msg) override;
    void setVisible(bool visible) override;

    const KeySmartEntries &entries()
    {
        ensureBuilt();
        return m_entries;
    }
    grid::GridCtrl *list()
    {
        ensureBuilt();
        return m_list.get();
    }
    EditCanvas *input()
    {
        ensureBuilt();
        return m_input;
    }
    bool isBuilt() const { return m_built; }
    bool isPickMode() const { return m_pickMode; }
    std::size_t targetCount() const { return m_targets.size(); }

signals:
    void sigSelCodeChange(int kind, std::string market, std::string code);
    void sigCloseKeySmart();

public slots:
    void slottextChanged(const QString &text);
    void slotLineEditReturned();
    void slotSelectChange(int column, canvas::grid::RowKey key);
    void slotPreKeyDown(uint key, QString text, uint modifiers, bool &handled);
    void slotResetSector();

private:
    void ensureBuilt();
    void createUi();
    void buildEntries();
    void reloadStocks();
    void fillInput(const QString &text);
    void placeCursorAtEnd();
    void centreOn(QWidget *widget);

    ui::manager::IKxQuoteDataMgr *m_quotes = nullptr;
    // The centre may go first (the services are released before the
    // process's quick search): used only while its lifetime holds.
    ui::manager::KxMsgCenterMgr *m_center = nullptr;
    std::weak_ptr<const void> m_centerLifetime;
    KeySmartEntries m_entries;
    std::shared_ptr<grid::GridCtrl> m_list;
    QPointer<EditCanvas> m_input;
    std::vector<std::weak_ptr<Canvas>> m_targets;
    std::vector<int> m_searchKinds;
    bool m_pickMode = false;
    bool m_built = false;
};

} // namespace popview
} // namespace canvas
