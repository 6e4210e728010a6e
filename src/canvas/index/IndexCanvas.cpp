/*
 * Runs a chart pane that holds a list of indices over one shared drawer. A stored user entry is
 * turned into index objects, and bindIndex hands each of them the drawer, the page's day list, the
 * request value and the view range. Painting first unites the value ranges of the indices into the
 * drawer's scale, then draws drawer, indices, references and title into a pixmap. Cursor lines and
 * the rubber band go onto the back buffer afterwards. The first index is the main one and supplies
 * the pivot, while references draw indices that belong elsewhere. The drawer has to be set before
 * indices are bound, and the stored entry's lists run parallel to m_indexes by position.
 */
#include "canvas/index/IndexCanvas.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPointer>

#include "canvas/BufferPixmap.h"
#include "canvas/TitleCanvas.h"
#include "canvas/index/AfIndex.h"
#include "canvas/index/Drawer.h"
#include "canvas/index/DrawerFactory.h"
#include "canvas/index/IndexCanvasMenu.h"
#include "canvas/index/IndexCanvasParams.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/index/IndexTitleLine.h"
#include "canvas/index/RefIndex.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/StringListHelpers.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserGroup.h"
#include "canvas/manager/UserIndex.h"
#include "canvas/manager/UserPage.h"
#include "canvas/popview/PopView.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/Geometry.h"

