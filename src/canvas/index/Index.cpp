#include "canvas/index/Index.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTimer>

#include "canvas/Canvas.h"
#include "canvas/button/Button.h"
#include "canvas/data/DailyRequest.h"
#include "canvas/data/StocklyEms250Request.h"
#include "canvas/data/StocklyRequest.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/index/IndexText.h"
#include "canvas/index/Label.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/ExpressionEvaluator.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/popview/MessageBoxView.h"
#include "kxlib/KxLogger.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/Geometry.h"
#include "ui/manager/TradingTime.h"

using client2::kxlib::KxLogger;

namespace canvas {
namespace index {

namespace {

const std::vector<IndexPoint> &noPoints()
{
    static const std::vector<IndexPoint> none;
    return none;
}

constexpr double kMissing = IndexPoint::kMissing;

Index::DialogRunner &dialogRunner()
{
    static Index::DialogRunner runner;
    return runner;
}

int runMessageBox(QWidget *host, const QString &text, int buttons)
{
    popview::MessageBoxView box(host, text);
    box.setButtons(buttons);
    box.createUi();
    return box.exec();
}

// A quote value as doubles: numbers give one, the vector types all their
// elements. False for anything else (texts, missing values).
bool appendQuoteValue(const QVariant &value, std::vector<double> &out)
{
    if (value.userType() == qMetaTypeId<std::vector<double>>()) {
        for (double v : value.value<std::vector<double>>())
            out.push_back(std::isfinite(v) ? v : kMissing);
        return true;
    }
    if (value.userType() == qMetaTypeId<std::vector<int>>()) {
        for (int v : value.value<std::vector<int>>())
            out.push_back(v);
        return true;
    }
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return false;
        out.push_back(v);
        return true;
    }
    default:
        return false;
    }
}

double quoteDouble(const QVariant &value)
{
    std::vector<double> values;
    if (!appendQuoteValue(value, values) || values.empty())
        return kMissing;
    return values.front();
}

bool lessByKey(const IndexPoint &point, int key)
{
    return point.key < key;
}

} // namespace

const char *const Index::kSaveDefaultQuestion = "保存为默认参数将丢失个股或指数专属的配置参数!\r\n是否继续?";

Index::Index()
    : m_linePainter(createLinePainter(0))
{
    qRegisterMetaType<IndexWeakPtr>("IndexWeakPtr");
    qRegisterMetaType<IndexWeakPtr>("canvas::index::IndexWeakPtr");
}

Index::~Index() = default;

void Index::setDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

bool Index::init(const manager::IndexDesc &desc, const std::vector<int> &stockSlots)
{
    if (!desc.titles.empty() && !m_label) {
        m_label = std::make_shared<Label>();
        for (const auto &title : desc.titles)
            m_label->addTitle(title);
    }
    m_linePainter = createLinePainter(desc.drawerDesc.graph);
    m_desc = desc;
    m_valueRange.setRangeType(desc.minmax);
    stop();

    const auto &entries = desc.drawerDesc.data;
    if (static_cast<int>(entries.size()) > IndexDataSet::kMaxRequests) {
        KxLogger::logStandardFile(client2::kxlib::LOG_ERROR,
                                  "Chart index %s: %d data entries, at most %d are served", desc.id.c_str(),
                                  static_cast<int>(entries.size()), IndexDataSet::kMaxRequests);
        return false;
    }
    const std::weak_ptr<Index> self = weak_from_this();
    auto &selection = manager::StockSelection::getInstance();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::vector<int> &entry = entries[i];
        if (entry.size() < 3) {
            KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Chart index %s: data entry %d too short",
                                      desc.id.c_str(), static_cast<int>(i));
            continue;
        }
        const int meta = entry.front();
        const int kind = entry[entry.size() - 2];
        const int slot = entry.back();
        const std::vector<int> fields(entry.begin() + 1, entry.end() - 2);
        std::shared_ptr<data::GetCode> stock = selection.stock(slot);
        if (i < stockSlots.size()) {
            stock = selection.stock(stockSlots[i]);
            if (!stock)
                break;
        }
        std::shared_ptr<data::DataRequest> request;
        if (kind == 0 || kind == 2 || kind == 3) {
            std::shared_ptr<data::StocklyRequest> series;
            if (kind == 3)
                series = std::make_shared<data::StocklyEms250Request>(self, true);
            else
                series = std::make_shared<data::StocklyRequest>(self, true);
            series->setNotify(std::weak_ptr<command::IStocklyNotify>(self));
            if (kind == 2)
                series->setTimeRange(2, 3);
            else
                series->setTimeRange(0, 0);
            for (int field : fields)
                series->addSubRequest(meta, field, true, stock);
            request = series;
        } else if (kind == 1) {
            auto daily = std::make_shared<data::DailyRequest>(self);
            daily->setParam(2, "SH", stock);
            for (int field : fields)
                daily->addSubRequest(meta, field, 0, true);
            daily->setNotify(std::weak_ptr<command::ISingleNotify>(self));
            request = daily;
        }
        if (request)
            addRequestToSet(request);
    }
    return true;
}

