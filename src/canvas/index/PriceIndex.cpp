/*
 * Shows title, latest price and percent change, filled by two requests that follow the channel's
 * stock. refreshTitle sets the title and, the first time, has requestStock create both requests.
 * Replies are matched by request id and stored through setRefPrice and setLastPrice, and paint
 * derives the change from the two. A new title or changed requests go through layout, which zeroes
 * both prices so that figures of the former stock do not stand under the new name.
 */
#include "canvas/index/PriceIndex.h"

#include <cmath>

#include <QPainter>

#include "canvas/data/DailyRequest.h"
#include "canvas/data/StocklyEndRequest.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/GetCode.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

namespace {
constexpr int kBottomLine = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine;
}

PriceIndex::PriceIndex(int channel)
    : m_channel(channel)
{
    setFontId(10);
}

PriceIndex::~PriceIndex() = default;

void PriceIndex::setRefPrice(double value)
{
    m_refPrice = value;
    // Below 0.001 counts as not yet received. Borrowing the reference makes a lone reply of 10
    // paint as 10 with 0.00% until the latest price arrives.
    if (m_lastPrice < 0.001)
        m_lastPrice = value;
}

void PriceIndex::setLastPrice(double value)
{
    m_lastPrice = value;
    // The same in reverse: paint needs a positive reference, so a latest price arriving first also
    // serves as one.
    if (m_refPrice < 0.001)
        m_refPrice = value;
}

void PriceIndex::setTitle(const QString &code, const QString &name)
{
    const QString text = name + QStringLiteral("(") + code + QStringLiteral(")");
    if (text != m_title) {
        m_title = text;
        layout();
    }
}

void PriceIndex::refreshTitle()
{
    auto &selection = manager::StockSelection::getInstance();
    const std::shared_ptr<data::GetCode> stock = selection.stock(m_channel);
    const std::string market = stock ? stock->market() : std::string();
    const std::string code = stock ? stock->code() : std::string();
    const QString name = manager::DataManager::getInstance().stockName(market, code);
    setTitle(QString::fromStdString(code), name);
    // On the first call this comes back into refreshTitle once; the requests exist by then, so the
    // nested requestStock returns at its check.
    requestStock(market, code);
    m_market = market;
    m_code = code;
}

void PriceIndex::requestStock(const std::string &market, const std::string &code)
{
    // Made once; afterwards the requests follow the channel by themselves.
    if (!requests().empty())
        return;
    deactivate();
    auto &selection = manager::StockSelection::getInstance();
    const std::shared_ptr<data::GetCode> current = selection.stock(m_channel);
    // A channel without a stock takes the given one first, since both requests are tied to the
    // channel's stock object.
    if (!current || current->code().empty())
        selection.setStock(m_channel, market, code);
    const std::shared_ptr<data::GetCode> stock = selection.stock(m_channel);

    // shared_from_this needs an existing shared_ptr owner, so this cannot run from the
    // constructor. The requests get weak pointers because the index holds them, and strong ones
    // would form a cycle.
    const std::shared_ptr<Canvas> self = shared_from_this();
    const auto me = std::static_pointer_cast<PriceIndex>(self);
    auto daily = std::make_shared<data::DailyRequest>(std::weak_ptr<command::INotify>(self));
    daily->setParam(2, "SH", stock);
    daily->addSubRequest(20001, 1, 0, true);
    daily->setNotify(std::weak_ptr<command::ISingleNotify>(me));
    m_refRequest = daily;
    addRequest(daily);

    const std::pair<int, int> metaField = manager::DataManager::stocklyMetaPair(market, code);
    auto end = std::make_shared<data::StocklyEndRequest>(std::weak_ptr<command::INotify>(self), 1, true);
    end->setNotify(std::weak_ptr<command::IStocklyNotify>(me));
    end->setTimeRange(0, 0);
    end->addSubRequest(metaField.first, metaField.second, true, stock);
    m_lastRequest = end;
    addRequest(end);

    pageChanged();
    refreshTitle();
}

void PriceIndex::onSingleNotify(int id, int, int, const ui::manager::DailyRows &rows,
                                const std::vector<ui::manager::DailyRows> &rowSets)
{
    if (!m_refRequest || !m_refRequest->isRequestId(id))
        return;
    // An empty reply leaves the stored price as it is.
    if (rows.empty() || rows.front().second.empty())
        return;
    setRefPrice(firstVariantValue(rowSets.empty() ? std::vector<ui::manager::DailyRows> {rows} : rowSets));
}