namespace canvas {
namespace index {

namespace {

// The runner lives in a function-local static, so it is created on first use and shared by all
// panes of the process.
IndexCanvas::DialogRunner &canvasDialogRunner()
{
    static IndexCanvas::DialogRunner runner;
    return runner;
}

// leftRelease gives these pages a smallest drag of one bar where others use the zoom step.
bool isKLinePage(int page)
{
    return page == 101 || page == 202 || page == 102 || page == 203;
}

constexpr int kFlagHovered = 16;

} // namespace

// Both helpers receive a reference to a pane that is still being constructed and must not outlive
// it; the unique_ptr members see to that.
IndexCanvas::IndexCanvas()
    : m_params(std::make_unique<IndexCanvasParams>(*this))
    , m_menu(std::make_unique<IndexCanvasMenu>(*this))
{
}

IndexCanvas::~IndexCanvas()
{
    delete m_gradient[0];
    delete m_gradient[1];
}

void IndexCanvas::setDialogRunner(DialogRunner runner)
{
    canvasDialogRunner() = std::move(runner);
}

// A missing dialog counts as 0, the same as a refusal. A runner set through setDialogRunner
// replaces the modal exec, and the dialog is not deleted here in either case.
int IndexCanvas::runDialog(popview::PopView *dialog)
{
    if (!dialog)
        return 0;
    if (canvasDialogRunner())
        return canvasDialogRunner()(dialog);
    return dialog->exec();
}

IndexCanvasPtr createIndexCanvas()
{
    // Layout runs after make_shared and not in the constructor: weak_from_this yields a live
    // pointer only once a shared_ptr owns the pane.
    auto canvas = std::make_shared<IndexCanvas>();
    canvas->layout();
    return canvas;
}

void IndexCanvas::layout()
{
    manager::IndexDefManager::getInstance();
    manager::UserConfManager::getInstance();
    // Base margins are the unscaled ones, in the order left, top, right, bottom. They must be set
    // before applyScale, which derives the real margins from them.
    DrawSpace::setBaseMargins(utils::rectFromEdges(60, 30, 60, 4));
    applyScale();
    // Starting values in the argument order leftRelease also uses: bars 0 to 50 in view, a zoom
    // step of 5 and a data end of 500.
    DrawSpace::setRange(0, 50, 5, 500);
    m_titleBar = createBarCanvas();
    connect(m_titleBar.get(), &TitleCanvas::sigClicked, this, &IndexCanvas::slotClicked);
    addChild(m_titleBar);
}

// The margins are computed from the base margins and never from the current ones, so repeated
// calls do not add up. With base 60, 30, 60, 4 and a factor of 1.5 the result is 90, 45, 90, 6;
// fractions are cut off, so 30 at 1.25 gives 37. A base of four zeros leaves the current margins
// as they are.
void IndexCanvas::applyScale()
{
    Canvas::applyScale();
    const QRect base = getBaseMargins();
    if (base.left() == 0 && base.top() == 0 && base.right() == 0 && base.bottom() == 0)
        return;
    const double factor = manager::FontManager::instance().yFactor(fontId());
    DrawSpace::setMargins(utils::rectFromEdges(
        static_cast<int>(base.left() * factor), static_cast<int>(base.top() * factor),
        static_cast<int>(base.right() * factor), static_cast<int>(base.bottom() * factor)));
}

void IndexCanvas::loadUserIndexGroup(int pageId, int groupId, int entryId)
{
    auto &page = manager::UserConfManager::getInstance().page(pageId);
    auto entry = page.group(groupId).index(entryId);
    // An unknown entry becomes an empty one, so m_indexEntry is set and later edits have something
    // to write to.
    setIndexGroup(entry ? entry : std::make_shared<manager::UserIndex>());
}

// The entry is shared with the caller, not copied: removeIndexAt, toggleIndexKey and
// storeIndexProperties change that same object. The pane should hold no indices yet, because new
// ones are appended and entry positions are later matched with m_indexes.
void IndexCanvas::setIndexGroup(const std::shared_ptr<manager::UserIndex> &entry)
{
    m_indexEntry = entry;
    if (m_indexEntry)
        addIndexes(*m_indexEntry);
}

// Builds one index for each stored key. The lists confs and mapconfs may be shorter than indexs; a
// position beyond their end gets empty parameters or properties. A stored text such as "5~10~20"
// becomes the parameters 5, 10 and 20. The first invalid definition ends the loop with false:
// indices added before it stay, and the margin steps at the end are skipped.
bool IndexCanvas::addIndexes(const manager::UserIndex &entry)
{
    bool noTitles = true;
    const auto &definitions = manager::IndexDefManager::getInstance();
    for (size_t i = 0; i < entry.indexs.size(); ++i) {
        std::vector<double> params;
        if (i < entry.confs.size() && !entry.confs[i].empty())
            manager::splitToDoubleList(entry.confs[i], params, "~");
        const Index::Properties properties
            = i < entry.mapconfs.size() ? entry.mapconfs[i] : Index::Properties();
        const manager::IndexDesc &desc = definitions.find(entry.indexs[i]);
        if (!desc.isValid())
            return false;
        // The first definition decides the drawer for the whole pane. This has to come before
        // addIndex, which binds the index to m_drawer.
        if (i == 0)
            addIndexDesc(desc);
        if (!desc.titles.empty())
            noTitles = false;
        IndexPtr index = createIndex(desc, {});
        index->setParams(params);
        index->setProperties(properties);
        addIndex(index);
    }
    // Without titles the top margin shrinks from the 30 set in layout to 2. The change is made on
    // the base margins, so the applyScale below is what brings it into effect. An entry without
    // keys takes this path too.
    if (noTitles) {
        QRect base = getBaseMargins();
        base.setTop(2);
        DrawSpace::setBaseMargins(base);
    }
    applyScale();
    return true;
}

void IndexCanvas::addIndexDesc(const manager::IndexDesc &desc)
{
    DrawerPtr drawer = createDrawer(this, desc.drawer);
    setDrawer(drawer);
    // The settings below exist on Drawer and not on the interface, so a drawer of another class
    // keeps its own defaults.
    auto *painting = dynamic_cast<Drawer *>(drawer.get());
    if (!painting)
        return;
    painting->setScaleMode(desc.drawer_type);
    // A provisional scale that calcRange replaces at each paint.
    const double pivot = 20.0;
    painting->setRange(1, 100, &pivot);
    painting->setColorIds(desc.clrs);
    painting->setCentered(desc.center != 0);
    // The percent format wins when a definition meets both conditions; when it meets neither, the
    // drawer's own formatter stays.
    if (desc.firstTitleUsesFormat2())
        painting->setFormatter(utils::formatPercent);
    else if (desc.hasPriceField())
        painting->setFormatter(utils::formatFixedCompact);
}

// The main choices matter beyond the menu: when they are not empty and the scale is not shared,
// calcRange lets the first index alone set the scale.
void IndexCanvas::setMenuChoices(const Choices &mainChoices, const Choices &overlayChoices)
{
    m_mainChoices = mainChoices;
    m_overlayChoices = overlayChoices;
}

void IndexCanvas::addIndex(const IndexPtr &index)
{
    if (!index)
        return;
    m_indexes.push_back(index);
    // Tested after the push, so a size of 1 means this index is the first and becomes the main
    // one. The flag is set before bindIndex hands over days and request value.
    index->setMain(m_indexes.size() == 1);
    bindIndex(index);
    connect(index.get(), &Index::sigTradeListChange, this, &IndexCanvas::sigTradeListChange);
}

// Used for the pane's own indices and for references alike. The drawer must already be set, since
// the index gets whatever m_drawer holds now; setDrawer passes a later drawer to the own indices.
void IndexCanvas::bindIndex(const IndexPtr &index)
{
    index->setDrawer(m_drawer);
    // The page's days are the new list, the index's own the old: with the new
    // list empty nothing would happen and a multi-day chart kept one day.
    index->setDays(manager::DataManager::getInstance().dayList(pageId()), index->dayList());
    index->setRequestValue(pageId());
    index->setViewRange(getViewRange());
}

// A null index means everything: the indices are stopped through deactivate while still listed,
// then both lists are emptied. An index that is not in the list is ignored.
void IndexCanvas::removeIndex(const IndexPtr &index)
{
    if (!index) {
        deactivate();
        m_indexes.clear();
        m_references.clear();
        return;
    }
    auto it = std::find(m_indexes.begin(), m_indexes.end(), index);
    if (it == m_indexes.end())
        return;
    index->stop();
    // The argument may be a reference into m_indexes itself, as in the call from removeIndexAt.
    // The erase shifts or destroys that element, so index must not be used after this line.
    m_indexes.erase(it);
}

// Removes one position from the stored key list, its two companion lists and the live indices, so
// that they stay aligned. Each list is checked on its own since it may be shorter: with three keys
// and one conf, removing position 1 leaves confs untouched.
void IndexCanvas::removeIndexAt(int position)
{
    if (!m_indexEntry || position < 0 || position >= static_cast<int>(m_indexEntry->indexs.size()))
        return;
    m_indexEntry->indexs.erase(m_indexEntry->indexs.begin() + position);
    if (position < static_cast<int>(m_indexEntry->confs.size()))
        m_indexEntry->confs.erase(m_indexEntry->confs.begin() + position);
    if (position < static_cast<int>(m_indexEntry->mapconfs.size()))
        m_indexEntry->mapconfs.erase(m_indexEntry->mapconfs.begin() + position);
    if (position < static_cast<int>(m_indexes.size()))
        removeIndex(m_indexes[position]);
}

void IndexCanvas::toggleIndexKey(const std::string &key, bool add)
{
    if (!m_indexEntry)
        m_indexEntry = std::make_shared<manager::UserIndex>();
    auto &keys = m_indexEntry->indexs;
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (add) {
        // The menu's check state comes from the stored menu value, not from
        // the panes: a pane that already shows the key keeps its one index.
        const bool shown = found != keys.end()
            && std::any_of(m_indexes.begin(), m_indexes.end(),
                           [&](const IndexPtr &index) { return index->desc().id == key; });
        // The push may reallocate the list and invalidate found, which is why shown is worked out
        // above and found is not read again on this path.
        if (found == keys.end())
            keys.push_back(key);
        if (!shown)
            addIndex(createIndex(manager::IndexDefManager::getInstance().find(key), {}));
    } else if (found != keys.end()) {
        removeIndexAt(static_cast<int>(found - keys.begin()));
    }
    // The order matters: refreshRequests stops the indices when requests have changed, so activate
    // has to follow to start them again, including the one just added.
    setViewRange(getViewRange());
    refreshRequests();
    activate();
    repaint();
}

IndexPtr IndexCanvas::getMainIndex() const
{
    return m_indexes.empty() ? IndexPtr() : m_indexes.front();
}

void IndexCanvas::setMainTradeParam(const IndexWeakPtr &index)
{
    if (const IndexPtr main = getMainIndex())
        main->setTradeParam(index);
}

IndexWeakPtr IndexCanvas::mainTradeParam() const
{
    const IndexPtr main = getMainIndex();
    return main ? main->getTradeParam() : IndexWeakPtr();
}

bool IndexCanvas::mainIndexHasSettings() const
{
    const IndexPtr main = getMainIndex();
    return main && main->desc().hasSettings();
}

// With no exception given, each index first reloads its stored period parameters. With one given,
// that index is skipped and the others recalculate with the parameters they already have.
void IndexCanvas::recalcIndexes(Index *except)
{
    for (const IndexPtr &index : m_indexes) {
        if (index.get() == except)
            continue;
        if (!except)
            index->loadPeriodParams();
        index->recalc();
    }
}

void IndexCanvas::storeIndexProperties(const IndexWeakPtr &index,
                                       const std::map<std::string, std::string> &properties)
{
    if (!m_indexEntry)
        return;
    const IndexPtr target = index.lock();
    // Gives each live index a slot, filling new ones with empty properties and cutting surplus
    // ones. This happens even if the index is then not found. An expired index locks to null and
    // matches nothing, because addIndex refuses null.
    m_indexEntry->mapconfs.resize(m_indexes.size());
    for (size_t i = 0; i < m_indexes.size(); ++i) {
        if (m_indexes[i] == target) {
            m_indexEntry->mapconfs[i] = properties;
            return;
        }
    }
}

void IndexCanvas::saveIndexProperties(const IndexWeakPtr &index,
                                      const std::map<std::string, std::string> &properties)
{
    storeIndexProperties(index, properties);
}

QPixmap IndexCanvas::fillPicture(bool above) const
{
    // The cache is filled on demand; the pane owns it.
    auto *self = const_cast<IndexCanvas *>(this);
    std::vector<int> ids;
    if (m_drawer) {
        if (auto *painting = dynamic_cast<const Drawer *>(m_drawer.get()))
            ids = painting->colorIds();
    }
    // The result is a copy, which is cheap as QPixmap shares its data. It is a null pixmap while
    // the plot has no size.
    QPixmap *picture = self->gradientPixmap(above, ids);
    return picture ? *picture : QPixmap();
}

// Slot 1 holds the upper fill and slot 0 the lower one. The colour ids count only when a picture
// is made: a cached one is returned whatever ids are passed, until setGeometry, hiding the pane or
// a new pixel ratio drops it.
QPixmap *IndexCanvas::gradientPixmap(bool upper, const std::vector<int> &colourIds)
{
    // A reference to the slot, so the assignments to cached below change the member itself.
    QPixmap *&cached = m_gradient[upper ? 1 : 0];
    // Made again on a screen of another density.
    const qreal ratio = paintRatio(hostWidget());
    if (cached && cached->devicePixelRatioF() != ratio) {
        delete cached;
        // Cleared at once because the empty-plot exit below would otherwise leave a dangling
        // pointer in the slot.
        cached = nullptr;
    }
    if (cached)
        return cached;
    const QSize size = getPlotRect().size();
    if (size.width() <= 0 || size.height() <= 0)
        return nullptr;
    // With a single id both fills use it; with none the text colour stands in.
    int id = 1;
    // With the ids 21, 22, 23 the upper fill takes 22 and the lower one 23.
    if (!colourIds.empty())
        id = upper && colourIds.size() >= 2 ? colourIds[colourIds.size() - 2] : colourIds.back();
    const QColor c = manager::ColorManager::instance().color(id);
    cached = new QPixmap(newBufferPixmap(size, true, ratio));
    QPainter painter(cached);
    const int height = size.height();
    for (int y = 0; y < height; ++y) {
        // The fade is quadratic and goes towards black, with alpha unchanged. At a height of 100
        // the upper fill has full colour in row 0, and in row 50 r is 0.5 and the factor 0.25, so
        // a red of 200 becomes 50. The lower fill runs the other way: black in row 0 and nearly
        // full colour in row 99.
        const double r = static_cast<double>(upper ? height - y : y) / height;
        const double factor = r * r;
        painter.setPen(QColor(static_cast<int>(c.red() * factor), static_cast<int>(c.green() * factor),
                              static_cast<int>(c.blue() * factor), c.alpha()));
        painter.drawLine(0, y, size.width() - 1, y);
    }
    return cached;
}

// A source that is already referenced is left alone, so the colours of its first call stay in
// force.
void IndexCanvas::addReference(const IndexWeakPtr &index, const std::vector<int> &colourIds)
{
    for (const auto &reference : m_references) {
        if (reference->refersTo(index))
            return;
    }
    auto reference = std::make_shared<RefIndex>(index, colourIds);
    reference->setMain(false);
    m_references.push_back(reference);
    bindIndex(reference);
    // removeReference does not disconnect the source, so one that is removed and added again may
    // still be connected. The unique connection keeps slotRedraw from running twice per signal.
    if (const IndexPtr source = index.lock())
        connect(source.get(), &Index::sigRedraw, this, &IndexCanvas::slotRedraw, Qt::UniqueConnection);
}

// Accepts either the source index or the reference object itself, and removes the first match. The
// return right after the erase matters, as the iterator is no longer valid.
void IndexCanvas::removeReference(const IndexWeakPtr &index)
{
    const IndexPtr target = index.lock();
    for (auto it = m_references.begin(); it != m_references.end(); ++it) {
        if ((*it)->refersTo(index) || (target && it->get() == target.get())) {
            m_references.erase(it);
            return;
        }
    }
}

// While this holds, calcRange and paintIndexes stop after the pane's first index, and the
// references are painted over it.
bool IndexCanvas::hasReferences() const
{
    return !m_references.empty();
}

void IndexCanvas::slotOver(bool on, IndexWeakPtr index)
{
    if (on)
        addReference(index, {21, 22});
    else
        removeReference(index);
    // Set in both cases, so the pane is redrawn with the reference added or gone.
    setFlag(Canvas::FlagDirty, true);
}

void IndexCanvas::slotRedraw()
{
    Canvas::update();
    invalidate(geometry(), 1);
}

void IndexCanvas::setGeometry(const QRect &rect)
{
    // The fills were made at the size of the old plot, so they are dropped here and made again on
    // demand.
    delete m_gradient[0];
    delete m_gradient[1];
    m_gradient[0] = m_gradient[1] = nullptr;
    BufferCanvas::setGeometry(rect);
    DrawSpace::layout(rect);
    if (!m_titleBar)
        return;
    QRect bar = geometry();
    bar.setBottom(geometry().top() + getMargins().top());
    // The bar gets its geometry first because buttonsRect is read below to find where the title
    // must end, 10 pixels to the left of the buttons.
    m_titleBar->setGeometry(bar);
    QRect title = getTitleRect();
    title.setRight(m_titleBar->buttonsRect().left() - 10);
    m_titleRect = title.adjusted(1, 1, -1, -1);
    m_titleBar->setGeometry(bar);
    m_titleBar->applyScale();
}

void IndexCanvas::clearData()
{
    Canvas::clearData();
    for (const IndexPtr &index : m_indexes)
        index->resetResults();
}

// A hidden pane is registered for redraws but its indices are not started. References are not
// started here either; the loop covers the pane's own indices.
void IndexCanvas::activate()
{
    registerRedraw(true);
    if (!isVisible())
        return;
    Canvas::activate();
    for (const IndexPtr &index : m_indexes)
        index->start();
}

void IndexCanvas::deactivate()
{
    registerRedraw(false);
    Canvas::deactivate();
    for (const IndexPtr &index : m_indexes)
        index->stop();
}

// Tells whether requests have changed. If so, the results are dropped and the pane is stopped, and
// the caller has to activate it again, as toggleIndexKey does.
bool IndexCanvas::refreshRequests()
{
    bool changed = Canvas::refreshRequests();
    for (const IndexPtr &index : m_indexes)
        changed = index->checkRequests() || changed;
    if (changed) {
        clearData();
        deactivate();
    }
    return changed;
}

void IndexCanvas::setVisible(bool visible)
{
    BufferCanvas::setVisible(visible);
    if (!visible) {
        // Made again at the size of the plot when next drawn.
        delete m_gradient[0];
        delete m_gradient[1];
        m_gradient[0] = m_gradient[1] = nullptr;
    }
    registerRedraw(visible);
    if (const IndexPtr main = getMainIndex())
        main->emitOverState(visible);
}

// Calls update and not Index::recalc. The base update does nothing, so just the index kinds that
// override it react.
void IndexCanvas::recalc()
{
    Canvas::recalc();
    for (const IndexPtr &index : m_indexes)
        index->update();
}

void IndexCanvas::notifyData(const std::vector<int> &oldValues, const std::vector<int> &newValues)
{
    Canvas::notifyData(oldValues, newValues);
    // The index takes the new list first: the other way round a page's
    // first day list (the old one empty) never reached the indices.
    for (const IndexPtr &index : m_indexes)
        index->setDays(newValues, oldValues);
}

void IndexCanvas::pageChanged()
{
    Canvas::pageChanged();
    for (const IndexPtr &index : m_indexes)
        index->setRequestValue(pageId());
}

bool IndexCanvas::hoverTest(const QPoint &pos)
{
    if (DrawSpace::hitTest(pos)) {
        setFlag(kFlagHovered, true);
        return true;
    }
    return Canvas::hoverTest(pos);
}

// Redraws the area drawOverlay has painted on, so that no cursor lines stay behind once the mouse
// is gone.
bool IndexCanvas::leave()
{
    const bool result = Canvas::leave();
    repaintArea(geometry());
    flushArea(geometry(), 1);
    return result;
}

bool IndexCanvas::mouseHover(const QPoint &pos)
{
    // The tip shows title text that has no room in the title rectangle; an empty answer closes a
    // tip still open.
    const QString hidden = titleLine::hiddenText(*this, m_titleRect, pos);
    if (hidden.isEmpty())
        emit sigCloseTip();
    else
        showTextTip(hidden);
    return BufferCanvas::mouseHover(pos);
}

// While a pane is set up from its entry, m_indexes is still empty here and bindIndex delivers the
// drawer later. The loop serves a drawer that is exchanged afterwards.
void IndexCanvas::setDrawer(const DrawerPtr &drawer)
{
    m_drawer = drawer;
    for (const IndexPtr &index : m_indexes)
        index->setDrawer(drawer);
    emit sigRefDrawer(drawer);
}

void IndexCanvas::setViewRange(const ViewRangePtr &range)
{
    setSharedViewRange(range);
    for (const IndexPtr &index : m_indexes)
        index->setViewRange(range);
}

// Sets the drawer's scale to the union of the index ranges: 10 to 12 and 9 to 11.5 give 9 to 12.
// An index whose calcRange fails adds nothing. With references, or with main choices and no shared
// scale, the first index alone counts. The result is true on each path, even without a drawer or
// values.
bool IndexCanvas::calcRange()
{
    ValueRange acc;
    for (size_t i = 0; i < m_indexes.size(); ++i) {
        const IndexPtr &index = m_indexes[i];
        if (index->calcRange())
            acc.extend(index->valueRange().max, index->valueRange().min);
        if (hasReferences())
            break;
        if (!m_mainChoices.empty() && !m_sharedScale) {
            // The others still need their own ranges for their labels.
            for (size_t j = i + 1; j < m_indexes.size(); ++j) {
                if (m_indexes[j]->desc().drawself)
                    m_indexes[j]->calcRange();
            }
            break;
        }
    }
    // The pivot is the main index's reference value. It stays 0 in minute bar mode or without an
    // index, which also rules out the minimum span below.
    double pivot = 0;
    if (!m_indexes.empty() && !getViewRange()->isMinuteBarMode())
        pivot = m_indexes.front()->getRefValue();
    if (!m_drawer)
        return true;
    if (utils::isValidNumber(acc.max)) {
        m_drawer->setRange(acc.min, acc.max, &pivot);
    } else {
        // No index had a usable value, so a narrow band around the pivot keeps the span above
        // zero: a pivot of 10 gives 9.999 to 10.001.
        m_drawer->setRange(pivot - 0.001, pivot + 0.001, &pivot);
    }
    if (m_minSpan && pivot > 0)
        m_drawer->ensureMinSpan();
    return true;
}

void IndexCanvas::paintContent()
{
    BufferCanvas::paintContent();
    if (!geometry().isValid())
        return;
    QPixmap *device = paintDevice();
    if (!device)
        return;
    {
        // The enclosing block ends this painter before paintBorderLines gets the same pixmap,
        // since Qt allows one active painter on a device at a time.
        QPainter painter(device);
        // Must come before any painting, because drawer and indices place their values by the
        // scale set here.
        calcRange();
        painter.save();
        painter.setFont(manager::FontManager::instance().font(fontId()));
        const QRect plot = getPlotRect();
        if (plot.isValid() && m_drawer) {
            m_drawer->paint(painter, plot, 3);
            // The clip follows the drawer's own painting, so the drawer is not confined to the
            // plot while the index lines are. The restore below lifts it again for the title.
            painter.setClipRect(plot);
            paintIndexes(&painter, plot);
        }
        painter.restore();
        painter.save();
        // There is no cursor in this pass, so the title is painted for the plot's bottom right
        // corner. drawOverlay paints it again for the real cursor position.
        paintTitle(&painter, plot.bottomRight());
        paintExtra(&painter);
        painter.restore();
    }
    utils::paintBorderLines(device, geometry(), border());
    notifyDateAtCursor();
}

void IndexCanvas::paintIndexes(QPainter *painter, const QRect &plot)
{
    // A copy handed on by pointer: what one index changes in it is seen by the next and by the
    // references, while the caller's plot stays as it was.
    QRect area = plot;
    for (const IndexPtr &index : m_indexes) {
        index->paint(painter, &area);
        if (hasReferences())
            break;
    }
    for (const auto &reference : m_references)
        reference->paint(painter, &area);
}

void IndexCanvas::paintTitle(QPainter *painter, QPoint at)
{
    // The title is painted again on each cursor move, so the old text has to be covered first.
    drawBackground(*painter, m_titleRect);
    painter->setPen(manager::ColorManager::instance().color(1));
    // Confines the clip to the title, because drawOverlay goes on to use the same painter for the
    // rubber band.
    painter->save();
    painter->setClipRect(m_titleRect);
    titleLine::paint(*this, painter, m_titleRect, at);
    painter->restore();
}

void IndexCanvas::paintExtra(QPainter *) { }

// Starts by repainting the pane's area, which removes the cursor lines and rubber band of the last
// call. Without that, each mouse move would add another set.
void IndexCanvas::drawOverlay(const QPoint &cursorPos)
{
    repaintArea(geometry());
    QPixmap *device = backBuffer();
    if (!device)
        return;
    QPainter painter(device);
    painter.setFont(manager::FontManager::instance().font(fontId()));
    const QRect plot = getPlotRect();
    const bool crossHair = getViewRange()->crossHair;
    if (DrawSpace::hitTest(cursorPos) && crossHair)
        utils::drawCrossLines(painter, plot, cursorPos);
    if (m_drawer && crossHair) {
        // A value text that the cursor's box would cover in part goes whole:
        // no piece of it shows above or below the box.
        const QRect box = m_drawer->cursorBox(cursorPos);
        for (const QRect &text : m_drawer->axisTextBoxes()) {
            if (box.isValid() && text.intersects(box))
                drawBackground(painter, text);
        }
        m_drawer->paintCursor(painter, cursorPos);
    }
    paintTitle(&painter, cursorPos);
    if (m_rubberBand)
        m_rubberBand->paint(&painter, plot, m_drawer);
}

void IndexCanvas::clearResults()
{
    for (const IndexPtr &index : m_indexes)
        index->clearResults();
}

void IndexCanvas::notifyRefDrawer()
{
    emit sigRefDrawer(m_drawer);
}

void IndexCanvas::notifyDateAtCursor()
{
    if (!m_drawer || !m_drawer->isPrimary() || !getViewRange()->isDayBarMode())
        return;
    // Adding 0.5 before the cut rounds to the nearest bar: 12.6 gives 13 and 12.4 gives 12.
    const int bar = static_cast<int>(m_drawer->pixelToIndexAt(cursorPos().x()) + 0.5);
    emit sigDateChange(manager::TimeAxisManager::getInstance().segmentLastDay(pageId(), bar));
}

// The lists are emptied last: clearOverlayStates, deactivate and the main index's emitOverState
// inside setVisible need the indices still there.
void IndexCanvas::closeIndexes()
{
    if (const IndexPtr main = getMainIndex())
        main->clearOverlayStates();
    deactivate();
    setVisible(false);
    m_indexes.clear();
    m_references.clear();
}

void IndexCanvas::notifyTradeListChange()
{
    emit sigTradeListChange(nullptr);
}

// Input.

bool IndexCanvas::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = Canvas::mouseMove(buttons, pos);
    if (m_rubberBand)
        m_rubberBand->drag(buttons, pos, m_drawer);
    // The overlay is redrawn after the rubber band has taken the new position, so the band shown
    // matches the mouse.
    if (hoverTest(pos)) {
        drawOverlay(pos);
        flushArea(geometry(), 1);
    }
    return result;
}

bool IndexCanvas::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (Canvas::leftPress(buttons, pos))
        return true;
    emit sigCloseChild(0);
    // A drag selects bars to zoom to, which is not offered in intraday view. The press still
    // returns false, so starting a band does not count as handling the event.
    if (!getViewRange()->isIntraday() && getPlotRect().contains(pos)) {
        m_rubberBand = createRectangleShape();
        m_rubberBand->press(buttons, pos, m_drawer);
    }
    return false;
}

