/*
 * Builds the stock grid's two popup menus and carries out the sector edits chosen in the context
 * menu. Both menus work through strings: opening one encodes a command in each entry's key and
 * connects a fresh SelectHelper to a slot of the list, while removedPosition and editSector decode
 * such keys. The prefixes written when a menu is built must therefore match those looked for when
 * its key is read. The list supplies the host widget, the current sector code and the selected
 * rows.
 */
#include "canvas/browse/BrowseMenus.h"

#include <QCursor>
#include <QWidget>

#include "canvas/SelectHelper.h"
#include "canvas/grid/BrowseDefManager.h"
#include "canvas/manager/NameIdMap.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/manager/UserSectorSaver.h"
#include "canvas/popview/MenuItem.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/ReNameView.h"
#include "canvas/popview/SelectView.h"
#include "ui/manager/SecurityCodes.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace browse {

using grid::BrowseDefManager;
using grid::RowKey;
using manager::SectorManager;
using manager::UserSectorSaver;

namespace {

const char kUserSectorNode[] = "B00011";
const char kDeletePrefix[] = "del";

// The context menu's entries that choose one of the user's sectors: text,
// command and the prefix of the chosen sector's key.
struct SectorChoice
{
    const char *text;
    const char *command;
    // Repeated as a literal in editSector, so a prefix changed here must be changed there too.
    const char *prefix;
};
// The order matters: contextMenuTexts adds these texts in sequence and openContextMenu pairs them
// with the commands and prefixes by index. The commands lack the underscore of the prefixes, so
// "add1" does not match the "add_" branch of editSector.
const SectorChoice kSectorChoices[]
    = {{"添加到自选", "add1", "add_"}, {"保存到自选", "save", "save_"}, {"从自选中删除", "del", "del_"}};

} // namespace

BrowseMenus::BrowseMenus(BrowseList &list)
    : m_list(list)
{
}

BrowseMenus::~BrowseMenus() = default;

std::shared_ptr<SelectItem> BrowseMenus::headerMenuTree(int position)
{
    auto root = std::make_shared<SelectItem>(QString(), std::string());
    // The column position travels inside the key, and removedPosition gets it back by parsing with
    // the same prefix.
    root->addChild(std::make_shared<SelectItem>(
        QStringLiteral("删除"),
        BrowseDefManager::makeKey(position, QString::fromLatin1(kDeletePrefix)).toStdString()));
    // An empty key: choosing the hint does nothing. A text block, not a list
    // entry: its cell fits its two lines.
    auto hint = std::make_shared<SelectItem>(QStringLiteral("单击松开鼠标排序\r\n单击拖动改变列位置"),
                                             std::string());
    hint->kind = 0;
    root->addChild(hint);
    return root;
}

void BrowseMenus::openHeaderMenu(int position)
{
    m_headerMenuHelper = std::make_shared<SelectHelper>();
    QObject::connect(m_headerMenuHelper.get(), &SelectHelper::sigNotifySelect, &m_list,
                     &BrowseList::slotMenuSelect);
    auto *view = new popview::SelectView(m_list.hostWidget(), Qt::WindowFlags());
    view->setReleasedOnClose(true);
    view->setItemSize(QSize(80, 25));
    const std::shared_ptr<SelectItem> root = headerMenuTree(position);
    view->setRootItem(root);
    QObject::connect(&m_list, &BrowseList::sigCloseHoverChild, view, &popview::PopView::slotForceClose);
    view->setNotifyTarget(m_headerMenuHelper);
    view->createUi();
    // The menu starts 16 pixels left of the cursor and overlaps the header's lower edge by 3: with
    // the list's top at 100 and a header height of 30, its top is at 127 in host coordinates.
    QPoint topLeft = m_list.cursorPos() - QPoint(16, 0);
    topLeft.setY(m_list.geometry().top() + m_list.headerHeight() - 3);
    QWidget *host = m_list.hostWidget();
    // The view's size is read only after createUi, when the root item and item size are already
    // set.
    QRect rect(host ? host->mapToGlobal(topLeft) : topLeft, view->viewSize());
    if (host)
        utils::moveRectInside(QRect(host->mapToGlobal(QPoint(0, 0)), host->size()), rect);
    view->setGeometry(rect);
    view->showAndRaise();
}

std::pair<bool, int> BrowseMenus::removedPosition(const std::string &key)
{
    return BrowseDefManager::parseKey(QString::fromStdString(key), QString::fromLatin1(kDeletePrefix));
}

// The new-sector entry is first and the removal entry, if present, is last; openContextMenu relies
// on this through front() and back().
std::vector<QString> BrowseMenus::contextMenuTexts(bool userSectors, bool inUserSector)
{
    std::vector<QString> texts {QStringLiteral("添加到自定义板块")};
    if (userSectors) {
        for (const SectorChoice &choice : kSectorChoices)
            texts.push_back(QString::fromUtf8(choice.text));
    }
    if (inUserSector)
        texts.push_back(QStringLiteral("从当前板块中删除"));
    return texts;
}

