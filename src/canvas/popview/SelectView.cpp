/*
 * Shows a tree of items as a scrolling grid of entries in a title-less pop-up, one level per
 * window. createUi builds the scroll panel and fillList turns each child of the root item into a
 * cell and works out the window size. Clicking an entry with children opens a nested view on that
 * subtree; clicking a leaf closes the chain of menus and emits the key through the shared notify
 * target. Root item, item size and target must be set before createUi, as slotNotifySelect does.
 */
#include "canvas/popview/SelectView.h"

#include <algorithm>
#include <functional>

#include <QCursor>
#include <QPainter>
#include <QResizeEvent>

#include "canvas/BufferPixmap.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/SelectHelper.h"
#include "canvas/SimpleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/CheckButton.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/panel/SectorIndicators.h"
#include "canvas/popview/EntryGrid.h"
#include "canvas/popview/GlobalPanelRect.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace popview {

namespace {

constexpr int kFontId = 15;
constexpr int kRootFont = 18;
constexpr int kBackImage = 150;
constexpr int kBackBorder = 10;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

// Depth first, each child tested before its own subtree, so with duplicate keys the earliest in
// that order wins. The starting node itself is not tested, and null when nothing matches.
std::shared_ptr<SelectItem> firstWithKey(const std::shared_ptr<SelectItem> &node, const std::string &key)
{
    if (!node)
        return nullptr;
    for (const auto &child : node->children) {
        if (!child)
            continue;
        if (child->key == key)
            return child;
        if (auto found = firstWithKey(child, key))
            return found;
    }
    return nullptr;
}

} // namespace

// The flags argument is ignored. Having no title bar also matters to slotChosen, which closes
// openers upwards until it meets one that has a bar.
SelectView::SelectView(QWidget *parent, Qt::WindowFlags)
    : IndicatorsMgr(parent, 0)
{
    setHasTitleBar(false);
}

SelectView::~SelectView()
{
    // The holder is given null before the widget it was handed is deleted. Without createUi both
    // are null and nothing happens.
    if (m_holder && m_listWidget)
        m_holder->setSubWidget(nullptr, QSize());
    delete m_listWidget.data();
}

int SelectView::columnsFor(int children)
{
    // Integer division: up to 15 children give one column, 16 give two, 24 three, and 32 or more
    // stay at four.
    return std::min(4, std::max(1, children / 8));
}

// widest is a running maximum across calls, so a cell is at least as wide as the longest line met
// so far: after a 120 pixel line, a block of 80 pixel lines still gets 125. The height follows the
// line count, not itemSize: three lines at font height 14 take 60.
std::shared_ptr<Canvas> SelectView::textBlock(const SelectItem &item, const QSize &itemSize, int &widest,
                                              QSize &cell)
{
    auto block = std::make_shared<button::CheckButton>(-1, -1);
    block->setStyle(0, button::Button::StyleArrowCursor | button::Button::StyleMultiLine);
    block->setFontId(kFontId);
    block->setStretch(false);
    block->setTextFlags(kTextFlags);
    block->setText(item.text);
    const QStringList lines = item.text.split(QStringLiteral("\r\n"));
    for (const QString &line : lines)
        widest = std::max(widest, utils::textWidth(kFontId, line));
    cell = QSize(std::max(itemSize.width(), widest + 5),
                 static_cast<int>(lines.size()) * (utils::fontHeight(kFontId) + 6));
    return block;
}

void SelectView::createUi()
{
    // A second call does nothing, so a root item set later is not shown.
    if (m_scrollPanel)
        return;
    auto content = std::make_shared<PanelCanvas>();
    contentPanel()->addItem(LayoutItem(content, layoutmode::Fill, {0, 0, 1, 0, 1, 0}));

    m_scrollPanel = std::make_shared<panel::ScrollPanel>();
    m_scrollPanel->layout();
    m_holder = std::make_shared<SimpleCanvasEx>();
    m_holder->setMargins(1, 2, 1, 1);
    // The grid scrolls and clips inside a widget of its own.
    m_listWidget = new WidgetCanvas();
    m_listWidget->canvas()->setContent(m_scrollPanel);
    m_holder->setSubWidget(m_listWidget.data(), QSize(0, 0));
    content->addItem(LayoutItem(m_holder, layoutmode::Fill, {0, 0, 8, 8, 8, 2}));

    fillList();
    const std::shared_ptr<GlobalCanvasView> root = widgetCanvas()->canvas();
    root->setVisible(true);
    root->setFontId(kRootFont);
}