IndexDataSet &Index::getDataSet(int key)
{
    auto &slot = m_dataSets[key];
    if (!slot) {
        slot = std::make_shared<IndexDataSet>(m_viewRange);
        slot->setDay(key);
    }
    return *slot;
}

void Index::addRequestToSet(const std::shared_ptr<data::DataRequest> &request)
{
    getDataSet(0).addRequest(request);
}

double Index::getRefValue()
{
    return getDataSet(0).refValue;
}

IndexDataSet *Index::findDataSet(int key)
{
    static IndexDataSet empty(nullptr);
    const auto found = m_dataSets.find(key);
    if (found == m_dataSets.end() || !found->second)
        return &empty;
    return found->second.get();
}

bool Index::resolveRequest(int id, IndexDataSet *&set, int &position, int &key)
{
    for (auto &entry : m_dataSets) {
        const int at = entry.second->requestPosition(id);
        if (at >= 0) {
            set = entry.second.get();
            position = at;
            key = entry.first;
            return true;
        }
    }
    return false;
}

void Index::onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                            const ui::manager::StocklySeries &received, bool isFull)
{
    IndexDataSet *set = nullptr;
    int position = 0;
    int key = 0;
    if (!resolveRequest(id, set, position, key))
        return;
    // Keep the set alive while a start below may rebuild the map.
    const IndexDataSetPtr hold = m_dataSets[key];
    if (set->markArrived(position))
        requestStartByKey(key);

    std::vector<IndexPoint> &list = set->sourcePoints[position];
    if (isFull) {
        set->clearResults();
        list.clear();
    }
    const ui::manager::StocklySeries &series = list.empty() ? merged : received;
    int last = list.empty() ? -1 : list.back().key;
    for (std::size_t i = 0; i < series.times.size(); ++i) {
        const int t = series.times[i];
        const int k = sourceKey(t);
        if (k < last)
            continue;
        last = k;
        if (list.empty() || list.back().key != k)
            list.emplace_back();
        IndexPoint &point = list.back();
        point.key = k;
        point.time = t;
        point.values.clear();
        bool incomplete = false;
        for (const auto &column : series.columns) {
            if (i >= column.size() || !appendQuoteValue(column[i], point.values)) {
                // A value that does not convert is missing, never 0: a
                // 0 price would squash the chart.
                point.values.push_back(kMissing);
                incomplete = true;
            }
        }
        if (incomplete && (list.size() == 1 || point.values.size() != list.front().values.size()))
            list.pop_back();
    }
    calculate(set->results, *set);
}

