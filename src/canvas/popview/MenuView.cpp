/*
 * Builds a context menu, sizes it to its texts, opens it at the cursor and turns a click into a
 * stored value and a signal. Entries gather in m_items first, and createItems() then makes one
 * control for each, so an entry added afterwards gets no control. A click on a plain entry runs
 * slotSelected(), which stores the choice or leaves a named command to its receiver, closes the
 * menu and then emits. An entry with children goes to slotNotifySelect() instead, which opens a
 * chooser beside the still open menu.
 */
#include "canvas/popview/MenuView.h"

#include <algorithm>

#include <QCursor>

#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/SelectHelper.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/CheckButton.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/NameIdMap.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/panel/SectorIndicators2.h"
#include "canvas/popview/GlobalPanelRect.h"
#include "canvas/popview/MenuText.h"
#include "canvas/popview/SelectView.h"
#include "canvas/skin/DrawingUtils.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace popview {

namespace {

constexpr int kBodyImage = 132;
constexpr int kBodyBorder = 14;
constexpr int kCheckImage = 164;
constexpr int kHoverImage = 233;
constexpr int kSeparatorImage = 205;
constexpr int kItemMargin = 15;
constexpr int kIndent = 8;
constexpr int kMinimumWidth = 60;
constexpr int kPlainState = 2;

// Fixed ids of the chart menu.
constexpr int kPeriodKey = 14;
constexpr int kRightsKey = 11;
constexpr int kCandleKey = 20;
constexpr int kFilledCandle = 21;
constexpr int kMainIndexKey = 10000;
constexpr int kMainIndexFirst = 9998; // + k for the k-th main indicator, k >= 2
// Also + k: k = 2 gives 20000, just past the range 10000 to 19999 that storeChoice() takes for a
// main indicator.
constexpr int kMainSettingsFirst = 19998;
constexpr int kOtherIndexFirst = 30000;
// Runs parallel to the ids above: the second of the other indicators is 30001 and its settings
// entry 40001.
constexpr int kOtherSettingsFirst = 40000;
constexpr int kLinkage = 201;
constexpr int kLinkageSettings = 202;
constexpr int kMoneyFlowPage = 1000;
constexpr int kSectorGroup = 100;
const char kSaveSectorText[] = "保存为自定义板块";
const char kAddToSectorText[] = "添加到自选";

bool isBarPage(int page)
{
    return page == 101 || page == 202 || page == 102 || page == 203;
}

bool isDayBarPage(int page)
{
    return page == 101 || page == 202;
}

bool isMinuteBarPage(int page)
{
    return page == 102 || page == 203;
}

bool hasSettings(const std::string &indexId)
{
    return manager::IndexDefManager::getInstance().find(indexId).hasSettings();
}

QString settingsText(const QString &name)
{
    return QString::fromUtf8("设置") + name;
}

} // namespace

MenuView::MenuView(QWidget *parent, Qt::WindowFlags flags)
    : PopView(parent, flags)
    , m_itemSpec(0, 0, kItemMargin, kItemMargin, kItemMargin, kItemMargin)
{
    setHasTitleBar(false);
    bodySkin().set(kBodyImage, utils::rectFromEdges(kBodyBorder, kBodyBorder, kBodyBorder, kBodyBorder), 0);
    setMargins(0, 0, 0, 0);
    m_itemPanel = std::make_shared<PanelCanvas>();
    // createItems() adds these margins back on both sides when it sizes the window, so both places
    // must use kItemMargin.
    contentPanel()->addItem(LayoutItem(m_itemPanel, layoutmode::Fill, m_itemSpec));
}

MenuView::~MenuView() = default;

void MenuView::addItem(const QString &text, int id, int state)
{
    MenuItem item;
    item.text = text;
    item.id = id;
    item.state = state;
    m_items.push_back(item);
}

MenuItem &MenuView::addStandardItem(int id, int state, int groupKey)
{
    // The returned reference points into the m_items vector: a later addition may move the
    // entries, so use it before adding another.
    MenuItem item;
    item.text = menuText(id);
    item.id = id;
    item.state = state;
    item.groupKey = groupKey;
    m_items.push_back(item);
    return m_items.back();
}

