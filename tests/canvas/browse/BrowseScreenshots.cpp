// canvas-browse: the browse window over the local market's shares and
// values, its header menu and its context menu, and the sector editor with
// lists A, B and their intersection, into PNGs in the folder given as the
// only argument (scripts/screenshots.sh).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QSharedPointer>
#include <QTest>

#include "FakeQuoteDataMgr.h"
#include "canvas/CanvasApplication.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/browse/EditingPlate.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/panel/BrowsePanel.h"
#include "canvas/popview/TreeView.h"
#include "control/quotecommander/QuoteInitData.h"
#include "kxlib/GbkCodec.h"
#include "peers/MarketPeer.h"
#include "support/SignalWaiter.h"
#include "ui/manager/PathManager.h"
#include "support/ScreenShooter.h"
#include "KxTestPaths.h"

namespace {

using canvas::manager::SectorManager;

// Brings a dynamically typed value to a double. A boost::any only matches its exact type, and a
// cast to a different one throws, so every numeric type handled here is tested by itself. Whatever
// else it holds, an empty value included, comes out as 0.
double number(const boost::any &value)
{
    if (value.type() == typeid(int))
        return boost::any_cast<int>(value);
    if (value.type() == typeid(long))
        return static_cast<double>(boost::any_cast<long>(value));
    if (value.type() == typeid(long long))
        return static_cast<double>(boost::any_cast<long long>(value));
    if (value.type() == typeid(float))
        return boost::any_cast<float>(value);
    if (value.type() == typeid(double))
        return boost::any_cast<double>(value);
    return 0;
}

// The local market's names, and its day values handed back at once for
// every day request, as the quote commander would bring them.
class MarketQuotes : public kxtest::FakeQuoteDataMgr
{
public:
    // The peer is kept by reference and must outlive this object. Its current day becomes the only
    // day offered.
    explicit MarketQuotes(const kxpeer::MarketPeer &peer)
        : m_peer(peer)
    {
        setDays({peer.currentDay()});
    }

    // Only the name is filled in, and the caller's other fields stay as they were. An unknown code
    // returns false with info untouched.
    bool getStockReferenceInfo(const std::string &market, const std::string &code,
                               StockReferenceInfo &info) override
    {
        for (const kxpeer::SyntheticStock &stock : m_peer.market().stocks(market)) {
            if (stock.code == code) {
                info.name = stock.name;
                return true;
            }
        }
        return false;
    }