bool IndexCanvas::leftRelease(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = Canvas::leftRelease(buttons, pos);
    if (!m_rubberBand)
        return result;
    m_rubberBand->release();
    // A release outside the plot drops the band without zooming.
    if (m_rubberBand->isComplete() && getPlotRect().contains(pos)) {
        const QRectF chart = m_rubberBand->chartRect();
        int x1 = static_cast<int>(chart.left());
        int x2 = static_cast<int>(chart.left() + chart.width());
        int minBars = getZoomStep();
        if (isKLinePage(pageId()) || getViewRange()->isIntraday())
            minBars = 1;
        // Drags of minBars or less are ignored, and a zoom covers at least five times minBars.
        // With a step of 5, 100 to 104 does nothing. 100 to 112 is 12 bars, under 25, so the start
        // moves back to 87. 3 to 12 would start at -13 and becomes 0 to 25 instead.
        if (x2 - x1 > minBars) {
            const int d = 5 * minBars;
            if (x2 - x1 < d) {
                x1 = x2 - d;
                if (x1 < 0) {
                    x1 = 0;
                    x2 = d;
                }
            }
            // Following is switched off unless the chosen range ends exactly at the data end. The
            // end is compared before setRange is called.
            const bool atEnd = x2 == getDataEnd();
            setRange(x1, x2, getZoomStep(), getDataEnd());
            if (!atEnd)
                setFollow(false);
        }
    }
    // The band goes away and the owner is told whether or not a zoom took place, so that the drawn
    // rectangle can disappear.
    m_rubberBand.reset();
    getViewRange()->notifyOwner();
    return result;
}

