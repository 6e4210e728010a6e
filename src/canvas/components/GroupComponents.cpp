/*
 * Keeps a list of entries and shows the component of one of them between a caption strip and a tab
 * bar. layout() must come first, as it makes and connects the strip, the bar and the buttons;
 * addItem() then adds an entry and its tab. A tab click goes through slotSelect() and selectById()
 * to select(), which creates a component on demand, puts it in m_current and has arrange() rebuild
 * the panel. The two tool buttons pass their events on to m_current.
 */
#include "canvas/components/GroupComponents.h"

#include <QPixmap>
#include <QTimer>

#include "canvas/SimpleCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/components/BaseComponents.h"
#include "canvas/components/GroupBar.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace components {

namespace {

constexpr int kStripHeight = 29;
constexpr int kSettingsImage = 230;

} // namespace

GroupComponents::GroupComponents(int channel)
    : m_channel(channel)
{
}

GroupComponents::~GroupComponents() = default;

void GroupComponents::layout()
{
    const QRect border(10, 10, 10, 10);
    addBackgroundPiece(LayoutItem(nullptr, layoutmode::Fill, LayoutSpec()), 232, border, QRect());
    addBackgroundPiece(
        LayoutItem(nullptr, layoutmode::Top, LayoutSpec(0, LayoutValue(0, 0, kStripHeight), 0, 0, 0, 0)), 208,
        border, QRect());
    m_captionButton = button::createButton(-1, -1, -1);
    m_captionButton->setTextFlags(0x184);
    m_captionButton->setText(QString());
    m_captionButton->setStyle(0, 128);
    m_settingsButton = button::createButton(kSettingsImage);
    m_loadAllButton = button::createButton(201, 200, 200);
    m_captionStrip = std::make_shared<PanelCanvas>();
    m_tabBar = std::make_shared<GroupBar>();
    m_current = std::make_shared<SimpleCanvas>();
    arrange();
    connect(m_tabBar.get(), &GroupBar::sigSelect, this, &GroupComponents::slotSelect);
    connect(m_settingsButton.get(), &button::Button::sigClicked, this, &GroupComponents::slotSetting);
    connect(m_loadAllButton.get(), &button::Button::sigClicked, this, &GroupComponents::slotAll);
}

void GroupComponents::addItem(int id, const std::string &caption, const std::string &tabText,
                              ComponentCreator creator, int flag, const std::string &key)
{
    ComponentEntry entry;
    entry.creator = std::move(creator);
    entry.id = id;
    entry.caption = QString::fromStdString(caption);
    entry.tabText = QString::fromStdString(tabText);
    entry.flag = flag;
    entry.key = key;
    m_entries.push_back(std::move(entry));
    // Entries added before layout() get no tab here, since the bar does not exist yet.
    if (m_tabBar)
        m_tabBar->addItem(QString::fromStdString(tabText), 161, 162, id, true);
}

void GroupComponents::arrange()
{
    removeItem(nullptr, true);
    if (!m_captionStrip)
        return;
    const LayoutValue strip(0, 0, kStripHeight);
    addItem(LayoutItem(m_captionStrip, layoutmode::Top, LayoutSpec(0, strip, 0, 0, 0, 0)));
    addItem(LayoutItem(m_current, layoutmode::Fill, LayoutSpec(0, 0, 0, strip, 0, strip)));
    addItem(LayoutItem(m_tabBar, layoutmode::Bottom, LayoutSpec(0, strip, 0, 0, 0, -1)));
    m_captionStrip->removeItem(nullptr, true);
    m_captionStrip->addItem(LayoutItem(m_captionButton, layoutmode::Fill, LayoutSpec(0, 0, 58, 0, 58, 0)));
    if (m_currentIndex < 0)
        return;
    // An entry with flag 0 shows the caption alone; the strip was emptied above, so the former
    // entry's buttons do not linger.
    if (m_entries[static_cast<std::size_t>(m_currentIndex)].flag == 0)
        return;
    const QSize image = manager::ImageManager::instance().size(kSettingsImage);
    const int w = image.width();
    const int h = image.height();
    m_captionStrip->addItem(
        LayoutItem(m_settingsButton, layoutmode::TopRight, LayoutSpec(w, -h, 0, 5, 5, 0)));
    // With a picture 20 wide the settings button is inset by 5 and reaches to 25; w + 10 = 30
    // leaves a gap of 5 between the two.
    m_captionStrip->addItem(
        LayoutItem(m_loadAllButton, layoutmode::TopRight, LayoutSpec(w, -h, 0, 5, w + 10, 0)));
}

void GroupComponents::select(unsigned index)
{
    // Cleared first, so an index out of range or a creator that yields nothing leaves
    // currentIndex() at -1, while m_current keeps the component shown before.
    m_currentIndex = -1;
    if (index >= m_entries.size())
        return;
    m_currentIndex = static_cast<int>(index);
    ComponentEntry &entry = m_entries[index];
    if (entry.component && entry.component == m_current)
        return;
    if (!entry.component) {
        // The creator must not add entries to this group: entry refers into m_entries, and a
        // growing vector would leave it dangling.
        entry.component = entry.creator ? entry.creator(m_channel, entry.key) : nullptr;
        if (!entry.component) {
            m_currentIndex = -1;
            return;
        }
        entry.component->layout();
        // The connection is made once, at creation, and stays while another component is shown;
        // slotRequestChange() therefore reads m_current and not the sender.
        if (auto *component = dynamic_cast<BaseComponents *>(entry.component.get()))
            connect(component, &BaseComponents::sigRequestChange, this, &GroupComponents::slotRequestChange);
    }
    m_current = entry.component;
    if (m_captionButton)
        m_captionButton->setText(entry.caption, true);
    if (m_tabBar)
        m_tabBar->setCurrentId(entry.id);
    arrange();
    if (m_loadAllButton)
        m_loadAllButton->setFirstStateMode(1);
}

void GroupComponents::selectById(int id)
{
    // The first entry with the id wins; an unknown id changes nothing, whereas select() with a bad
    // index resets m_currentIndex.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id) {
            select(static_cast<unsigned>(i));
            return;
        }
    }
}

void GroupComponents::slotSelect(int, int id)
{
    selectById(id);
    // select() itself calls neither setGeometry() nor setVisible(), so both are applied again with
    // the new content in place, before the requests are refreshed.
    setGeometry(geometry());
    setVisible(isVisible());
    refreshRequests();
    QTimer::singleShot(1, this, &Canvas::slotRequest);
    update();
}

void GroupComponents::slotSetting(int)
{
    if (m_current)
        m_current->onEvent(BaseComponents::kEventOpenSetting, 0, 0, 0);
}

void GroupComponents::slotAll(int)
{
    if (m_loadAllButton && !m_loadAllButton->isChecked()) {
        m_loadAllButton->setFirstStateMode(3);
        m_loadAllButton->update();
    }
    if (m_current)
        m_current->onEvent(BaseComponents::kEventLoadAll, 0, 0, 0);
}

void GroupComponents::slotRequestChange()
{
    if (!m_loadAllButton || !m_current)
        return;
    m_loadAllButton->setFirstStateMode(m_current->lastRequestPending() ? 1 : 3);
    m_loadAllButton->update();
}

void GroupComponents::activate()
{
    PanelCanvas::activate();
    // select() sets mode 1 whatever state the component is in; this takes the mode from
    // lastRequestPending() instead.
    slotRequestChange();
}

} // namespace components
} // namespace canvas
