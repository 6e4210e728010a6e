/*
 * Builds the sector arithmetic dialog and carries out its buttons. Checks in the tree are resolved
 * to a stock set for the current destination, list A or B; an operation button combines both sets
 * into the result list, which can be copied back into an operand or saved as a user sector. A
 * button's id is its index in the button table and the argument of its slot. layout() must run
 * before the button slots, because it creates the buttons, lists and tree they use.
 */
#include "canvas/browse/EditingPlate.h"

#include <algorithm>
#include <iterator>

#include "canvas/BarCanvas.h"
#include "canvas/Layout.h"
#include "canvas/PanelCanvas.h"
#include "canvas/SelectHelper.h"
#include "canvas/SimpleCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/manager/UserSectorSaver.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/ReNameView.h"
#include "canvas/popview/TreeView.h"

namespace canvas {
namespace popview {

using browse::BrowseList;
using manager::SectorManager;
using manager::UserSectorSaver;

namespace {

constexpr int kPieceImage = 103;

// The images run normal, hover, pressed, the reverse of the order createButton() takes. An empty
// text leaves a button with its picture only.
struct ButtonSpec
{
    int normal;
    int hover;
    int pressed;
    const char *text;
};

// The row number is the id, so moving or inserting a row also means changing the id groups below
// and the numbers tested in slotReturn() and slotSetSel().
const ButtonSpec kButtons[] = {
    {87, 88, 89, "A"},      {87, 88, 89, "B"},    {102, 100, 101, ""}, {93, 92, 92, ""},
    {107, 106, 106, ""},    {105, 104, 104, ""},  {102, 100, 101, ""}, {97, 98, 99, "删除板块"},
    {97, 98, 99, "重命名"}, {94, 95, 96, "保存"},
};

// These ids equal kListA and kListB, which lets slotSelDst() store the id directly as a list key.
const std::vector<int> kDestinationGroup = {0, 1};
// Button 2 sends the result to A, button 6 to B.
const std::vector<int> kReturnGroup = {2, 6};
const std::vector<int> kOperationGroup = {3, 4, 5};

} // namespace

EditingPlate::EditingPlate(QWidget *parent)
    : PopView(parent)
{
    // Both signals can arrive before layout() has created the tree, so their slots test m_tree
    // first.
    SectorManager &sectors = SectorManager::getInstance();
    connect(&sectors, &SectorManager::sigRenameSector, this, &EditingPlate::slotRenameSector);
    connect(&sectors, &SectorManager::sigAddSector, this, &EditingPlate::slotAddSector);
}

EditingPlate::~EditingPlate() = default;

std::shared_ptr<BrowseList> EditingPlate::list(int key) const
{
    const auto found = m_lists.find(key);
    return found == m_lists.end() ? nullptr : found->second;
}

// Returns the stored set itself, not a copy, so a later showSet() on the key changes what the
// reference shows. An unknown key gives a shared empty set.
const EditingPlate::StockSet &EditingPlate::stocks(int key) const
{
    static const StockSet none;
    const auto found = m_sets.find(key);
    return found == m_sets.end() ? none : found->second;
}

std::shared_ptr<button::Button> EditingPlate::button(int id) const
{
    return id >= 0 && id < static_cast<int>(m_buttons.size()) ? m_buttons[static_cast<std::size_t>(id)]
                                                              : nullptr;
}

void EditingPlate::layout()
{
    const std::shared_ptr<PanelCanvas> root = contentPanel();
    BarCanvasPtr bar = createBarCanvas();
    bar->setActions({});
    bar->setMovable(true);
    bar->setFontId(18);
    bar->setText(QStringLiteral("板块运算"), -1, 0, 0x181);
    root->addItem(LayoutItem(bar, layoutmode::TopRight, {0, 24, 25, 1, 30, 0}));
    connect(bar.get(), &TitleCanvas::sigWindowsChange, this, &PopView::slotWindowsChange);
    connect(bar.get(), &TitleCanvas::sigWindowsMove, this, &PopView::slotWindowsMove);

    // Three times -1 gives a button without image states; it still covers its rectangle and
    // reports clicks there.
    button::ButtonPtr close = button::createButton(-1, -1, -1);
    root->addItem(LayoutItem(close, layoutmode::TopRight, {24, 24, 0, 0, 1, 0}));
    connect(close.get(), &button::Button::sigClicked, this, &PopView::slotClickedCancel);

    m_content = std::make_shared<PanelCanvas>();
    root->addItem(LayoutItem(m_content, layoutmode::Fill, {0, 0, 8, 35, 12, 8}));
    // This creates m_tree, which loadTree() then fills, so the two calls can't be swapped.
    buildContent();
    loadTree();
    widgetCanvas()->canvas()->setVisible(true);
}

std::shared_ptr<BrowseList> EditingPlate::createList(int key)
{
    auto list = std::make_shared<BrowseList>();
    list->setShowUnnamed(true);
    list->setColumns({3, 5}, -1, 25, 0);
    list->setMargins(10, 5, 10, 5);
    m_lists[key] = list;
    // The bare subscript inserts an empty set, so each list has a set before anything is shown in
    // it.
    m_sets[key];
    return list;
}

void EditingPlate::buildContent()
{
    const QRect border(10, 10, 1, 1);
    const QRect extra(0, 0, 1, 1);
    auto piece = [&](LayoutMode mode, const LayoutSpec &place) {
        m_content->addBackgroundPiece(LayoutItem(nullptr, mode, place), kPieceImage, border, extra);
    };
    // Ids are positions in m_buttons, so filling has to start from an empty vector.
    m_buttons.clear();
    for (std::size_t id = 0; id < sizeof kButtons / sizeof kButtons[0]; ++id) {
        const ButtonSpec &look = kButtons[id];
        button::ButtonPtr b = button::createButton(look.pressed, look.hover, look.normal);
        b->setId(static_cast<int>(id));
        if (*look.text)
            b->setText(QString::fromUtf8(look.text));
        m_buttons.push_back(b);
    }
    auto connectButtons = [&](const std::vector<int> &ids, void (EditingPlate::*slot)(int)) {
        for (const int id : ids)
            connect(m_buttons[static_cast<std::size_t>(id)].get(), &button::Button::sigClicked, this, slot);
    };
    connectButtons(kDestinationGroup, &EditingPlate::slotSelDst);
    connectButtons(kReturnGroup, &EditingPlate::slotReturn);
    connectButtons(kOperationGroup, &EditingPlate::slotSetSel);
    connectButtons({7}, &EditingPlate::slotDelete);
    connectButtons({8}, &EditingPlate::slotRename);
    connectButtons({9}, &EditingPlate::slotSave);

    m_tree = new TreeView(this);
    auto treeCanvas = std::make_shared<SimpleCanvasEx>();
    treeCanvas->setSubWidget(m_tree, QSize());

    auto add = [&](const CanvasPtr &canvas, LayoutMode mode, const LayoutSpec &place) {
        m_content->addItem(LayoutItem(canvas, mode, place));
    };
    // The columns are spaced from the right edge: the result ends at 2 + 187 = 189, the operations
    // run from 192 to 306, lists A and B from 313 to 500, and the tree stops at 505. A changed
    // width has to be carried through to the columns on its left.
    piece(layoutmode::Fill, {0, 0, 0, 0, 505, 38});
    add(treeCanvas, layoutmode::Fill, {0, 0, 0, 0, 505, 38});
    piece(layoutmode::Right, {187, 0, 0, 0, 313, 38});
    add(m_buttons[0], layoutmode::TopRight, {187, 38, 0, 0, 313, 0});
    add(createList(kListA), layoutmode::TopRight, {187, 167, 0, 38, 313, 0});
    m_destination = kListA;
    // Heading A takes 38 and list A 167, so heading B starts at 205 and list B at 205 + 38 = 243.
    add(m_buttons[1], layoutmode::TopRight, {187, 38, 0, 205, 313, 0});
    add(createList(kListB), layoutmode::TopRight, {187, 167, 0, 243, 313, 0});
    piece(layoutmode::Right, {114, 0, 0, 0, 192, 38});
    add(m_buttons[2], layoutmode::TopRight, {114, 46, 0, 0, 192, 0});
    add(m_buttons[3], layoutmode::TopRight, {114, 95, 0, 56, 192, 0});
    add(m_buttons[4], layoutmode::TopRight, {114, 95, 0, 158, 192, 0});
    add(m_buttons[5], layoutmode::TopRight, {114, 95, 0, 260, 192, 0});
    add(m_buttons[6], layoutmode::TopRight, {114, 46, 0, 365, 192, 0});
    piece(layoutmode::Right, {187, 0, 0, 0, 2, 38});
    add(createList(kResultList), layoutmode::Right, {187, 0, 0, 0, 2, 38});
    add(m_buttons[7], layoutmode::BottomLeft, {104, 34, 0, 0, 0, -5});
    add(m_buttons[8], layoutmode::BottomLeft, {104, 34, 116, 0, 0, -5});
    add(m_buttons[9], layoutmode::BottomRight, {104, 34, 0, 0, 2, -5});
    // Only marks heading A. slotSelDst() would also work on the tree, whose frame is first built
    // in loadTree().
    chooseInGroup(kDestinationGroup, 0);
}

// Can be called again, as slotDelete() does: the frame and the connections are made once, and only
// the content is replaced. Connecting on each call would make a single check run slotCheck()
// several times.
void EditingPlate::loadTree()
{
    if (!m_treeBuilt) {
        m_treeBuilt = true;
        m_tree->buildFrame();
    }
    if (!m_treeHelper) {
        m_treeHelper = std::make_shared<SelectHelper>();
        m_tree->setNotifyTarget(m_treeHelper);
        connect(m_tree, &TreeView::sigCheck, this, &EditingPlate::slotCheck);
        connect(m_tree, &TreeView::sigExpand, this, &EditingPlate::slotExpand);
    }
    m_tree->setTree(SectorManager::getInstance().buildSelectTree("", "", ""));
    m_tree->rebuild();
}

// Mode 3 is the pressed look, which pointer moves don't alter, so the chosen button stays marked;
// the others return to mode 1.
void EditingPlate::chooseInGroup(const std::vector<int> &group, int chosen)
{
    for (const int id : group)
        m_buttons[static_cast<std::size_t>(id)]->setFirstStateMode(id == chosen ? 3 : 1);
}

void EditingPlate::showSet(int key, const StockSet &stocks)
{
    const std::shared_ptr<BrowseList> shown = list(key);
    if (!shown)
        return;
    // The argument may be a reference to another entry of m_sets, as in slotReturn(); std::map
    // keeps such references valid here.
    m_sets[key] = stocks;
    shown->showStocks(browse::StockPairs(stocks.begin(), stocks.end()));
}

// Works out the destination anew from all checked sectors, not just from the one that changed.
// Sectors {x, y} and {y, z} give {x, y, z}, with y held once, and unchecking the last sector
// empties the list.
void EditingPlate::slotCheck(int)
{
    if (!list(m_destination))
        return;
    std::vector<std::string> codes;
    m_tree->collectChecked(codes);
    StockSet stocks;
    SectorManager::getInstance().collectStocks(codes, stocks);
    showSet(m_destination, stocks);
    list(m_destination)->update();
}

void EditingPlate::slotExpand(int) { }

// Choosing a destination starts it afresh, even when it was already chosen: its stocks and the
// tree's checks are cleared together, since the checks describe that list. The other operand keeps
// its stocks.
void EditingPlate::slotSelDst(int n)
{
    chooseInGroup(kDestinationGroup, n);
    m_destination = n;
    showSet(n, StockSet());
    m_tree->uncheckAll();
    m_tree->rebuild();
}

// Allows chained operations: button 2 puts the result into A, then makes B the destination and
// empties it, ready for the next sector choice. Button 6 does the same with the lists exchanged.
void EditingPlate::slotReturn(int id)
{
    chooseInGroup(kReturnGroup, id);
    showSet(id == 2 ? kListA : kListB, stocks(m_resultKey));
    slotSelDst(id == 2 ? kListB : kListA);
}

// With A = {1, 2, 3} and B = {2, 3, 4}, op 3 gives {2, 3}, op 4 {1, 2, 3, 4} and op 5 {1}. The
// algorithms need both inputs sorted alike, which std::set ensures. The result is a snapshot;
// later changes to A or B don't update it.
void EditingPlate::slotSetSel(int op)
{
    chooseInGroup(kOperationGroup, op);
    const StockSet &a = stocks(kListA);
    const StockSet &b = stocks(kListB);
    StockSet result;
    auto out = std::inserter(result, result.end());
    if (op == 3)
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), out);
    else if (op == 4)
        std::set_union(a.begin(), a.end(), b.begin(), b.end(), out);
    else if (op == 5)
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), out);
    showSet(m_resultKey, result);
}