void Index::onSingleNotify(int id, int date, int, const ui::manager::DailyRows &rows,
                           const std::vector<ui::manager::DailyRows> &)
{
    IndexDataSet *set = nullptr;
    int position = 0;
    int key = 0;
    if (!resolveRequest(id, set, position, key))
        return;
    const IndexDataSetPtr hold = m_dataSets[key];
    if (set->markArrived(position))
        requestStartByKey(key);
    if (rows.empty() || rows.front().second.empty())
        return;

    const std::vector<QVariant> &row = rows.front().second;
    const bool isReference = m_desc.lastpos == -1 || m_desc.lastpos == position;
    if (isReference)
        set->refValue = quoteDouble(row.front());
    std::vector<IndexPoint> &list = set->sourcePoints[position];
    list.resize(1);
    IndexPoint &point = list.front();
    point.time = date;
    point.values.clear();
    if (isReference) {
        point.values.push_back(set->refValue);
    } else {
        for (const QVariant &value : row)
            point.values.push_back(quoteDouble(value));
    }
    calculate(set->results, *set);
}

double Index::evaluateLine(int line, const std::vector<double> &sources) const
{
    const auto &exprs = m_desc.drawerDesc.exprs;
    const std::string expr = line < static_cast<int>(exprs.size()) ? exprs[line] : std::string();
    if (expr.empty())
        return sources.empty() ? kMissing : sources.back();
    for (double v : sources)
        if (!utils::isValidNumber(v))
            return kMissing;
    std::string text;
    if (!fillExpression(expr, sources, text))
        return kMissing;
    double value = kMissing;
    if (!manager::evaluateExpression(text, value) || !utils::isValidNumber(value))
        return kMissing;
    return value;
}

void Index::calculate(std::vector<IndexPoint> &results, IndexDataSet &set)
{
    const int sources = static_cast<int>(set.sourcePoints.size());
    bool complete = sources > 0;
    for (const auto &list : set.sourcePoints)
        if (list.empty())
            complete = false;
    if (complete) {
        int lastTime = -1;
        int lastKey = -1;
        getLastKeyBefore(results, lastTime, lastKey);
        std::vector<std::size_t> at(sources, 0);
        for (int j = 0; j < sources; ++j) {
            const auto &list = set.sourcePoints[j];
            std::size_t pos = std::lower_bound(list.begin(), list.end(), lastKey, lessByKey) - list.begin();
            if (pos == list.size())
                pos = list.size() - 1;
            if (j > 0 && pos > 0)
                --pos;
            at[j] = pos;
        }
        const auto &fields = m_desc.drawerDesc.fields;
        const int lineCount = static_cast<int>(std::max(fields.size(), m_desc.drawerDesc.exprs.size()));
        const auto &base = set.sourcePoints[0];
        std::vector<double> values;
        while (at[0] < base.size()) {
            const IndexPoint &c0 = base[at[0]];
            for (int j = 1; j < sources; ++j) {
                const auto &list = set.sourcePoints[j];
                while (at[j] + 1 < list.size() && list[at[j]].time < c0.time
                       && list[at[j] + 1].time <= c0.time)
                    ++at[j];
            }
            if (!results.empty() && c0.key < results.back().key) {
                results.pop_back();
                break;
            }
            if (results.empty() || results.back().key < c0.key)
                results.emplace_back(lineCount);
            IndexPoint &point = results.back();
            point.key = c0.key;
            point.time = c0.time;
            point.values.assign(lineCount, kMissing);
            for (int l = 0; l < lineCount; ++l) {
                values.clear();
                if (l < static_cast<int>(fields.size())) {
                    for (const auto &source : fields[l]) {
                        const int j = source.first;
                        values.push_back(j >= 0 && j < sources ? set.sourcePoints[j][at[j]].at(source.second)
                                                               : kMissing);
                    }
                }
                point.values[l] = evaluateLine(l, values);
            }
            ++at[0];
        }
    }
    if (&results == &set.results)
        syncRange(set);
}

