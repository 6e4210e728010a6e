// canvas-menus: the context menu of a day-bar chart with its sector chooser
// open, the sector tree with an expanded branch, the screenshot thumbnail
// and the slider handle over a page, into PNG files in the folder given as
// the only argument (scripts/screenshots.sh).
#include <memory>
#include <string>

#include <QCursor>
#include <QPainter>
#include <QPointer>

#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/SelectHelper.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/manager/NameIdMap.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/panel/SectorIndicators2.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/SelectView.h"
#include "canvas/popview/SliderBar.h"
#include "canvas/popview/ThumbnailsView.h"
#include "canvas/popview/TreeView.h"
#include "manager/SectorFixture.h"
#include "ChartMenuFixture.h"
#include "PopupPage.h"

namespace {

// Handed to runPopupScreenshots by main. Loads the fixture rows, then adds five named sectors of
// one stock each.
void addUserSectors()
{
    canvas::manager::SectorManager &sectors = canvas::manager::SectorManager::getInstance();
    sectors.loadSectors(kxtest::fixtureSectorRows());
    for (const char *name : {"长线持有", "短线观察", "高股息", "科技成长", "待研究"}) {
        std::string code;
        std::string defaultName;
        // Fills both strings; only the code is used, as the sector is saved under the name from
        // the list.
        sectors.newSectorCode(code, defaultName);
        sectors.saveSector(code, name, {{"SH", "600000"}}, false);
    }
}

// Shows the menu, opens the chooser from its sector entry, takes the picture with both on screen
// and closes them.
void menuWithChooser(kxtest::PopupPage &page)
{
    canvas::manager::UserConfManager::getInstance().page(101).setMenuValue(10000, 10000);
    auto names = std::make_shared<canvas::manager::NameIdMap>();
    auto helper = std::make_shared<canvas::SelectHelper>();
    // The menu opens at the pointer, so this fixes its place over the host.
    QCursor::setPos(page.host.geometry().topLeft() + QPoint(120, 40));
    const canvas::popview::MenuView::IndexChoices main = {{QString::fromUtf8("K线"), "k"},
                                                          {QString::fromUtf8("均线"), "ma"},
                                                          {QString::fromUtf8("MACD"), "af_dsi_macd"},
                                                          {QString::fromUtf8("KDJ"), "af_dsi_kdj"}};
    QPointer<canvas::popview::MenuView> menu = kxtest::newChartMenu(&page.host, 101, main, names, helper);
    menu->showAndRaise();
    // The menu has to be laid out and on screen before the geometry of its entry is read below.
    kxtest::ScreenShooter::settle();
    const std::shared_ptr<canvas::indicators::SectorIndicators2> entry = kxtest::sectorChooserEntry(*menu);
    if (!entry) {
        page.shooter.fail(QStringLiteral("no sector entry in the menu"));
        // The menu was not closed on this path, so it is deleted here; main still goes on to the
        // other pictures.
        delete menu.data();
        return;
    }
    // The chooser opens at the cursor, beside the entry.
    const QRect onScreen = entry->geometry().translated(menu->widgetCanvas()->mapToGlobal(QPoint(0, 0)));
    // QRect's right edge is x + width - 1: an entry at x 100 and 200 wide ends at 299, which puts
    // the pointer at 303.
    QCursor::setPos(onScreen.topRight() + QPoint(4, 0));
    // Emitting the entry's own signal opens the chooser without a mouse click.
    emit entry->sigAddIndex(entry->key());
    page.shoot("chart-menu-with-chooser.png");
    menu->slotForceClose(0);
    // Gives the close time to finish while the id map and the helper, both local here, still
    // exist.
    kxtest::ScreenShooter::settle();
}

// The text is the UTF-8 label of the item, the key is what findItem looks it up by.
std::shared_ptr<canvas::SelectItem> node(const char *text, const std::string &key)
{
    return std::make_shared<canvas::SelectItem>(QString::fromUtf8(text), key);
}

void treeView(kxtest::PopupPage &page)
{
    auto root = node("自选", "B00011");
    auto group = node("长期", "G1");
    auto growth = node("成长", "M00001");
    growth->addChild(node("芯片", "M00011"));
    growth->addChild(node("新能源", "M00012"));
    // Only this branch is marked as expanded, so its two children are the ones meant to show below
    // it.
    growth->expanded = true;
    group->addChild(growth);
    group->addChild(node("高股息", "M00002"));
    root->addChild(group);
    root->addChild(node("短线观察", "M00003"));
    root->addChild(node("待研究", "M00004"));
    auto tree = new canvas::popview::TreeView(&page.host);
    tree->buildFrame();
    tree->setTree(root);
    tree->rebuild();
    // The result is used without a null check, so the keys here must match nodes added above. The
    // mark is set on the item itself, and the rebuild after it brings the view up to date before
    // its size is taken.
    tree->findItem("M00012")->checked = 1;
    tree->findItem("M00003")->checked = 1;
    tree->rebuild();
    tree->setGeometry(QRect(QPoint(60, 60), tree->viewSize()));
    tree->show();
    tree->rebuild();
    page.shoot("tree-view.png");
    // The host is shared by all the pictures, so the tree must go before the next one is taken.
    delete tree;
}

void thumbnails(kxtest::PopupPage &page)
{
    QPixmap capture(372, 186);
    capture.fill(QColor(30, 40, 60));
    {
        // The inner block ends the painter before the pixmap is handed to the view; a pixmap
        // should not be copied while it is being painted on.
        QPainter painter(&capture);
        painter.setPen(QPen(QColor(230, 60, 60), 3));
        painter.drawPolyline(
            QPolygon({QPoint(10, 150), QPoint(90, 90), QPoint(170, 120), QPoint(250, 40), QPoint(360, 70)}));
    }
    QPointer<canvas::popview::ThumbnailsView> view = new canvas::popview::ThumbnailsView(&page.host);
    view->buildUi();
    view->setThumbnail(capture, QPoint(120, 100));
    view->showAndRaise();
    page.shoot("thumbnails-view.png");
    // Removed for the next picture; the guarded pointer makes this harmless if the view has
    // already gone.
    delete view.data();
}

void slider(kxtest::PopupPage &page)
{
    auto *handle = new canvas::popview::SliderBar(&page.host);
    handle->initConnections();
    handle->moveCenterTo(QPoint(380, 310));
    handle->show();
    page.shoot("slider-bar.png");
    delete handle;
}

} // namespace

int main(int argc, char **argv)
{
    return kxtest::runPopupScreenshots(
        argc, argv, "canvas-menus",
        [](kxtest::PopupPage &page) {
            // The scenes run one after another on the same page, each removing its own widgets at
            // its end.
            menuWithChooser(page);
            treeView(page);
            thumbnails(page);
            slider(page);
        },
        addUserSectors);
}