bool IndexCanvas::rightPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (Canvas::rightPress(buttons, pos))
        return true;
    if (!geometry().contains(pos))
        return false;
    // A right click anywhere in the pane that the base class has not handled acts like the
    // settings button.
    slotClicked(ActionSettings);
    return true;
}

void IndexCanvas::slotClicked(int action)
{
    if (action == ActionClose) {
        // The indices are stopped before the removal is announced. The receiver gets a weak
        // pointer, so the signal does not keep the pane alive.
        deactivate();
        emit sigDelete(weak_from_this());
    } else if (action == ActionSettings) {
        openSettingsOrMenu();
    }
}

void IndexCanvas::openSettingsOrMenu()
{
    m_menu->openSettingsOrMenu();
}

popview::MenuView *IndexCanvas::openContextMenu()
{
    return m_menu->openContextMenu();
}

void IndexCanvas::slotMenuSelect(int id, bool checked)
{
    m_menu->menuSelect(id, checked);
}

// Parameter edits are kept by m_params, not by the pane: the key and values go in here,
// slotTestParam applies them, and paramTimer and pendingParamKey give access to that helper's
// state.
void IndexCanvas::slotParamChange(std::string key, std::vector<double> values)
{
    m_params->change(std::move(key), std::move(values));
}

void IndexCanvas::slotTestParam()
{
    m_params->apply();
}

QTimer &IndexCanvas::paramTimer()
{
    return m_params->timer();
}

const std::string &IndexCanvas::pendingParamKey() const
{
    return m_params->pendingKey();
}

void IndexCanvas::slotCheckChange(std::string key, std::vector<double> values)
{
    m_menu->checkChange(key, values);
}

void IndexCanvas::slotSelectSector(std::string code)
{
    m_menu->selectSector(code);
}

} // namespace index
} // namespace canvas
