#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QRect>

#include "canvas/command/INotify.h"
#include "canvas/command/ISingleNotify.h"
#include "canvas/command/IStocklyNotify.h"
#include "canvas/index/IDrawer.h"
#include "canvas/index/IIndexPane.h"
#include "canvas/index/IndexDataSet.h"
#include "canvas/index/LinePainter.h"
#include "canvas/index/ValueRange.h"
#include "canvas/manager/IndexDesc.h"

class QPainter;
class QWidget;

namespace canvas {
namespace data {
class GetCode;
}
namespace index {

class Label;
using IndexPtr = std::shared_ptr<Index>;
using IndexDataSets = std::map<int, IndexDataSetPtr>;

// One indicator of a chart pane: builds its requests from its definition,
// merges their answers into one point list per day, evaluates the line
// formulas, reports the range of its visible values and paints itself
// through its line painter and label. The base of every chart index kind.
// GUI thread only.
class Index : public QObject,
              public command::IStocklyNotify,
              public command::ISingleNotify,
              public command::INotify,
              public std::enable_shared_from_this<Index>
{
    Q_OBJECT

public:
    // {day number, steps back from the last result point}.
    using Position = std::pair<int, int>;
    using Properties = std::map<std::string, std::string>;
    // Runs the save-as-default question on the host widget; 1 accepts.
    using DialogRunner = std::function<int(QWidget *host, const QString &text, int buttons)>;

    static constexpr double kDefaultCost = 6.82;
    static constexpr int kNoMaxIndex = 0x0FFFFFFF;
    static const char *const kSaveDefaultQuestion;

    Index();
    ~Index() override;

    // The question of slotSaveParam2Default; a message box when none is set.
    static void setDialogRunner(DialogRunner runner);

    virtual bool calcRange();
    virtual void paint(QPainter *painter, QRect *plot);
    virtual int paintLabel(QPainter *painter, QRect *area, QPoint *cursor);
    virtual void setDrawer(const DrawerPtr &drawer);
    virtual void start();
    virtual void requestStartByKey(int key);
    virtual void stop();
    virtual bool checkRequests();
    virtual void setName(const std::string &name) { m_name = name; }
    virtual void setParams(const std::vector<double> &params);
    virtual void setProperties(const Properties &properties);
    virtual std::string getProperty(const std::string &key) const;
    // False, with a log line, when the definition cannot be served (more
    // data entries than the arrival masks hold).
    virtual bool init(const manager::IndexDesc &desc, const std::vector<int> &stockSlots);
    virtual void calculate(std::vector<IndexPoint> &results, IndexDataSet &set);
    virtual void calcExtra(IndexDataSet &, std::vector<IndexPoint> &, std::vector<IndexPoint> &) { }
    virtual void recalc();
    virtual void syncRange(IndexDataSet &set);
    virtual std::vector<int> getShowLines() const;
    virtual void getLastKeyBefore(std::vector<IndexPoint> &results, int &time, int &key);
    virtual void update() { }
    virtual IndexDataSets &getDataSets() { return m_dataSets; }
    virtual void clearResults();
    virtual void resetResults();
    virtual void setRequestValue(int value);
    virtual void setDays(std::vector<int> days, std::vector<int> oldDays);
    virtual void setViewRange(const ViewRangePtr &range);
    virtual void setTradeParam(const IndexWeakPtr &) { }
    virtual IndexWeakPtr getTradeParam() const { return {}; }
    virtual IndexDataSet *findDataSet(int key);
    virtual double transformValue(const double *value) const { return *value; }
    virtual void setSeq(int) { }
    virtual int clampToLast(int n);
    virtual void setSelectedSeq(int) { }
    virtual bool isSelected() const { return false; }
    virtual int getMaxIndex() const { return kNoMaxIndex; }
    // The key under which an answer's point of time t is kept; points of
    // one key replace each other.
    virtual int sourceKey(int t) const;

    // Marks the pane holding the drawer dirty.
    void notify() override;
    void onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                         const ui::manager::StocklySeries &received, bool isFull) override;
    void onSingleNotify(int id, int date, int reserved, const ui::manager::DailyRows &rows,
                        const std::vector<ui::manager::DailyRows> &rowSets) override;