void PriceIndex::onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                                 const ui::manager::StocklySeries &received, bool)
{
    if (merged.columns.empty() || received.columns.empty() || received.columns.front().empty())
        return;
    // The newest value is the last one in the first column of the received part.
    if (m_lastRequest && m_lastRequest->isRequestId(id))
        setLastPrice(received.columns.front().back().toDouble());
}

void PriceIndex::layout()
{
    // Both end at 0 despite the borrowing: the first call leaves a latest price in place, and the
    // second can then only borrow 0.
    setRefPrice(0);
    setLastPrice(0);
}

void PriceIndex::clearData()
{
    m_refPrice = 0;
    m_lastPrice = 0;
}

void PriceIndex::activate()
{
    const std::shared_ptr<data::GetCode> stock = manager::StockSelection::getInstance().stock(m_channel);
    if (stock && !stock->code().empty())
        refreshTitle();
    Canvas::activate();
}

bool PriceIndex::refreshRequests()
{
    const bool changed = Canvas::refreshRequests();
    if (changed) {
        refreshTitle();
        // Needed even if the title text is unchanged, when setTitle would not have reset the
        // prices.
        layout();
    }
    return changed;
}

// 10.5 against 10 gives +5.00%. The reference must not be zero; paint calls this only when it is
// above 0.
QString PriceIndex::changeText(double last, double reference)
{
    // Built by hand: a printf format cannot end in a lone '%'.
    const double change = last / reference * 100 - 100;
    // An unchanged price takes no sign at all.
    QString number = utils::withoutNegativeZero(QString::number(change, 'f', 2));
    if (!number.startsWith(QLatin1Char('-')) && number != QLatin1String("0.00"))
        number.prepend(QLatin1Char('+'));
    return number + QLatin1Char('%');
}

bool PriceIndex::mouseHover(const QPoint &pos)
{
    // An empty rectangle contains no point, so over a title drawn whole the tip is closed.
    if (m_elidedTitle.contains(pos))
        showTextTip(m_title);
    else
        emit sigCloseTip();
    return SimpleCanvas::mouseHover(pos);
}

bool PriceIndex::leave()
{
    emit sigCloseTip();
    return SimpleCanvas::leave();
}

void PriceIndex::paint()
{
    if (!geometry().isValid())
        return;
    eraseBackground(geometry());
    QPixmap *device = paintDevice();
    if (!device)
        return;
    QPainter painter(device);
    painter.setClipRect(geometry());
    painter.setPen(manager::ColorManager::instance().color(1));
    const auto &fonts = manager::FontManager::instance();

    QString price;
    QString change;
    int values = 0;
    if (m_refPrice > 0) {
        utils::formatFixed(m_lastPrice, price, manager::StockSelection::getInstance().currentPrecision());
        change = changeText(m_lastPrice, m_refPrice);
        // Includes the 10 pixel gap before each of the two texts.
        values = 10 + utils::textWidth(2, price) + 10 + utils::textWidth(3, change);
    }
    // Where the window leaves too little room the title gives way, elided,
    // so that the price and its change show whole.
    QRect r = geometry();
    painter.setFont(fonts.font(12));
    QString title = m_title;
    m_elidedTitle = QRect();
    // In a width of 200 with values of 90, a title of 130 is elided to at most 110.
    if (utils::textWidth(12, title) + values > r.width()) {
        title = painter.fontMetrics().elidedText(m_title, Qt::ElideRight, std::max(0, r.width() - values));
        m_elidedTitle = QRect(r.topLeft(), QSize(utils::textWidth(12, title), r.height()));
    }
    r.setWidth(utils::textWidth(12, title));
    painter.drawText(r, kBottomLine, title);
    // setLeft keeps the right edge and so changes the width; the setWidth for the next text must
    // come after it.
    r.setLeft(r.right() + 10);
    if (m_refPrice <= 0)
        return;

    painter.setPen(utils::signColor(m_lastPrice - m_refPrice));
    painter.setFont(fonts.font(2));
    r.setWidth(utils::textWidth(2, price));
    painter.drawText(r, kBottomLine, price);
    r.setLeft(r.right() + 10);

    painter.setFont(fonts.font(3));
    r.setWidth(utils::textWidth(3, change));
    painter.drawText(r, kBottomLine, change);
}

} // namespace index
} // namespace canvas
