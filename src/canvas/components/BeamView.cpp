/*
 * Connects the beam arithmetic of BeamMoves to a chart: mouse, menu and new data come in, and
 * lines, signals and redraws go out. The slider lives in a shared SliderLimit that the lines also
 * hold, so each change runs through moves(), is written back by storeSlider and only then
 * announced. The handle's hit area is the one left by the last paintExtra. When the chart has
 * references, they replace the lines and the beam handling is off.
 */
#include "canvas/components/BeamView.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include "canvas/index/BeamLineIndex.h"
#include "canvas/index/IDrawer.h"
#include "canvas/index/IndexDataSet.h"
#include "canvas/index/RefIndex.h"
#include "canvas/index/ValueRange.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/ParamItem.h"
#include "canvas/popview/ParamView.h"
#include "canvas/popview/PopView.h"
#include "canvas/popview/SelectView.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace components {

using index::BeamLineIndex;
using index::IndexPoint;
using index::IndexPtr;

namespace {

constexpr int kFlagDirty = 1;

int truncated(double v)
{
    return static_cast<int>(v);
}

// The distance pop-up's range: a distance outside it, read from a file an
// older version or a hand wrote, would overflow the bar arithmetic.
int distanceInRange(int distance)
{
    return std::clamp(distance, static_cast<int>(popview::paramframe::kValueMinimum),
                      static_cast<int>(popview::paramframe::kValueMaximum));
}

} // namespace

BeamViewPtr createBeamView()
{
    auto view = std::make_shared<BeamView>();
    view->layout();
    return view;
}

BeamView::BeamView()
    : m_slider(std::make_shared<index::SliderLimit>(index::SliderLimit {BeamMoves::kNewest, true}))
{
    connect(this, &IndexCanvas::sigMenuSelect, this, &BeamView::slotMenuSelect2);
}

BeamView::~BeamView() = default;

// Refreshes the line flag and the slider copy before handing out the state. Each call overwrites
// m_moves.slider, so a slider change that storeSlider has not yet written back is lost at the next
// call, including the one inside clampBar.
BeamMoves &BeamView::moves()
{
    m_moves.hasIndexes = !indexes().empty();
    m_moves.slider = *m_slider;
    return m_moves;
}

void BeamView::storeSlider()
{
    *m_slider = m_moves.slider;
}

void BeamView::applyBeam()
{
    // The lines keep a position of their own, so each move of beamPos has to be passed on to them.
    for (const IndexPtr &index : indexes())
        index->setSeq(m_moves.beamPos);
}

int BeamView::clampBar(int bar)
{
    return moves().clamp(bar);
}

bool BeamView::setBeamPos(int bar)
{
    if (!moves().setBeam(bar))
        return false;
    applyBeam();
    return true;
}

int BeamView::getSliderX()
{
    const index::DrawerPtr drawer = getDrawer();
    if (!drawer)
        return 0;
    // The stored slider position may lie past the newest bar after a linked drag; the clamp keeps
    // the pixel on an existing bar.
    return truncated(drawer->indexToPixelAt(clampBar(sliderPos())));
}

int BeamView::barTime(int bar)
{
    const IndexPtr main = getMainIndex();
    // Without a main index the bar number itself stands in for the time.
    return main ? main->getDataSet(0).indexToTime(bar) : bar;
}

IndexPoint BeamView::valuesAt(int key)
{
    const IndexPtr main = getMainIndex();
    auto *beam = dynamic_cast<BeamLineIndex *>(main.get());
    // The page put something else first: no members to read.
    return beam ? beam->collectValues(key) : IndexPoint();
}

bool BeamView::hasBeams()
{
    return sliderEnabled && !hasReferences();
}

void BeamView::setSlider(const std::shared_ptr<index::SliderLimit> &slider)
{
    // A null is ignored because moves() dereferences m_slider unchecked. Lines receive the new
    // pointer in resetBeams.
    if (slider)
        m_slider = slider;
}

void BeamView::reloadSettings()
{
    auto &page = manager::UserConfManager::getInstance().page(pageId());
    m_moves.linkEnabled = page.menuValue(kMenuLinked) != 0;
    m_moves.linkDistance = distanceInRange(page.menuValue(kMenuLinkDistance));
}

