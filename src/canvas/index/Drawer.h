#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QLine>

#include "canvas/index/DrawerGeometry.h"
#include "canvas/index/IDrawer.h"

namespace canvas {
namespace index {

// The drawer of intraday price panes and the base of the other kinds: a
// quarter grid from the pivot, half-hour verticals and axis texts with the
// percentage against the pivot.
class Drawer : public IDrawer
{
    Q_OBJECT

public:
    using Formatter = std::function<void(const double &value, QString &out, int precision)>;

    explicit Drawer(DrawSpace *owner);
    ~Drawer() override;

    void paint(QPainter &painter, const QRect &plot, int flags) override;
    double pixelToValue(int y, const QRect &plot) const override;
    double valueToPixel(double value, const QRect &plot) const override;
    double pixelToIndex(double x, const QRect &plot) const override;
    double indexToPixel(double index, const QRect &plot) const override;
    int decimals() const override { return m_decimals; }
    void setRange(double min, double max, const double *pivot) override;
    void ensureMinSpan() override;
    std::pair<double, double> swapRange(double min, double max) override;
    QString getTimeText(int index) const override;
    void resetCache() override;
    void paintCursor(QPainter &painter, const QPoint &point) override;
    QRect cursorBox(const QPoint &point) const override;
    // The value texts of the left axis as last painted.
    std::vector<QRect> axisTextBoxes() const override { return m_axisTextBoxes; }
    // Takes the owner's plot rectangle; true when it changed.
    virtual bool updateRect();
    virtual void prepare();
    virtual void paintFrame(QPainter &painter, const QRect &plot);

    // 0 logarithmic, anything else linear.
    void setScaleMode(int mode) { m_logarithmic = mode == 0; }
    bool isLogarithmic() const { return m_logarithmic; }
    void setDecimals(int n) { m_decimals = n; }
    void setFormatter(Formatter formatter) { m_formatter = std::move(formatter); }
    const Formatter &formatter() const { return m_formatter; }
    void setCentered(bool centered) { m_centered = centered; }
    // [0] texts, [1] grid and frame, [2] axis lines.
    void setColorIds(const std::vector<int> &ids) { m_colorIds = ids; }
    const std::vector<int> &colorIds() const { return m_colorIds; }
    void saveRange();
    void restoreRange();

    const std::vector<int> &ticks() const { return m_ticks; }
    const std::vector<QLine> &separators() const { return m_separators; }
    const std::vector<QLine> &hLines() const { return m_hLines; }
    const std::vector<QLine> &vLines() const { return m_vLines; }
    const std::vector<QLine> &lines() const { return m_lines; }

    // "hh:mm ss" of a trading-time offset; the end of the morning reads
    // 11:30 00 rather than the 13:00 00 after the break.
    static QString clockText(int offset);

protected:
    // Colour of the colour list at position i (its last entry beyond it).
    QColor listColor(std::size_t i) const;
    // Draws the texts of the tick rows; with percentages against reference.
    void paintAxisTexts(QPainter &painter, const QRect &plot, const QColor &color, bool percent,
                        double reference);
    void clearLines();
    ValueScale scale() const;

    int m_decimals = 2;
    bool m_logarithmic = false;
    Formatter m_formatter;
    std::vector<int> m_colorIds {1};
    bool m_centered = false;
    QRect m_plotCache;
    std::vector<QLine> m_separators;
    std::vector<QLine> m_hLines;
    std::vector<QLine> m_vLines;
    std::vector<QLine> m_lines;
    std::vector<int> m_ticks;
    std::vector<QRect> m_axisTextBoxes;
    double m_savedMin = 0;
    double m_savedMax = 0;
    double m_savedPivot = 0;
};

} // namespace index
} // namespace canvas