    // The rows are written and the request marked complete before the call returns, so the
    // receiver is never called. Each request still gets a new id.
    void requestDaily(ui::manager::DailyRows &rows, const ui::manager::DailyRequestParam &param,
                      ui::manager::IDailyReceiver *, int *id, bool *complete) override
    {
        *id = ++nextId;
        std::vector<std::string> codes = param.codes;
        // For type 3 the codes name share lists, not shares, so they are replaced by the members
        // of those lists. A list name the market does not have adds nothing, and a share belonging
        // to two requested lists gets two rows.
        if (param.type == 3) {
            codes.clear();
            for (const kxpeer::SyntheticSector &list : m_peer.market().sectors(param.market)) {
                if (std::find(param.codes.begin(), param.codes.end(), list.code) != param.codes.end())
                    codes.insert(codes.end(), list.stocks.begin(), list.stocks.end());
            }
        }
        std::sort(codes.begin(), codes.end());
        rows.clear();
        for (const std::string &code : codes) {
            std::vector<QVariant> values;
            // One value per sub-request, in the order asked, so a column can be found by its
            // position. Each is a double, with 0 where the peer's value is not numeric.
            for (const ui::manager::DailySubRequest &sub : param.subRequests)
                values.emplace_back(
                    number(m_peer.dayBarValue(sub.metaId, sub.fieldId, code, m_peer.currentDay())));
            rows.emplace_back(code, values);
        }
        *complete = true;
    }

private:
    const kxpeer::MarketPeer &m_peer;
};

// The share lists and the sector tree, as the reference data and the main
// panel's sector answer give them.
void loadSectors(const kxpeer::SyntheticMarket &market)
{
    auto data = QSharedPointer<client2::control::quote::QuoteInitData>::create();
    for (const char *marketText : {"SH", "SZ"}) {
        for (const kxpeer::SyntheticSector &list : market.sectors(marketText)) {
            client2::control::quote::SectorInfo info;
            info.code = list.code;
            info.name = list.name;
            // Lists are kept per market, but the members below are keyed by list code alone. That
            // is why each member carries its own market: a code used in both markets would gather
            // the shares of both.
            data->sectorsByMarket[marketText][list.code] = info;
            for (const std::string &code : list.stocks)
                data->stocksBySector[list.code].emplace(marketText, code);
        }
    }
    SectorManager &sectors = SectorManager::getInstance();
    sectors.setInitData(data);
    std::vector<canvas::manager::SectorRow> rows;
    const std::vector<kxpeer::SyntheticSector> &tree = market.sectors("BK");
    std::vector<std::string> top;
    for (const kxpeer::SyntheticSector &sector : tree) {
        // The root gives no row of its own; its children become the top groups. It has to come
        // before them in the tree, because a group met while top is still empty would get level 2
        // instead of 1.
        if (sector.code == kxpeer::SyntheticMarket::kRootSector) {
            top = sector.children;
            continue;
        }
        const bool group = std::find(top.begin(), top.end(), sector.code) != top.end();
        canvas::manager::SectorRow row {sector.code, sector.name, sector.children, {}, group ? 1 : 2};
        // The tree holds bare codes, and the market is put in front by the first digit: 600000
        // becomes SH600000, and 000001 becomes SZ000001.
        for (const std::string &code : sector.stocks)
            row.stocks.push_back((code[0] == '6' ? "SH" : "SZ") + code);
        rows.push_back(row);
    }
    // The tree loop gives this sector no members or children, so it is added by hand as an empty
    // level 1 row, its name converted to GBK.
    rows.push_back({"B00011", utils::utf8ToGbk("自选"), {}, {}, 1});
    // Ascending by code, as the server sends them: a row naming a sector as
    // a child blanks its name until that sector's own row comes.
    std::sort(rows.begin(), rows.end(),
              [](const canvas::manager::SectorRow &a, const canvas::manager::SectorRow &b) {
                  return a.code < b.code;
              });
    sectors.loadSectors(rows);
}

} // namespace

