// canvas-line-painters: one sheet with a pane of each line painter style
// (0 to 10) and an index label with its values, over the generated skin,
// into a PNG in the folder given as the only argument
// (scripts/screenshots.sh).
#include <cmath>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QImage>
#include <QPainter>

#include "IndexFixtures.h"
#include "canvas/CanvasApplication.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/index/Label.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/PathManager.h"
#include "KxTestPaths.h"

using namespace canvas::index;

namespace {

constexpr int kPaneWidth = 360;
constexpr int kPaneHeight = 200;
constexpr int kColumns = 3;
constexpr int kBars = 60;

// The drawer text is borrowed, not owned, so whatever buffer it points into must stay alive until
// drawPane returns.
struct StyleSample
{
    int graph;
    const char *name;
    const char *drawer;
    double min, max;
};

QColor colour(int id)
{
    return canvas::manager::ColorManager::instance().color(id);
}

// Open, high, low, close and a marked column of a wandering price; a gap
// at bar 40 shows where a missing point breaks a line.
std::vector<double> pointValues(int graph, int bar)
{
    // The two waves add up to at most 1.8, so the close stays within 8.2 to 11.8 and fits the 8 to
    // 12 range of the price styles.
    const double close = 10 + 1.5 * std::sin(bar / 6.0) + 0.3 * std::cos(bar / 2.0);
    // The same formula one bar earlier, so a bar opens exactly where the bar before it closed.
    const double open = 10 + 1.5 * std::sin((bar - 1) / 6.0) + 0.3 * std::cos((bar - 1) / 2.0);
    const double high = std::max(open, close) + 0.25;
    const double low = std::min(open, close) - 0.25;
    // Read by the default branch alone; the other styles draw bar 40 like its neighbours.
    const double missing = bar == 40 ? DBL_MAX : 0;
    switch (graph) {
    // Distance from 10 in hundredths, at most 180 and so inside the 0 to 250 range, then the
    // signed change that gives the direction.
    case 3:
        return {std::fabs(close - 10) * 100, close - open};
    case 4:
    case 5:
    case 8:
    case 9:
        return {(close - open) * 2, close - 10, (close - 10) * 0.6};
    case 6:
        // The last column steps from 10.0 to 10.5 at bar 30, a 5 % jump that has the candle
        // marked.
        return {open, high, low, close, bar == 30 ? 10.5 : 10.0};
    case 7:
        return {1000 + 500 * std::fabs(std::sin(bar / 4.0)), open, close, bar == 30 ? 10.5 : 10.0};
    default:
        return {missing ? missing : close, 10 + 1.2 * std::sin(bar / 9.0), 10 + std::cos(bar / 7.0)};
    }
}

// Builds a throwaway pane and index for one style, fills data set 0 with 60 points and paints plot
// and label at origin. The drawer XML must have its %1 replaced already, because it is inserted
// last and no further arg() call follows.
void drawPane(QPainter &painter, const StyleSample &style, const QPoint &origin)
{
    // Page 100 is the page main switches the fill on for; with another number style 2 would not
    // pick up that setting.
    kxtest::TestPane pane(100, QSize(kPaneWidth, kPaneHeight));
    QColor above = colour(35);
    QColor below = colour(36);
    above.setAlpha(90);
    below.setAlpha(90);
    pane.fillAbove = above;
    pane.fillBelow = below;
    pane.DrawSpace::setMargins(utils::rectFromEdges(8, 24, 8, 6));
    pane.DrawSpace::layout(QRect(origin, QSize(kPaneWidth, kPaneHeight)));
    QDomDocument document;
    // tq is 3 for style 7 and 4 for the others, which is the index of the marked column in the
    // rows pointValues returns for styles 7 and 6.
    document.setContent(
        QString("<index id=\"s%1\" type=\"0\" name=\"%2\" granularity=\"86400\" tq=\"%3\">"
                "<title txt=\"A:\" fields=\"0\" flag=\"2\" clr=\"5,6,4\" clrTxt=\"1\" compare=\"1003\"/>"
                "%4</index>")
            .arg(style.graph)
            .arg(QString::fromUtf8(style.name))
            .arg(style.graph == 7 ? 3 : 4)
            .arg(QString::fromUtf8(style.drawer)));
    canvas::manager::IndexDesc desc;
    desc.fromXml(document.documentElement());
    IndexPtr index = createIndex(desc, {});
    auto range = pane.getViewRange();
    range->setDayBarMode();
    range->first = 0;
    // Both ends count, so 0 to 59 gives the 60 bars.
    range->last = kBars - 1;
    index->setViewRange(range);
    auto drawer = std::make_shared<kxtest::LinearDrawer>(&pane);
    drawer->setRange(style.min, style.max, nullptr);
    index->setDrawer(drawer);
    auto &set = index->getDataSet(0);
    // The middle of the generated prices, so that the shaded line has stretches on both sides of
    // it.
    set.refValue = 10;
    for (int bar = 0; bar < kBars; ++bar) {
        IndexPoint point;
        point.key = bar;
        point.time = bar;
        point.values = pointValues(style.graph, bar);
        set.results.push_back(point);
    }
    // Has to follow the loop, so that it sees the filled set.
    index->calcRange();

    const QRect plot = pane.getPlotRect();
    // One painter serves the whole sheet; saving and restoring keeps this pane's pen and font out
    // of the next one.
    painter.save();
    painter.fillRect(QRect(origin, QSize(kPaneWidth, kPaneHeight)), colour(20));
    painter.setPen(colour(0));
    painter.drawRect(plot);
    painter.setFont(canvas::manager::FontManager::instance().font(200));
    QRect plotArea = plot;
    index->paint(&painter, &plotArea);
    QRect title = pane.getTitleRect();
    // At three fifths of the width the cursor stands near bar 36, short of the gap at bar 40, so
    // the label has a value to show.
    QPoint cursor(plot.left() + plot.width() * 3 / 5, plot.center().y());
    index->paintLabel(&painter, &title, &cursor);
    painter.restore();
}

} // namespace

