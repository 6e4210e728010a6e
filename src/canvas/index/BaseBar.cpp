/*
 * Keeps a strip of tabs, finds the one under the pointer and paints them. setGeometry() has the
 * derived bar place the items, then derives the overflow tab's place, the mask region and the
 * close box from that layout; hit testing and painting rely on these, so a change of items or of
 * the current tab needs a new layout. A press goes through hitTest() and ends in a selection, the
 * overflow menu or the close box's question. Menus and boxes run through one replaceable runner
 * shared by all bars, and the pointer is released before they open.
 */
#include "canvas/index/BaseBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QLineEdit>
#include <QWidget>

#include "canvas/BufferPixmap.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/SelectView.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "kxlib/KxLogger.h"

using client2::kxlib::KxLogger;

namespace canvas {
namespace index {

namespace {

// Gives the member call exec() the plain function type ModalRunner needs.
int execDialog(QDialog &dialog)
{
    return dialog.exec();
}

// Returned by reference so that setModalRunner() can replace the function-local static, which is
// set up on first use.
BaseBar::ModalRunner &modalRunner()
{
    static BaseBar::ModalRunner runner = &execDialog;
    return runner;
}

} // namespace

// A null runner brings back the real dialogs.
void BaseBar::setModalRunner(ModalRunner runner)
{
    modalRunner() = runner ? runner : &execDialog;
}

BaseBar::BaseBar()
    : m_overflowItem(QStringLiteral("更多"), 0, 0, true)
    , m_groupTitle(QStringLiteral("指标组"))
{
}

BaseBar::~BaseBar() = default;

void BaseBar::addItem(const QString &text, int selectedImage, int normalImage, int id, bool renamable)
{
    BarItem item(text, selectedImage, normalImage, renamable);
    item.setId(id);
    m_items.push_back(item);
    // This runs again for the first item added after clearItems(), so the overflow tab follows a
    // new set of pictures.
    if (m_items.size() == 1) {
        // The overflow tab wears the first item's pictures.
        m_overflowItem = item;
        // The copy carries the first item's id; without its own, leftPress() would take a click on
        // the overflow tab for that item. No ordinary item may use kOverflowId.
        m_overflowItem.setId(kOverflowId);
        m_overflowItem.setText(QStringLiteral("更多"));
    }
}

// The mask region and the close box keep their old values until the next setGeometry().
void BaseBar::clearItems()
{
    m_items.clear();
    m_currentId = 0;
    m_hiddenCount = 0;
}

// With duplicate ids the first item wins. -1 means not found, here and in the hit tests, so it
// cannot serve as an item's id.
int BaseBar::indexOfId(int id) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].getId() == id)
            return static_cast<int>(i);
    }
    return -1;
}

// While the bar is empty any id is accepted, so an owner can choose the tab before adding items;
// ensureCurrentId() corrects it later if no item has that id. The layout is not renewed here.
void BaseBar::setCurrentId(int id)
{
    if (indexOfId(id) >= 0 || m_items.empty())
        m_currentId = id;
    else
        m_currentId = m_items.front().getId();
}

void BaseBar::ensureCurrentId()
{
    if (!m_items.empty() && indexOfId(m_currentId) < 0)
        setCurrentId(m_items.front().getId());
}

std::vector<int> BaseBar::getIds() const
{
    std::vector<int> ids;
    ids.reserve(m_items.size());
    for (const BarItem &item : m_items)
        ids.push_back(item.getId());
    return ids;
}

void BaseBar::setGroupTitle(const std::string &title)
{
    m_groupTitle = QString::fromStdString(title);
}

// Painting and the close box tests both shift by this offset, so an override moves the mark and
// its clickable area together. hitItem() does not use it.
QPoint BaseBar::getItemOffset(bool) const
{
    return QPoint(0, 0);
}

void BaseBar::moveItem(int from, int to)
{
    const int count = static_cast<int>(m_items.size());
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;
    // A copy, since erase() would invalidate a reference. The target counts positions after the
    // removal: moving 0 to 2 in A B C D gives B C A D.
    const BarItem item = m_items[static_cast<size_t>(from)];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, item);
}

