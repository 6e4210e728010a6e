#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QPoint>
#include <QPolygon>
#include <QString>

#include "canvas/components/ChipDistribution.h"
#include "canvas/index/IDrawer.h"
#include "canvas/index/IndexCanvas.h"

namespace canvas {
namespace index {
class Index;
}
namespace components {

// The cost (chip) distribution of a stock beside its day-bar chart: one bar
// per price level at that price's height on the price chart, the close of
// the selected day, the outline of the distribution 60 trading days before,
// and the shares of holders at a loss and in profit. The pointer selects
// the day shown and reads out both shares at its price. The first index
// gives the day bars, the second the float-share records.
class CostCanvas : public index::IndexCanvas
{
    Q_OBJECT

public:
    // The earlier distribution lies this many trading days back.
    static constexpr int kEarlierDays = 60;

    CostCanvas();
    ~CostCanvas() override;

    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    void clearData() override;
    // The buffered picture: the distribution, then the frame.
    void paintContent() override;
    // The read-out at the pointer over the buffered picture.
    void drawOverlay(const QPoint &cursorPos) override;

    // Computes both distributions for a date unless it was the last one
    // computed (the current trade date always is); whether it did.
    bool computeForDate(int date);
    void computeStats();
    static ChipBucket findBucket(double x, const std::vector<ChipBucket> &buckets);

    index::DrawerPtr refDrawer() const { return m_refDrawer; }
    int selectedDate() const { return m_selectedDate; }
    int lastDate() const { return m_lastDate; }
    int selectedDay() const { return m_selectedDay; }
    const std::vector<ChipBucket> &currentBuckets() const { return m_current; }
    const std::vector<ChipBucket> &earlierBuckets() const { return m_earlier; }
    float maxChips() const { return m_maxChips; }
    // The shares at a loss and in profit at the selected day's close, as
    // the labels show them; empty when the close has no bucket.
    std::pair<QString, QString> shareTexts() const;
    bool isConcentrated() const { return m_concentrated; }

public slots:
    void slotDateChange(int date);
    void slotRefDrawer(canvas::index::DrawerPtr drawer);
    void slotTradeListChange(canvas::index::Index *index);

private:
    // The inner plot: left, top, width and height.
    struct Area
    {
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
    };
    Area area() const;
    void paintChips(QPainter &painter);
    const std::vector<index::IndexPoint> *results(size_t position) const;
    // The close of the selected day; 0 without one.
    double selectedClose() const;

    index::DrawerPtr m_refDrawer;
    int m_selectedDate = 0;
    int m_lastDate = 0;
    int m_selectedDay = -1;
    std::vector<ChipBucket> m_current;
    std::vector<ChipBucket> m_earlier;
    float m_maxChips = 0;
    bool m_concentrated = false;
    std::vector<ChipDay> m_history;
    QPolygon m_outline;
};

using CostCanvasPtr = std::shared_ptr<CostCanvas>;

// A cost canvas laid out as a chart pane.
CostCanvasPtr createCostCanvas();

} // namespace components
} // namespace canvas