// Returns 0 once the sheet is written, 1 if it can't be saved and 2 if the folder argument is
// missing.
int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-line-painters OUTPUT_DIR\n");
        return 2;
    }
    // Set ahead of the first colour() call, which looks its colours up in the skin.
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    canvas::manager::TimeAxisManager::getInstance().setFillCandles(100, 1);
    // Shared by styles 0, 1 and 10; the loop below puts the style number in place of %1.
    const char *lines
        = "<drawer graph=\"%1\" clrs=\"23,24,25,35,36\" fields=\"0,0|0,1|0,2\" drawFields=\"0,1,2\"/>";
    const StyleSample styles[] = {
        {0, "0 细折线", lines, 8, 12},
        {1, "1 粗折线", lines, 8, 12},
        {2, "2 阴影线", "<drawer graph=\"2\" clrs=\"23,35,36\" fields=\"0,0\" drawFields=\"0\"/>", 8, 12},
        {3, "3 方向柱", "<drawer graph=\"3\" clrs=\"6\" fields=\"0,0|0,1\" drawFields=\"0\"/>", 0, 250},
        {4, "4 柱与线",
         "<drawer graph=\"4\" clrs=\"4,5,24,25\" fields=\"0,0|0,1|0,2\" drawFields=\"0,1,2\"/>", -3, 3},
        {5, "5 正负柱", "<drawer graph=\"5\" clrs=\"4,5\" fields=\"0,0\" drawFields=\"0\"/>", -3, 3},
        {6, "6 K线", "<drawer graph=\"6\" clrs=\"5,6,4\" fields=\"0,0|0,1|0,2|0,3\" drawFields=\"1,2\"/>", 8,
         12},
        {7, "7 成交量柱", "<drawer graph=\"7\" clrs=\"5,6,4\" fields=\"0,0|0,1|0,2\" drawFields=\"0\"/>", 0,
         1600},
        {8, "8 正负柱", "<drawer graph=\"8\" clrs=\"4,5\" fields=\"0,0\" drawFields=\"0\"/>", -3, 3},
        {9, "9 零轴分色线", "<drawer graph=\"9\" clrs=\"5,6,4\" fields=\"0,1\" drawFields=\"0\"/>", -2, 2},
        {10, "10 细折线", lines, 8, 12},
    };
    const int count = static_cast<int>(sizeof(styles) / sizeof(styles[0]));
    // Rounds up: 11 styles in 3 columns give (11 + 2) / 3 = 4 rows, a sheet of 1080 by 800 whose
    // last cell keeps the background.
    const int rows = (count + kColumns - 1) / kColumns;
    QImage sheet(kPaneWidth * kColumns, kPaneHeight * rows, QImage::Format_ARGB32);
    sheet.fill(colour(39));
    QPainter painter(&sheet);
    for (int i = 0; i < count; ++i) {
        StyleSample style = styles[i];
        QString drawer = QString::fromUtf8(style.drawer);
        // arg() on a text without a marker prints a Qt warning, so the complete drawers skip it.
        if (drawer.contains(QLatin1String("%1")))
            drawer = drawer.arg(style.graph);
        // Holds the bytes style.drawer points to; it has to stay a named variable that lives past
        // the drawPane call.
        const QByteArray text = drawer.toUtf8();
        style.drawer = text.constData();
        // Fills row by row: style 4 lands in column 1 of row 1, at (360, 200).
        drawPane(painter, style, QPoint((i % kColumns) * kPaneWidth, (i / kColumns) * kPaneHeight));
    }
    // Ends painting before the image is saved.
    painter.end();
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("line-painters.png"));
    // Saving doesn't create folders, so a folder that doesn't exist ends here too.
    if (!sheet.save(path)) {
        std::fprintf(stderr, "canvas-line-painters: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
