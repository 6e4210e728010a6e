/*
 * Drives a search pop-up from the keyboard: every change of the input refills the list from the
 * entries, and the picked row goes out as a signal in pick mode, else to the first live target
 * that accepts it. The widgets and entries are made on demand by ensureBuilt, which both ways of
 * opening call before touching them. The kinds to search must be set before the input is filled,
 * since filling runs the search at once. Stock and sector reloads replace their part of the
 * entries and repeat the search only while the pop-up is visible.
 */
#include "canvas/panel/KeySmartMgr.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QScreen>

#include "canvas/BarCanvas.h"
#include "canvas/EditCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/SimpleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/skin/FontManager.h"
#include "kxlib/GbkCodec.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/SecurityCodes.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace popview {

namespace {

constexpr int kTitleFont = 15;
constexpr int kInputFont = 19;
constexpr int kListFont = 18;
constexpr int kInputImage = 175;
constexpr int kSelectedRowImage = 233;
constexpr int kRowHeight = 32;
constexpr int kInputHeight = 32;

gridItem::HeaderItem column(int id, double rightEdge, const char *title)
{
    gridItem::HeaderItem header;
    header.setTitle(QString::fromUtf8(title), rightEdge);
    header.setId(id);
    return header;
}

} // namespace

// The instance is allocated once and not deleted here, so no destructor runs for it while statics
// are torn down at exit.
KeySmartMgr &KeySmartMgr::getInstance()
{
    // Parented to no window: the pop-up stays on top of whichever it opens over.
    static KeySmartMgr *const instance = new KeySmartMgr(nullptr);
    return *instance;
}

// Only connects and stores; no widget or entry exists yet. A sector reset that arrives before the
// first opening is ignored by slotResetSector, because buildEntries reads the sectors fresh
// anyway.
KeySmartMgr::KeySmartMgr(QWidget *parent, ui::manager::IKxQuoteDataMgr *quotes)
    : PopView(parent)
    , m_quotes(quotes)
{
    setPersistent(true);
    connect(&manager::SectorManager::getInstance(), &manager::SectorManager::sigResetSector, this,
            &KeySmartMgr::slotResetSector);
}

// Asks subscribedCenter instead of using m_center directly, since the raw pointer may outlive the
// centre.
KeySmartMgr::~KeySmartMgr()
{
    if (ui::manager::KxMsgCenterMgr *center = subscribedCenter())
        center->unregisterReceiver(this);
}

void KeySmartMgr::ensureBuilt()
{
    if (m_built)
        return;
    // Set before the work starts, so a nested call to ensureBuilt returns instead of building a
    // second set of widgets.
    m_built = true;
    createUi();
    buildEntries();
}

