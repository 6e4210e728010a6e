/*
 * Shows a stock's five best asks and bids in two grids and keeps them current from incoming
 * snapshots. layout builds the grids, writes the level labels and registers three requests whose
 * order matters: the daily one is at position 0, and the two snapshot requests at 1 and 2 feed
 * bids and asks. A snapshot goes from onStocklyNotify into updateBook, which compares it with the
 * stored book, and on to fillSide only if something differs. The daily answer supplies the
 * reference price that decides the colour of the prices.
 */
#include "canvas/components/BuySaleQueue.h"

#include <limits>

#include <QPainter>
#include <QPen>

#include "canvas/data/DataRequest.h"
#include "canvas/data/MutiDailyRequest.h"
#include "canvas/data/StocklyEndRequest.h"
#include "canvas/grid/CommonItem.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/CollectionUtils.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace components {

using grid::GridCtrl;
using grid::RowKey;
using ui::manager::DailyRows;
using ui::manager::StocklySeries;

namespace {

// Height of the caption strip the page draws above the book, unscaled.
constexpr double kCaptionHeight = 29;
constexpr int kTextFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;

// Indexed by level from 0, so a level passed to label must stay below 10.
const char *const kLevelLabels[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// The change of lots at a price, or 0 (none shown) when the difference of
// the peer's volumes is no number an int holds.
int lotsChange(double difference)
{
    // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
    // Converting a double outside int's range would be undefined.
    if (!(difference >= std::numeric_limits<int>::min() && difference <= std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(difference);
}

// Writes one cell, reusing the item already there, so the new text and colour can be compared with
// what was shown before.
void setText(GridCtrl &grid, const RowKey &key, int column, const QString &text, int colorIndex)
{
    const gridItem::BaseItemPtr item = grid.getOrCreateCell(key, column, gridItem::CommonItemType);
    if (!item)
        return;
    // Each setter rewrites the item's changed mark: decide it from both.
    const bool changed = item->text() != text || item->colorIndex() != colorIndex;
    item->setData(text);
    item->setColorIndex(colorIndex);
    item->markChanged(changed);
    item->setTextFlags(grid.getColumnTextFlags(column));
    grid.setCell(key, column, item);
}

// Puts a fresh label item in column 0. The row key is built from the level just as in fillSide, so
// label and values land in the same row.
void label(GridCtrl &grid, int level, const char *side)
{
    auto item = std::make_shared<gridItem::CommonItem>();
    item->setData(QString::fromUtf8(side) + QString::fromUtf8(kLevelLabels[level]));
    item->setTextFlags(grid.getColumnTextFlags(0));
    grid.setCell(RowKey(level, std::string()), 0, item);
}

} // namespace

BuySaleQueue::BuySaleQueue(int channel)
    : m_channel(channel)
{
}

BuySaleQueue::~BuySaleQueue() = default;

// Fills the member passed by reference, and only while it is still null, so layout can run again
// without replacing a grid or adding it as a child twice.
void BuySaleQueue::createGrid(std::shared_ptr<GridCtrl> &grid)
{
    if (grid)
        return;
    grid = std::make_shared<GridCtrl>();
    grid->setFontId(200);
    addChild(grid);
    grid->setSelectedRowImage(-1);
    grid->setRowHeight(20);
    grid->setHeaderHeight(0);
    grid->setStyleFlag(8, false);
    const struct
    {
        const char *title;
        double right;
    } columns[] = {{"序号", 0.2}, {"服务器", 0.45}, {"速度", 0.8}, {"xx", 0.96}};
    // The ids match the columns written elsewhere: 0 holds the level label, 1 the price, 2 the
    // lots and 3 the change.
    for (int id = 0; id < 4; ++id) {
        gridItem::HeaderItem header;
        header.setTitle(QString::fromUtf8(columns[id].title), columns[id].right);
        header.setId(id);
        header.setTextFlags(0x182);
        header.setSortMark(gridItem::HeaderItem::NotSortable);
        grid->addColumn(header);
    }
    grid->rebuildColumns();
}

void BuySaleQueue::layout()
{
    createGrid(m_askGrid);
    // Ask rows are created from level 4 down to 0 and bid rows from 0 up to 4, so the two sides
    // mirror each other around the best prices.
    for (int level = 9; level >= 0; --level) {
        if (level < kDepth)
            label(*m_askGrid, level, "卖");
    }
    createGrid(m_bidGrid);
    for (int level = 0; level < kDepth; ++level)
        label(*m_bidGrid, level, "买");
    // A repeated layout stops here. Adding the requests again would leave a second set behind the
    // first.
    if (!requests().empty())
        return;
    deactivate();

    // shared_from_this needs the object to be owned by a shared_ptr already, so layout can't be
    // called from the constructor.
    const auto self = std::static_pointer_cast<BuySaleQueue>(shared_from_this());
    const std::shared_ptr<data::GetCode> stock = manager::StockSelection::getInstance().stock(m_channel);
    const std::string market = stock ? stock->market() : std::string();
    auto prices = std::make_shared<data::MutiDailyRequest>(self);
    prices->requestAt(0).setParam(2, market, stock);
    prices->requestAt(0).addSubRequest(1, 1, 0, true);
    prices->requestAt(1).setParam(2, market, stock);
    prices->requestAt(1).addSubRequest(20001, 1, 0, false);
    prices->setNotify(self);
    addRequest(prices);
    // Meta 5 takes position 1 and is read as bids, meta 6 takes position 2 and is read as asks.
    // Adding a request before these, or swapping them, would break the mapping in onStocklyNotify.
    for (const int meta : {5, 6}) {
        // Only the latest snapshot of the day.
        auto side = std::make_shared<data::StocklyEndRequest>(self, 1, true);
        side->setNotify(self);
        side->setTimeRange(0, 0);
        side->addSubRequest(meta, 1, true, stock);
        side->addSubRequest(meta, 2, true, stock);
        addRequest(side);
    }
}

void BuySaleQueue::clearData()
{
    Canvas::clearData();
    m_book.clear();
    for (const auto &grid : {m_bidGrid, m_askGrid}) {
        if (!grid)
            continue;
        // Column 0 is left alone because its labels are written by layout, not by the snapshots
        // that refill the other columns.
        for (int column = 1; column <= 3; ++column)
            grid->clearColumn(-1, column);
    }
}

bool BuySaleQueue::refreshRequests()
{
    const bool changed = Canvas::refreshRequests();
    reset(changed);
    return changed;
}

void BuySaleQueue::paint()
{
    if (geometry().isValid())
        eraseBackground(geometry());
    SimpleCanvas::paint();
}

void BuySaleQueue::setGeometry(const QRect &rect)
{
    PanelCanvas::setGeometry(rect);
    if (!rect.isValid())
        return;
    const double s = manager::FontManager::instance().yFactor(-1);
    const QRect g = geometry();
    if (QPixmap *background = cachedBackground()) {
        QPainter painter(background);
        painter.setPen(QPen(manager::ColorManager::instance().color(0), 1, Qt::DashLine));
        // The middle of the area below the caption strip, in the pixmap's own coordinates and
        // hence without g.top(). With height 429 and scale 1 it is 214.5 + 14.5 = 229, which is 29
        // plus half of the remaining 400.
        const int y = static_cast<int>(g.height() * 0.5 + 0.5 * s * kCaptionHeight);
        painter.drawLine(0, y, rect.width(), y);
    }
    const QRect body(g.left(), static_cast<int>(g.top() + kCaptionHeight * s), g.width(),
                     static_cast<int>(g.height() - kCaptionHeight * s));
    QRect ask = body;
    ask.setBottom(static_cast<int>(body.center().y() - 3 * s));
    // Moves the whole rectangle, so its bottom ends 2 scaled pixels below the body's centre, while
    // the bid grid starts 6 below it.
    ask.translate(0, static_cast<int>(5 * s));
    if (m_askGrid)
        m_askGrid->setGeometry(ask);
    QRect bid = body;
    bid.setTop(static_cast<int>(body.center().y() + 6 * s));
    if (m_bidGrid)
        m_bidGrid->setGeometry(bid);
    // Keep the line just drawn.
    setFlag(FlagBackgroundStale, false);
    PanelCanvas::setGeometry(rect);
}

void BuySaleQueue::onSingleNotify(int, int, int, const DailyRows &rows, const std::vector<DailyRows> &sets)
{
    // An empty answer keeps the previous reference. With a reference of 10.00, a price of 10.05
    // gets the colour of a positive sign.
    if (!rows.empty() && !rows.front().second.empty())
        m_book.reference = firstVariantValue(sets);
}

void BuySaleQueue::onStocklyNotify(int id, const StocklySeries &, const StocklySeries &received, bool)
{
    int position = -1;
    for (std::size_t i = 0; i < requests().size() && position < 0; ++i) {
        const auto *request = dynamic_cast<const data::DataRequest *>(requests()[i].get());
        if (request && request->isRequestId(id))
            position = static_cast<int>(i);
    }
    // Drops an unknown id, which leaves -1, and the daily request at 0.
    if (position != 1 && position != 2)
        return;
    // The side is also the index of its price series in the book; the lots follow at side + 1.
    const int side = position == 1 ? 0 : 2;
    if (received.columns.size() < 2 || received.columns[0].empty() || received.columns[1].empty())
        return;
    const QVariant &lastPrices = received.columns[0].back();
    if (!lastPrices.isValid())
        return;
    std::vector<double> prices;
    std::vector<double> volumes;
    if (!utils::appendVariantNumbers(lastPrices, prices)
        || !utils::appendVariantNumbers(received.columns[1].back(), volumes))
        return;
    if (updateBook(m_book, side, std::move(prices), volumes))
        fillSide(side);
}

bool BuySaleQueue::updateBook(OrderBook &book, int side, std::vector<double> prices,
                              const std::vector<double> &volumes)
{
    // Checked before the book is touched, so a rejected snapshot leaves it whole.
    if (prices.size() != volumes.size() || (side != 0 && side != 2))
        return false;
    // A snapshot carries ten levels at most; anything beyond has no change slot.
    if (prices.size() > static_cast<std::size_t>(OrderBook::kMaxLevels))
        prices.resize(OrderBook::kMaxLevels);
    std::vector<double> lots(prices.size());
    for (std::size_t i = 0; i < prices.size(); ++i)
        lots[i] = utils::volumeToLots(volumes[i]);

    const std::size_t s = side == 0 ? 0 : 1;
    // These are references into the book, so the changes and the comparison must be finished
    // before the new series are moved in below.
    const std::vector<double> &oldPrices = book.series[static_cast<std::size_t>(side)];
    const std::vector<double> &oldLots = book.series[static_cast<std::size_t>(side) + 1];
    auto &changes = book.changes[s];
    // The first snapshot of a side has nothing to be compared with, so no changes are worked out
    // for it.
    if (book.seen[s]) {
        for (std::size_t j = 0; j < prices.size(); ++j) {
            changes[j] = 0;
            for (std::size_t g = 0; g < oldPrices.size() && g < oldLots.size(); ++g) {
                // Levels are matched by price, not by position. If 10.00 had 50 lots at level 0
                // and now has 65 at level 1, its change is +15; a price not held before gets 0.
                if (oldPrices[g] == prices[j]) {
                    changes[j] = lotsChange(lots[j] - oldLots[g]);
                    break;
                }
            }
        }
    }
    book.seen[s] = true;
    const bool changed = oldPrices != prices || oldLots != lots;
    book.series[static_cast<std::size_t>(side)] = std::move(prices);
    book.series[static_cast<std::size_t>(side) + 1] = std::move(lots);
    return changed;
}

void BuySaleQueue::fillSide(int side)
{
    const std::shared_ptr<GridCtrl> &grid = side == 0 ? m_bidGrid : m_askGrid;
    if (!grid || (side != 0 && side != 2))
        return;
    const std::vector<double> &prices = m_book.series[static_cast<std::size_t>(side)];
    const std::vector<double> &lots = m_book.series[static_cast<std::size_t>(side) + 1];
    const auto &changes = m_book.changes[side == 0 ? 0 : 1];
    const int precision = manager::StockSelection::getInstance().currentPrecision();
    const QString none = QStringLiteral("--");
    // Writes every shown row, so a shorter snapshot also overwrites the rows it no longer fills.
    for (int i = 0; i < kDepth; ++i) {
        const RowKey key(i, std::string());
        // A level the snapshot no longer has (a side that shrank, no asks at
        // the upper limit) shows as empty, not with its old values.
        const bool present = i < static_cast<int>(prices.size());
        const double price = present ? prices[static_cast<std::size_t>(i)] : 0;
        const int change = present ? changes[static_cast<std::size_t>(i)] : 0;
        QString priceText = none;
        QString lotsText = none;
        // A missing level has price 0 and fails this test, which also keeps lots from being
        // indexed past its end.
        if (price >= 1e-6) {
            utils::formatFixed(price, priceText, precision);
            utils::formatFixed(lots[static_cast<std::size_t>(i)], lotsText, 0);
        }
        setText(*grid, key, 1, priceText, utils::signColorId(price - m_book.reference));
        setText(*grid, key, 2, lotsText, 17);
        // The sign is always printed, as in +15 or -8; a zero change shows the placeholder.
        setText(*grid, key, 3, price < 1e-6 || change == 0 ? none : QString::asprintf("%+d", change),
                utils::signColorId(change));
    }
    grid->setFlag(FlagDirty, true);
}

} // namespace components
} // namespace canvas