std::vector<std::string> EditingPlate::checkedUserSectors() const
{
    std::vector<std::string> codes;
    m_tree->collectChecked(codes);
    return SectorManager::userSectorCodes(codes);
}

void EditingPlate::slotRename(int)
{
    const std::vector<std::string> codes = checkedUserSectors();
    SectorManager &sectors = SectorManager::getInstance();
    // Renaming needs exactly one checked user sector; none or several only bring up the message.
    if (codes.size() != 1) {
        MessageBoxView box(
            this, QString::fromUtf8("您选择了 %1 个自选板块 !\r\n无法进行改名操作?").arg(codes.size()));
        box.setButtons(3);
        box.createUi();
        BrowseList::runDialog(box);
        return;
    }
    ReNameView dialog(this, QStringLiteral("重名名板块"),
                      QString::fromStdString(sectors.sectorName(codes[0])));
    dialog.setMapCentre(false);
    dialog.createUi();
    // A refused name is told and asked for again; the sector keeps its name.
    while (BrowseList::runDialog(dialog) == 1) {
        const std::string typed = dialog.currentText();
        if (!UserSectorSaver::acceptName(this, typed))
            continue;
        // A save is scheduled only when the manager reports success. The tree's label is left to
        // slotRenameSector().
        if (sectors.renameSector(codes[0], typed))
            UserSectorSaver::instance().schedule();
        break;
    }
}

