#pragma once

#include <memory>
#include <string>

#include <QString>

#include "canvas/SimpleCanvas.h"
#include "canvas/command/ISingleNotify.h"
#include "canvas/command/IStocklyNotify.h"

namespace canvas {
namespace data {
class DataRequest;
}
namespace index {

// A one-line header over a chart: the name and code of the stock of a
// window slot, its latest price coloured by the change and the change in
// percent. It asks for its two numbers itself, a reference price (previous
// close) and the latest price, and follows the slot's stock.
class PriceIndex : public SimpleCanvas, public command::IStocklyNotify, public command::ISingleNotify
{
    Q_OBJECT

public:
    explicit PriceIndex(int channel);
    ~PriceIndex() override;

    void setRefPrice(double value);
    void setLastPrice(double value);
    double refPrice() const { return m_refPrice; }
    double lastPrice() const { return m_lastPrice; }
    void setTitle(const QString &code, const QString &name);
    const QString &title() const { return m_title; }
    void refreshTitle();
    void requestStock(const std::string &market, const std::string &code);
    // "+5.00%": the change of last against the reference, sign always shown.
    static QString changeText(double last, double reference);

    void paint() override;
    // Over the title shown elided: the whole title in a tool tip.
    bool mouseHover(const QPoint &pos) override;
    bool leave() override;
    void layout() override;
    void clearData() override;
    void activate() override;
    bool refreshRequests() override;

    void onSingleNotify(int id, int date, int reserved, const ui::manager::DailyRows &rows,
                        const std::vector<ui::manager::DailyRows> &rowSets) override;
    void onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                         const ui::manager::StocklySeries &received, bool isFull) override;

private:
    double m_refPrice = 0;
    double m_lastPrice = 0;
    QString m_title;
    // Where the title was drawn elided at the last paint (empty: whole).
    QRect m_elidedTitle;
    std::string m_market;
    std::string m_code;
    int m_channel;
    std::shared_ptr<data::DataRequest> m_refRequest;
    std::shared_ptr<data::DataRequest> m_lastRequest;
};

} // namespace index
} // namespace canvas
