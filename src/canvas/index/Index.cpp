/*
 * Keeps the computed points of one chart index per day and connects them with requests, drawer,
 * label and stored properties. Answers enter through the two notify handlers, which store source
 * points in the data set of the request and let calculate merge them into results once all sources
 * have answered. Set 0 receives the requests and serves as the template from which setDays makes
 * the day sets. Use runs from init over setDrawer to start, with stop halting further requests.
 * Property changes go into m_properties and through saveProperties, which also applies them again
 * before the pane stores them.
 */
#include "canvas/index/Index.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <QDate>
#include <QDateTime>
#include <QTimer>

#include "canvas/Canvas.h"
#include "canvas/button/Button.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/index/IndexMerger.h"
#include "canvas/index/IndexPainter.h"
#include "canvas/index/IndexRanges.h"
#include "canvas/index/IndexRequests.h"
#include "canvas/index/IndexText.h"
#include "canvas/index/Label.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/GetCode.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/popview/MessageBoxView.h"
#include "kxlib/KxLogger.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/TradingTime.h"

using client2::kxlib::KxLogger;

namespace canvas {
namespace index {

namespace {

// One runner serves all indices; it is built on first use, which avoids depending on the order of
// static initialisation.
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

} // namespace

const char *const Index::kSaveDefaultQuestion = "保存为默认参数将丢失个股或指数专属的配置参数!\r\n是否继续?";

Index::Index()
    : m_linePainter(createLinePainter(0))
{
    // Queued connections look an argument type up by its written name, so both spellings are
    // registered.
    qRegisterMetaType<IndexWeakPtr>("IndexWeakPtr");
    qRegisterMetaType<IndexWeakPtr>("canvas::index::IndexWeakPtr");
}

Index::~Index() = default;

void Index::setDialogRunner(DialogRunner runner)
{
    // An empty runner brings the message box back.
    dialogRunner() = std::move(runner);
}

bool Index::init(const manager::IndexDesc &desc, const std::vector<int> &stockSlots)
{
    // The label is made once: a repeated init keeps the first label and its titles.
    if (!desc.titles.empty() && !m_label) {
        m_label = std::make_shared<Label>();
        for (const auto &title : desc.titles)
            m_label->addTitle(title);
    }
    m_linePainter = createLinePainter(desc.drawerDesc.graph);
    m_desc = desc;
    m_valueRange.setRangeType(desc.minmax);
    stop();
    // The index must already be held by a shared_ptr here, or weak_from_this gives the requests an
    // empty pointer.
    return IndexRequests::build(
        desc, stockSlots, weak_from_this(),
        [this](const std::shared_ptr<data::DataRequest> &request) { addRequestToSet(request); });
}

IndexDataSet &Index::getDataSet(int key)
{
    // Looking a key up creates its entry, so this also fills the map; use findDataSet to look
    // without adding.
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
    // One empty set stands in for missing keys in all indices, so callers need no null test but
    // must not write to what they get without knowing the key exists.
    static IndexDataSet empty(nullptr);
    const auto found = m_dataSets.find(key);
    if (found == m_dataSets.end() || !found->second)
        return &empty;
    return found->second.get();
}

bool Index::resolveRequest(int id, IndexDataSet *&set, int &position, int &key)
{
    return IndexRequests::resolve(m_dataSets, id, set, position, key);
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
        // A full answer replaces the series: results computed from the old points go together with
        // the points.
        set->clearResults();
        list.clear();
    }
    // With nothing stored yet, the received part alone would leave a hole before it, so the whole
    // merged series is taken; later answers append just what came in.
    IndexMerger::appendSeries(list, list.empty() ? merged : received, *this);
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
    // Checked after markArrived, so that an answer without rows still counts as arrived and does
    // not hold up the next day.
    if (rows.empty() || rows.front().second.empty())
        return;