void MenuView::appendItem(const MenuItem &item)
{
    m_items.push_back(item);
}

void MenuView::setNotifyTarget(const std::shared_ptr<SelectHelper> &target)
{
    // The old target is dropped first, so a selection reaches one target only, and setting the
    // same one again does not make it receive twice. Null just disconnects.
    if (m_notifyTarget)
        disconnect(this, &MenuView::sigNotifySelect, m_notifyTarget.get(), &SelectHelper::sigSelect);
    m_notifyTarget = target;
    if (m_notifyTarget)
        connect(this, &MenuView::sigNotifySelect, m_notifyTarget.get(), &SelectHelper::sigSelect);
}

int MenuView::value(int key) const
{
    // Without a page each value reads as 0, the same as an option that is off.
    if (m_pageId == kNoPage)
        return 0;
    return manager::UserConfManager::getInstance().page(m_pageId).menuValue(key);
}

namespace {

// Builds the entries of a chart menu from the page's stored values.
class ChartEntries
{
public:
    // Only references to the two functions are kept, so they must outlive this object.
    // chartEntries() meets that by building and using it in one expression.
    ChartEntries(const std::function<int(int)> &value,
                 const std::function<bool(const std::string &)> &hasSettings)
        : m_value(value)
        , m_hasSettings(hasSettings)
    {
    }

    std::vector<MenuItem> build(int pageId, const MenuView::IndexChoices &mainIndexes,
                                const MenuView::IndexChoices &otherIndexes)
    {
        // Works once per object, as m_items is not cleared between calls. The money-flow page has
        // a short menu of its own, with the linkage settings offered only while linkage is on.
        if (pageId == kMoneyFlowPage) {
            addTradeDateEntries();
            add(MenuItem::kSeparator);
            addOption(kLinkage);
            if (m_value(kLinkage) == 1)
                add(kLinkageSettings);
            return m_items;
        }
        addOption(0);
        addOption(1);
        // Only the style not in use is offered. With 0 stored the entry is 20; storeChoice() then
        // saves 1, so the next menu offers 21, which saves 0 again.
        if (isBarPage(pageId))
            add(m_value(kCandleKey) == 0 ? kCandleKey : kFilledCandle);
        if (isDayBarPage(pageId)) {
            add(MenuItem::kSeparator);
            addMainIndexEntries(mainIndexes);
            if (!mainIndexes.empty())
                add(MenuItem::kSeparator);
            addRightsEntries();
            add(MenuItem::kSeparator);
        } else {
            addOption(3);
            addOption(60);
            add(MenuItem::kSeparator);
            for (std::size_t j = 0; j < otherIndexes.size(); ++j) {
                const int id = kOtherIndexFirst + static_cast<int>(j);
                const bool on = m_value(id) == 1;
                addText(otherIndexes[j].first, id, on ? 1 : kPlainState);
                // Settings are offered only for an indicator that is switched on and has some to
                // set.
                if (on && m_hasSettings(otherIndexes[j].second))
                    addText(settingsText(otherIndexes[j].first), kOtherSettingsFirst + static_cast<int>(j),
                            kPlainState);
            }
            if (!otherIndexes.empty())
                add(MenuItem::kSeparator);
            addMainIndexEntries(mainIndexes);
            // The first two main indicators get no entry, so a list of two or fewer leaves nothing
            // to separate.
            if (mainIndexes.size() > 2)
                add(MenuItem::kSeparator);
            // Day bar pages were handled above; what is left is either minute bars, with price
            // rights, or pages that choose a trading day.
            if (isMinuteBarPage(pageId))
                addRightsEntries();
            else
                addTradeDateEntries();
            add(MenuItem::kSeparator);
        }
        add(23);
        addOption(24);
        return m_items;
    }

private:
    void addText(const QString &text, int id, int state)
    {
        MenuItem item;
        item.text = text;
        item.id = id;
        item.state = state;
        m_items.push_back(item);
    }

