/*
 * Builds a check tree recursively, one panel for each item. layout makes the item's own row, an
 * expand button for groups and a label button, then stacks a child panel for each child of an
 * expanded item, with heights taken from rowCount. Clicks on the buttons go to the owner's slots,
 * while a leaf's key travels up through the panels by sigAddIndex.
 */
#include "canvas/panel/TreeIndicators.h"

#include "canvas/manager/NameIdMap.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace indicators {

namespace {

constexpr int kCollapsedImage = 111; // the plus
constexpr int kExpandedImage = 110; // the minus
constexpr int kUncheckedImage = 113; // the empty box
constexpr int kCheckedImage = 112; // the tick
constexpr int kLabelGap = 5;

int imageWidth(int id)
{
    return manager::ImageManager::instance().size(id).width();
}

// Counts the rows that show. An expanded group with two leaves gives 3; collapsed it gives 1, even
// if items below it are still marked expanded. Null children are left out, as in layout, so
// heights and rows agree.
int rowsOf(const SelectItem &item)
{
    int count = 1;
    if (item.expanded) {
        for (const auto &child : item.children) {
            if (child)
                count += rowsOf(*child);
        }
    }
    return count;
}

} // namespace

TreeIndicators::TreeIndicators(QObject *owner, const std::shared_ptr<SelectItem> &item,
                               const std::shared_ptr<manager::NameIdMap> &idMap)
    : m_owner(owner)
    , m_item(item)
    , m_idMap(idMap)
{
}

int TreeIndicators::rowCount() const
{
    return m_item ? rowsOf(*m_item) : 1;
}

void TreeIndicators::layout()
{
    if (!m_item)
        return;
    setFontId(kFontId);
    const bool group = !m_item->children.empty();
    // Both buttons carry the id of the item's key, which is what the owner's slots receive;
    // without a map it is 0.
    const int id = m_idMap ? m_idMap->idOf(m_item->key) : 0;
    int left = 0;
    if (group) {
        // The first image is the checked one, so checked means expanded here.
        m_expandButton = std::make_shared<button::CheckButton>(kExpandedImage, kCollapsedImage);
        m_expandButton->setFontId(fontId());
        m_expandButton->setStretch(false);
        m_expandButton->setChecked(m_item->expanded, false);
        m_expandButton->setId(id);
        // Connected by name because the owner is known only as a QObject; it must declare
        // slotExpand(int) and slotCheck(int) as slots.
        if (m_owner)
            connect(m_expandButton.get(), SIGNAL(sigClicked(int)), m_owner, SLOT(slotExpand(int)));
        const int width = imageWidth(m_item->expanded ? kExpandedImage : kCollapsedImage) + 1;
        addItem(LayoutItem(m_expandButton, layoutmode::TopLeft, {width, kRowHeight, 0, 0, 0, 0}));
        // An image 16 wide gives a button of 17 and a label at 22; a leaf's label starts at 0.
        left = width + kLabelGap;
    }
    m_labelButton = group ? std::make_shared<button::CheckButton>(-1, -1)
                          : std::make_shared<button::CheckButton>(kCheckedImage, kUncheckedImage);
    // The row shows the item's text: a renamed sector keeps its code as key.
    m_labelButton->setText(m_item->text);
    m_labelButton->setFontId(fontId());
    m_labelButton->setStretch(false);
    m_labelButton->setChecked(m_item->checked != 0, false);
    m_labelButton->setId(id);
    if (m_owner)
        connect(m_labelButton.get(), SIGNAL(sigClicked(int)), m_owner, SLOT(slotCheck(int)));
    // Made after the owner's connection, so with direct connections slotCheck runs before the key
    // is sent. Group labels send no key.
    if (!group)
        connect(m_labelButton.get(), &button::Button::sigClicked, this, &TreeIndicators::slotLeafClicked);
    addItem(LayoutItem(m_labelButton, layoutmode::Top, {0, kRowHeight, left, 0, 0, 0}));
    if (!m_item->expanded)
        return;
    // Children start below the item's own row. If the first is collapsed and the second shows two
    // leaves, they sit at 32 and 64, and a third at 64 + 96 = 160.
    int top = kRowHeight;
    for (const auto &childItem : m_item->children) {
        if (!childItem)
            continue;
        auto child = std::make_shared<TreeIndicators>(m_owner.data(), childItem, m_idMap);
        const int height = kRowHeight * child->rowCount();
        // Signal to signal, so a leaf's key at any depth reaches whoever listens to the topmost
        // panel.
        connect(child.get(), &TreeIndicators::sigAddIndex, this, &TreeIndicators::sigAddIndex);
        addItem(LayoutItem(child, layoutmode::Top, {0, height, left, top, 0, 0}));
        child->layout();
        top += height;
    }
}

void TreeIndicators::drawContent() { }

void TreeIndicators::slotLeafClicked(int)
{
    emit sigAddIndex(m_item->key);
}

} // namespace indicators
} // namespace canvas
