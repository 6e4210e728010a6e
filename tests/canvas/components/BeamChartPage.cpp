/*
 * Assembles a panel with two beam views in a host widget and connects them by signals. Each member
 * line passes its data on to the leader line, and the upper view passes its redraws to the lower
 * one. Slider positions travel from the upper view to the slider widget, and the widget's drags
 * come back through dragSlider. The constructor does all the wiring, so activate() has only to
 * reset, show and start the views.
 */
#include "BeamChartPage.h"

#include <QApplication>

#include "canvas/command/IGetPage.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/StockSelection.h"

namespace kxtest {

namespace {

using canvas::components::BeamView;
using canvas::index::BeamLineIndex;

// Answers with a fixed page id. The panel and both views get separate objects with the same id, so
// they count as one page.
class Page : public canvas::command::IGetPage
{
public:
    explicit Page(int id)
        : m_id(id)
    {
    }
    int pageId() const override { return m_id; }

private:
    int m_id;
};

// Both views are built here so that they get the same page, mode and bar range; the slider they
// share later has to mean the same bar in each.
std::shared_ptr<BeamView> makeView(const canvas::manager::IndexDesc &desc)
{
    auto view = canvas::components::createBeamView();
    view->setPage(std::make_shared<Page>(BeamChartPage::kPage));
    view->addIndexDesc(desc);
    view->getViewRange()->setIntradayMode();
    view->setRange(0, 240, 1, 240);
    return view;
}

} // namespace

BeamChartPage::BeamChartPage(const std::vector<std::string> &sectors, const QSize &size)
    : host(std::make_unique<canvas::WidgetCanvas>())
    , panel(std::make_shared<canvas::PanelCanvas>())
{
    panel->setPage(std::make_shared<Page>(kPage));
    // A plain background: the panes' overlays erase their titles with it.
    panel->setBackgroundImage(212, QRect(0, 0, 1, 1));
    host->canvas()->setContent(panel);
    const auto &definitions = canvas::manager::IndexDefManager::getInstance();
    const auto &memberDesc = definitions.find("rt_magic_dlx_e");
    const auto &leaderDesc = definitions.find("rt_magic_dlx_e_1");
    auto &selection = canvas::manager::StockSelection::getInstance();

    members = makeView(memberDesc);
    sums = makeView(leaderDesc);
    // The leader takes the first channel after the members: three sectors use 1500 to 1502 and the
    // leader 1503. The cast gives null if the factory returns another type, hence the checks on
    // leader below.
    leader = std::dynamic_pointer_cast<BeamLineIndex>(
        canvas::index::createIndex(leaderDesc, {kFirstChannel + static_cast<int>(sectors.size())}));
    for (size_t i = 0; i < sectors.size(); ++i) {
        const int channel = kFirstChannel + static_cast<int>(i);
        // The channel is given its sector before the line that reads from that channel is created.
        selection.setStock(channel, "BK", sectors[i]);
        auto line
            = std::dynamic_pointer_cast<BeamLineIndex>(canvas::index::createIndex(memberDesc, {channel}));
        if (!line)
            continue;
        lines.push_back(line);
        members->addIndex(line);
        if (leader) {
            leader->addChild(line);
            QObject::connect(line.get(), &BeamLineIndex::sigProcess, leader.get(),
                             &BeamLineIndex::slotProcess);
            // Every line feeds the leader, but only the first one clears it, so the sums are not
            // wiped again for each further member.
            if (i == 0)
                QObject::connect(line.get(), &BeamLineIndex::sigClear, leader.get(),
                                 &BeamLineIndex::slotClear);
        }
        QObject::connect(line.get(), &BeamLineIndex::sigMaxSeqChange, members.get(),
                         &BeamView::slotMaxSeqChange);
    }
    if (leader)
        sums->addIndex(leader);
    sums->setSlider(members->slider());
    // The slider is shared, so only the upper view may operate it.
    sums->sliderEnabled = false;
    QObject::connect(members.get(), &BeamView::sigRedraw, sums.get(), &BeamView::slotRedraw);

    // The lower view takes what is left instead of its own fraction, so rounding leaves no gap: a
    // height of 601 splits into 360 and 241.
    const int upper = size.height() * 3 / 5;
    panel->addItem(canvas::LayoutItem(members, 0, {size.width(), upper, 0, 0, 0, 0}));
    panel->addItem(canvas::LayoutItem(sums, 0, {size.width(), size.height() - upper, 0, upper, 0, 0}));
    host->resize(size);
    host->show();
    // Lets the pending resize and show events run before the plot rectangle and slider position
    // are read below.
    QApplication::processEvents();

    slider = new canvas::popview::SliderBar(host.get());
    slider->initConnections();
    // Half the handle's height below the plot, so that the centred handle touches the plot's
    // bottom edge with its top.
    const int sliderY = members->getPlotRect().bottom() + slider->handleSize().height() / 2;
    slider->moveCenterTo(QPoint(members->getSliderX(), sliderY));
    slider->show();
    QObject::connect(members.get(), &BeamView::sigSliderPos, slider, &canvas::popview::SliderBar::slotXPox);
    QObject::connect(slider, &canvas::popview::SliderBar::sigPosChange, [this](int dx) { dragSlider(dx); });
}

BeamChartPage::~BeamChartPage() = default;

void BeamChartPage::activate()
{
    members->resetBeams();
    sums->resetBeams();
    members->setVisible(true);
    sums->setVisible(true);
    // Only the members are started; the lower view gets its data through the leader's connections.
    members->activate();
}

void BeamChartPage::deactivate()
{
    members->deactivate();
    sums->deactivate();
}

// The view decides where the slider lands, so the widget is placed from the position read back,
// not from its own plus dx. A move the view limits therefore pulls the handle back too.
void BeamChartPage::dragSlider(int dx)
{
    members->moveSliderTo(members->getSliderX() + dx);
    slider->slotXPox(members->getSliderX());
}

} // namespace kxtest
