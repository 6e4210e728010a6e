// canvas-tree: a host widget with a tree of nested panels laid out by layout
// items over nine-sliced skins, at two window sizes, into PNG files in the
// folder given as the only argument (scripts/screenshots.sh). Each placed
// canvas outlines its rectangle and names its anchor.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QPainter>

#include "canvas/CanvasApplication.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/WindowUtils.h"
#include "KxTestPaths.h"

using canvas::LayoutItem;
using canvas::PanelCanvas;

namespace {

// Outlines its geometry and writes its caption, so the picture shows where
// the layout put it.
class CaptionCanvas : public canvas::SimpleCanvas
{
public:
    CaptionCanvas(QString caption, QColor color)
        : m_caption(std::move(caption))
        , m_color(std::move(color))
    {
        setFontId(15);
    }

    void drawContent() override
    {
        QPainter painter(paintDevice());
        const QRect rect = geometry();
        QColor fill = m_color;
        fill.setAlpha(70);
        painter.fillRect(rect, fill);
        painter.setPen(m_color);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.setFont(canvas::manager::FontManager::instance().font(fontId()));
        painter.setPen(canvas::manager::ColorManager::instance().color(1));
        painter.drawText(rect.adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("%1\n%2 x %3").arg(m_caption).arg(rect.width()).arg(rect.height()));
    }

private:
    QString m_caption;
    QColor m_color;
};

std::shared_ptr<CaptionCanvas> caption(const char *text, const QColor &color)
{
    return std::make_shared<CaptionCanvas>(QString::fromUtf8(text), color);
}

// Page background, a title strip, an index column and a body panel holding
// canvases at its corners, its centre and along its bottom.
std::shared_ptr<PanelCanvas> buildTree()
{
    auto page = std::make_shared<PanelCanvas>();
    page->setBackgroundImage(117, utils::rectFromEdges(17, 17, 17, 17));

    auto title = std::make_shared<PanelCanvas>();
    title->setBackgroundImage(210, utils::rectFromEdges(27, 27, 27, 27));
    page->addItem(LayoutItem(title, 1, {0, 40, 6, 6, 6, 0}));
    title->addItem(LayoutItem(caption("标题条 模式1", QColor(120, 170, 240)), 4, {0, 0, 20, 4, 20, 4}));

    auto column = std::make_shared<PanelCanvas>();
    column->setBackgroundImage(132, utils::rectFromEdges(14, 14, 14, 14));
    page->addItem(LayoutItem(column, 3, {{0, 160, 0}, 0, 6, 52, 0, 6}));
    column->addItem(LayoutItem(caption("列表 模式3\n宽 160x", QColor(232, 186, 80)), 4, {0, 0, 8, 8, 8, 8}));

    auto body = std::make_shared<PanelCanvas>();
    body->setBackgroundImage(211, utils::rectFromEdges(25, 25, 25, 25));
    page->addItem(LayoutItem(body, 4, {0, 0, {12, 160, 0}, 52, 6, 6}));
    body->addItem(LayoutItem(caption("模式0", QColor(214, 78, 88)), 0, {110, 50, 15, 15, 0, 0}));
    body->addItem(LayoutItem(caption("模式2", QColor(58, 170, 100)), 2, {110, 50, 0, 15, 15, 0}));
    body->addItem(LayoutItem(caption("模式8", QColor(210, 110, 200)), 8, {110, 50, 0, 0, 15, 15}));
    body->addItem(LayoutItem(caption("模式1 居中 -W", QColor(90, 200, 220)), 1, {-160, -60, 0, 0, 0, 0}));
    body->addItem(LayoutItem(caption("模式7 宽 0", QColor(230, 200, 80)), 7, {0, 40, 140, 0, 140, 15}));
    return page;
}

bool render(const QString &dir, const QString &name, const QSize &size)
{
    canvas::WidgetCanvas host;
    host.setWindowTitle(QStringLiteral("canvas tree"));
    host.canvas()->setContent(buildTree());
    canvas::manager::FontManager::instance().setScreenSize(size);
    host.resize(size);
    host.show();
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(name);
    if (!host.grab().save(path)) {
        std::fprintf(stderr, "canvas-tree: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-tree <output folder>\n");
        return 2;
    }
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = render(dir, QStringLiteral("canvas-tree-1024x640.png"), QSize(1024, 640));
    ok = render(dir, QStringLiteral("canvas-tree-1400x860.png"), QSize(1400, 860)) && ok;
    return ok ? 0 : 1;
}