    // With lastpos -1 each source may supply the reference, otherwise the source at that position
    // alone.
    const bool isReference = m_desc.lastpos == -1 || m_desc.lastpos == position;
    IndexMerger::takeDayRow(*set, position, date, rows.front().second, isReference);
    calculate(set->results, *set);
}

double Index::evaluateLine(int line, const std::vector<double> &sources) const
{
    return IndexMerger::evaluateLine(m_desc, line, sources);
}

void Index::calculate(std::vector<IndexPoint> &results, IndexDataSet &set)
{
    // The newest results are cut off and merged again, since their sources may have changed; the
    // older ones stay as they are.
    if (IndexMerger::allAnswered(set)) {
        int lastTime = -1;
        int lastKey = -1;
        getLastKeyBefore(results, lastTime, lastKey);
        IndexMerger::merge(results, set, m_desc, lastKey);
    }
    // Results gathered in another vector must not move the visible range.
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
    // Drops the newest point and those less than 100 before it: of 93000, 93100 and 93200 the last
    // goes, and time becomes 93100. When nothing is left, time and key stay -1.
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
    // Must come before calculate, which keeps older results and would otherwise mix them with
    // values for the new parameters.
    clearResults();
    for (auto &entry : m_dataSets)
        calculate(entry.second->results, *entry.second);
    notify();
    emit sigRecalc();
    emit sigRedraw();
}

void Index::syncRange(IndexDataSet &set)
{
    // The view follows new points just for granularity 1, and only while the drawer is enabled.
    if (!m_drawer || !m_drawer->isEnabled() || m_desc.granularity != 1 || !m_viewRange)
        return;
    IndexRanges::followNewest(set, *m_viewRange, m_drawer->owner());
}

std::vector<int> Index::getShowLines() const
{
    return m_desc.drawerDesc.drawFields;
}

bool Index::calcRange()
{
    // A fixed range counts as usable without a scan of the points.
    if (m_valueRange.isFixed())
        return true;
    // The type is carried over the reset, because applyRangeType needs it after the scan.
    const int type = m_valueRange.rangeType;
    m_valueRange.reset();
    m_valueRange.rangeType = type;
    m_minPos = {-1, 0};
    m_maxPos = {-1, 0};
    if (m_viewRange)
        IndexRanges::scanVisible(getDataSets(), *m_viewRange, getShowLines(), getMaxIndex(), m_valueRange,
                                 m_minPos, m_maxPos);
    m_valueRange.applyRangeType();
    // An index with drawself set reports false even when its range was filled, so callers must not
    // take false to mean that no values exist.
    return utils::isValidNumber(m_valueRange.max) && m_desc.drawself == 0;
}

void Index::paint(QPainter *painter, QRect *plot)
{
    if (!m_drawer || !m_linePainter)
        return;
    IndexPainter::paint(painter, plot, *m_drawer, m_linePainter, m_dataSets, m_desc, m_valueRange, this,
                        getShowLines(), getMaxIndex());
}

int Index::paintLabel(QPainter *painter, QRect *area, QPoint *cursor)
{
    if (!m_label)
        return -1;
    int position = -1;
    // Without a cursor the label is painted with no points and position -1, which is also what the
    // caller gets back.
    const std::vector<IndexPoint> &points = cursor ? pointsAt(*cursor, position) : IndexPainter::noPoints();
    double reference = getRefValue();
    m_label->paint(painter, area, points, position, &reference, m_desc);
    return position;
}

void Index::setDrawer(const DrawerPtr &drawer)
{
    m_drawer = drawer;
    // The label exists only after init, so a drawer set earlier would not reach it. A null drawer
    // detaches the label from its canvas.
    if (m_label)
        m_label->setCanvas(drawer ? dynamic_cast<Canvas *>(drawer->owner()) : nullptr);
}

void Index::start()
{
    // Set before the request, as slotRequestStartByKey returns at once while this is false.
    m_started = true;
    requestStartByKey(-1);
}

void Index::requestStartByKey(int key)
{
    m_requestKey = key;
    // Key -1 starts in this call. A positive day key waits for the event loop, so the next start
    // happens after the notify handler has finished with its data set. Key 0, the template set,
    // starts nothing.
    if (key == -1)
        slotRequestStartByKey();
    else if (key > 0 && m_started)
        QTimer::singleShot(0, this, &Index::slotRequestStartByKey);
}

void Index::slotRequestStartByKey()
{
    // stop may have run between the timer's setting and its firing.
    if (!m_started)
        return;
    IndexRequests::startNextDay(m_dataSets);
}

void Index::stop()
{
    m_started = false;
    m_requestKey = 0;
    IndexRequests::stopAll(m_dataSets);
}

std::shared_ptr<data::GetCode> Index::firstStockRef() const
{
    return IndexRequests::firstStock(m_dataSets);
}

bool Index::checkRequests()
{
    const bool changed = IndexRequests::checkAll(m_dataSets);
    if (m_label && m_label->firstTitleDrawsCode() && !m_dataSets.empty()) {
        if (const auto stock = firstStockRef())
            m_label->setText(manager::DataManager::getInstance().stockName(stock->market(), stock->code()));
    }
    // Saving applies the properties again, and the parameter key contains the stock: after a
    // change of stock this loads the parameters stored for the new one.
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
    // Called without lists, it goes from the days last set to those the data manager now has for
    // the page.
    if (days.empty() && oldDays.empty()) {
        oldDays = m_dayList;
        days = manager::DataManager::getInstance().dayList(pageId());
    }
    if (days.empty())
        return;
    // Cloned before the map is re-keyed, so the day sets come from set 0 as it was. getDataSet
    // creates that set if need be.
    const IndexDataSetPtr templateSet = getDataSet(0).clone(0, static_cast<int>(days.size()));
    m_dayList = days;
    IndexRequests::rekeyDays(m_dataSets, *templateSet, days, oldDays);
}

void Index::setViewRange(const ViewRangePtr &range)
{
    m_viewRange = range;
    // Sets made later take the range from m_viewRange in getDataSet.
    for (auto &entry : m_dataSets)
        entry.second->setViewRange(range);
}

int Index::clampToLast(int n)
{
    // Without results the answer is at most 0: 5 becomes 0 and -3 stays. With a last point at
    // index 120, 300 becomes 120.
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
    // A cast across to a sibling interface; it gives null when the owner is a draw space that does
    // not also implement IIndexPane.
    return m_drawer ? dynamic_cast<IIndexPane *>(m_drawer->owner()) : nullptr;
}

int Index::pageId() const
{
    return m_drawer ? m_drawer->chartKey() : 0;
}

const std::vector<IndexPoint> &Index::pointsAt(const QPoint &point, int &position)
{
    // Stays -1 on the early return, which is how hitTest and paintLabel learn that there is no
    // point.
    position = -1;
    if (!m_drawer || !m_viewRange || !m_drawer->owner())
        return IndexPainter::noPoints();
    return IndexPainter::pointsAt(m_dataSets, *m_drawer, *m_viewRange, pageId(), getMaxIndex(), point,
                                  position);
}

double Index::hitTest(int firstKey, int lastKey, const QPoint &point)
{
    int position = -1;
    const std::vector<IndexPoint> &points = pointsAt(point, position);
    // With no point or drawer to measure against, 10000 is returned as the distance.
    if (position < 0 || points.empty() || !m_drawer || !m_drawer->owner())
        return 10000;
    return IndexPainter::hitTest(points, *m_drawer, *findDataSet(0), *this, firstKey, lastKey, point);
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
        // "1|0|1" becomes {1, 0, 1}; a piece that is no number counts as 0, and an empty text
        // gives an empty list.
        if (!show->second.empty())
            for (const QString &piece : QString::fromStdString(show->second).split(QLatin1Char('|')))
                flags.push_back(piece.trimmed().toInt());
        m_desc.vindexshow = flags;
    }
    if (!m_desc.canShowTrade())
        return;
    // Parameters stored for the current stock win over the default stored under the plain index
    // id.
    auto found = m_properties.find("param" + stockParamKey());
    if (found == m_properties.end())
        found = m_properties.find(m_desc.id);
    if (found == m_properties.end())
        return;
    std::vector<double> params;
    // A list that is refused leaves the current parameters in force.
    if (!readStoredParams(found->second, '|', params))
        return;
    setParams(params);
}