int Index::sourceKey(int t) const
{
    return utils::timeToTradeOffset(t, m_desc.granularity);
}

void Index::getLastKeyBefore(std::vector<IndexPoint> &results, int &time, int &key)
{
    time = -1;
    key = -1;
    if (results.empty())
        return;
    const int limit = results.back().time - 100;
    while (!results.empty() && results.back().time > limit)
        results.pop_back();
    if (results.empty())
        return;
    time = results.back().time;
    key = utils::timeToTradeOffset(time, m_desc.granularity);
}

void Index::recalc()
{
    if (!m_drawer)
        return;
    clearResults();
    for (auto &entry : m_dataSets)
        calculate(entry.second->results, *entry.second);
    notify();
    emit sigRecalc();
    emit sigRedraw();
}

void Index::syncRange(IndexDataSet &set)
{
    if (!m_drawer || !m_drawer->isEnabled() || m_desc.granularity != 1 || !m_viewRange)
        return;
    ViewRange &range = *m_viewRange;
    int key = set.results.empty() ? 0 : set.results.back().key;
    const int lower = range.getLower();
    const int upper = std::max(range.getLower(), range.getUpper());
    int total = std::clamp(range.dataEnd, lower, upper);
    key = std::clamp(key, lower, upper);
    if (total < key)
        total = key;
    if (range.follow && range.last < key) {
        DrawSpace *space = m_drawer->owner();
        if (!space)
            return;
        space->setRange(key + range.first - range.last, key, range.zoomStep, std::max(key, total));
        range.notifyOwner();
    }
}

std::vector<int> Index::getShowLines() const
{
    return m_desc.drawerDesc.drawFields;
}

bool Index::calcRange()
{
    if (m_valueRange.isFixed())
        return true;
    const int type = m_valueRange.rangeType;
    m_valueRange.reset();
    m_valueRange.rangeType = type;
    m_minPos = {-1, 0};
    m_maxPos = {-1, 0};
    if (m_viewRange) {
        const int first = m_viewRange->first;
        const int last = m_viewRange->last;
        const int maxIndex = getMaxIndex();
        const std::vector<int> lines = getShowLines();
        for (auto &entry : getDataSets()) {
            const IndexDataSet &set = *entry.second;
            const int n = static_cast<int>(set.results.size());
            for (int i = n - 1; i >= 0; --i) {
                const IndexPoint &point = set.results[i];
                const int bar = set.timeToIndex(point.key);
                if (bar < first)
                    break;
                if (bar > last || bar > maxIndex)
                    continue;
                if (type == ValueRange::FromZeroAbs && i == 0)
                    continue;
                for (int line : lines) {
                    const double v = point.at(line);
                    if (!utils::isValidNumber(v))
                        continue;
                    m_valueRange.extendValue(v);
                    if (v == m_valueRange.max)
                        m_maxPos = {set.dayNumber, n - 1 - i};
                    else if (v == m_valueRange.min)
                        m_minPos = {set.dayNumber, n - 1 - i};
                }
            }
        }
    }
    m_valueRange.applyRangeType();
    return utils::isValidNumber(m_valueRange.max) && m_desc.drawself == 0;
}

void Index::paint(QPainter *painter, QRect *plot)
{
    if (!m_drawer || !m_linePainter)
        return;
    const std::vector<int> &colours = m_desc.drawerDesc.clrs;
    if (m_desc.drawself == 0) {
        m_linePainter(painter, plot, m_drawer.get(), m_dataSets, colours, this, getShowLines(),
                      getMaxIndex());
        return;
    }
    if (m_dataSets.size() != 1)
        return;
    const double m = std::max(std::fabs(m_valueRange.min), std::fabs(m_valueRange.max));
    const auto saved = m_drawer->swapRange(-2 * m, 2 * m);
    m_linePainter(painter, plot, m_drawer.get(), m_dataSets, colours, this, getShowLines(), getMaxIndex());
    m_drawer->swapRange(saved.first, saved.second);
}

