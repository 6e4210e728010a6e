#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace canvas {
namespace index {

class DrawSpace;

// The drawer of a chart pane: the pane's value range, the mapping of values
// and bar indexes to pixels and back, and the painting of frame, grid, axis
// texts and cursor label. Reaches the pane's geometry through its owner.
class IDrawer : public QObject
{
    Q_OBJECT

public:
    explicit IDrawer(DrawSpace *owner);
    ~IDrawer() override;

    // flags & 2: grid and texts.
    virtual void paint(QPainter &painter, const QRect &plot, int flags) = 0;
    virtual double pixelToValue(int y, const QRect &plot) const = 0;
    virtual double valueToPixel(double value, const QRect &plot) const = 0;
    virtual double pixelToIndex(double x, const QRect &plot) const = 0;
    virtual double indexToPixel(double index, const QRect &plot) const = 0;
    virtual int decimals() const = 0;
    virtual bool isEnabled() const;
    // pivot may be null.
    virtual void setRange(double min, double max, const double *pivot) = 0;
    virtual void ensureMinSpan() = 0;
    // Sets min..max without a pivot; returns the bounds before.
    virtual std::pair<double, double> swapRange(double min, double max) = 0;
    virtual QString getTimeText(int index) const = 0;
    virtual void resetCache() = 0;
    virtual void paintCursor(QPainter &painter, const QPoint &point) = 0;
    // Where paintCursor puts the value's box for the point (none by
    // default), and the boxes of the value texts on the axis that box
    // lies on: the pane hides a text the box would cover in part.
    virtual QRect cursorBox(const QPoint &point) const;
    virtual std::vector<QRect> axisTextBoxes() const;

    bool isRangeValid() const;
    double getPivot() const { return m_pivot; }
    double getMin() const { return m_min; }
    double getMax() const { return m_max; }
    // min <= value < max.
    bool inRange(double value) const;
    // The mappings over the owner's plot rectangle.
    double pixelToIndexAt(double x) const;
    double indexToPixelAt(double index) const;
    double pixelToValueAt(int y) const;
    double pixelToValueAtF(double y) const;
    double barBodyWidth() const;
    // The page id of the canvas that owns the pane; 0 without one.
    int chartKey() const;
    DrawSpace *owner() const { return m_owner; }
    void setPrimary(bool primary) { m_primary = primary; }
    bool isPrimary() const { return m_primary; }

signals:
    void sigChange();

protected:
    DrawSpace *m_owner;
    double m_min = 0;
    double m_max = 0;
    double m_pivot = 0;
    bool m_primary = false;
};

using DrawerPtr = std::shared_ptr<IDrawer>;

} // namespace index
} // namespace canvas