bool Index::readStoredParams(const std::string &text, char separator, std::vector<double> &params) const
{
    // The count has to match the description: three numbers for two parameters are refused. The
    // params may be filled even then, so callers use them only on true.
    bool sound = parseNumberList(text, separator, params) && params.size() == m_desc.params.size();
    // The first and third entry are the bounds, both allowed; the middle one plays no part here.
    // One value outside refuses the whole list.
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
    // Equal parameters end here, which spares a recalculation each time saveProperties applies the
    // properties again.
    if (params.size() != m_desc.params.size() || params == m_desc.params)
        return;
    m_desc.params = params;
    recalc();
    // recalc returns early without a drawer, so this signal also covers that case.
    emit sigRedraw();
}

bool Index::saveProperties()
{
    IIndexPane *target = pane();
    if (!target)
        return false;
    const Properties copy = m_properties;
    // The map overrides m_desc here. Flags or parameters changed in m_desc alone would be lost if
    // the map holds older ones, so they are written to it first.
    setProperties(copy);
    target->saveIndexProperties(weak_from_this(), m_properties);
    return true;
}

std::string Index::stockParamKey() const
{
    const auto stock = firstStockRef();
    // Market "a", code "1" and id "x" give "a1x"; without a stock it is just "x". setProperties
    // puts "param" in front.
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
    // Period parameters are joined with "~", unlike the "|" of the other lists, so reader and
    // writer must agree on it.
    if (!readStoredParams(found->second, '~', params))
        return;
    setParams(params);
}

