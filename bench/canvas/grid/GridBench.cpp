// The grid control: painting follows the visible rows, against a window of
// 50 rows and against Qt's own table view over a table model; sorting by a
// numeric column against std::stable_sort of the same doubles; one pushed
// value on many rows against few, beside the floor the memory sets for it.
// Each figure is a ratio measured in the same run, printed beside its goal
// (goal_met).
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTableView>

#include "canvas/grid/AddedTimeVerdict.h"
#include "canvas/grid/ColorPriceItem.h"
#include "canvas/grid/CommonItem.h"
#include "canvas/grid/GridCtrl.h"
#include "support/GoalReport.h"
#include "support/PairedTiming.h"
#include "support/RunBenchmarks.h"
#include "ui/manager/PathManager.h"

using namespace canvas::grid;
using canvas::gridItem::ColorPriceItem;
using canvas::gridItem::CommonItem;
using canvas::gridItem::HeaderItem;

namespace {

constexpr int kColumns = 12;
constexpr int kRowHeight = 20;
constexpr int kVisibleRows = 40;
const QSize kViewSize(12 * 80 + 13, kVisibleRows *kRowHeight + 20 + 13);

double valueAt(int row, int column)
{
    return 1 + ((row * 7919 + column * 104729) % 100000) / 100.0;
}

// A grid that paints into its own pixmap instead of a host's buffer.
class OffscreenGrid : public GridCtrl
{
public:
    QPixmap *paintDevice() override { return &m_pixmap; }
    QPixmap *backBuffer() override { return &m_pixmap; }
    QPixmap m_pixmap {kViewSize};
};

std::shared_ptr<OffscreenGrid> makeGrid(int rows)
{
    auto grid = std::make_shared<OffscreenGrid>();
    for (int c = 0; c < kColumns; ++c) {
        HeaderItem header;
        header.setTitle(QStringLiteral("列%1").arg(c), 80);
        header.setId(c);
        grid->addColumn(header);
    }
    grid->rebuildColumns();
    grid->setHeaderHeight(20);
    grid->setRowHeight(kRowHeight);
    for (int r = 0; r < rows; ++r) {
        const RowKey key {1, std::to_string(600000 + r)};
        auto code = std::make_shared<CommonItem>();
        code->setData(QString::fromStdString(key.second));
        grid->setCell(key, 0, code);
        for (int c = 1; c < kColumns; ++c) {
            auto item = std::make_shared<ColorPriceItem>();
            item->setPrice(valueAt(r, c), 500, 2);
            grid->setCell(key, c, item);
        }
    }
    grid->setFlag(canvas::Canvas::FlagVisible, true);
    grid->setGeometry(QRect(QPoint(0, 0), kViewSize));
    return grid;
}

void BM_PaintFollowsVisibleRows(benchmark::State &state)
{
    auto many = makeGrid(5000);
    auto few = makeGrid(50);
    many->scrollBar(1)->setValue(2500 * kRowHeight);
    kxbench::PairedTiming timing(state);
    timing.run([&] { many->paint(); }, [&] { few->paint(); });
    timing.reportCalls(1);
    kxbench::reportGoal(state, 1 / timing.rateRatio(), kxbench::Goal::AtMost, 1.2);
}
BENCHMARK(BM_PaintFollowsVisibleRows)->UseManualTime()->Unit(benchmark::kMicrosecond);

class ValuesModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &) const override { return 5000; }
    int columnCount(const QModelIndex &) const override { return kColumns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole) {
            if (index.column() == 0)
                return QString::number(600000 + index.row());
            return QString::number(valueAt(index.row(), index.column()), 'f', 2);
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::ForegroundRole)
            return QColor(valueAt(index.row(), index.column()) >= 500 ? Qt::red : Qt::green);
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return QStringLiteral("列%1").arg(section);
        return QVariant();
    }
};

void BM_PaintAgainstTableView(benchmark::State &state)
{
    auto grid = makeGrid(5000);
    grid->scrollBar(1)->setValue(2500 * kRowHeight);
    ValuesModel model;
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(kRowHeight);
    view.horizontalHeader()->setDefaultSectionSize(80);
    view.resize(kViewSize);
    view.scrollTo(model.index(2500, 0), QAbstractItemView::PositionAtTop);
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    kxbench::PairedTiming timing(state);
    timing.run([&] { grid->paint(); }, [&] { view.render(&image); });
    timing.reportCalls(1);
    kxbench::reportGoal(state, 1 / timing.rateRatio(), kxbench::Goal::AtMost, 1.0);
}
BENCHMARK(BM_PaintAgainstTableView)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SortAgainstStableSort(benchmark::State &state)
{
    auto grid = makeGrid(5000);
    std::vector<double> doubles;
    for (int r = 0; r < 5000; ++r)
        doubles.push_back(valueAt(r, 3));
    int order = 0;
    kxbench::PairedTiming timing(state);
    timing.run(
        [&] {
            grid->sortRows(order, 3);
            order = 1 - order;
        },
        [&] {
            std::vector<double> copy = doubles;
            std::stable_sort(copy.begin(), copy.end(),
                             [&](double a, double b) { return order ? a < b : a > b; });
            benchmark::DoNotOptimize(copy.data());
        });
    timing.reportCalls(1);
    kxbench::reportGoal(state, 1 / timing.rateRatio(), kxbench::Goal::AtMost, 3.0);
}
BENCHMARK(BM_SortAgainstStableSort)->UseManualTime()->Unit(benchmark::kMicrosecond);