void EditingPlate::slotDelete(int)
{
    const std::vector<std::string> codes = checkedUserSectors();
    MessageBoxView box(this,
                       QString::fromUtf8("您将删除选中的 %1 个自选板块 !\r\n是否继续?").arg(codes.size()));
    box.setButtons(19);
    box.createUi();
    // With nothing checked the question names 0 sectors, and confirming it neither deletes nor
    // schedules a save.
    if (BrowseList::runDialog(box) == 1 && !codes.empty()) {
        SectorManager::getInstance().deleteSectors(codes);
        UserSectorSaver::instance().schedule();
        loadTree();
    }
}

void EditingPlate::slotSave(int)
{
    SectorManager &sectors = SectorManager::getInstance();
    std::string code;
    std::string name;
    sectors.newSectorCode(code, name);
    ReNameView dialog(this, QStringLiteral("请输入名称"), QString::fromStdString(name));
    dialog.setMapCentre(false);
    // names and codes are parallel: index 0 is the new sector, the user's existing ones follow.
    // With two of them, index 2 in the dialog means userCodes[1], so both manager lists must come
    // in the same order.
    std::vector<std::string> names {name};
    std::vector<std::string> codes {code};
    const std::vector<std::string> userNames = sectors.userSectorNames();
    const std::vector<std::string> userCodes = sectors.userSectorList();
    names.insert(names.end(), userNames.begin(), userNames.end());
    codes.insert(codes.end(), userCodes.begin(), userCodes.end());
    dialog.setNames(names);
    dialog.createUi();
    const StockSet &result = stocks(m_resultKey);
    // The result stays in its list whatever happens, so a refused name
    // costs nothing: the user is told and asked again.
    while (BrowseList::runDialog(dialog) == 1) {
        const std::string typed = dialog.currentText();
        if (!UserSectorSaver::acceptName(this, typed))
            continue;
        const int index = dialog.currentIndex();
        // An index without a usable code ends the dialog with nothing saved.
        if (index < 0 || index >= static_cast<int>(codes.size())
            || codes[static_cast<std::size_t>(index)].empty())
            break;
        if (sectors.saveSector(codes[static_cast<std::size_t>(index)], typed,
                               std::vector<browse::StockPair>(result.begin(), result.end()), true))
            UserSectorSaver::instance().schedule();
        break;
    }
}

// Hangs the one new sector under the user sectors' parent instead of calling loadTree(), which
// would replace the whole tree. Nothing happens if either node can't be found.
void EditingPlate::slotAddSector(std::string code)
{
    std::shared_ptr<SelectItem> parent
        = m_tree ? m_tree->findItem(SectorManager::kUserSectorParent) : nullptr;
    std::shared_ptr<SelectItem> added = SectorManager::getInstance().buildSelectTree(code, "", "");
    if (!parent || !added)
        return;
    parent->addChild(added);
    m_tree->indexNodes(added);
    m_tree->rebuild();
}

void EditingPlate::slotRenameSector(std::string code)
{
    if (!m_tree)
        return;
    m_tree->renameItem(code, SectorManager::getInstance().sectorName(code));
    m_tree->rebuild();
}

} // namespace popview
} // namespace canvas
