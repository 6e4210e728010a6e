// canvas-picklists: the pop-ups that pick from lists and set parameters,
// over a page of the client, into PNG files in the folder given as the only
// argument (scripts/screenshots.sh): the add-indicator pop-up over the
// shipped definitions, the parameter wizard with its trade block, a plain
// parameter list, and a list scrolled with both bars.
#include <memory>

#include <QCursor>
#include <QPointer>

#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/panel/ScrollPanel.h"
#include "canvas/panel/SectorIndicators.h"
#include "canvas/popview/IndicatorsMgr.h"
#include "canvas/popview/ParamView.h"
#include "canvas/index/ParamWizard.h"
#include "PopupPage.h"

using canvas::LayoutItem;

namespace {

// Each step takes down what it put up before it returns, because the next one shoots over the same
// page. The QPointer turns null if the pop-up has already deleted itself, and the delete is then
// harmless.
void indicatorsMgr(kxtest::PopupPage &page)
{
    QPointer<canvas::popview::IndicatorsMgr> view = new canvas::popview::IndicatorsMgr(&page.host, 101);
    view->createUi();
    view->setGeometry(QRect(page.host.geometry().topLeft() + QPoint(40, 10), QSize(286, 592)));
    view->showAndRaise();
    page.shoot("indicators-mgr.png");
    delete view.data();
}

void wizard(kxtest::PopupPage &page)
{
    // A copy, so the changes below stay out of the manager's own definition.
    canvas::manager::IndexDesc desc = canvas::manager::IndexDefManager::getInstance().find("af_dsi_macd");
    desc.vindexshow = {1, 1, 0};
    desc.panames = {"日", "日", "日"};
    desc.trade = 3;
    desc.drawerDesc.data.clear(); // no quotes asked for
    auto index = std::make_shared<canvas::index::Index>();
    index->init(desc, {});
    index->setProperties({{"1", "1"}});
    // The call below passes no position, so the pointer is first put at a fixed point of the host
    // and the shot does not depend on where it was.
    QCursor::setPos(page.host.geometry().topLeft() + QPoint(200, 60));
    QPointer<canvas::popview::PopView> view = canvas::index::createParamWizard(&page.host, {index}, desc.id);
    // A missing wizard is recorded as a failure and ends this step alone; the parameter list and
    // the scrolled list are still shot.
    if (!view) {
        page.shooter.fail(QStringLiteral("no wizard for %1").arg(QString::fromStdString(desc.id)));
        return;
    }
    view->showAndRaise();
    page.shoot("param-wizard.png");
    // Zero is the unlocked state, set while the view still exists.
    view->slotLock(0);
    delete view.data();
}

void paramView(kxtest::PopupPage &page)
{
    using canvas::popview::ParamItem;
    QCursor::setPos(page.host.geometry().topLeft() + QPoint(260, 120));
    QPointer<canvas::popview::PopView> view
        = canvas::popview::createParamView(&page.host,
                                           {ParamItem("大单", "手", 500, 0), ParamItem("金额", "万元", 20, 0),
                                            ParamItem("显示", "分笔标记", 1, 1), ParamItem("说明", "", 0, 2)},
                                           "ts");
    view->showAndRaise();
    page.shoot("param-view.png");
    delete view.data();
}

void scrolledList(kxtest::PopupPage &page)
{
    auto list = std::make_shared<canvas::panel::ScrollPanel>();
    list->layout();
    const char *names[] = {"银行", "证券", "保险", "地产", "钢铁", "煤炭", "有色", "电力", "汽车", "医药"};
    // 24 rows of 28 by 3 columns of 150 make 672 by 450, more than the 240 by 300 the list gets
    // below, so it overflows both ways.
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The names wrap after ten: row 9, column 2 gives index 11 % 10 = 1, labelled 证券10.
            // The row number keeps repeated names apart.
            auto entry = std::make_shared<canvas::indicators::SectorIndicators>(
                QString::fromUtf8(names[(row + column) % 10]) + QString::number(row + 1), column == 2);
            entry->setBackgroundImage(212 + row % 2, QRect(0, 0, 1, 1));
            list->addItemAt(row, column, LayoutItem(entry, 0, {150, 28, 150 * column, 28 * row, 0, 0}));
        }
    }
    page.panel->addItem(LayoutItem(list, 0, {300, 240, 60, 60, 0, 0}));
    page.panel->setGeometry(page.panel->geometry());
    list->setVisible(true);
    // The bars are moved once the list has its place in the panel, and its unchanged geometry is
    // then set again before the shot.
    list->bar(1)->setValue(120);
    list->bar(0)->setValue(60);
    list->setGeometry(list->geometry());
    list->update();
    page.shoot("scroll-panel-both-bars.png");
    page.panel->removeItem(list, true);
}

} // namespace

int main(int argc, char **argv)
{
    // The order matters little, as each step leaves the page as it found it.
    return kxtest::runPopupScreenshots(argc, argv, "canvas-picklists", [](kxtest::PopupPage &page) {
        indicatorsMgr(page);
        wizard(page);
        paramView(page);
        scrolledList(page);
    });
}