void BaseBar::setGeometry(const QRect &rect)
{
    PanelCanvas::setGeometry(rect);
    // layoutItems() runs before everything below, which reads the rectangles it sets.
    m_hiddenCount = 0;
    layoutItems(m_hiddenCount);

    const int count = static_cast<int>(m_items.size());
    // With 8 items and 3 hidden the lender is item 4: items 0 to 3 stay visible and items 4 to 7
    // go into the menu. When every item is hidden there is no tab to take a place from.
    if (m_hiddenCount > 0 && m_hiddenCount < count) {
        // The overflow tab takes the place of the last tab that fits.
        const BarItem &lender = m_items[static_cast<size_t>(count - 1 - m_hiddenCount)];
        m_overflowItem.setRect(lender.getRect());
        m_overflowItem.setTextRect(lender.getTextRect());
    }

    m_tabRegion = QRegion();
    // A region of logical pixels, from the picture at 1: the same tab
    // answers on every screen.
    const QPixmap *mask
        = m_tabImage >= 0 ? manager::ImageManager::instance().pixmap(m_tabImage, 1.0) : nullptr;
    if (!m_items.empty() && mask && !mask->isNull()) {
        // One region serves all tabs: it is shaped to the first tab's size, and hitItem() shifts
        // the point by each tab's corner. It therefore fits only tabs of that same size.
        const QSize size = m_items.front().getRect().size();
        if (size.width() > 0 && size.height() > 0) {
            QPixmap shape = newBufferPixmap(size, true, 1.0);
            utils::drawPixmapStretched(shape, *mask);
            utils::pixmapToRegion(shape, m_tabRegion, 186);
        }
    }

    // Only the horizontal place comes from the text: a text rectangle with left 10 and width 40
    // ends at 49, so the box starts at 50. Its top is the bar's top. The box stays invalid when
    // the bar is not closable or the current id is unknown.
    m_closeRect = QRect();
    const int current = indexOfId(m_currentId);
    if (current >= 0 && m_closable) {
        QRect box(QPoint(0, 0), manager::ImageManager::instance().size(kCloseImage));
        box.moveBottomLeft(m_items[static_cast<size_t>(current)].getTextRect().bottomRight());
        box.translate(1, 0);
        box.moveTop(geometry().top());
        m_closeRect = box;
    }
}

int BaseBar::hitItem(const QPoint &point, const BarItem &item) const
{
    // Without a tab image the plain rectangles decide. With one, only the mask region counts, so
    // the cut-away corners of a tab do not answer.
    if (m_tabImage == -1) {
        if ((item.getRect().isValid() && item.getRect().contains(point))
            || (item.getTextRect().isValid() && item.getTextRect().contains(point))) {
            return item.getId();
        }
    }
    if (m_tabRegion.contains(point - item.getRect().topLeft()) && item.isShown())
        return item.getId();
    return -1;
}

int BaseBar::hitTest(const QPoint &point) const
{
    const int count = static_cast<int>(m_items.size());
    // The tab the overflow tab stands in for is not on the screen: where
    // it would lie, the overflow tab answers, even when it is current (a
    // choice of the overflow menu), or the menu could not be opened again.
    const int lent = m_hiddenCount > 0 && m_hiddenCount < count ? count - 1 - m_hiddenCount : -1;
    // Masked tabs may overlap and the current one is painted on top, so it is asked first.
    if (!m_tabRegion.isEmpty()) {
        for (int i = 0; i < count; ++i) {
            const BarItem &item = m_items[static_cast<size_t>(i)];
            if (item.getId() != m_currentId || i == lent)
                continue;
            const int id = hitItem(point, item);
            if (id != -1)
                return id;
        }
    }
    // Asked before the items below, because the overflow tab has the same rectangle as the tab
    // that lent it its place.
    if (m_hiddenCount > 0) {
        const int id = hitItem(point, m_overflowItem);
        if (id != -1)
            return id;
    }
    const int reachable = count;
    if (m_tabImage == -1) {
        for (int i = 0; i < reachable; ++i) {
            const int id = hitItem(point, m_items[static_cast<size_t>(i)]);
            if (id != -1)
                return id;
        }
    }
    // Ascending order matches paint(), where a tab further left covers its right neighbour, so the
    // visible one answers.
    if (!m_tabRegion.isEmpty()) {
        for (int i = 0; i < reachable; ++i) {
            const BarItem &item = m_items[static_cast<size_t>(i)];
            if (item.getId() == m_currentId)
                continue;
            const int id = hitItem(point, item);
            if (id != -1)
                return id;
        }
    }
    return -1;
}