void BeamView::resetBeams()
{
    // The maximum only rises in newest(), so it has to be cleared here before other lines can
    // report a smaller one.
    m_moves.maxSeq = 0;
    reloadSettings();
    // Hands the remembered selection to the present lines, which may be new objects.
    slotBeamSelect(m_selectedBeam);
    const int old = m_moves.beamPos;
    // setBeam reports no move when the bar is unchanged, and the lines would then not get their
    // position. No valid beam stands at -1024, so the call below reaches applyBeam.
    m_moves.beamPos = -1024;
    setBeamPos(old);
    for (const IndexPtr &index : indexes())
        if (auto *beam = dynamic_cast<BeamLineIndex *>(index.get()))
            beam->setSliderPos(m_slider);
}

void BeamView::moveSliderTo(int x)
{
    const index::DrawerPtr drawer = getDrawer();
    // Without a drawer there is no axis to convert with, and the slider goes to bar 0.
    moveSliderToBar(drawer ? truncated(drawer->pixelToIndexAt(x)) : 0);
}

void BeamView::moveSliderToBar(int bar)
{
    // Read straight from m_moves, which is fine for beamPos: moves() refreshes only the slider and
    // the line flag.
    const int before = m_moves.beamPos;
    const bool changed = moves().slideTo(bar);
    // Must precede the signals, whose receivers may read the shared slider.
    storeSlider();
    if (m_moves.beamPos != before)
        applyBeam();
    // Sent even when nothing moved; sigRedraw below goes out only for a slider that changed its
    // bar.
    emit sigBeamPos(m_moves.beamPos);
    slotRedraw();
    if (changed)
        emit sigRedraw();
}

void BeamView::dragBeamTo(int bar)
{
    bar = clampBar(bar);
    if (!moves().dragTo(bar))
        return;
    // Stored before getSliderX below, which reads the shared slider and refreshes m_moves from it.
    storeSlider();
    applyBeam();
    // Unlinked, a drag leaves the slider alone, so only the beam's own change is announced and
    // painted.
    if (m_moves.linkEnabled)
        emit sigRedraw();
    emit sigBeamPos(bar);
    emit sigSliderPos(getSliderX());
    update();
}

void BeamView::slotMaxSeqChange(int n)
{
    const int before = m_moves.beamPos;
    const BeamMoves::Follow follow = moves().newest(n, hasBeams());
    // A higher maximum is kept in m_moves even on this return; the slider is untouched, so there
    // is nothing to store.
    if (!follow.moved)
        return;
    storeSlider();
    if (m_moves.beamPos != before)
        applyBeam();
    emit sigBeamPos(m_moves.beamPos);
    emit sigSliderPos(getSliderX());
    slotRedraw();
    if (follow.sliderChanged)
        emit sigRedraw();
}

int BeamView::hitTestBeam(const QPoint &point)
{
    const IndexPtr main = getMainIndex();
    const index::DrawerPtr drawer = getDrawer();
    // The handle lies over the lines and wins: a point on it hits no line.
    if (!main || !drawer || !hasBeams() || m_handleRect.contains(point))
        return -1;
    index::IndexDataSet *set = main->findDataSet(0);
    if (!set)
        return -1;
    // The pointer is widened by one pixel to each side, so x = 200 tests the times from pixel 199
    // to pixel 201.
    const int t0 = set->indexToTime(truncated(drawer->pixelToIndexAt(point.x() - 1)));
    const int t1 = set->indexToTime(truncated(drawer->pixelToIndexAt(point.x() + 1)));
    std::vector<double> distances;
    // One entry per line in the order of indexes(), because the result of nearest is used as a
    // line's position in that list.
    for (const IndexPtr &index : indexes())
        distances.push_back(index->hitTest(t0, t1, point));
    return BeamMoves::nearest(distances);
}

void BeamView::slotBeamSelect(int n)
{
    // Kept so that resetBeams can apply it again.
    m_selectedBeam = n;
    for (const IndexPtr &index : indexes())
        index->setSelectedSeq(n);
    slotRedraw();
}