    void add(int id, int state = kPlainState) { addText(menuText(id), id, state); }

    // An option that is off becomes a plain entry, not an unchecked one, so state 0 does not come
    // from here.
    void addOption(int id) { add(id, m_value(id) == 1 ? 1 : kPlainState); }

    void addTradeDateEntries()
    {
        for (int id : {7, 10, 8, 9})
            add(id);
    }

    void addRightsEntries()
    {
        // The group stores the chosen id itself under key 11: a stored 12 checks the second entry,
        // a stored 0 none.
        for (int id : {11, 12, 13})
            add(id, m_value(kRightsKey) == id ? 1 : kPlainState);
    }

    void addMainIndexEntries(const MenuView::IndexChoices &mainIndexes)
    {
        // The first two are the price lines every bar chart shows.
        for (std::size_t k = 2; k < mainIndexes.size(); ++k) {
            const int id = kMainIndexFirst + static_cast<int>(k);
            // One key holds the chosen id, so at most one main indicator is checked: a stored
            // 10001 checks k = 3.
            const bool selected = m_value(kMainIndexKey) == id;
            addText(mainIndexes[k].first, id, selected ? 1 : kPlainState);
            if (selected && m_hasSettings(mainIndexes[k].second))
                addText(settingsText(mainIndexes[k].first), kMainSettingsFirst + static_cast<int>(k),
                        kPlainState);
        }
    }

    const std::function<int(int)> &m_value;
    const std::function<bool(const std::string &)> &m_hasSettings;
    std::vector<MenuItem> m_items;
};

} // namespace

std::vector<MenuItem> MenuView::chartEntries(int pageId, const IndexChoices &mainIndexes,
                                             const IndexChoices &otherIndexes,
                                             const std::function<int(int)> &value,
                                             const std::function<bool(const std::string &)> &hasSettings)
{
    // Page values and settings come in only through the two functions, so the entries can be built
    // without a menu or stored user settings.
    return ChartEntries(value, hasSettings).build(pageId, mainIndexes, otherIndexes);
}

std::vector<QString> MenuView::sectorEntryTexts(int pageId, bool userSectors)
{
    // Rounds down to the hundred: 101 gives 100 and passes, 202 gives 200 and gets no sector
    // entries.
    if (pageId - pageId % 100 != kSectorGroup)
        return {};
    std::vector<QString> texts {QString::fromUtf8(kSaveSectorText)};
    if (userSectors)
        texts.push_back(QString::fromUtf8(kAddToSectorText));
    return texts;
}

void MenuView::addChartEntries(const IndexChoices &mainIndexes, const IndexChoices &otherIndexes)
{
    // The caller filled its own entries (the money-flow page's are added
    // after them).
    if (m_pageId != kMoneyFlowPage && !m_items.empty())
        return;
    const std::vector<MenuItem> entries = chartEntries(
        m_pageId, mainIndexes, otherIndexes, [this](int key) { return value(key); }, &hasSettings);
    m_items.insert(m_items.end(), entries.begin(), entries.end());
}

void MenuView::addChartItems(QWidget *bounds, int pageId, const IndexChoices &mainIndexes,
                             const IndexChoices &otherIndexes)
{
    // The page must be set first, because value() and the sector test read it. The controls come
    // last, from the finished list.
    m_pageId = pageId;
    addChartEntries(mainIndexes, otherIndexes);
    addSectorItems();
    createItems(bounds);
}

void MenuView::addSectorItems()
{
    // Both are named commands: without a registry they have no id to go by.
    if (sectorEntryTexts(m_pageId, false).empty() || !m_nameMap)
        return;
    std::shared_ptr<SelectItem> sectors
        = manager::SectorManager::getInstance().buildSelectTree("B00011", "M", std::string());
    // The second text is there only when the tree has children, so a chooser is never offered for
    // a null or empty tree.
    const std::vector<QString> texts = sectorEntryTexts(m_pageId, sectors && !sectors->children.empty());
    addStandardItem(MenuItem::kSeparator, kPlainState);
    addItem(texts.front(), m_nameMap->idOf("save2sector"), 0);
    if (texts.size() < 2)
        return;
    MenuItem item;
    item.text = texts[1];
    item.id = m_nameMap->idOf("save2OptionalSector");
    // Having children is what makes createItems() build an entry that opens a chooser instead of a
    // check button.
    item.children = sectors;
    appendItem(item);
}

