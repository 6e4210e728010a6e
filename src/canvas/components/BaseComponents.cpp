/*
 * Ties a component's numeric settings and the length of its data request to its visibility.
 * Showing it loads the settings, while hiding or refreshing puts the last request back to
 * m_defaultEndCount records. A settings change or the load-all event goes through askWholeDay,
 * which lifts that limit by an end mark of 0. Derived components react through the empty virtual
 * hooks.
 */
#include "canvas/components/BaseComponents.h"

#include "canvas/data/DataRequest.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/manager/StringListHelpers.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"

namespace canvas {
namespace components {

namespace {

// Only the newest request counts; null when there is none or when it is not a DataRequest, so
// callers must test the result.
data::DataRequest *lastRequest(const Canvas &canvas)
{
    return canvas.requests().empty() ? nullptr
                                     : dynamic_cast<data::DataRequest *>(canvas.requests().back().get());
}

} // namespace

BaseComponents::BaseComponents(int channel, const std::string &name)
    : m_channel(channel)
    , m_name(name)
{
}

BaseComponents::~BaseComponents() = default;

void BaseComponents::loadSettings()
{
    // Emptiness is the only sign of "not loaded": while the page yields no values, each call reads
    // again and runs onSettingChanged again.
    if (!m_settings.empty())
        return;
    const std::string text = manager::UserConfManager::getInstance().page(pageId()).value(m_name);
    manager::splitToDoubleList(text, m_settings, "~");
    onSettingChanged();
}

void BaseComponents::setVisible(bool visible)
{
    // Loaded before the base class shows the panel, so the settings are there for whatever showing
    // sets off.
    if (visible)
        loadSettings();
    PanelCanvas::setVisible(visible);
    if (!visible) {
        if (data::DataRequest *request = lastRequest(*this))
            request->setEndMark(m_defaultEndCount);
    }
}

bool BaseComponents::refreshRequests()
{
    // The mark has to be back before the base class refreshes, or a request once widened to the
    // whole day would be refreshed at that length.
    if (data::DataRequest *request = lastRequest(*this))
        request->setEndMark(m_defaultEndCount);
    const bool changed = PanelCanvas::refreshRequests();
    reset(changed);
    return changed;
}

bool BaseComponents::askWholeDay()
{
    data::DataRequest *request = lastRequest(*this);
    if (!request || request->endMark() == 0)
        return false;
    // Set before request(), so that the request goes out with the new mark. An end mark of 0 also
    // makes the next askWholeDay return false.
    request->setEndMark(0);
    request->updateStock();
    request->request();
    return true;
}

void BaseComponents::onSettingChange(const std::string &, const std::vector<double> &params)
{
    // The key is not looked at; only the count is compared. Until loadSettings has filled
    // m_settings, a non-empty change is therefore ignored.
    if (params.size() != m_settings.size())
        return;
    m_settings = params;
    onSettingChanged();
    // When the whole day is already there, no new request goes out, so the last one is replayed to
    // run its data through the new settings.
    if (!askWholeDay()) {
        if (data::DataRequest *request = lastRequest(*this))
            request->replay();
    }
    emit sigRequestChange();
}

void BaseComponents::onEvent(int code, int, int, int)
{
    if (code == kEventOpenSetting)
        openSetting(0);
    else if (code == kEventLoadAll)
        askWholeDay();
}

bool BaseComponents::rightPress(Qt::MouseButtons, const QPoint &pos)
{
    if (!geometry().contains(pos))
        return false;
    openSetting(0);
    return true;
}

// Called after m_settings has been filled or replaced, so an override reads the new values from
// settings().
void BaseComponents::onSettingChanged() { }

void BaseComponents::openSetting(int) { }

void BaseComponents::onRequest(int) { }

std::shared_ptr<grid::GridCtrl> BaseComponents::createGrid()
{
    auto grid = std::make_shared<grid::GridCtrl>();
    grid->setFontId(200);
    addChild(grid);
    grid->setSelectedRowImage(-1);
    grid->setRowHeight(20);
    grid->setHeaderHeight(0);
    grid->setStyleFlag(8, false);
    const struct
    {
        const char *title;
        double right;
    } columns[] = {{"序号", 0.33}, {"服务器", 0.66}, {"速度", 0.96}};
    for (int id = 0; id < 3; ++id) {
        gridItem::HeaderItem header;
        header.setTitle(QString::fromUtf8(columns[id].title), columns[id].right);
        header.setId(id);
        header.setTextFlags(0x182);
        header.setSortMark(gridItem::HeaderItem::NotSortable);
        grid->addColumn(header);
    }
    // Called once, after all three columns are in.
    grid->rebuildColumns();
    addItem(LayoutItem(grid, layoutmode::Fill, LayoutSpec(0, 0, 0, 0, 1, 0)));
    return grid;
}

} // namespace components
} // namespace canvas
