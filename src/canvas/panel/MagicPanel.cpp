/*
 * Shows the money flow of the sectors in a class. The daily answer fills the class tabs, and
 * showSector then gives each child sector a channel and a line in the upper chart, with an
 * aggregate in the lower one. Whenever the aggregate processes data or the beam moves, slotProcess
 * ranks the sectors and refills both lists and pies. A sector's position among its class's
 * children links lines, slices and rankings, so that order must agree everywhere. Selections from
 * any of these views meet in slotSelectChange, which loads the sector's stocks.
 */
#include "canvas/panel/MagicPanel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QCalendarWidget>
#include <QCursor>
#include <QTimer>
#include <QWidget>

#include "canvas/BarCanvas.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/WindowGate.h"
#include "canvas/browse/PowerStockList.h"
#include "canvas/button/Button.h"
#include "canvas/command/IGetPage.h"
#include "canvas/components/BeamView.h"
#include "canvas/components/CakeView.h"
#include "canvas/components/ChangeDateCanvas.h"
#include "canvas/data/DailyRequest.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/grid/PokerItem.h"
#include "canvas/index/BeamLineIndex.h"
#include "canvas/index/ImageBar.h"
#include "canvas/index/IndexDataSet.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/index/TimeBar.h"
#include "canvas/index/ViewRange.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/SectorAnswer.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/MoneyFlowRanking.h"
#include "canvas/popview/SliderBar.h"
#include "canvas/skin/ImageManager.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/SecurityCodes.h"
#include "ui/manager/quote/QuoteValues.h"