void KeySmartMgr::createUi()
{
    const std::shared_ptr<PanelCanvas> panel = contentPanel();
    panel->setFontId(kTitleFont);

    BarCanvasPtr bar = createBarCanvas();
    bar->setActions({});
    bar->setMovable(true);
    bar->setFontId(kTitleFont);
    bar->setText(QString::fromUtf8("键盘精灵"), -1, 0, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    panel->addItem(LayoutItem(bar, layoutmode::TopRight, LayoutSpec(0, {0, 0, 23}, 25, 1, {30, 0, 30}, 0)));
    connect(bar.get(), &TitleCanvas::sigWindowsChange, this, &PopView::slotWindowsChange);
    connect(bar.get(), &TitleCanvas::sigWindowsMove, this, &PopView::slotWindowsMove);

    button::ButtonPtr close = button::createButton(-1, -1, -1);
    panel->addItem(LayoutItem(close, layoutmode::TopRight, LayoutSpec(25, 25, 0, 0, 1, 0)));
    connect(close.get(), &button::Button::sigClicked, this, &PopView::slotClicked);

    auto inputRow = std::make_shared<SimpleCanvasEx>();
    inputRow->setFontId(kInputFont);
    inputRow->setBackgroundImage(kInputImage, QRect(4, 4, 1, 1));
    panel->addItem(LayoutItem(inputRow, layoutmode::Top, LayoutSpec(0, kInputHeight, 3, 30, 3, 0)));
    // Held in a QPointer, which turns null if the widget is deleted. It is also null until this
    // point, which is why setVisible tests it.
    m_input = new EditCanvas;
    m_input->setPlaceholderText(QStringLiteral("input"));
    m_input->setFont(manager::FontManager::instance().font(kInputFont));
    inputRow->setSubWidget(m_input, QSize());
    inputRow->setMargins(6, 4, 6, 4);
    m_input->show();
    connect(m_input.data(), &QLineEdit::textChanged, this, &KeySmartMgr::slottextChanged);
    connect(m_input.data(), &QLineEdit::returnPressed, this, &KeySmartMgr::slotLineEditReturned);

    m_list = std::make_shared<grid::GridCtrl>();
    m_list->addColumn(column(1, 0.375, "代码"));
    m_list->addColumn(column(2, 0.95, "名称"));
    m_list->rebuildColumns();
    m_list->setFontId(kListFont);
    m_list->setHeaderFont(kListFont);
    m_list->setHeaderHeight(0);
    m_list->setFlag(grid::GridCtrl::FlagHeaderHidden, true);
    m_list->setFlag(grid::GridCtrl::FlagFixedSizes, true);
    m_list->setRowHeight(kRowHeight);
    m_list->setSelectedRowImage(kSelectedRowImage);
    // The list starts below the input row: 30 above the row, its height of 32 and a gap of 4 make
    // 66.
    panel->addItem(LayoutItem(m_list, layoutmode::Fill, LayoutSpec(0, 0, 3, 30 + kInputHeight + 4, 3, 10)));
    // This signal and the Return key end in the same slot, so both ways of picking behave alike.
    connect(m_list.get(), &grid::GridCtrl::sigLDClicked, this, &KeySmartMgr::slotSelectChange);

    // The input's keys that it does not use itself (the moves, Esc) go on to
    // the host and reach the tree's filter there: one connection, so each
    // key moves the list once.
    const std::shared_ptr<GlobalCanvasView> root = widgetCanvas()->canvas();
    connect(root.get(), &GlobalCanvasView::sigPreKeyDown, this, &KeySmartMgr::slotPreKeyDown);
    root->setFontId(kTitleFont);
    root->setVisible(true);
    resize(kWidth, kHeight);
}

void KeySmartMgr::buildEntries()
{
    if (!m_entries.empty())
        return;
    // A source given to the constructor wins over the data manager's. With neither, stocks and
    // indexes stay out while the other kinds still load; reloadStocks asks for the source again on
    // a later quote message.
    ui::manager::IKxQuoteDataMgr *quotes
        = m_quotes ? m_quotes : manager::DataManager::getInstance().quoteDataMgr();
    if (quotes)
        m_entries.loadStocks(*quotes);
    m_entries.loadSectors(manager::SectorManager::getInstance());
    m_entries.loadIndicators(manager::IndexDefManager::getInstance());
    m_entries.loadCommands();
}

ui::manager::KxMsgCenterMgr *KeySmartMgr::subscribedCenter() const
{
    return m_centerLifetime.expired() ? nullptr : m_center;
}

// Leaves the former centre before joining the new one, so messages come from one centre at a time.
// A null centre just ends the subscription: the empty token counts as expired, so subscribedCenter
// returns null from then on.
void KeySmartMgr::subscribe(ui::manager::KxMsgCenterMgr *center)
{
    if (ui::manager::KxMsgCenterMgr *previous = subscribedCenter())
        previous->unregisterReceiver(this);
    m_center = center;
    m_centerLifetime = center ? center->lifetime() : std::weak_ptr<const void>();
    if (m_center) {
        m_center->registerReceiver(nullptr, this, ui::pubdef::MSG_QUOTE,
                                   ui::pubdef::QUOTE_QUICK_SEARCH | ui::pubdef::QUOTE_WORKING, true);
    }
}

// The return value is independent of whether the stocks were reloaded: the working state reloads
// them and still gives false.
bool KeySmartMgr::recvMsg(ui::pubdef::MsgCenterBaseData *msg)
{
    if (msg->id != ui::pubdef::MSG_QUOTE)
        return false;
    if (msg->secondId == ui::pubdef::QUOTE_QUICK_SEARCH || msg->secondId == ui::pubdef::QUOTE_WORKING)
        reloadStocks();
    // The working state is everyone's news; only the code-list message is ours.
    return msg->secondId == ui::pubdef::QUOTE_QUICK_SEARCH;
}

void KeySmartMgr::reloadStocks()
{
    // Not built yet: the list is read fresh when it is.
    if (!m_built)
        return;
    ui::manager::IKxQuoteDataMgr *quotes
        = m_quotes ? m_quotes : manager::DataManager::getInstance().quoteDataMgr();
    if (!quotes)
        return;
    m_entries.loadStocks(*quotes);
    // The rows on show came from the entries just replaced, so the search is repeated. A hidden
    // pop-up needs none: fillInput searches at the next opening even when the text is unchanged.
    if (isVisible())
        slottextChanged(m_input->text());
}

bool KeySmartMgr::acceptKey(QWidget *widget, int key, const QString &text)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
    case Qt::Key_Enter:
        return false;
    default:
        break;
    }
    // The range is tested before the cast to 16 bits. Without it Qt::Key_F1, 0x01000030, would
    // shrink to 0x30 and pass as the printable digit 0. Space is printable and within range, so
    // the switch above has to refuse it by name.
    if (text.isEmpty() || key < 0 || key > 0xFFFF || !QChar(static_cast<ushort>(key)).isPrint())
        return false;
    showFor(widget, text, false);
    return true;
}