void push(GridCtrl &grid, int rows, int &n)
{
    const RowKey key {1, std::to_string(600000 + (n * 7) % rows)};
    auto cell = std::static_pointer_cast<ColorPriceItem>(grid.getOrCreateCell(key, 5, 1));
    cell->setPrice(valueAt(n, 5), 500, 2);
    grid.markColumnChanged(grid.getColumnPos(5));
    benchmark::DoNotOptimize(grid.sortIfNeeded());
    ++n;
}

// The floor of a push: the same keys in the same order over a plain
// structure of the same size that does the least a push must do, one hash
// lookup of the row key and one write into that row's cell among 12
// heap-allocated cells of a grid item's size. Many rows against few, it
// shows what the memory hierarchy alone costs.
struct PlainCell
{
    double value = 0;
    double reference = 0;
    int precision = 2;
    bool changed = false;
    char padding[sizeof(ColorPriceItem) - 24];
};
static_assert(sizeof(PlainCell) == sizeof(ColorPriceItem), "a plain cell is a grid item's size");

struct PlainKeyHash
{
    std::size_t operator()(const RowKey &key) const
    {
        return std::hash<std::string>()(key.second) * 31u + std::hash<int>()(key.first);
    }
};

using PlainRows = std::unordered_map<RowKey, std::vector<std::unique_ptr<PlainCell>>, PlainKeyHash>;

PlainRows makePlainRows(int rows)
{
    PlainRows plain;
    for (int r = 0; r < rows; ++r) {
        auto &cells = plain[RowKey {1, std::to_string(600000 + r)}];
        for (int c = 0; c < kColumns; ++c) {
            cells.push_back(std::make_unique<PlainCell>());
            cells.back()->value = valueAt(r, c);
        }
    }
    return plain;
}

void plainPush(PlainRows &plain, int rows, int &n)
{
    const RowKey key {1, std::to_string(600000 + (n * 7) % rows)};
    PlainCell &cell = *plain.find(key)->second[5];
    cell.value = valueAt(n, 5);
    cell.reference = 500;
    cell.precision = 2;
    cell.changed = true;
    benchmark::DoNotOptimize(cell.value);
    ++n;
}

constexpr int kPushesPerRound = 256;
constexpr int kPushRounds = 61;

// Seconds per call of push over one round of calls.
template<typename Push> double secondsPerPush(Push push)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int i = 0; i < kPushesPerRound; ++i)
        push();
    return std::chrono::duration<double>(Clock::now() - start).count() / kPushesPerRound;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A push on 5,000 rows costs more than on 50 only by what reaching one row
// among many costs. That added time is measured for the grid and for the
// plain structure in the same rounds, the two taking turns to go first, and
// the grid's median is held to the plain one's.
void BM_PushOnManyRowsAgainstFew(benchmark::State &state)
{
    auto many = makeGrid(5000);
    auto few = makeGrid(50);
    many->sortRows(0, 3);
    few->sortRows(0, 3);
    PlainRows plainMany = makePlainRows(5000);
    PlainRows plainFew = makePlainRows(50);
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    std::vector<double> gridAdded;
    std::vector<double> plainAdded;
    bool gridFirst = true;
    for (auto _ : state) {
        double gridMany = 0;
        double gridFew = 0;
        double plainManyTime = 0;
        double plainFewTime = 0;
        const auto grid = [&] {
            gridMany = secondsPerPush([&] { push(*many, 5000, a); });
            gridFew = secondsPerPush([&] { push(*few, 50, b); });
        };
        const auto plain = [&] {
            plainManyTime = secondsPerPush([&] { plainPush(plainMany, 5000, c); });
            plainFewTime = secondsPerPush([&] { plainPush(plainFew, 50, d); });
        };
        if (gridFirst) {
            grid();
            plain();
        } else {
            plain();
            grid();
        }
        gridFirst = !gridFirst;
        gridAdded.push_back(gridMany - gridFew);
        plainAdded.push_back(plainManyTime - plainFewTime);
        state.SetIterationTime(gridMany * kPushesPerRound);
    }
    const double added = median(gridAdded);
    const double floor = median(plainAdded);
    state.counters["added_ns"] = added * 1e9;
    state.counters["floor_added_ns"] = floor * 1e9;
    const double goal = 1.2;
    const kxbench::AddedTimeVerdict verdict = kxbench::addedTimeVerdict(added, floor, goal);
    state.counters["ratio"] = verdict.ratio;
    state.counters["goal"] = goal;
    state.counters["goal_met"] = verdict.goalMet ? 1 : 0;
    if (!verdict.measured)
        state.SetLabel("no measurement: an added time at or below zero");
}
BENCHMARK(BM_PushOnManyRowsAgainstFew)->UseManualTime()->Iterations(kPushRounds)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    kxbench::preferOffscreen();
    QApplication app(argc, argv);
    return kxbench::runBenchmarks(argc, argv);
}