void BeamView::slotRedraw()
{
    setFlag(kFlagDirty, true);
}

void BeamView::slotSetting(int)
{
    showSettingsMenu();
}

popview::MenuView *BeamView::showSettingsMenu()
{
    // The menu releases itself on closing, so the returned pointer must not be kept beyond that.
    auto *menu = new popview::MenuView(hostWidget());
    // Closed by the window manager it goes too, not only by the view's next.
    menu->setReleasedOnClose(true);
    menu->addChartItems(hostWidget(), pageId(), mainChoices(), overlayChoices());
    connect(menu, &popview::MenuView::sigMenuSelect, this, &IndexCanvas::slotMenuSelect);
    // Lets the view close a menu that is still open.
    connect(this, &IndexCanvas::sigCloseChild, menu, &popview::PopView::slotForceClose);
    menu->showAndRaise();
    return menu;
}

void BeamView::slotMenuSelect2(int id, bool checked)
{
    if (id == kMenuFollow) {
        reloadSettings();
    } else if (id == kMenuLinked) {
        // Reloaded first, so that the distance pop-up already works with the link switched on.
        reloadSettings();
        if (checked)
            slotMenuSelect(kMenuLinkSettings, true);
    } else if (id == kMenuLinkSettings) {
        openDistance();
    }
}

void BeamView::openDistance()
{
    auto &page = manager::UserConfManager::getInstance().page(pageId());
    const std::vector<popview::ParamItem> items {
        {"联动距离", "分", static_cast<double>(page.menuValue(kMenuLinkDistance)), 0}};
    // The dialog can be destroyed while it runs, for instance with its host; the QPointer then
    // turns null, and both the value read and the delete below cope with that.
    QPointer<popview::PopView> dialog = popview::createParamView(hostWidget(), items, std::string());
    if (!dialog)
        return;
    const bool accepted = runDialog(dialog) == 1;
    // A typed distance outside the range is refused, as the parameter
    // pop-ups refuse it: nothing is stored.
    const std::vector<double> values = dialog ? popview::acceptedParamValues(*dialog) : std::vector<double>();
    // The values were copied out above, since they cannot be read once the dialog is gone.
    delete dialog.data();
    if (!accepted || values.empty())
        return;
    // A fraction is cut off: 12.7 is stored as 12. Stored before reloadSettings, which reads the
    // distance back from the page.
    page.setMenuValue(kMenuLinkDistance, distanceInRange(truncated(values[0])));
    reloadSettings();
    // The slider keeps its bar; linked, the beam moves to the new distance.
    moveSliderToBar(clampBar(sliderPos()));
}

QString BeamView::rangeTitle()
{
    const index::DrawerPtr drawer = getDrawer();
    const int last = clampBar(BeamMoves::kNewest);
    QString date;
    utils::formatDateDots(manager::DataManager::getInstance().currentDate(pageId()), date);
    auto time = [&](int bar) {
        QString text = drawer ? drawer->getTimeText(bar) : QString();
        // Drops the last three characters; an empty text stays empty.
        text.chop(3);
        return text;
    };
    // Linked, the set distance is used; otherwise the gap the two positions have now. With the
    // newest bar at 100 and a gap of 30 the title names the times of bars 100 and 70.
    const int d = m_moves.linkEnabled ? m_moves.linkDistance : sliderPos() - m_moves.beamPos;
    return QStringLiteral(" [%1 (%2-%3)]").arg(date, time(last), time(clampBar(last - d)));
}

// Input.

int BeamView::getCursor(const QPoint &pos)
{
    // The handle is tested first, as the hit test reports a point on it as a miss.
    if (m_handleRect.contains(pos) || (hasBeams() && hitTestBeam(pos) >= 0))
        return Qt::PointingHandCursor;
    return IndexCanvas::getCursor(pos);
}

bool BeamView::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = IndexCanvas::leftPress(buttons, pos);
    m_dragging = m_handleRect.contains(pos);
    // Sent for a miss too, with -1, so a press beside the lines or on the handle changes the
    // selection as well.
    if (hasBeams())
        emit sigBeamSelect(hitTestBeam(pos));
    return result;
}

