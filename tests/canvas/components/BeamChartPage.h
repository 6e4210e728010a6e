#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas/PanelCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/components/BeamView.h"
#include "canvas/index/BeamLineIndex.h"
#include "canvas/popview/SliderBar.h"

namespace kxtest {

// The money-flow page's beam charts, wired as that page will wire them:
// one member line per sector in the upper view, the leader's sum lines in
// the lower one sharing the upper view's slider, and a slider widget the
// upper view places and the user drags.
class BeamChartPage
{
public:
    static constexpr int kPage = 1000;
    // Member i shows the sector of channel kFirstChannel + i.
    static constexpr int kFirstChannel = 1500;

    // Sectors of BK.
    explicit BeamChartPage(const std::vector<std::string> &sectors, const QSize &size = QSize(900, 600));
    ~BeamChartPage();

    // Shows both views, starts the members' requests and loads the beams.
    void activate();
    void deactivate();
    // The slider widget dragged by dx pixels.
    void dragSlider(int dx);

    std::unique_ptr<canvas::WidgetCanvas> host;
    std::shared_ptr<canvas::PanelCanvas> panel;
    std::shared_ptr<canvas::components::BeamView> members;
    std::shared_ptr<canvas::components::BeamView> sums;
    std::vector<std::shared_ptr<canvas::index::BeamLineIndex>> lines;
    std::shared_ptr<canvas::index::BeamLineIndex> leader;
    canvas::popview::SliderBar *slider = nullptr;
};

} // namespace kxtest