void BaseBar::paint()
{
    SimpleCanvas::paint();
    QPixmap *device = paintDevice();
    if (!device || !geometry().isValid())
        return;
    QPainter painter(device);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(manager::ColorManager::instance().color(1));
    painter.setFont(manager::FontManager::instance().font(fontId()));

    const int count = static_cast<int>(m_items.size());
    int skipped = m_hiddenCount;
    if (skipped > 0) {
        paintItem(painter, m_overflowItem, false);
        // The lender is left out as well: with 8 items and 3 hidden, 4 are skipped and the loops
        // run from 3 down to 0.
        ++skipped;
    }
    if (skipped >= count)
        return;
    // Right-hand tabs first so that each overlaps its right neighbour; the
    // current tab last, on top of all.
    for (int i = count - 1 - skipped; i >= 0; --i) {
        const BarItem &item = m_items[static_cast<size_t>(i)];
        if (item.getId() != m_currentId && item.isShown())
            paintItem(painter, item, false);
    }
    for (int i = count - 1 - skipped; i >= 0; --i) {
        const BarItem &item = m_items[static_cast<size_t>(i)];
        if (item.getId() == m_currentId && item.isShown()) {
            paintItem(painter, item, true);
            break;
        }
    }
}

void BaseBar::paintItem(QPainter &painter, const BarItem &item, bool selected)
{
    const QPoint offset = getItemOffset(selected);
    const QPixmap *image = manager::ImageManager::instance().pixmap(
        selected ? item.getSelectedImage() : item.getNormalImage(), painter.device()->devicePixelRatioF());
    if (image && !image->isNull())
        utils::drawPicture(painter, item.getRect().translated(offset), *image);
    // A name wider than its tab is elided; hovering shows it whole.
    const QRect textRect = item.getTextRect().translated(offset);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter,
                     utils::fittedText(painter, item.getText(), textRect.width()));

    // A sole tab shows no mark, in line with pressCloseBox(), which never deletes the last tab.
    // For a bar that is not closable m_closeRect is invalid and nothing is drawn.
    if (selected && m_items.size() > 1) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect r = m_closeRect.translated(offset);
        if (r.isValid()) {
            const QPixmap mark = manager::ImageManager::instance().framePixmap(
                m_closeHovered ? kCloseHoverImage : kCloseImage, r, painter.device()->devicePixelRatioF());
            const QSize size = bufferRect(mark).size();
            // Centred by the mark's own size, then one pixel lower: a 12 pixel mark in a 16 pixel
            // box lands 2 to the right and 3 down.
            const int x = static_cast<int>(r.left() + (r.width() - size.width()) * 0.5);
            const int y = static_cast<int>(r.top() + 1 + (r.height() - size.height()) * 0.5);
            painter.drawPixmap(x, y, mark);
        }
        painter.restore();
    }
}

// The full text is measured in the font paint() uses and compared with the text rectangle, so the
// tip appears for names that do not fit. Anywhere else an open tip is closed.
bool BaseBar::mouseHover(const QPoint &pos)
{
    const QFontMetrics metrics(manager::FontManager::instance().font(fontId()));
    for (const BarItem &item : m_items) {
        if (item.isShown() && item.getRect().contains(pos)
            && metrics.horizontalAdvance(item.getText()) > item.getTextRect().width()) {
            showTextTip(item.getText());
            return false;
        }
    }
    emit sigCloseTip();
    return PanelCanvas::mouseHover(pos);
}

bool BaseBar::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    bool handled = Canvas::leftPress(buttons, pos);
    const int id = hitTest(pos);
    // A press on the current tab selects nothing unless the bar is reselectable, but still goes on
    // to the close box test.
    if (id != -1 && (id != m_currentId || m_reselectable)) {
        handled = true;
        if (id != kOverflowId) {
            if (!testFlag(FlagReportOnly))
                m_currentId = id;
            emit sigSelect(indexOfId(id), id);
        } else {
            const int count = static_cast<int>(m_items.size());
            if (m_hiddenCount > 0 && m_hiddenCount < count) {
                openOverflowMenu();
                // The menu's slot has already done the layout and reported the choice.
                return true;
            }
        }
        // The close box sits on the current tab and has to move with it.
        if (m_closable)
            relayout();
        repaint();
    }
    if (pressCloseBox(pos))
        handled = true;
    return handled;
}

void BaseBar::openOverflowMenu()
{
    // A confined pointer could not reach the menu.
    releaseCursor();
    popview::MenuView menu(hostWidget());
    const int count = static_cast<int>(m_items.size());
    // Starts at the lender, whose place the overflow tab covers. The caller has checked that
    // hidden items are fewer than all, so the index is not negative.
    for (int i = count - 1 - m_hiddenCount; i < count; ++i) {
        const BarItem &item = m_items[static_cast<size_t>(i)];
        menu.addItem(item.getText(), item.getId(), item.getId() == m_currentId ? 1 : 0);
    }
    menu.createItems(hostWidget());
    m_dragPoint = QPoint(-1, -1);
    // Connected before the menu runs, since the choice arrives as a signal and the return value is
    // ignored.
    connect(&menu, &popview::MenuView::sigMenuSelect, this, &BaseBar::slotMenuSelect);
    runModal(menu);
    releaseCursor();
}