namespace canvas {
namespace panel {

using components::BeamView;
using grid::GridCtrl;
using grid::RowKey;
using manager::SectorManager;

namespace {

// Means no selection. The rows of the cash lists use 0 as the first part of their key, so this key
// matches none of them, and selecting it clears a list.
const RowKey kNoKey(-1, std::string());
// The classes offered as tabs, in tab order.
const char *const kClasses[] = {"B00101", "B00100", "B00103"};
constexpr int kCashFont = 200;
constexpr int kTextCentred = 388;

// Carries just the page id; the panel and its charts share one instance of it.
class MagicPage : public command::IGetPage
{
public:
    int pageId() const override { return MagicPanel::kPageId; }
};

// The arguments swap places on the way: sy(452, 2) becomes LayoutValue(2, 0, 452).
LayoutValue sy(int coef, int base = 0)
{
    return LayoutValue(base, 0, coef);
}

QRect nine(int n)
{
    return QRect(n, n, n, n);
}

const QRect kUnit(0, 0, 1, 1);
const QRect kHeaderBorder(13, 13, 1, -12);

// Gives the node of the tab now chosen. Positions from the charts, pies and rankings index its
// children, so they are meaningful only for the tab they were computed under.
std::shared_ptr<const manager::SectorNode> classNode(const index::ImageBar &bar)
{
    return SectorManager::getInstance().sector(SectorManager::sectorCode(bar.currentId()));
}

// The visibility test matters because the two lower charts take turns in one place: the one not
// shown may still hold an old rectangle there.
bool plotHolds(const std::shared_ptr<BeamView> &chart, const QPoint &point)
{
    return chart && chart->isVisible() && chart->getPlotRect().contains(point);
}

} // namespace

MagicPanel::MagicPanel()
{
    addBackgroundPiece(LayoutItem(nullptr, layoutmode::Fill, LayoutSpec()), 199, nine(13), kUnit);
}

MagicPanel::~MagicPanel()
{
    // The slider is a widget with the host as its parent, not the panel, so it has to be removed
    // along with the panel.
    delete m_slider;
}

std::string MagicPanel::menuKey(int n)
{
    return "menu_id_" + std::to_string(n);
}

// The order fixes the tab ids: entry i has id i + 1, since id 0 is the summary tab. slotSummary
// subtracts the 1 again.
const std::vector<std::pair<std::string, std::string>> &MagicPanel::summaryIndexes()
{
    static const std::vector<std::pair<std::string, std::string>> indexes
        = {{"SH", "000300"}, {"SH", "000001"}, {"SZ", "399001"}};
    return indexes;
}

// One column is enough, because slotProcess puts a whole card into a single cell per sector.
std::shared_ptr<GridCtrl> MagicPanel::createCashList()
{
    auto list = std::make_shared<GridCtrl>();
    list->setFontId(kCashFont);
    list->setRowHeight(61);
    gridItem::HeaderItem header;
    header.setTextFlags(0x84);
    header.setTitle(QStringLiteral("cash"), 0.99);
    header.setId(0);
    list->addColumn(header);
    list->setHeaderHeight(0);
    list->setStyleFlag(GridCtrl::StylePaintSelection, false);
    list->rebuildColumns();
    addChild(list);
    return list;
}

// Changes a copy, so the definition kept by the manager retains its own titles and colours for
// other users.
manager::IndexDesc MagicPanel::magicIndexDesc() const
{
    manager::IndexDesc desc = manager::IndexDefManager::getInstance().find("rt_magic_dlx_e");
    desc.titles.clear();
    desc.drawerDesc.clrs = {1, 1, 1};
    return desc;
}

// Gives a chart its page, description and range. The number n only decides the top margin, which
// is set for the upper chart, 0.
void MagicPanel::setupBeamView(const std::shared_ptr<BeamView> &chart, const manager::IndexDesc &desc, int n)
{
    chart->setPage(m_page);
    // The description brings the chart's drawer.
    chart->addIndexDesc(desc);
    // Without a drawer the settings below are skipped and the chart keeps what it had.
    if (!chart->getDrawer())
        return;
    const index::ViewRangePtr range = chart->getViewRange();
    range->setIntradayMode();
    chart->setViewRange(range);
    range->setHitArea(this);
    if (n == 0) {
        QRect margins = chart->getBaseMargins();
        margins.setTop(12);
        chart->setBaseMargins(margins);
    }
    chart->setRange(0, 240, 60, 240);
    if (chart->titleBar())
        chart->titleBar()->setActions({});
}

void MagicPanel::layout()
{
    // The unique connection keeps a repeated layout from making slotMainProcess run twice per
    // signal.
    if (GlobalPanel *main = GlobalPanel::instance())
        connect(main, &GlobalPanel::sigMainProcess, this, &MagicPanel::slotMainProcess, Qt::UniqueConnection);
    m_page = std::make_shared<MagicPage>();
    setPage(m_page);
    manager::UserPage &page = manager::UserConfManager::getInstance().page(kPageId);
    page.setDefaultValue(menuKey(200), "1");
    page.setDefaultValue(menuKey(203), "15");

    addBackgroundPiece(LayoutItem(nullptr, layoutmode::Right, {sy(451), 0, 0, 0, 0, 0}), 70, nine(13), kUnit);
    addBackgroundPiece(LayoutItem(nullptr, layoutmode::Fill, {0, 0, 0, 0, sy(451, 2), 0}), 71, nine(13),
                       kUnit);

    // Outflow list and button, then inflow.
    const char *const titles[] = {"资金流入", "资金流出"};
    const int headerImages[] = {77, 78};
    // Index 0 means inflow and 1 outflow throughout: for lists, buttons, pies and the arrays in
    // slotProcess. Inflow stands to the left, shifted by 226, which is the outflow column's width
    // of 225 plus 1.
    for (int i : {1, 0}) {
        m_cashList[i] = createCashList();
        const LayoutValue right = i == 0 ? sy(226) : LayoutValue(0);
        // The lower inset of 275 leaves room for the pies, 245 high, and the sector tabs above
        // them, 30 high; the upper 25 is the button's height.
        addItem(LayoutItem(m_cashList[i], layoutmode::Right, {sy(225), 0, 0, sy(25), right, sy(275)}));
        m_cashHeader[i] = button::createButton(-1, -1, -1);
        m_cashHeader[i]->setId(i);
        connect(m_cashHeader[i].get(), &button::Button::sigClicked, this, &MagicPanel::slotCashHeader);
        m_cashHeader[i]->setTextFlags(kTextCentred);
        m_cashHeader[i]->setText(QString::fromUtf8(titles[i]));
        addBackgroundPiece(LayoutItem(nullptr, layoutmode::TopRight, {sy(225), sy(25), 0, 0, right, 0}),
                           headerImages[i], kHeaderBorder, kUnit);
        addItem(LayoutItem(m_cashHeader[i], layoutmode::TopRight, {sy(225), sy(25), 0, 0, right, 0}));
    }

    m_sectorBar = std::make_shared<index::ImageBar>();
    m_sectorBar->layout();
    m_sectorBar->setTabImages(137, 138);
    m_sectorBar->setEditable(false);
    m_sectorBar->setClosable(false);
    m_sectorBar->setMargins(0, 0);
    addItem(LayoutItem(m_sectorBar, layoutmode::BottomRight, {sy(450), sy(30), 0, 0, 0, sy(245)}));
    addBackgroundPiece(LayoutItem(nullptr, layoutmode::BottomRight, {sy(450), 2, 0, 0, 0, sy(245)}), 65535,
                       QRect(0, 1, 1, 1), kUnit);
    connect(m_sectorBar.get(), &index::BaseBar::sigSelect, this, &MagicPanel::slotSectorChange);

    for (int i : {0, 1}) {
        m_pie[i] = std::make_shared<components::CakeView>();
        m_pie[i]->setCaption(QString::fromUtf8(titles[i]));
        // The opposite signs make the net sum 0 until slotProcess brings real figures.
        m_pie[i]->setValue(i == 0 ? 10000 : -10000);
        const LayoutValue right = i == 0 ? sy(226) : LayoutValue(0);
        addItem(LayoutItem(m_pie[i], layoutmode::BottomRight, {sy(225), sy(245), 0, 0, right, 0}));
    }

    m_stockList = std::make_shared<browse::PowerStockList>();
    m_stockList->setMargins(8, 0, 1, 0);
    m_stockList->setStyleFlag(GridCtrl::StyleRowNumbers, true);
    m_stockList->setFontId(200);
    m_stockList->setColumns({0, 3, 5, 1, 7, 6}, 132, 24, 30);
    addItem(LayoutItem(m_stockList, layoutmode::Bottom, {0, sy(220), 0, 0, sy(452, 2), 0}));

    m_sectorButton = button::createButton(-1, -1, -1);
    m_sectorButton->setTextFlags(kTextCentred);
    m_sectorButton->setText(QStringLiteral("汽车板块"));
    m_sectorButton->setStyle(0, 0x80);
    addBackgroundPiece(LayoutItem(nullptr, layoutmode::Bottom, {0, sy(24), 0, 0, sy(452, 2), sy(220)}), 80,
                       kHeaderBorder, kUnit);
    addItem(LayoutItem(m_sectorButton, layoutmode::Bottom, {0, sy(24), 0, 0, sy(452, 2), sy(220)}));

    for (const auto &list : m_cashList)
        connect(list.get(), &GridCtrl::sigSelectChange, this, &MagicPanel::slotSelectChange);

    // The upper chart comes first: the time bar takes its drawer, the settings box is wired to it,
    // and the lower chart shares its slider.
    m_beam[0] = components::createBeamView();
    setupBeamView(m_beam[0], magicIndexDesc(), 0);
    addBackgroundPiece(LayoutItem(nullptr, layoutmode::Bottom, {0, 0, 0, 0, sy(452, 2), sy(378, 4)}), 71,
                       nine(13), kUnit);

    m_timeBar = std::make_shared<index::TimeBar>();
    m_timeBar->layout();
    // It labels the upper chart's bars and leaves that chart's layout alone.
    m_timeBar->setFlag(index::TimeBar::FlagLayoutSpace, false);
    m_timeBar->setDrawer(m_beam[0]->getDrawer());
    m_timeBar->setFlag(index::TimeBar::FlagPassive, true);
    addItem(LayoutItem(m_beam[0], layoutmode::Bottom, {0, 0, 0, 0, sy(452, 2), sy(403, 5)}));
    addItem(LayoutItem(m_timeBar, layoutmode::Bottom, {0, sy(25), 0, 0, sy(452, 2), sy(378, 4)}));

    // The line settings of the upper chart.
    const QSize boxSize = manager::ImageManager::instance().size(230);
    m_settingsBox = button::createCheckButton(-1, -1);
    m_settingsBox->setChecked(manager::UserConfManager::getInstance().page(kPageId).intValue(menuKey(5)) != 0,
                              false);
    connect(m_settingsBox.get(), &button::Button::sigClicked, m_beam[0].get(), &BeamView::slotSetting);
    // Centres the box in a strip 60 wide: a box of 20 gets an extra inset of 20, and one of 25
    // gets 17 after the fraction is cut.
    addItem(LayoutItem(m_settingsBox, layoutmode::TopRight,
                       {boxSize.width(), boxSize.height(), 0, 18,
                        sy(452, static_cast<int>((60 - boxSize.width()) * 0.5)), 0}));

    m_beam[1] = components::createBeamView();
    // The lower chart follows the upper one: it redraws with it, uses the same slider object and
    // has its own slider handling switched off, so there is one position for both.
    connect(m_beam[0].get(), &BeamView::sigRedraw, m_beam[1].get(), &BeamView::slotRedraw);
    m_beam[1]->setSlider(m_beam[0]->slider());
    m_beam[1]->sliderEnabled = false;
    setupBeamView(m_beam[1], manager::IndexDefManager::getInstance().find("rt_magic_dlx_e_1"), 1);
    addBackgroundPiece(LayoutItem(nullptr, layoutmode::Bottom, {0, sy(133), 0, 0, sy(452, 2), sy(245, 1)}),
                       71, nine(13), kUnit);
    // Kept as a member because slotSummary puts either lower chart into this same place.
    m_lowerChartSpec = LayoutSpec(0, sy(108), 0, 0, sy(452, 2), sy(270, 2));
    addItem(LayoutItem(m_beam[1], layoutmode::Bottom, m_lowerChartSpec));

    m_summaryBar = std::make_shared<index::ImageBar>();
    m_summaryBar->layout();
    connect(m_summaryBar.get(), &index::BaseBar::sigSelect, this, &MagicPanel::slotSummary);
    m_summaryBar->setTabImages(137, 138);
    m_summaryBar->setEditable(false);
    m_summaryBar->setClosable(false);
    m_summaryBar->addTextItem(QStringLiteral("汇总"), 0, false);
    const auto &indexes = summaryIndexes();
    // The summary tab already has id 0, so the indexes are numbered from 1.
    for (std::size_t i = 0; i < indexes.size(); ++i)
        m_summaryBar->addTextItem(
            manager::DataManager::getInstance().stockName(indexes[i].first, indexes[i].second),
            static_cast<int>(i) + 1, false);
    m_summaryBar->setMargins(0, 0);
    m_summaryBar->setCurrentId(0);
    addItem(LayoutItem(m_summaryBar, layoutmode::Bottom, {0, sy(30), 10, 0, sy(452, 12), sy(245)}));
    addBackgroundPiece(LayoutItem(nullptr, layoutmode::Bottom, {0, 2, 10, 0, sy(452, 12), sy(245)}), 65535,
                       QRect(0, 1, 1, 1), kUnit);

    const manager::IndexDesc &quote = manager::IndexDefManager::getInstance().find("rt_magic_mi_quote");
    // Prepared but not added to the layout; slotSummary adds it when an index tab is chosen.
    m_beam[2] = components::createBeamView();
    m_beam[2]->sliderEnabled = false;
    setupBeamView(m_beam[2], quote, 2);
    // The chart's index is tied to this channel and not to a stock, so slotSummary can switch the
    // index shown by setting another stock on the channel.
    manager::StockSelection::getInstance().setStock(kSummaryChannel, "SH", "000001");
    if (quote.isValid())
        if (index::IndexPtr index = index::createIndex(quote, std::vector<int>(6, kSummaryChannel)))
            m_beam[2]->addIndex(index);

    connect(m_beam[0].get(), &BeamView::sigBeamPos, m_beam[1].get(), &BeamView::slotBeamPos);
    connect(m_beam[0].get(), &BeamView::sigBeamPos, this, &MagicPanel::slotBeamPos);
    connect(m_stockList.get(), &GridCtrl::sigLDClicked, this, &MagicPanel::slotSelectStock);
    // Each pie passes its selection to the other pie, to the upper chart and to the panel.
    // Selections made elsewhere reach both pies through sigPieSelect. All of them send the same
    // kind of position.
    for (int i : {0, 1}) {
        connect(m_pie[i].get(), &components::CakeView::sigSelect, this, &MagicPanel::slotPieSelect);
        connect(m_pie[i].get(), &components::CakeView::sigSelect, m_pie[1 - i].get(),
                &components::CakeView::slotSelect);
        connect(this, &MagicPanel::sigPieSelect, m_pie[i].get(), &components::CakeView::slotSelect);
        connect(m_pie[i].get(), &components::CakeView::sigSelect, m_beam[0].get(), &BeamView::slotBeamSelect);
    }
    connect(this, &MagicPanel::sigPieSelect, m_beam[0].get(), &BeamView::slotBeamSelect);
    for (const auto &chart : m_beam)
        connect(chart.get(), &index::IndexCanvas::sigMainProcess, this, &MagicPanel::slotMainProcess);
    connect(m_beam[0].get(), &BeamView::sigBeamSelect, this, &MagicPanel::slotBeamSelect);

    m_sectorRequest = std::make_shared<data::DailyRequest>(std::weak_ptr<command::INotify>());
    m_sectorRequest->setParam(3, "BK", nullptr);
    m_sectorRequest->setCodes({"XXXXXX"});
    for (int field = 1; field <= 4; ++field)
        m_sectorRequest->addSubRequest(10006, field, 0, true);
    // The answer comes back to the panel in onDailyData, which fills the tabs and starts the first
    // lines.
    m_sectorRequest->setReceiver(this);
    addRequest(m_sectorRequest);

    // Shown once the sector list has come.
    m_slider = new popview::SliderBar(hostWidget());
    m_slider->initConnections();
    m_slider->hide();
    // The link runs both ways: dragging the widget moves the chart's slider, and a move within the
    // chart moves the widget.
    connect(m_slider, &popview::SliderBar::sigPosChange, this, &MagicPanel::slotSliderChange);
    connect(m_beam[0].get(), &BeamView::sigSliderPos, m_slider, &popview::SliderBar::slotXPox);
    pageChanged();
}

// The base class lays out the children first, since placeSlider reads the new places of the chart
// and time bar.
void MagicPanel::setGeometry(const QRect &rect)
{
    PanelCanvas::setGeometry(rect);
    placeSlider();
}

// Takes the horizontal place from the upper chart and the vertical one from the top of the time
// bar. Before layout has built them there is nothing to place.
void MagicPanel::placeSlider()
{
    if (!m_slider || !m_beam[0] || !m_timeBar)
        return;
    m_slider->moveCenterTo(QPoint(m_beam[0]->getSliderX(), m_timeBar->geometry().top()));
}

void MagicPanel::setHostWidget(QWidget *host)
{
    if (m_slider && m_slider->parentWidget() != host) {
        // Qt hides a widget when its parent changes, so the state is read before and restored
        // after.
        const bool shown = m_slider->isVisible();
        m_slider->setParent(host);
        m_slider->setVisible(shown);
    }
    PanelCanvas::setHostWidget(host);
}

// Adds one joint rectangle per group of related children, then those of the stock list and of the
// base class. Children are tested for null, so a call before layout is possible and adds empty
// rectangles.
void MagicPanel::collectRects(std::vector<QRect> &rects)
{
    const auto unite = [](std::initializer_list<CanvasPtr> children) {
        QRect all;
        for (const CanvasPtr &child : children)
            if (child)
                all |= child->globalRect();
        return all;
    };
    rects.push_back(unite({m_pie[0], m_pie[1]}));
    rects.push_back(unite({m_cashList[0], m_cashList[1], m_cashHeader[0], m_cashHeader[1], m_sectorBar}));
    rects.push_back(unite({m_beam[0], m_beam[1], m_summaryBar}));
    rects.push_back(unite({m_stockList, m_sectorButton}));
    if (m_stockList)
        m_stockList->collectRects(rects);
    Canvas::collectRects(rects);
}

// Appends a summary to the text when the global rectangle touches the panel, and leaves the text
// alone otherwise. The rectangle is moved into host coordinates first, because geometry() is
// compared with it there.
void MagicPanel::collectText(const QRect &globalRect, QString &text)
{
    QWidget *host = hostWidget();
    if (!host || !m_pie[0])
        return;
    const QRect local(host->mapFromGlobal(globalRect.topLeft()), globalRect.size());
    if (!local.intersects(geometry()))
        return;
    const auto number = [](double value) {
        QString out;
        utils::formatWithUnit(value, out, 2);
        return out;
    };
    // The outflow value carries its own sign, so adding gives the net: 300 and -120 make 180.
    text += QStringLiteral("资金净流入:") + number(m_pie[0]->value() + m_pie[1]->value())
        + QStringLiteral(" ");
    text += QStringLiteral("多头:") + number(m_pie[0]->value()) + QStringLiteral(" ");
    text += QStringLiteral("空头:") + number(m_pie[1]->value()) + QStringLiteral(" ");
    text += m_beam[0]->rangeTitle();
}

bool MagicPanel::inParentRect(const QPoint &point) const
{
    if (m_beam[0] && m_beam[0]->getPlotRect().contains(point))
        return true;
    return plotHolds(m_beam[1], point) || plotHolds(m_beam[2], point);
}

// Receives the sector rows. They are loaded first because the tab names and the children used by
// showSector are read from the manager afterwards.
void MagicPanel::onDailyData(int, int backType, const ui::manager::DailyRows &rows)
{
    std::printf("%s dataBackType:%d dataSize:%d\n", "canvas::panel::MagicPanel::onDailyData", backType,
                static_cast<int>(rows.size()));
    if (m_slider)
        m_slider->show();
    SectorManager &sectors = SectorManager::getInstance();
    sectors.loadSectors(manager::sectorRowsOf(rows));
    // The tab ids are derived from the sector codes, so the id saved before clearing still names
    // the same class in the rebuilt bar, and the user's tab survives a new answer.
    const int current = m_sectorBar->currentId();
    m_sectorBar->clearItems();
    for (const char *code : kClasses)
        m_sectorBar->addTextItem(QString::fromStdString(sectors.sector(code)->name),
                                 SectorManager::sectorId(code), false);
    m_sectorBar->setCurrentId(current);
    m_sectorBar->ensureCurrentId();
    m_sectorBar->setGeometry(m_sectorBar->geometry());
    m_sectorBar->update();
    m_beam[0]->resetBeams();
    m_beam[1]->resetBeams();
    showSector(SectorManager::sectorCode(m_sectorBar->currentId()));
}

void MagicPanel::slotSectorChange(int, int id)
{
    showSector(SectorManager::sectorCode(id));
}

// Rebuilds both charts for a class. Child k is put on channel kFirstChannel + k and its line is
// added in the same order, which lets later code turn a position back into a sector.
void MagicPanel::showSector(const std::string &code)
{
    const auto node = SectorManager::getInstance().sector(code);
    const manager::IndexDesc desc = magicIndexDesc();
    m_beam[0]->removeIndex(nullptr);
    m_beam[1]->removeIndex(nullptr);
    // Cuts the old aggregate off before it is replaced; if something still holds it, its signals
    // no longer start slotProcess.
    if (m_aggregate)
        disconnect(m_aggregate.get(), nullptr, this, nullptr);
    const manager::IndexDesc &aggregateDesc
        = manager::IndexDefManager::getInstance().find("rt_magic_dlx_e_1");
    // The cast gives null when no index was created or it is of another type. The member lines are
    // then still added, without a sum.
    m_aggregate = std::dynamic_pointer_cast<index::BeamLineIndex>(
        index::createIndex(aggregateDesc, std::vector<int>(3, kFirstChannel)));
    if (m_aggregate) {
        // The aggregate only sums its members: no requests of its own.
        m_aggregate->getDataSet(0).requests.clear();
        m_beam[1]->addIndex(m_aggregate);
    }
    auto &selection = manager::StockSelection::getInstance();
    for (std::size_t k = 0; k < node->children.size(); ++k) {
        const int channel = kFirstChannel + static_cast<int>(k);
        selection.setStock(channel, "BK", node->children[k]->code);
        if (!desc.isValid())
            continue;
        auto member = std::dynamic_pointer_cast<index::BeamLineIndex>(
            index::createIndex(desc, std::vector<int>(6, channel)));
        if (!member)
            continue;
        if (m_aggregate) {
            connect(member.get(), &index::BeamLineIndex::sigProcess, m_aggregate.get(),
                    &index::BeamLineIndex::slotProcess);
            // Every member reports its data to the aggregate, but only the first passes on a
            // clear. With ten children there are ten sigProcess links and one sigClear link, so
            // the sum is not emptied again by each further member.
            if (k == 0)
                connect(member.get(), &index::BeamLineIndex::sigClear, m_aggregate.get(),
                        &index::BeamLineIndex::slotClear);
            m_aggregate->addChild(member);
        }
        m_beam[0]->addIndex(member);
        connect(member.get(), &index::BeamLineIndex::sigMaxSeqChange, m_beam[0].get(),
                &BeamView::slotMaxSeqChange);
    }
    m_beam[0]->resetBeams();
    m_beam[1]->resetBeams();
    // Connected last, so signals sent while the members are being added do not rank a half-built
    // set.
    if (m_aggregate)
        connect(m_aggregate.get(), &index::BeamLineIndex::sigProcess, this, &MagicPanel::slotProcess);
    requestSoon();
}

// The request runs from the event loop, after the current slot has finished its changes. With the
// panel as context, Qt drops the call if the panel is destroyed first.
void MagicPanel::requestSoon()
{
    QTimer::singleShot(1, this, &Canvas::slotRequest);
}

void MagicPanel::slotBeamPos(int)
{
    slotProcess(0);
}

// Takes the lower chart's values at two times, that of the beam and that of the slider, turns them
// into figures per sector and shows their ranking. With no figures the lists and pies keep their
// former content.
void MagicPanel::slotProcess(int)
{
    const int a = m_beam[0]->barTime(m_beam[0]->beamPos());
    const int b = m_beam[0]->barTime(m_beam[0]->sliderPos());
    const std::vector<double> figures
        = moneyFlowFigures(m_beam[1]->valuesAt(a).values, m_beam[1]->valuesAt(b).values);
    if (figures.empty())
        return;
    const MoneyFlowRanking ranking = rankMoneyFlow(figures);
    const auto node = classNode(*m_sectorBar);
    // These three turn a ranked position into the sector's code, name and image. A position
    // outside the children yields an empty text or 0 instead of reading past the end.
    const auto childCode = [&](int p) {
        return p >= 0 && p < static_cast<int>(node->children.size()) ? node->children[p]->code
                                                                     : std::string();
    };
    const auto childName = [&](int p) {
        return p >= 0 && p < static_cast<int>(node->children.size()) ? node->children[p]->name
                                                                     : std::string();
    };
    const auto childType = [&](int p) {
        return p >= 0 && p < static_cast<int>(node->children.size()) ? node->children[p]->imageId : 0;
    };
    // Read before the lists are cleared below, so the same sector can be selected again
    // afterwards. With nothing selected yet, the sector with the largest gain is chosen, which
    // also loads its stocks.
    RowKey key = selectedKey();
    if (key == kNoKey && ranking.largestGain >= 0) {
        slotSelectChange(0, RowKey(0, childCode(ranking.largestGain)));
        key = selectedKey();
    }
    const std::vector<MoneyFlowRow> *rows[] = {&ranking.inflow, &ranking.outflow};
    const std::vector<std::pair<int, double>> *slices[] = {&ranking.inflowSlices, &ranking.outflowSlices};
    const double values[] = {ranking.inflowSum, ranking.outflowSum};
    for (int i : {0, 1}) {
        GridCtrl &list = *m_cashList[i];
        // The mark is saved around clear() and put back, so a refresh does not count as the end of
        // the user's scrolling.
        const bool scrolled = list.testFlag(GridCtrl::FlagUserScrolled);
        list.clear();
        list.setFlag(GridCtrl::FlagUserScrolled, scrolled);
        for (const MoneyFlowRow &row : *rows[i]) {
            auto cell = std::make_shared<gridItem::PokerItem>();
            cell->setCard(QString::fromStdString(childName(row.position)), childType(row.position), row.rank,
                          row.figure);
            cell->setTextFlags(list.columnTextFlagsAt(0));
            list.setCellAt(RowKey(0, childCode(row.position)), 0, cell);
        }
        list.setGeometry(list.geometry());
        list.setFlag(FlagDirty, true);
        list.selectAndShow(key, true);
        std::vector<components::PieSlice> pieSlices;
        // The first value of a slice is the sector's position, which the pie hands back when the
        // slice is picked; slotPieSelect uses it as an index into the children.
        for (const auto &slice : *slices[i])
            pieSlices.push_back(components::PieSlice {slice.first, slice.second});
        m_pie[i]->setData(pieSlices, ranking.total, values[i]);
        m_pie[i]->setSectorCode(node->code);
    }
}

// Looks in the inflow list first, then in the outflow list. slotSelectChange keeps the two in
// step, so the first key found speaks for both.
RowKey MagicPanel::selectedKey() const
{
    for (const auto &list : m_cashList) {
        const std::vector<RowKey> keys = list->getSelectedKeys();
        if (!keys.empty())
            return keys.front();
    }
    return kNoKey;
}

// Makes the key the one selection of both lists and shows that sector's stocks. A negative origin
// marks a call from a pie, which has already told the other pie and the upper chart; the method
// then ends before sending sigPieSelect back to them.
void MagicPanel::slotSelectChange(int origin, RowKey key)
{
    for (const auto &list : m_cashList) {
        const std::vector<RowKey> keys = list->getSelectedKeys();
        // A different key is cleared first, so a list without the new row does not go on holding
        // the old one.
        if (!keys.empty() && keys.front() != key)
            list->selectRow(kNoKey, true);
        list->selectRow(key, true);
        list->setFlag(FlagDirty, true);
    }
    const auto sector = SectorManager::getInstance().sector(key.second);
    m_sectorButton->setText(QString::fromStdString(sector->name), true);
    m_stockList->setStocks(browse::StockPairs(sector->stocks.begin(), sector->stocks.end()));
    // Whether the inflow list holds the selection decides the first argument, so this has to
    // follow the loop above.
    m_stockList->resetScrollAndSort(m_cashList[0]->getSelectedKeys().empty() ? 0 : 1, 5);
    // The stock list now holds other stocks, so the requests are renewed before one is scheduled.
    pageChanged();
    refreshRequests();
    requestSoon();
    if (origin < 0)
        return;
    const auto node = classNode(*m_sectorBar);
    // Finds the position of the code under the current tab, as the charts and pies know positions,
    // not codes. A code that is not among the children sends nothing.
    for (std::size_t k = 0; k < node->children.size(); ++k)
        if (node->children[k]->code == key.second) {
            emit sigPieSelect(static_cast<int>(k));
            return;
        }
}

// The pies send positions; one outside the current children is ignored. Both lists scroll to the
// sector, and the -1 keeps the selection from returning to the pies.
void MagicPanel::slotPieSelect(int position)
{
    const auto node = classNode(*m_sectorBar);
    if (position < 0 || position >= static_cast<int>(node->children.size()))
        return;
    const RowKey key(0, node->children[position]->code);
    for (const auto &list : m_cashList) {
        list->ensureRowVisible(list->findRow(key), false);
        list->selectRow(key, true);
    }
    slotSelectChange(-1, key);
}

// A position outside the children leaves the selection as it is, yet the lists still scroll to the
// row already selected.
void MagicPanel::slotBeamSelect(int position)
{
    const auto node = classNode(*m_sectorBar);
    if (position >= 0 && position < static_cast<int>(node->children.size()))
        slotSelectChange(0, RowKey(0, node->children[position]->code));
    const RowKey key = selectedKey();
    for (const auto &list : m_cashList)
        list->ensureRowVisible(list->findRow(key), false);
}

// The button's id is the index of its list. A click goes back to the top, ends the user's
// scrolling and selects the first row; an empty list passes kNoKey.
void MagicPanel::slotCashHeader(int id)
{
    if (id < 0 || id > 1)
        return;
    GridCtrl &list = *m_cashList[id];
    list.ensureRowVisible(0, false);
    list.setFlag(GridCtrl::FlagUserScrolled, false);
    slotSelectChange(0, list.rowCount() > 0 ? list.getRowKey(0) : kNoKey);
}

// Chooses a trade day by command: 7 is the day before the current one, 8 the day after, 9 opens a
// calendar, and other values take the latest trade date. With days 10, 11 and 14 and 11 current, 7
// gives 10 and 8 gives 14. On the last day 8 also ends at the latest trade date.
void MagicPanel::slotMainProcess(int n)
{
    manager::DataManager &data = manager::DataManager::getInstance();
    int d = data.tradeDate("SH");
    // The main panel's look at a new trade day: on a day the user picked the
    // window stays.
    if (n < 0 && data.currentDate(kPageId) != d)
        return;
    const std::vector<int> days = data.tradeDays(kPageId);
    // The binary search relies on the trade days being in ascending order.
    const auto it = std::lower_bound(days.begin(), days.end(), data.currentDate(kPageId));
    if (n == 7) {
        if (it != days.end() && it != days.begin())
            d = *(it - 1);
    } else if (n == 8) {
        if (it != days.end() && it + 1 != days.end())
            d = *(it + 1);
    } else if (n == 9) {
        auto *calendar = new QCalendarWidget;
        calendar->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        // While the program's end asks, no calendar comes up over its box.
        if (!WindowGate::mayShow(calendar)) {
            // The calendar has not been stored in m_calendar yet, so it is deleted directly here.
            delete calendar;
            return;
        }
        m_calendar = calendar;
        releaseOnClose(m_calendar);
        m_calendar->move(QCursor::pos() - QPoint(347, 145));
        connect(m_calendar.data(), &QCalendarWidget::clicked, this, &MagicPanel::slotDateClicked);
        const int current = utils::secondsToDate(data.currentDate(kPageId));
        // The number holds year, month and day as decimal digits: dividing by 10000 leaves the
        // year, and last digits of 1231 give month 12 and day 31.
        m_calendar->setSelectedDate(QDate(current / 10000, current / 100 % 100, current % 100));
        m_calendar->show();
        return;
    }
    // A negative command forces the reload, as the date may already be the one set while its data
    // still has to be fetched.
    applyDate(d, n < 0, true);
}

// Moves the page to a date no earlier than the floor. If setCurrentDate returns false, nothing
// more happens unless force is set. Old data is cleared before the requests are renewed, and
// activation comes after that, only while the panel is visible.
void MagicPanel::applyDate(int date, bool force, bool reactivate)
{
    date = std::max(date, components::ChangeDateCanvas::floorDate());
    if (!manager::DataManager::getInstance().setCurrentDate(kPageId, date) && !force)
        return;
    emit sigClear();
    if (reactivate) {
        deactivate();
        applyScale();
    }
    refreshRequests();
    if (isVisible())
        activate();
    if (isVisible())
        repaint();
}

void MagicPanel::slotDateClicked(const QDate &date)
{
    if (m_calendar)
        m_calendar->close();
    manager::DataManager &data = manager::DataManager::getInstance();
    int t = utils::dateTimeToSeconds(0, date.year() * 10000 + date.month() * 100 + date.day());
    const std::vector<int> days = data.tradeDays(kPageId);
    // Snaps to the first trade day on or after the clicked one, or to the last if there is none.
    // With days 10, 11 and 14, a click on 12 gives 14, and so does one on 20. Without any trade
    // days the clicked date is used.
    const auto it = std::lower_bound(days.begin(), days.end(), t);
    if (it != days.end())
        t = *it;
    else if (!days.empty())
        t = days.back();
    applyDate(t, false, false);
}

// Swaps the lower chart: id 0 shows the aggregate, a higher id the chart of one index. Choosing
// the current tab again does nothing.
void MagicPanel::slotSummary(int, int id)
{
    if (id == m_summaryIndex)
        return;
    m_summaryIndex = id;
    const auto &indexes = summaryIndexes();
    if (id != 0) {
        if (id - 1 < static_cast<int>(indexes.size()))
            manager::StockSelection::getInstance().setStock(kSummaryChannel, indexes[id - 1].first,
                                                            indexes[id - 1].second);
        // Both charts are taken out first. Between two index tabs the third chart is already in
        // the layout, and adding it again would enter it twice.
        removeItem(m_beam[1], true);
        removeItem(m_beam[2], true);
        addItem(LayoutItem(m_beam[2], layoutmode::Bottom, m_lowerChartSpec));
        // Drops the data of the index shown before, as the channel now points to another.
        m_beam[2]->clearData();
    } else {
        removeItem(m_beam[2], true);
        addItem(LayoutItem(m_beam[1], layoutmode::Bottom, m_lowerChartSpec));
    }
    // The chart just added has missed the panel's earlier calls, so visibility, geometry and scale
    // are applied once more before its requests are made and activated.
    setVisible(isVisible());
    setGeometry(geometry());
    applyScale();
    refreshRequests();
    update();
    activate();
}

// Leaves for the main panel: its page is switched first, then the stock is handed to it, and
// finally the rows of this list become the stocks to browse through. Rows with an empty second
// value are left out.
void MagicPanel::slotSelectStock(int, RowKey key)
{
    GlobalPanel *main = GlobalPanel::instance();
    if (!main)
        return;
    main->showPageByIndex(100, 0);
    main->execCommand(0, utils::marketName(key.first).toStdString(), key.second);
    GlobalPanel::StockList stocks;
    for (const auto &stock : m_stockList->rowStocks())
        if (!stock.second.empty())
            stocks.push_back(stock);
    main->setBrowseStocks(stocks);
}

// The argument is a distance, not a place, so it is added to the chart's present position. The
// widget is then placed from what the chart reports, which keeps the two together even if the
// chart settles elsewhere.
void MagicPanel::slotSliderChange(int dx)
{
    m_beam[0]->moveSliderTo(m_beam[0]->getSliderX() + dx);
    placeSlider();
}

} // namespace panel
} // namespace canvas
