#pragma once

// Small stand-ins for the chart index tests: a pane that is a canvas, a
// draw space and an index pane; a linear drawer; a request that only
// counts; definitions read from XML text.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QDomDocument>
#include <QPixmap>

#include "CanvasFixtures.h"
#include "canvas/Canvas.h"
#include "canvas/command/IGetPage.h"
#include "canvas/data/DataRequest.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/index/IDrawer.h"
#include "canvas/index/IIndexPane.h"
#include "canvas/manager/IndexDesc.h"
#include "canvas/manager/UserIndex.h"
#include "ui/manager/WindowUtils.h"

namespace kxtest {

// A chart pane as the indices see it. Saved properties land in the pane's
// indicator entry, as the user configuration keeps them.
class TestPane : public canvas::Canvas, public canvas::index::DrawSpace, public canvas::index::IIndexPane
{
public:
    explicit TestPane(int page = 100, QSize size = QSize(400, 300))
    {
        setPage(std::make_shared<FixedPage>(page));
        DrawSpace::setMargins(utils::rectFromEdges(60, 30, 60, 4));
        DrawSpace::layout(QRect(QPoint(0, 0), size));
        entry.indexs = {"test"};
        entry.mapconfs.resize(1);
    }
    void saveIndexProperties(const canvas::index::IndexWeakPtr &,
                             const std::map<std::string, std::string> &properties) override
    {
        entry.mapconfs[0] = properties;
        ++saves;
    }
    QPixmap fillPicture(bool above) const override
    {
        QPixmap picture(getPlotRect().size());
        picture.fill(above ? fillAbove : fillBelow);
        return picture;
    }

    canvas::manager::UserIndex entry;
    int saves = 0;
    QColor fillAbove {255, 0, 255};
    QColor fillBelow {0, 255, 255};
};

// Bars first..last over the plot width, values min..max over its height.
class LinearDrawer : public canvas::index::IDrawer
{
public:
    explicit LinearDrawer(canvas::index::DrawSpace *owner)
        : IDrawer(owner)
    {
        m_min = 0;
        m_max = 100;
    }
    void paint(QPainter &, const QRect &, int) override { }
    double pixelToValue(int y, const QRect &plot) const override
    {
        return m_min + (plot.bottom() - y) * (m_max - m_min) / plot.height();
    }
    double valueToPixel(double value, const QRect &plot) const override
    {
        // An empty range puts every value on the top row, as the real drawer does.
        if (!(m_min < m_max))
            return plot.top();
        return plot.bottom() - (value - m_min) * plot.height() / (m_max - m_min);
    }
    double pixelToIndex(double x, const QRect &plot) const override
    {
        const auto range = m_owner->getViewRange();
        return range->first + (x - plot.left()) * (range->last - range->first + 1) / plot.width();
    }
    double indexToPixel(double index, const QRect &plot) const override
    {
        const auto range = m_owner->getViewRange();
        return plot.left() + (index - range->first) * plot.width() / (range->last - range->first + 1);
    }
    int decimals() const override { return 2; }
    void setRange(double min, double max, const double *) override
    {
        m_min = min;
        m_max = max;
    }
    void ensureMinSpan() override { }
    std::pair<double, double> swapRange(double min, double max) override
    {
        const auto before = std::make_pair(m_min, m_max);
        m_min = min;
        m_max = max;
        return before;
    }
    QString getTimeText(int) const override { return QString(); }
    void resetCache() override { }
    void paintCursor(QPainter &, const QPoint &) override { }
};

// Issued under ids counted from 1000; says whether its stock changed as
// told.
class FakeRequest : public canvas::data::DataRequest
{
public:
    explicit FakeRequest(std::string code = "600000")
        : DataRequest(std::weak_ptr<canvas::command::INotify>())
        , m_code(std::move(code))
    {
    }
    void request() override
    {
        if (m_requestId == -1)
            m_requestId = nextId()++;
        ++issued;
    }
    void unrequest() override { m_requestId = -1; }
    bool isValid() const override { return true; }
    bool updateStock() override
    {
        const bool was = changed;
        changed = false;
        return was;
    }
    std::shared_ptr<canvas::command::IRequest> clone() const override
    {
        return std::make_shared<FakeRequest>(m_code);
    }
    std::pair<std::string, std::string> market() const override { return {"SH", m_code}; }
    void setCode(const std::string &code)
    {
        m_code = code;
        changed = true;
    }
    static int &nextId()
    {
        static int id = 1000;
        return id;
    }

    bool changed = false;
    int issued = 0;

private:
    std::string m_code;
};

inline canvas::manager::IndexDesc descFromXml(const QString &xml)
{
    QDomDocument document;
    document.setContent(xml);
    canvas::manager::IndexDesc desc;
    desc.fromXml(document.documentElement());
    return desc;
}

} // namespace kxtest