void MenuView::createItems(QWidget *bounds)
{
    const int itemHeight = utils::lineHeightFor(utils::fontHeight(kFontId));
    int width = kMinimumWidth;
    // All rows share the width of the widest. A text of 100 pixels at line height 20 gives 125,
    // and 133 after the 8 added below.
    for (const MenuItem &item : m_items)
        width = std::max(width, utils::textWidth(kFontId, item.text) + itemHeight + 5);
    width += 8;

    int y = 0;
    for (const MenuItem &item : m_items) {
        // A separator takes 6 pixels of height, against the line height plus 3 for an entry, and
        // has no click connection.
        if (item.id == MenuItem::kSeparator) {
            button::ButtonPtr line = button::createButton(kSeparatorImage);
            line->setStyle(0, button::Button::StyleArrowCursor);
            m_itemPanel->addItem(LayoutItem(line, layoutmode::Top, {0, 2, 0, y, -5, 0}));
            y += 6;
            continue;
        }
        // A placement without a canvas; whichever control is made below goes into a copy of it.
        const LayoutItem place(nullptr, layoutmode::TopLeft, {width, itemHeight, 0, y, 0, 0});
        if (item.children) {
            auto entry = std::make_shared<indicators::SectorIndicators2>(item.text, true);
            entry->setImages(-1, kCheckImage);
            // slotNotifySelect() finds the entry by command name, so the key is the name, not the
            // id. Without a registry it is empty and that slot opens nothing.
            entry->setKey(m_nameMap ? m_nameMap->nameOf(item.id) : std::string());
            entry->layout();
            connect(entry.get(), &indicators::BaseIndicators::sigAddIndex, this, &MenuView::slotNotifySelect);
            LayoutItem placed = place;
            placed.canvas = entry;
            m_itemPanel->addItem(placed);
        } else {
            auto check = std::make_shared<button::CheckButton>(kCheckImage, -1, kCheckImage);
            check->setFontId(kFontId);
            check->setHoverImage(kHoverImage);
            check->setIndent(kIndent);
            // Plain entries have their check images taken away, while states 0 and 1 set the check
            // mark.
            if (item.state >= kPlainState)
                check->setCheckStates(-1, -1);
            else
                check->setChecked(item.state != 0, false);
            check->setStretch(false);
            check->setText(item.text);
            check->setId(item.id);
            connect(check.get(), &button::Button::sigClicked, this, &MenuView::slotSelected);
            // Passed on as the menu's own signal, which slotNotifySelect() later uses to close an
            // open chooser when the pointer moves on.
            connect(check.get(), &button::Button::sigMoveState, this, &MenuView::sigMoveState);
            LayoutItem placed = place;
            placed.canvas = check;
            m_itemPanel->addItem(placed);
        }
        y += itemHeight + 3;
    }

    // The item panel is inset by kItemMargin on each side, so a width of 133 needs a window of 163
    // before the view's own margins.
    const QSize size(width + 2 * kItemMargin + margins().left() + margins().right(),
                     y + 2 * kItemMargin + margins().top() + margins().bottom());
    QRect rect(QCursor::pos(), size);
    // The widget's own rectangle on the screen: mapping its geometry's corner
    // would count a window's position twice.
    const QRect area = bounds ? QRect(bounds->mapToGlobal(QPoint(0, 0)), bounds->size()) : globalPanelRect();
    // Moved only now that the size is known, so a menu opened near an edge is shifted back into
    // the area before it gets its geometry.
    utils::moveRectInside(area, rect);
    setGeometry(rect);
    widgetCanvas()->canvas()->setVisible(true);
}