// QLineEdit sends textChanged only when the text differs. Opening again with the same text but
// other kinds would keep the old rows, so the search is then called directly.
void KeySmartMgr::fillInput(const QString &text)
{
    if (m_input->text() == text)
        slottextChanged(text);
    else
        m_input->setText(text);
    m_input->setFocus();
}

void KeySmartMgr::placeCursorAtEnd()
{
    // Showing the dialog hands the input a tab focus, which selects all:
    // the key that opened it would be replaced by the next one typed.
    m_input->deselect();
    m_input->end(false);
}

// Centres over the widget in global coordinates, or on the primary screen when there is no widget.
// A frame that fits the area is already inside it after centring, so the four tests act only in an
// area smaller than the pop-up, where bottom and right are applied last and decide.
void KeySmartMgr::centreOn(QWidget *widget)
{
    QRect area;
    if (widget) {
        area = QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(area.center());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    move(frame.topLeft());
}

void KeySmartMgr::showFor(QWidget *widget, const QString &text, bool sectorsOnly)
{
    ensureBuilt();
    // An empty list stands for all kinds; slottextChanged replaces it with those loaded. Kinds
    // given through setSearchKinds therefore last only until the next opening.
    m_searchKinds.clear();
    if (sectorsOnly)
        m_searchKinds.push_back(KeySmartEntries::kKindSector);
    fillInput(text);
    centreOn(widget);
    showAndRaise();
    m_input->setFocus();
    // Comes last because gaining the focus may select the text again.
    placeCursorAtEnd();
}

void KeySmartMgr::showForPick(QWidget *widget, const QString &text)
{
    ensureBuilt();
    // Drops every earlier receiver, so that a pick reaches only the present caller. The caller
    // must connect after this method returns; a connection made before is lost here.
    disconnect(this, &KeySmartMgr::sigSelCodeChange, nullptr, nullptr);
    m_pickMode = true;
    m_searchKinds = {KeySmartEntries::kKindStock};
    fillInput(text);
    centreOn(widget);
    move(QCursor::pos());
    showAndRaise();
    m_input->setFocus();
    placeCursorAtEnd();
}

// Targets are held weakly, so registering does not keep a canvas alive. New ones go to the end,
// and slotSelectChange asks them in that order. Adding one twice or adding null changes nothing.
// Expired entries are erased before the search because their lock() is null and would match a null
// canvas.
void KeySmartMgr::registerTarget(bool add, const std::shared_ptr<Canvas> &canvas)
{
    const auto same = [&](const std::weak_ptr<Canvas> &target) { return target.lock() == canvas; };
    // Targets gone meanwhile are dropped on the way.
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(),
                                   [](const std::weak_ptr<Canvas> &target) { return target.expired(); }),
                    m_targets.end());
    const auto found = std::find_if(m_targets.begin(), m_targets.end(), same);
    if (add && found == m_targets.end() && canvas)
        m_targets.push_back(canvas);
    else if (!add && found != m_targets.end())
        m_targets.erase(found);
}

