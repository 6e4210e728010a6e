#pragma once

#include <memory>
#include <set>
#include <vector>

#include "canvas/index/Index.h"
#include "canvas/index/SliderLimit.h"

namespace canvas {
namespace index {

// One line of the money-flow beam chart. As a member it is one sector's
// intraday line, reported to the leader after each computation and drawn
// relative to its value at the beam position. As the leader it waits until
// every member has reported, then sums for each bar the members' rises and
// falls since the day's first bar (columns 0 net, 1 rises, 2 falls).
class BeamLineIndex : public Index
{
    Q_OBJECT

public:
    // The leader's position: no member holds it and nothing selects it.
    static constexpr int kNoPosition = -2;
    // Bars a leader computes at most.
    static constexpr int kMaxBars = 1024;

    ~BeamLineIndex() override;

    bool calcRange() override;
    void paint(QPainter *painter, QRect *plot) override;
    void stop() override;
    bool checkRequests() override;
    void calculate(std::vector<IndexPoint> &results, IndexDataSet &set) override;
    double transformValue(const double *value) const override;
    void setSeq(int n) override { m_seq = n; }
    void setSelectedSeq(int n) override { m_selectedSeq = n; }
    bool isSelected() const override { return m_selectedSeq == m_groupPosition; }
    int getMaxIndex() const override;

    // The member's position in this leader's list.
    virtual int addChild(const IndexWeakPtr &member);
    // Writes the leader's point at bar j of set from the members' values
    // against the base point.
    virtual void calcBeam(IndexDataSet &set, const IndexPoint &base, int bar);
    // Every member's line value at a key (0 for a member without data).
    virtual IndexPoint collectValues(int key);
    virtual void setSliderPos(const std::shared_ptr<SliderLimit> &limit) { m_sliderLimit = limit; }

    int seq() const { return m_seq; }
    int groupPosition() const { return m_groupPosition; }
    const std::shared_ptr<IndexPoint> &basePoint() const { return m_basePoint; }
    const std::set<int> &processed() const { return m_processed; }

signals:
    void sigProcess(int position);
    void sigClear();
    void sigMaxSeqChange(int bar);

public slots:
    void slotProcess(int position);
    void slotClear();

private:
    int m_seq = 0;
    std::shared_ptr<IndexPoint> m_basePoint;
    std::vector<IndexWeakPtr> m_members;
    std::set<int> m_processed;
    int m_groupPosition = kNoPosition;
    int m_selectedSeq = -1;
    std::shared_ptr<SliderLimit> m_sliderLimit;
};

} // namespace index
} // namespace canvas