bool BeamView::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = IndexCanvas::mouseMove(buttons, pos);
    const index::DrawerPtr drawer = getDrawer();
    // Outside the plot the beam just stays where it is; m_dragging remains set until the release,
    // so the drag goes on when the pointer comes back.
    if (!(buttons & Qt::LeftButton) || !getPlotRect().contains(pos) || !m_dragging || !drawer)
        return result;
    dragBeamTo(truncated(drawer->pixelToIndexAt(pos.x())));
    return result;
}

bool BeamView::leftRelease(Qt::MouseButtons buttons, const QPoint &pos)
{
    m_dragging = false;
    return IndexCanvas::leftRelease(buttons, pos);
}

bool BeamView::rightPress(Qt::MouseButtons, const QPoint &pos)
{
    if (!geometry().contains(pos))
        return false;
    // The press is not passed to the base class; inside the view it opens only this menu.
    showSettingsMenu();
    return true;
}

// Painting.

bool BeamView::calcRange()
{
    if (!hasReferences())
        return IndexCanvas::calcRange();
    index::ValueRange range;
    range.reset();
    // The common range is the union of those references that have one; the others are left out
    // rather than widening it.
    for (const auto &reference : references())
        if (reference->calcRange())
            range.extend(reference->valueRange().max, reference->valueRange().min);
    if (const index::DrawerPtr drawer = getDrawer()) {
        const double pivot = 0;
        // Zero is passed as the pivot along with the range.
        drawer->setRange(range.min, range.max, &pivot);
    }
    return true;
}

void BeamView::paintIndexes(QPainter *painter, const QRect &plot)
{
    QRect area = plot;
    if (!hasReferences()) {
        IndexPtr selected;
        for (const IndexPtr &index : indexes())
            if (index->isSelected())
                selected = index;
        // The selected line is held back and painted after the rest, so it lies on top where lines
        // cross.
        for (const IndexPtr &index : indexes())
            if (index != selected)
                index->paint(painter, &area);
        if (selected)
            selected->paint(painter, &area);
    }
    for (const auto &reference : references())
        reference->paint(painter, &area);
}

void BeamView::paintExtra(QPainter *painter)
{
    // Reset before the checks below, so that a handle that is not drawn leaves no old area to grab
    // or to block line hits.
    m_handleRect = QRect(0, 0, 1, 1);
    const index::DrawerPtr drawer = getDrawer();
    manager::ImageManager &images = manager::ImageManager::instance();
    QPixmap *handle = images.pixmap(kHandleImage, painter->device()->devicePixelRatioF());
    if (!drawer || !drawer->isRangeValid() || !hasBeams() || !handle || handle->isNull())
        return;
    const QRect plot = getPlotRect();
    const int middle = plot.center().y();
    auto &colours = manager::ColorManager::instance();

    painter->save();
    painter->setPen(QPen(colours.color(0), 2, Qt::DashLine));
    painter->drawLine(plot.left(), middle, plot.right(), middle);
    painter->restore();

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setPen(QPen(colours.color(3), 1, Qt::DashLine));
    // The extra 0.5 puts the line half a bar to the right of the newest bar's position.
    const int newest = truncated(drawer->indexToPixelAt(clampBar(BeamMoves::kNewest) + 0.5));
    painter->drawLine(newest, plot.bottom(), newest, plot.top());
    // Uses the size the image manager gives, not the pixmap's own pixels, since the pixmap was
    // asked for at the device's pixel ratio.
    QRect rect(QPoint(0, 0), images.size(kHandleImage));
    rect.moveCenter(plot.center());
    // Centres the handle on its bar: at pixel 300 with a width of 20 the left edge is 290. The
    // vertical centre set just before is kept.
    rect.moveLeft(truncated(drawer->indexToPixelAt(clampBar(m_moves.beamPos)) - rect.width() / 2.0));
    painter->drawPixmap(rect.topLeft(), *handle);
    // Remembered for getCursor, leftPress and hitTestBeam, which go by what was last painted.
    m_handleRect = rect;
    painter->restore();
}

} // namespace components
} // namespace canvas