// Converts each row key's market to its text form, the form that StockPair holds.
StockPairs BrowseMenus::selectedStocks() const
{
    StockPairs stocks;
    for (const RowKey &key : m_list.getSelectedKeys())
        stocks.emplace_back(utils::marketName(key.first).toStdString(), key.second);
    return stocks;
}

void BrowseMenus::openContextMenu()
{
    SectorManager &sectors = SectorManager::getInstance();
    QWidget *host = m_list.hostWidget();
    auto *menu = new popview::MenuView(host);
    menu->setReleasedOnClose(true);
    m_nameMap = std::make_shared<manager::NameIdMap>();
    menu->setNameMap(m_nameMap);
    m_contextMenuHelper = std::make_shared<SelectHelper>();
    QObject::connect(m_contextMenuHelper.get(), &SelectHelper::sigNotifySelect, &m_list,
                     &BrowseList::slotEditSector);
    const std::string sectorCode = m_list.sectorCode();
    const bool inUserSector = SectorManager::isUserSector(sectorCode);
    const std::vector<QString> texts = contextMenuTexts(!sectors.userSectorList().empty(), inUserSector);
    menu->addItem(texts.front(), m_nameMap->idOf(kUserSectorNode), 2);
    // The entries that choose one of the user's sectors, each with its
    // chooser of them.
    const std::size_t choosers = texts.size() - 1 - (inUserSector ? 1 : 0);
    // With user sectors present and a user sector shown there are 5 texts, so choosers is 5 - 1 -
    // 1 = 3 and i + 1 skips the leading entry. Without user sectors the count is 0 and the loop
    // does not run.
    for (std::size_t i = 0; i < choosers; ++i) {
        popview::MenuItem item;
        item.text = texts[1 + i];
        item.id = m_nameMap->idOf(kSectorChoices[i].command);
        item.state = 2;
        item.children = sectors.buildSelectTree(kUserSectorNode, "M", kSectorChoices[i].prefix);
        menu->appendItem(item);
    }
    // The id is made from the sector code itself, which editSector recognises by comparing the key
    // with the list's current code.
    if (inUserSector)
        menu->addItem(texts.back(), m_nameMap->idOf(sectorCode), 2);
    menu->setNotifyTarget(m_contextMenuHelper);
    menu->createItems(host);
    QObject::connect(&m_list, &BrowseList::sigCloseChild, menu, &popview::PopView::slotForceClose);
    menu->move(QCursor::pos());
    menu->showAndRaise();
}

// Applies the command to the rows selected at the time of this call, not those selected when the
// menu opened. The first matching branch wins, and a key that matches none changes nothing.
void BrowseMenus::editSector(const std::string &key)
{
    SectorManager &sectors = SectorManager::getInstance();
    const StockPairs stocks = selectedStocks();
    const std::string sectorCode = m_list.sectorCode();
    bool changed = false;
    // Returns what follows the first occurrence of the prefix, so "add_X1" gives "X1". Call it
    // only once the prefix is known to be in the key.
    auto after = [&key](const std::string &prefix) {
        const std::size_t at = key.find(prefix);
        return key.substr(at + prefix.size());
    };
    if (key.find("add_") != std::string::npos) {
        changed = sectors.saveSector(after("add_"), std::string(), stocks, false);
    } else if (key.find("del_") != std::string::npos) {
        changed = sectors.removeStocks(after("del_"), stocks);
    } else if (key.find("save_") != std::string::npos) {
        // Differs from the add branch only in the prefix and the final flag, which is true here
        // and false for adding and for a new sector.
        changed = sectors.saveSector(after("save_"), std::string(), stocks, true);
    } else if (!sectorCode.empty() && key == sectorCode) {
        // The emptiness check keeps an empty key, such as the header hint's, from matching a list
        // that has no sector code.
        changed = sectors.removeStocks(sectorCode, stocks);
    } else if (key == kUserSectorNode) {
        std::string code;
        std::string name;
        sectors.newSectorCode(code, name);
        popview::ReNameView dialog(m_list.hostWidget(), QStringLiteral("请输入名称"),
                                   QString::fromStdString(name));
        dialog.createUi();
        // A refused name is told and asked for again, so the stocks are not lost.
        while (!code.empty() && BrowseList::runDialog(dialog) == 1) {
            const std::string typed = dialog.currentText();
            // Continuing runs the same dialog object again; any result other than 1 ends the loop
            // with changed still false.
            if (!UserSectorSaver::acceptName(m_list.hostWidget(), typed))
                continue;
            changed = sectors.saveSector(code, typed, stocks, false);
            break;
        }
    }
    // Saving is scheduled only when the sector manager reported a change, so a cancelled prompt
    // schedules nothing.
    if (changed)
        UserSectorSaver::instance().schedule();
}

} // namespace browse
} // namespace canvas