int Index::paintLabel(QPainter *painter, QRect *area, QPoint *cursor)
{
    if (!m_label)
        return -1;
    int position = -1;
    const std::vector<IndexPoint> &points = cursor ? pointsAt(*cursor, position) : noPoints();
    double reference = getRefValue();
    m_label->paint(painter, area, points, position, &reference, m_desc);
    return position;
}

void Index::setDrawer(const DrawerPtr &drawer)
{
    m_drawer = drawer;
    if (m_label)
        m_label->setCanvas(drawer ? dynamic_cast<Canvas *>(drawer->owner()) : nullptr);
}

void Index::start()
{
    m_started = true;
    requestStartByKey(-1);
}

void Index::requestStartByKey(int key)
{
    m_requestKey = key;
    if (key == -1)
        slotRequestStartByKey();
    else if (key > 0 && m_started)
        QTimer::singleShot(0, this, &Index::slotRequestStartByKey);
}

void Index::slotRequestStartByKey()
{
    if (!m_started)
        return;
    for (auto &entry : m_dataSets) {
        if (entry.second->isStarted())
            continue;
        entry.second->startRequests();
        if (entry.first != 0)
            break;
    }
}

void Index::stop()
{
    m_started = false;
    m_requestKey = 0;
    for (auto &entry : m_dataSets)
        entry.second->stopRequests();
}

std::shared_ptr<data::GetCode> Index::firstStockRef() const
{
    const auto found = m_dataSets.find(0);
    const IndexDataSetPtr set = found != m_dataSets.end()
        ? found->second
        : (m_dataSets.empty() ? nullptr : m_dataSets.begin()->second);
    if (!set || set->requests.empty())
        return nullptr;
    const auto stock = set->requests.front()->market();
    if (stock.first.empty() && stock.second.empty())
        return nullptr;
    return std::make_shared<data::GetCode>(stock.first, stock.second);
}

bool Index::checkRequests()
{
    bool changed = false;
    for (auto &entry : m_dataSets)
        if (entry.second->checkRequests())
            changed = true;
    if (m_label && m_label->firstTitleDrawsCode() && !m_dataSets.empty()) {
        if (const auto stock = firstStockRef())
            m_label->setText(manager::DataManager::getInstance().stockName(stock->market(), stock->code()));
    }
    if (changed && m_desc.canShowTrade())
        saveProperties();
    return changed;
}

void Index::clearResults()
{
    for (auto &entry : m_dataSets)
        entry.second->clearResults();
}

void Index::resetResults()
{
    for (auto &entry : m_dataSets)
        entry.second->resetResults();
}

void Index::setRequestValue(int value)
{
    for (auto &entry : m_dataSets)
        entry.second->setRequestValue(value);
}

void Index::setDays(std::vector<int> days, std::vector<int> oldDays)
{
    if (days.empty() && oldDays.empty()) {
        oldDays = m_dayList;
        days = manager::DataManager::getInstance().dayList(pageId());
    }
    if (days.empty())
        return;
    const int count = static_cast<int>(days.size());
    IndexDataSetPtr templateSet = getDataSet(0).clone(0, count);
    IndexDataSets old;
    old.swap(m_dataSets);
    m_dayList = days;
    std::vector<bool> reused(days.size(), false);
    for (auto &entry : old) {
        IndexDataSetPtr &set = entry.second;
        const int oldKey = entry.first;
        const int day = oldKey >= 0 && oldKey < static_cast<int>(oldDays.size()) ? oldDays[oldKey] : -1;
        const auto found = day == -1 ? days.end() : std::find(days.begin(), days.end(), day);
        if (found == days.end()) {
            set->stopRequests();
            set->resetResults();
            continue;
        }
        const int j = static_cast<int>(found - days.begin());
        if (m_dataSets.count(j)) {
            set->stopRequests();
            set->resetResults();
            continue;
        }
        set->updateDayOffset(count);
        set->setDay(j);
        m_dataSets[j] = set;
        reused[j] = true;
    }
    for (int j = 0; j < count; ++j) {
        const bool wasThere = std::find(oldDays.begin(), oldDays.end(), days[j]) != oldDays.end();
        if (m_dataSets.count(j) || (wasThere && reused[j]))
            continue;
        m_dataSets[j] = templateSet->clone(j, count);
    }
}