bool BaseBar::pressCloseBox(const QPoint &pos)
{
    if (m_items.size() <= 1 || !m_closable || !geometry().contains(pos)
        || !m_closeRect.translated(getItemOffset(true)).contains(pos)) {
        return false;
    }
    const int p = indexOfId(m_currentId);
    if (p < 0)
        return false;
    const int count = static_cast<int>(m_items.size());
    // The right neighbour becomes current, or the left one when the last tab goes: of 3 tabs,
    // deleting 1 selects 2 and deleting 2 selects 1. Its id is read now because erasing shifts
    // positions.
    const int next = p + 1 < count ? p + 1 : count - 2;
    const int newId = m_items[static_cast<size_t>(next)].getId();
    const QString question = QStringLiteral("您将删除%1 %2!\r\n是否继续?")
                                 .arg(m_groupTitle, m_items[static_cast<size_t>(p)].getText());
    releaseCursor();
    popview::MessageBoxView box(hostWidget(), question);
    box.setButtons(27);
    box.createUi();
    if (runModal(box) == 1) {
        const int removed = m_currentId;
        m_items.erase(m_items.begin() + p);
        // Receivers find the item already gone while currentId() still names it. setCurrentId()
        // follows the signal, so if a receiver removed the new tab too, the first one is taken.
        emit sigDelete(removed, newId);
        setCurrentId(newId);
        relayout();
        repaint();
    }
    releaseCursor();
    // The press counts as handled even when the user declines.
    return true;
}

int BaseBar::runModal(QDialog &dialog)
{
    return modalRunner()(dialog);
}

void BaseBar::slotMenuSelect(int id, bool)
{
    // A choice beyond the fourth place moves there, towards the visible end: item 6 becomes item 3
    // and the former items 3 to 5 each shift one to the right.
    const int p = indexOfId(id);
    if (p > 3)
        moveItem(p, 3);
    // Set before the layout, which places the close box by the current id. The signal comes last
    // and carries the position after the move.
    m_currentId = id;
    relayout();
    emit sigSelect(indexOfId(id), id);
}

void BaseBar::slotReturnPressed()
{
    // Reached from the editor's key handler, an entry into the editor: what
    // the new name sets off may open a modal box, and the editor outlasts it.
    onReturnPressed();
}

bool BaseBar::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool over = m_closeRect.translated(getItemOffset(true)).contains(pos);
    const bool result = Canvas::mouseMove(buttons, pos);
    // A redraw is requested only when the pointer crosses the edge of the box, not on each move.
    if (over != m_closeHovered && m_closable)
        update();
    m_closeHovered = over;
    return result;
}

bool BaseBar::leave()
{
    releaseCursor();
    emit sigCloseTip();
    update();
    return Canvas::leave();
}

bool BaseBar::focusOut()
{
    releaseCursor();
    return PanelCanvas::focusOut();
}

void BaseBar::setVisible(bool visible)
{
    // Otherwise the pointer would stay confined to a bar no longer on the screen.
    if (!visible)
        releaseCursor();
    PanelCanvas::setVisible(visible);
}

int BaseBar::getCursor(const QPoint &pos)
{
    // The close box is tested by itself because it may lie beside the tab's mask, where hitTest()
    // finds nothing.
    if (m_items.size() > 1 && geometry().contains(pos) && m_closable
        && m_closeRect.translated(getItemOffset(true)).contains(pos)) {
        return kPointingHandCursor;
    }
    if (hitTest(pos) >= 0)
        return kPointingHandCursor;
    return PanelCanvas::getCursor(pos);
}

void BaseBar::holdCursor(const QRect &rect)
{
    if (!rect.isValid() || !hostWidget())
        return;
    // The hold works in screen coordinates: the corner is mapped and the size kept.
    m_cursorHold.begin(QRect(hostWidget()->mapToGlobal(rect.topLeft()), rect.size()));
}

void BaseBar::releaseCursor()
{
    m_cursorHold.end();
}

void BaseBar::reportMissingPicture(int imageId)
{
    // Layouts repeat with every setGeometry(), which would fill the log. The flag is not reset, so
    // a second missing picture goes unreported too.
    if (m_missingReported)
        return;
    m_missingReported = true;
    KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Tab bar: picture %d is missing, no tab is laid out",
                              imageId);
}

} // namespace index
} // namespace canvas
