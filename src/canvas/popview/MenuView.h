#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QString>

#include "canvas/Layout.h"
#include "canvas/popview/MenuItem.h"
#include "canvas/popview/PopView.h"

namespace canvas {

class SelectHelper;
namespace manager {
class NameIdMap;
}

namespace popview {

class SelectView;

// The context menu: a column of check entries, separators and entries that
// open a chooser of a tree beside the menu. A chart menu builds its entries
// from the page and the user's stored menu values; a choice is stored in the
// page's values (chart menus only) and closes the menu, and is reported once
// the menu is off the screen and the stack.
class MenuView : public PopView
{
    Q_OBJECT

public:
    // Display name and indicator id, as the chart canvases keep them.
    using IndexChoices = std::vector<std::pair<QString, std::string>>;

    static constexpr int kFontId = 15;
    static constexpr int kNoPage = -1;

    explicit MenuView(QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MenuView() override;

    void addItem(const QString &text, int id, int state);
    MenuItem &addStandardItem(int id, int state, int groupKey = 0);
    void appendItem(const MenuItem &item);
    void setNameMap(const std::shared_ptr<manager::NameIdMap> &nameMap) { m_nameMap = nameMap; }
    // The chart panes' name for it.
    void setIdRegistry(const std::shared_ptr<manager::NameIdMap> &nameMap) { setNameMap(nameMap); }
    void setNotifyTarget(const std::shared_ptr<SelectHelper> &target);

    // The entries of a chart's menu on a page as its stored values make
    // them (value: the page's menu value of a key; hasSettings: whether an
    // indicator has parameters to set): the options, the indicators with
    // the settings of each one chosen, the trade days or the rights, F5 and
    // the scale; the money-flow page has its own few.
    static std::vector<MenuItem> chartEntries(int pageId, const IndexChoices &mainIndexes,
                                              const IndexChoices &otherIndexes,
                                              const std::function<int(int)> &value,
                                              const std::function<bool(const std::string &)> &hasSettings);
    // The texts of the sector entries that end the chart menus of the stock
    // pages: the stock saved as a new sector and, once the user has
    // sectors, added to one of them. None on other pages.
    static std::vector<QString> sectorEntryTexts(int pageId, bool userSectors);

    // The chart menu of the page, its sector entries, then the canvases.
    void addChartItems(QWidget *bounds, int pageId, const IndexChoices &mainIndexes,
                       const IndexChoices &otherIndexes);
    // "保存为自定义板块" and, when the user has sectors, "添加到自选" on the
    // pages of group 100; needs the name registry for their ids.
    void addSectorItems();
    // The entry canvases and the geometry, at the cursor inside bounds (the
    // main panel when there are none).
    void createItems(QWidget *bounds);

    const std::vector<MenuItem> &items() const { return m_items; }
    int pageId() const { return m_pageId; }
    std::shared_ptr<PanelCanvas> itemPanel() const { return m_itemPanel; }
    // The open sector chooser; null when none is open.
    SelectView *selectView() const { return m_selectView.data(); }

signals:
    void sigMenuSelect(int id, bool checked);
    void sigNotifySelect(std::string name);
    void sigMoveState(int state);

public slots:
    void slotSelected(int id);
    void slotNotifySelect(std::string name);

private:
    void addChartEntries(const IndexChoices &mainIndexes, const IndexChoices &otherIndexes);
    int value(int key) const;
    void storeChoice(int id, bool checked);

    std::vector<MenuItem> m_items;
    int m_pageId = kNoPage;
    LayoutSpec m_itemSpec;
    std::shared_ptr<manager::NameIdMap> m_nameMap;
    std::shared_ptr<SelectHelper> m_notifyTarget;
    std::shared_ptr<PanelCanvas> m_itemPanel;
    QPointer<SelectView> m_selectView;
};

} // namespace popview
} // namespace canvas