void Index::setViewRange(const ViewRangePtr &range)
{
    m_viewRange = range;
    for (auto &entry : m_dataSets)
        entry.second->setViewRange(range);
}

int Index::clampToLast(int n)
{
    if (m_dataSets.empty())
        return std::min(n, 0);
    const IndexDataSet &set = *m_dataSets.begin()->second;
    if (set.results.empty())
        return std::min(n, 0);
    return std::min(n, set.timeToIndex(set.results.back().key));
}

void Index::notify()
{
    if (!m_drawer)
        return;
    if (auto *canvas = dynamic_cast<Canvas *>(m_drawer->owner()))
        canvas->setFlag(Canvas::FlagDirty, true);
}

IIndexPane *Index::pane() const
{
    return m_drawer ? dynamic_cast<IIndexPane *>(m_drawer->owner()) : nullptr;
}

int Index::pageId() const
{
    return m_drawer ? m_drawer->chartKey() : 0;
}

const std::vector<IndexPoint> &Index::pointsAt(const QPoint &point, int &position)
{
    position = -1;
    if (!m_drawer || !m_viewRange || !m_drawer->owner())
        return noPoints();
    const QRect plot = m_drawer->owner()->getPlotRect();
    int bar = static_cast<int>(m_drawer->pixelToIndex(point.x(), plot) + 0.5);
    bar = std::clamp(bar, m_viewRange->first, std::max(m_viewRange->first, m_viewRange->last));
    int dayKey = 0;
    if (m_viewRange->mode & ViewRange::MinuteBar)
        dayKey = std::max(0, manager::TimeAxisManager::getInstance().barToDayIndex(pageId(), bar));
    for (auto it = m_dataSets.lower_bound(dayKey); it != m_dataSets.end(); ++it) {
        const IndexDataSet &set = *it->second;
        if (!set.isInDay(bar))
            continue;
        const int t = set.indexToTime(std::min(bar, getMaxIndex()));
        const auto found = std::lower_bound(set.results.begin(), set.results.end(), t, lessByKey);
        if (found != set.results.end())
            position = static_cast<int>(found - set.results.begin());
        else if (!set.results.empty() && set.results.back().key < t)
            position = static_cast<int>(set.results.size()) - 1;
        else if (set.results.empty() && it == m_dataSets.begin())
            position = 0;
        if (position < 0)
            return noPoints();
        // Handed out, not copied: the label asks on every paint, and the
        // list may hold a hundred thousand bars.
        return set.results;
    }
    return noPoints();
}

double Index::hitTest(int firstKey, int lastKey, const QPoint &point)
{
    int position = -1;
    const std::vector<IndexPoint> &points = pointsAt(point, position);
    if (position < 0 || points.empty() || !m_drawer || !m_drawer->owner())
        return 10000;
    const QRect plot = m_drawer->owner()->getPlotRect();
    const IndexDataSet &set = *findDataSet(0);
    auto lower = std::lower_bound(points.begin(), points.end(), firstKey, lessByKey) - points.begin();
    lower = std::max<long>(lower - 1, 0);
    auto upper = std::lower_bound(points.begin(), points.end(), lastKey, lessByKey) - points.begin();
    if (upper == static_cast<long>(points.size()))
        upper = 0;
    double best = 10000;
    for (long i = lower; i + 1 <= upper && i + 1 < static_cast<long>(points.size()); ++i) {
        const double v0 = points[i].at(0);
        const double v1 = points[i + 1].at(0);
        if (!utils::isValidNumber(v0) || !utils::isValidNumber(v1))
            continue;
        const double x0 = m_drawer->indexToPixel(set.timeToIndex(points[i].key), plot);
        const double x1 = m_drawer->indexToPixel(set.timeToIndex(points[i + 1].key), plot);
        const double y0 = m_drawer->valueToPixel(transformValue(&v0), plot);
        const double y1 = m_drawer->valueToPixel(transformValue(&v1), plot);
        best = std::min(best, utils::pointLineDistance(x0, y0, x1, y1, point.x(), point.y()));
    }
    return best;
}