    DrawerPtr getDrawer() const { return m_drawer; }
    IndexDataSet &getDataSet(int key);
    double getRefValue();
    void addRequestToSet(const std::shared_ptr<data::DataRequest> &request);
    // The result list under the cursor and the position in it; empty and
    // -1 when none. Valid until the index's day sets change.
    const std::vector<IndexPoint> &pointsAt(const QPoint &point, int &position);
    double hitTest(int firstKey, int lastKey, const QPoint &point);

    std::string stockParamKey() const;
    std::string periodParamKey() const;
    void loadPeriodParams();
    void savePeriodParams(const std::vector<double> &params);
    bool saveProperties();
    bool hasSettings() const { return m_desc.hasSettings(); }
    double cost() const;
    int tradeEndTime() const;
    void emitOverState(bool enable);
    void emitShowTradeState();
    void clearOverlayStates();
    // Turns the show-trade setting (property "2") off and stores it, as the
    // close of the trade pane by the user asks; nothing when it is not on.
    void withdrawShowTrade();

    // The stock of the first request of the first day set; null when none.
    std::shared_ptr<data::GetCode> firstStockRef() const;
    const manager::IndexDesc &desc() const { return m_desc; }
    const Properties &properties() const { return m_properties; }
    const ValueRange &valueRange() const { return m_valueRange; }
    ValueRange &valueRange() { return m_valueRange; }
    Position minPos() const { return m_minPos; }
    Position maxPos() const { return m_maxPos; }
    std::shared_ptr<Label> label() const { return m_label; }
    LinePainter linePainter() const { return m_linePainter; }
    const std::vector<int> &dayList() const { return m_dayList; }
    bool isMain() const { return m_isMain; }
    void setMain(bool main) { m_isMain = main; }
    bool isStartedFlag() const { return m_started; }
    int requestKey() const { return m_requestKey; }
    const std::string &name() const { return m_name; }
    ViewRangePtr viewRange() const { return m_viewRange; }

signals:
    void sigTradeListChange(canvas::index::Index *index);
    void sigOver(bool on, canvas::index::IndexWeakPtr index);
    void sigShowTrade(bool on, canvas::index::IndexWeakPtr index);
    void sigRedraw();
    void sigRecalc();

public slots:
    void slotOver(int id);
    void slotShowTrade(int id);
    void slotRecalc();
    void slotParamChange(std::string key, std::string value);
    void slotCheckShow(int line);
    void slotSaveParam2Default(int);
    void slotRequestStartByKey();

protected:
    // The set, position and day key of a request id; false when none knows it.
    bool resolveRequest(int id, IndexDataSet *&set, int &position, int &key);
    // A stored parameter text of the right length, every value a finite
    // number inside the editor range; otherwise false with a log line.
    bool readStoredParams(const std::string &text, char separator, std::vector<double> &params) const;
    // The value of one output line at the merged sources.
    double evaluateLine(int line, const std::vector<double> &sources) const;
    IIndexPane *pane() const;
    int pageId() const;
    // The new state of the check button sending a slot call.
    bool senderChecked() const;
    void writeShowProperty();

    DrawerPtr m_drawer;
    LinePainter m_linePainter;
    IndexDataSets m_dataSets;
    ViewRangePtr m_viewRange;
    ValueRange m_valueRange;
    Position m_minPos {-1, 0};
    Position m_maxPos {-1, 0};
    std::shared_ptr<Label> m_label;
    std::string m_name;
    Properties m_properties;
    manager::IndexDesc m_desc;
    std::vector<int> m_dayList;
    bool m_isMain = true;
    int m_requestKey = 0;
    bool m_started = false;
};

} // namespace index
} // namespace canvas

Q_DECLARE_METATYPE(canvas::index::IndexWeakPtr)