// Returns 2 without an output folder, 1 when DataDef.xml cannot be opened or a picture was not
// written, and 0 otherwise.
int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-browse <output folder>\n");
        return 2;
    }
    kxtest::ScreenShooter shooter("canvas-browse", QString::fromLocal8Bit(argv[1]));
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    QFile dataDef(QStringLiteral(KX_RUNTIME_DIR "/config/DataDef.xml"));
    if (!dataDef.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "canvas-browse: no DataDef.xml\n");
        return 1;
    }
    kxpeer::MarketPeer peer(std::make_shared<const kxpeer::SyntheticMarket>(),
                            dataDef.readAll().toStdString());
    // Into the morning session, so the day's values have moved.
    for (int round = 0; round < 90; ++round)
        peer.pushRound();
    // Declared after the peer it refers to, so it is destroyed first.
    MarketQuotes quotes(peer);
    // The data manager is process-wide and gets the address of a local, which is why it is set
    // back to null before main ends.
    canvas::manager::DataManager::getInstance().setQuoteDataMgr(&quotes);
    loadSectors(peer.market());
    SectorManager &sectors = SectorManager::getInstance();
    // Two user sectors, so the context menu offers them.
    const std::vector<std::pair<std::string, std::string>> sh {{"SH", peer.market().stocks("SH")[0].code},
                                                               {"SH", peer.market().stocks("SH")[1].code}};
    sectors.saveSector("M00001", "自选1", sh, false);
    sectors.saveSector("M00002", "观察", {{"SZ", peer.market().stocks("SZ")[2].code}}, false);

    // The browse window with its tabs, the default columns and the values.
    canvas::WidgetCanvas host;
    auto panel = std::make_shared<canvas::panel::BrowsePanel>();
    host.canvas()->setContent(panel);
    host.setGeometry(40, 40, 1024, 640);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host, kxtest::kEventTimeoutMs))
        shooter.fail(QStringLiteral("the window was not shown"));
    panel->layout();
    // The panel is fitted to the host's size by hand, after the window is exposed and before the
    // panel is activated.
    panel->setGeometry(QRect(QPoint(0, 0), host.size()));
    host.canvas()->setVisible(true);
    panel->activate();
    kxtest::ScreenShooter::settle();
    host.canvas()->repaint();
    shooter.shoot(host.geometry(), QStringLiteral("browse-window.png"), &host);

    // The header menu over the 成交量 column.
    auto list = panel->list();
    // The column's left edge is the sum of the widths before it. At position 2, with widths of 60
    // and 80, x ends 140 past the left edge of the contents, and the pointer goes 20 further in.
    const int position = list->getColumnPos(13);
    int x = list->contentRect().left();
    for (int i = 0; i < position; ++i)
        x += list->columnWidths()[std::size_t(i)];
    const QPoint header(x + 20, list->contentRect().top() + 10);
    QCursor::setPos(host.mapToGlobal(header));
    // Called directly, so the menu does not depend on a mouse event reaching the window.
    list->mouseHover(header);
    shooter.shoot(host.geometry(), QStringLiteral("browse-header-menu.png"), &host);
    // The list's own signal is emitted from outside to close the menu, and settle() follows so
    // that it is gone from the next picture.
    emit list->sigCloseHoverChild(0);
    kxtest::ScreenShooter::settle();

    // The context menu on a selected row.
    const QPoint row(list->contentRect().left() + 60, list->contentRect().top() + 28 + 3 * 32 + 10);
    QCursor::setPos(host.mapToGlobal(row));
    // The point above lies 28 + 3 * 32 + 10 = 134 below the top of the contents. Its factor 3 is
    // the index selected here, so the two must change together.
    list->selectRowAt(3, true);
    list->rightPress(Qt::RightButton, row);
    shooter.shoot(host.geometry(), QStringLiteral("browse-context-menu.png"), &host);
    emit list->sigCloseChild(0);
    kxtest::ScreenShooter::settle();

    // The sector editor: A from two sectors, B from one, their intersection.
    canvas::popview::EditingPlate plate(nullptr);
    plate.layout();
    plate.setGeometry(QRect(QPoint(80, 60), plate.preferredSize()));
    plate.show();
    if (!QTest::qWaitForWindowExposed(&plate, kxtest::kEventTimeoutMs))
        shooter.fail(QStringLiteral("the editor was not shown"));
    const std::vector<kxpeer::SyntheticSector> &tree = peer.market().sectors("BK");
    // Makes the given sectors the only checked ones. The items are changed directly rather than by
    // clicks, so the tree has to be rebuilt and slotCheck called by hand, once for the whole set.
    // A code the tree does not hold is skipped silently.
    auto checkOnly = [&](const std::vector<std::string> &codes) {
        plate.tree()->uncheckAll();
        for (const std::string &code : codes) {
            if (auto item = plate.tree()->findItem(code))
                item->checked = 1;
        }
        plate.tree()->rebuild();
        plate.slotCheck(0);
    };
    // List A is the target at first; slotSelDst(1) then turns to B, so the second checkOnly leaves
    // A as it was. The indexes are not checked and need a tree of at least six sectors.
    checkOnly({tree[4].code, tree[5].code});
    plate.slotSelDst(1);
    checkOnly({tree[tree.size() - 2].code});
    plate.slotSetSel(3);
    shooter.shoot(plate.geometry(), QStringLiteral("sector-editor.png"), &plate);

    panel->deactivate();
    // The quotes object dies with main while the data manager lives on, so the pointer is
    // withdrawn here, after the panel has been deactivated.
    canvas::manager::DataManager::getInstance().setQuoteDataMgr(nullptr);
    return shooter.allWritten() ? 0 : 1;
}