// Properties and parameters.

std::string Index::getProperty(const std::string &key) const
{
    const auto found = m_properties.find(key);
    return found == m_properties.end() ? std::string() : found->second;
}

void Index::setProperties(const Properties &properties)
{
    m_properties = properties;
    const auto show = m_properties.find(m_desc.id + "vindexshow");
    if (show != m_properties.end()) {
        std::vector<int> flags;
        if (!show->second.empty())
            for (const QString &piece : QString::fromStdString(show->second).split(QLatin1Char('|')))
                flags.push_back(piece.trimmed().toInt());
        m_desc.vindexshow = flags;
    }
    if (!m_desc.canShowTrade())
        return;
    auto found = m_properties.find("param" + stockParamKey());
    if (found == m_properties.end())
        found = m_properties.find(m_desc.id);
    if (found == m_properties.end())
        return;
    std::vector<double> params;
    if (!readStoredParams(found->second, '|', params))
        return;
    setParams(params);
}

bool Index::readStoredParams(const std::string &text, char separator, std::vector<double> &params) const
{
    bool sound = parseNumberList(text, separator, params) && params.size() == m_desc.params.size();
    if (sound && m_desc.vspan.size() == 3)
        for (double v : params)
            if (v < m_desc.vspan[0] || v > m_desc.vspan[2])
                sound = false;
    if (!sound)
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "Chart index %s: stored parameters \"%s\" ignored", m_desc.id.c_str(),
                                  text.c_str());
    return sound;
}

void Index::setParams(const std::vector<double> &params)
{
    if (params.size() != m_desc.params.size() || params == m_desc.params)
        return;
    m_desc.params = params;
    recalc();
    emit sigRedraw();
}

bool Index::saveProperties()
{
    IIndexPane *target = pane();
    if (!target)
        return false;
    const Properties copy = m_properties;
    setProperties(copy);
    target->saveIndexProperties(weak_from_this(), m_properties);
    return true;
}

std::string Index::stockParamKey() const
{
    const auto stock = firstStockRef();
    return (stock ? stock->market() + stock->code() : std::string()) + m_desc.id;
}

std::string Index::periodParamKey() const
{
    return QString("params_%1")
        .arg(manager::TimeAxisManager::getInstance().periodKind(pageId()))
        .toStdString();
}

void Index::loadPeriodParams()
{
    const auto found = m_properties.find(periodParamKey());
    if (found == m_properties.end())
        return;
    std::vector<double> params;
    if (!readStoredParams(found->second, '~', params))
        return;
    setParams(params);
}

void Index::savePeriodParams(const std::vector<double> &params)
{
    m_properties[periodParamKey()] = joinNumbers(params, "~");
}

double Index::cost() const
{
    const auto found = m_properties.find("cost");
    if (found == m_properties.end())
        return kDefaultCost;
    bool ok = false;
    const double v = QString::fromStdString(found->second).toDouble(&ok);
    return ok && std::isfinite(v) ? v : kDefaultCost;
}

int Index::tradeEndTime() const
{
    const std::string end = manager::UserConfManager::getInstance().globalValue("end");
    if (end.empty())
        return static_cast<int>(QDate::currentDate().startOfDay().toSecsSinceEpoch());
    return QString::fromStdString(end).toInt();
}