void MenuView::storeChoice(int id, bool checked)
{
    // Menus the chart builder did not fill belong to no page.
    if (m_pageId == kNoPage)
        return;
    manager::UserPage &page = manager::UserConfManager::getInstance().page(m_pageId);
    // Periods and price rights are radio groups: the chosen id is stored whatever the checked
    // state, so clicking the current one again does not clear it.
    if (id >= 14 && id <= 19) {
        page.setMenuValue(kPeriodKey, id);
    } else if (id >= 11 && id <= 13) {
        page.setMenuValue(kRightsKey, id);
    } else if (id == kCandleKey || id == kFilledCandle) {
        page.setMenuValue(kCandleKey, id == kCandleKey ? 1 : 0);
    } else if (id >= 10000 && id <= 19999) {
        // Unchecking the current main indicator stores 0, which matches no entry, so none is
        // selected afterwards.
        page.setMenuValue(kMainIndexKey, checked ? id : 0);
    } else {
        // Reached only by ids outside the fixed ranges above, where a group key therefore has no
        // effect. A grouped entry stores its id under the group's key; others store 1 or 0 under
        // their own id.
        const auto grouped = std::find_if(m_items.begin(), m_items.end(), [id](const MenuItem &item) {
            return item.id == id && item.groupKey != 0;
        });
        if (grouped != m_items.end())
            page.setMenuValue(grouped->groupKey, id);
        else
            page.setMenuValue(id, checked ? 1 : 0);
    }
}

void MenuView::slotSelected(int id)
{
    bool checked = false;
    if (auto *button = qobject_cast<button::Button *>(sender())) {
        // Flipped before it is read, so the new state is what gets stored and emitted. Without a
        // button as sender it stays false.
        button->setChecked(!button->isChecked(), false);
        checked = button->isChecked();
    }
    const std::string name = m_nameMap ? m_nameMap->nameOf(id) : std::string();
    // A named command is an action for the notify target, not a setting, so nothing is stored for
    // it and it goes out by name below.
    if (name.empty())
        storeChoice(id, checked);
    // What the entry does may open a window of its own: the menu is gone
    // from the screen and from the stack by then.
    closeThenRun([this, id, checked, name] {
        if (!name.empty())
            emit sigNotifySelect(name);
        else
            emit sigMenuSelect(id, checked);
    });
}

void MenuView::slotNotifySelect(std::string name)
{
    // Closes a chooser left from an earlier click. The new one is connected to this signal only
    // further down, so it is not hit.
    emit sigCloseChild(0);
    if (!m_nameMap)
        return;
    const int id = m_nameMap->idOf(name);
    const auto found
        = std::find_if(m_items.begin(), m_items.end(), [id](const MenuItem &item) { return item.id == id; });
    // A name that matches no entry of this menu opens nothing.
    if (found == m_items.end())
        return;
    // Leaving a persistent pop-up keeps it open, so the menu stays while the pointer works in the
    // chooser.
    setPersistent(true);
    auto *view = new SelectView(this, Qt::WindowFlags());
    // Closed by the window manager it goes too, not only with the menu.
    view->setReleasedOnClose(true);
    view->setItemSize(QSize(120, 32));
    view->setRootItem(found->children);
    // Made anew for each chooser. The connection after it joins two signals of this same menu and
    // would pile up with every opening, hence Qt::UniqueConnection.
    connect(this, &PopView::sigCloseChild, view, &PopView::slotForceClose);
    // Hovering another entry closes the chooser.
    connect(this, &MenuView::sigMoveState, this, &PopView::sigCloseChild, Qt::UniqueConnection);
    // The chooser reports to the same target as the menu, so a later setNotifyTarget() on the menu
    // does not reach a chooser already open.
    view->setNotifyTarget(m_notifyTarget);
    view->createUi();
    m_selectView = view;

    // The size is read after createUi() has built the chooser. It is kept inside the global panel
    // rectangle, even if the menu itself was given other bounds.
    QRect rect(QCursor::pos(), view->viewSize());
    utils::moveRectInside(globalPanelRect(), rect);
    view->setGeometry(rect);
    view->showAndRaise();
}

} // namespace popview
} // namespace canvas