void KeySmartMgr::setVisible(bool visible)
{
    PopView::setVisible(visible);
    if (!m_input)
        return;
    if (visible) {
        // The grab brings keys to the input even when the focus is elsewhere. It has to be
        // released on hiding, or the hidden input would go on swallowing the application's keys.
        m_input->grabKeyboard();
    } else {
        m_input->releaseKeyboard();
        // Pick mode lasts for one showing; a later showFor then goes to the registered targets
        // again.
        m_pickMode = false;
        emit sigCloseKeySmart();
    }
}

// Rebuilds the list from scratch for the text, upper-cased first, so "abc" is sought as "ABC". An
// empty text lists every entry of the kinds. The first row is selected at once, so Return takes
// the best-placed match without any move.
void KeySmartMgr::slottextChanged(const QString &text)
{
    if (!m_list)
        return;
    // Names are GBK, so the typed text is too.
    const std::string needle = utils::toGbkString(text.toUpper());
    m_list->clear();
    if (m_searchKinds.empty())
        m_searchKinds = m_entries.kinds();
    for (const SearchEntry *entry : m_entries.find(m_searchKinds, needle))
        m_list->setRow(entry->key, entry->row);
    m_list->setLayoutDirty(true);
    m_list->update();
    m_list->ensureRowVisible(0, false);
    if (m_list->rowCount() > 0)
        m_list->selectRowAt(0, true);
    widgetCanvas()->update();
}

// With no match there is no selected row, and Return just closes the pop-up.
void KeySmartMgr::slotLineEditReturned()
{
    const std::vector<grid::RowKey> selected
        = m_list ? m_list->getSelectedKeys() : std::vector<grid::RowKey>();
    if (selected.empty()) {
        slotClickedOk(0);
        return;
    }
    slotSelectChange(0, selected.front());
}

void KeySmartMgr::slotSelectChange(int column, canvas::grid::RowKey key)
{
    (void)column;
    int kind = -1;
    if (m_entries.findKey(key, kind)) {
        const std::string market = utils::marketName(key.first).toStdString();
        if (m_pickMode) {
            emit sigSelCodeChange(kind, market, key.second);
        } else {
            // Walks a copy, since execCommand may lead to registerTarget, which would invalidate
            // iterators into m_targets. Each target is locked for the length of its call, and the
            // first to return true ends the round.
            for (const std::weak_ptr<Canvas> &target : std::vector<std::weak_ptr<Canvas>>(m_targets)) {
                const std::shared_ptr<Canvas> canvas = target.lock();
                if (canvas && canvas->execCommand(kind, market, key.second))
                    break;
            }
        }
    }
    slotClickedOk(0);
}

void KeySmartMgr::slotPreKeyDown(uint key, QString text, uint modifiers, bool &handled)
{
    (void)text;
    (void)modifiers;
    int rows = 1;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // A page is the number of whole rows that fit: 428 high with rows of 32 gives 13. The
        // inner limit prevents a division by zero, the outer one keeps a very low list moving by
        // one row.
        rows = std::max(1, m_list->rowsRect().height() / std::max(1, m_list->rowHeight()));
        break;
    default:
        return;
    }
    m_list->moveSelection(rows * utils::keyStep(static_cast<int>(key)));
    m_list->update();
    widgetCanvas()->update();
    // Taken here: the list would otherwise move once more under the pointer.
    handled = true;
}

// Replaces the sectors alone; stocks, indicators and commands keep their entries.
void KeySmartMgr::slotResetSector()
{
    if (!m_built)
        return;
    m_entries.loadSectors(manager::SectorManager::getInstance());
    if (isVisible())
        slottextChanged(m_input->text());
}

} // namespace popview
} // namespace canvas