void Index::emitOverState(bool enable)
{
    const auto found = m_properties.find("1");
    if (!enable || found == m_properties.end())
        emit sigOver(false, weak_from_this());
    else
        emit sigOver(QString::fromStdString(found->second).toInt() != 0, weak_from_this());
}

void Index::emitShowTradeState()
{
    const auto found = m_properties.find("2");
    if (found != m_properties.end())
        emit sigShowTrade(QString::fromStdString(found->second).toInt() != 0, weak_from_this());
}

void Index::clearOverlayStates()
{
    emit sigOver(false, weak_from_this());
    emit sigShowTrade(false, weak_from_this());
}

void Index::withdrawShowTrade()
{
    const auto found = m_properties.find("2");
    if (found == m_properties.end() || QString::fromStdString(found->second).toInt() == 0)
        return;
    found->second = "0";
    saveProperties();
}

bool Index::senderChecked() const
{
    if (auto *button = qobject_cast<button::Button *>(sender())) {
        button->setChecked(!button->isChecked(), true);
        return button->isChecked();
    }
    return false;
}

void Index::slotOver(int id)
{
    const std::string key = std::to_string(id);
    const bool on = qobject_cast<button::Button *>(sender()) ? senderChecked() : getProperty(key) != "1";
    m_properties[key] = on ? "1" : "0";
    saveProperties();
    emit sigOver(on, weak_from_this());
}

void Index::slotShowTrade(int id)
{
    const std::string key = std::to_string(id);
    const bool on = qobject_cast<button::Button *>(sender()) ? senderChecked() : getProperty(key) != "1";
    m_properties[key] = on ? "1" : "0";
    saveProperties();
    emit sigShowTrade(on, weak_from_this());
}

void Index::writeShowProperty()
{
    m_properties[m_desc.id + "vindexshow"]
        = joinNumbers(std::vector<double>(m_desc.vindexshow.begin(), m_desc.vindexshow.end()), "|");
}

void Index::slotCheckShow(int line)
{
    if (line < 0 || line >= manager::IndexDesc::kLineCount)
        return;
    if (static_cast<int>(m_desc.vindexshow.size()) <= line)
        m_desc.vindexshow.resize(line + 1, 1);
    const bool on = qobject_cast<button::Button *>(sender()) ? senderChecked() : m_desc.vindexshow[line] == 0;
    m_desc.vindexshow[line] = on ? 1 : 0;
    writeShowProperty();
    saveProperties();
    notify();
}

void Index::slotParamChange(std::string key, std::string value)
{
    m_properties[key] = value;
    writeShowProperty();
    manager::UserConfManager::getInstance().setGlobalValue(key, value);
    saveProperties();
    slotRecalc();
}

void Index::slotSaveParam2Default(int)
{
    QWidget *host = nullptr;
    if (m_drawer)
        if (auto *canvas = dynamic_cast<Canvas *>(m_drawer->owner()))
            host = canvas->hostWidget();
    const QString question = QString::fromUtf8(kSaveDefaultQuestion);
    const int buttons = popview::MessageBoxView::ButtonOk | popview::MessageBoxView::BaseSkin
        | popview::MessageBoxView::ClickableText | popview::MessageBoxView::CentreOnChild
        | popview::MessageBoxView::ButtonCancel;
    const int answer
        = dialogRunner() ? dialogRunner()(host, question, buttons) : runMessageBox(host, question, buttons);
    if (answer != 1)
        return;
    m_properties[m_desc.id] = joinNumbers(m_desc.params, "|");
    for (auto it = m_properties.begin(); it != m_properties.end();) {
        if (it->first != m_desc.id && it->first.compare(0, 5, "param") == 0)
            it = m_properties.erase(it);
        else
            ++it;
    }
    saveProperties();
}

void Index::slotRecalc()
{
    recalc();
    notify();
}

} // namespace index
} // namespace canvas