void Index::savePeriodParams(const std::vector<double> &params)
{
    // Changes the map only; saveProperties has to follow for the pane to store it.
    m_properties[periodParamKey()] = joinNumbers(params, "~");
}

double Index::cost() const
{
    const auto found = m_properties.find("cost");
    if (found == m_properties.end())
        return kDefaultCost;
    bool ok = false;
    const double v = QString::fromStdString(found->second).toDouble(&ok);
    // Text such as "nan" or "inf" can parse as a number, hence the extra test before it is used as
    // a cost.
    return ok && std::isfinite(v) ? v : kDefaultCost;
}

int Index::tradeEndTime() const
{
    const std::string end = manager::UserConfManager::getInstance().globalValue("end");
    // Without a stored end the start of today in local time is used, in seconds since the epoch.
    if (end.empty())
        return static_cast<int>(QDate::currentDate().startOfDay().toSecsSinceEpoch());
    return QString::fromStdString(end).toInt();
}

void Index::emitOverState(bool enable)
{
    const auto found = m_properties.find("1");
    // A missing property reports false here, whereas emitShowTradeState then sends nothing.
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
    // Only the signals go out; the properties keep their values, so the emit functions above can
    // bring the states back.
    emit sigOver(false, weak_from_this());
    emit sigShowTrade(false, weak_from_this());
}

void Index::withdrawShowTrade()
{
    const auto found = m_properties.find("2");
    // Already off: nothing to store, so the pane is not asked to save.
    if (found == m_properties.end() || QString::fromStdString(found->second).toInt() == 0)
        return;
    found->second = "0";
    saveProperties();
}

bool Index::senderChecked() const
{
    if (auto *button = qobject_cast<button::Button *>(sender())) {
        // Reading the state also flips the button, so this may be called just once per click.
        button->setChecked(!button->isChecked(), true);
        return button->isChecked();
    }
    return false;
}

void Index::slotOver(int id)
{
    const std::string key = std::to_string(id);
    // A button decides by its new state. A call from elsewhere toggles the stored value, where
    // anything but "1", a missing entry included, turns it on.
    const bool on = qobject_cast<button::Button *>(sender()) ? senderChecked() : getProperty(key) != "1";
    m_properties[key] = on ? "1" : "0";
    // Stored before the signal, so receivers that read the property find the new value.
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
    // Has to precede saveProperties, which would otherwise read the old flags back from the map.
    writeShowProperty();
    saveProperties();
    notify();
}

void Index::slotParamChange(std::string key, std::string value)
{
    m_properties[key] = value;
    writeShowProperty();
    // The value is also kept globally, which is where tradeEndTime looks up "end".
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
    // The runner, when set, answers in place of the box and must use the same result: 1 to go on,
    // anything else to cancel.
    const int answer
        = dialogRunner() ? dialogRunner()(host, question, buttons) : runMessageBox(host, question, buttons);
    if (answer != 1)
        return;
    // Stored under the plain id, the place setProperties falls back to when a stock has no
    // parameters of its own.
    m_properties[m_desc.id] = joinNumbers(m_desc.params, "|");
    for (auto it = m_properties.begin(); it != m_properties.end();) {
        // Removes the entries that would win over the new default, and the "params_" ones of the
        // periods with them. The id is spared in case it begins with "param" itself.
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
