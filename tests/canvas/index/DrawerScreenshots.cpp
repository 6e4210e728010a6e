// canvas-drawers: one sheet with a pane of each painting drawer kind (0
// intraday price, 1 indicator, 2 bar-chart price) over the generated skin,
// with a line mapped through each drawer and a cursor label, into a PNG in
// the folder given as the only argument (scripts/screenshots.sh).
#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "canvas/CanvasApplication.h"
#include "canvas/index/Drawer.h"
#include "canvas/index/DrawerFactory.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/WindowUtils.h"
#include "KxTestPaths.h"

using namespace canvas::index;

namespace {

// Draws three panes below each other into one image and saves it as drawers.png, for judging the
// drawers by eye. main sets up the application and the runtime folder, fills the sheet and calls
// drawPane once per sample. drawPane lays out a DrawSpace at the given top, lets the factory's
// drawer paint its grid and texts, and then lays a curve over them using the same drawer's
// mappings, so a mismatch between grid and mapping would be visible.
constexpr int kWidth = 720;
constexpr int kPaneHeight = 240;

struct PaneSample
{
    int type;
    const char *title;
    double min, max, pivot;
    bool cursor;
};

void drawPane(QPainter &painter, const PaneSample &pane, int top)
{
    DrawSpace space;
    space.setMargins(utils::rectFromEdges(60, 30, 60, 4));
    space.layout(QRect(0, top, kWidth, kPaneHeight));
    space.setRange(0, 119, 1, 119);
    // The plot spans x 60..659, so the separators are 120 pixels apart and the last one sits on
    // the plot's right edge.
    space.setSeparators({60, 180, 300, 420, 540, 659});
    DrawerPtr drawer = createDrawer(&space, pane.type);
    // The cast is not checked at run time, so the sample's type must be a kind that createDrawer
    // builds as a Drawer; for an unknown kind the factory returns null.
    auto *concrete = static_cast<Drawer *>(drawer.get());
    concrete->setColorIds({1, 0, 37});
    drawer->setRange(pane.min, pane.max, &pane.pivot);

    const QRect plot = space.getPlotRect();
    painter.setFont(canvas::manager::FontManager::instance().font(200));
    drawer->paint(painter, plot, 3);

    QPolygonF line;
    for (int i = 0; i < 120; ++i) {
        // The swing is at most 35% of the span around the pivot, which keeps the curve inside the
        // range: the third pane stays within 11 ± 2.8 of its 8..16.
        const double v = pane.pivot + (pane.max - pane.min) * 0.35 * std::sin(i / 9.0) * std::cos(i / 23.0);
        line << QPointF(drawer->indexToPixel(i, plot), drawer->valueToPixel(v, plot));
    }
    painter.setPen(QPen(canvas::manager::ColorManager::instance().color(24), 1));
    painter.drawPolyline(line);

    painter.setPen(canvas::manager::ColorManager::instance().color(1));
    painter.drawText(space.getTitleRect(), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(pane.title));
    if (pane.cursor)
        drawer->paintCursor(painter, QPoint(plot.left() + plot.width() / 3, plot.top() + plot.height() / 3));
}

} // namespace

int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-drawers OUTPUT_DIR\n");
        return 2;
    }
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    const PaneSample panes[] = {
        {0, "分时 (0): 以昨收 10.00 为中心的四分网格, 百分比", 9.2, 10.8, 10.0, true},
        {1, "指标 (1): 轴线与三个刻度, 中线", -1.5, 1.5, 0, true},
        {2, "K线 (2): 每 10% 一条网格线", 8.0, 16.0, 11.0, false},
    };
    QImage sheet(kWidth, kPaneHeight * 3, QImage::Format_ARGB32);
    sheet.fill(canvas::manager::ColorManager::instance().color(20));
    QPainter painter(&sheet);
    for (int i = 0; i < 3; ++i)
        drawPane(painter, panes[i], i * kPaneHeight);
    // The painter must be finished before the image it paints on is saved.
    painter.end();
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("drawers.png"));
    // QImage::save does not create folders, so a missing output folder ends here with exit code 1.
    if (!sheet.save(path)) {
        std::fprintf(stderr, "canvas-drawers: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