void SelectView::fillList()
{
    if (!m_rootItem || !m_scrollPanel)
        return;
    const int columns = columnsFor(static_cast<int>(m_rootItem->children.size()));
    EntryGrid grid(*m_scrollPanel, columns);
    int widest = 0;
    for (const auto &child : m_rootItem->children) {
        if (!child)
            continue;
        std::shared_ptr<Canvas> cell;
        QSize size = m_itemSize;
        // Kind 1 becomes a clickable entry, a leaf leading to slotChosen and a parent to
        // slotNotifySelect. Other kinds become plain text with no connection here.
        if (child->kind == 1) {
            auto entry
                = std::make_shared<indicators::SectorIndicators>(child->text, !child->children.empty());
            entry->setImages(child->image, child->highlightImage);
            entry->setKey(child->key);
            entry->layout();
            if (child->children.empty()) {
                connect(entry.get(), &indicators::BaseIndicators::sigAddIndex, this, &SelectView::slotChosen);
            } else {
                connect(entry.get(), &indicators::BaseIndicators::sigAddIndex, this,
                        &SelectView::slotNotifySelect);
            }
            cell = entry;
        } else {
            cell = textBlock(*child, m_itemSize, widest, size);
        }
        grid.add(cell, size);
    }
    // A content width of 300 with no text block gives 340, or 344 when the height exceeds the
    // limit. The comparison uses the uncut height, since the stored one never passes kMaxHeight.
    const int height = m_scrollPanel->contentHeight() + 22;
    int width = std::max(widest + 5, m_scrollPanel->contentWidth()) + 40;
    // Room for the scroll bar once the height is cut.
    if (height > kMaxHeight)
        width += 4;
    m_viewSize = QSize(width, std::min(height, kMaxHeight));
}

void SelectView::slotNotifySelect(std::string key)
{
    // Closes a nested view opened earlier, as each is connected to this signal. It comes before
    // setPersistent(true) because a sigDestoryNotify from that view would set the flag back to
    // false. While persistent, this view stays open as the pointer moves into the nested one.
    emit sigCloseChild(0);
    setPersistent(true);
    auto *view = new SelectView(this, Qt::WindowFlags());
    // Closed by the window manager it goes too, not only with its opener.
    view->setReleasedOnClose(true);
    view->setItemSize(m_itemSize);
    view->setRootItem(firstWithKey(m_rootItem, key));
    connect(this, &PopView::sigCloseChild, view, &PopView::slotForceClose);
    connect(view, &PopView::sigDestoryNotify, this, &SelectView::slotDestoryNotify);
    // The same target goes down every level, so a leaf at any depth reports to one helper.
    // createUi follows the setters because it fills the list and computes the viewSize used for
    // the geometry below.
    view->setNotifyTarget(m_notifyTarget);
    view->createUi();
    m_nested = view;

    QRect rect(QCursor::pos(), view->viewSize());
    utils::moveRectInside(globalPanelRect(), rect);
    view->setGeometry(rect);
    view->showAndRaise();
}

void SelectView::slotChosen(std::string key)
{
    // The action captures its own reference to the helper and a copy of the key, so it needs
    // nothing from this view when it runs. With no target the click is ignored and the menu stays
    // open.
    const std::shared_ptr<SelectHelper> target = m_notifyTarget;
    if (!target)
        return;
    closeThenRun([target, key] { emit target->sigSelect(key); });
    // The menus and choosers it was opened from close with it, as a
    // desktop's menus do, before the choice is carried out.
    QWidget *up = parentWidget();
    // The next parent is read before the opener is told to close, so the walk does not depend on
    // it afterwards. With views A, B and C nested under a titled pop-up, a choice in C closes B
    // and A and stops at the titled one.
    while (auto *opener = qobject_cast<PopView *>(up)) {
        if (opener->hasTitleBar())
            break;
        up = up->parentWidget();
        opener->slotForceClose(0);
    }
}

void SelectView::slotDestoryNotify()
{
    // The nested view has gone, so this one may close by itself again; the signal is passed on so
    // that its own opener does the same.
    setPersistent(false);
    emit sigDestoryNotify();
}

void SelectView::mouseMoveEvent(QMouseEvent *event)
{
    IndicatorsMgr::mouseMoveEvent(event);
    // The pointer is back over this view, so a nested one is closed.
    emit sigCloseChild(0);
}

void SelectView::resizeEvent(QResizeEvent *event)
{
    widgetCanvas()->canvas()->applyScale();
    // Calls QDialog directly, skipping the base pop-up's handler, because the view paints its own
    // back picture. The order below matters: the pixmap is made at the new size and painted before
    // applyMask reads its alpha.
    QDialog::resizeEvent(event);
    QPixmap &back = *getBackDC();
    const qreal ratio = paintRatio(this);
    back = newBufferPixmap(size(), true, ratio);
    utils::paintNinePatchImage(&back, manager::ImageManager::instance().image(kBackImage, ratio), rect(),
                               utils::rectFromEdges(kBackBorder, kBackBorder, kBackBorder, kBackBorder),
                               false);
    if (bodySkin().maskAlpha >= 0)
        applyMask();
    placeContent();
    widgetCanvas()->canvas()->update();
}

} // namespace popview
} // namespace canvas
