// Every text the main window's canvases draw, recorded as they draw it, at
// the window sizes a user meets (the default, wide and 5:4 laptop screens,
// 1080p and 1440p), over the local market: on every page (title and status
// bars, charts with their indicator tabs and time bars, the side lists),
// with the browse window and in a chart window, no two texts of one window
// overlap and none is cut. On a scaled screen (this program's runs at 2 and
// 1.5, see CMakeLists.txt) every page lays out as with the pictures at 1.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "CanvasFixtures.h"
#include "MainPanelHost.h"
#include "DrawnPictures.h"
#include "DrawnTexts.h"
#include "FixedPage.h"
#include "MarketSessionFixture.h"
#include "canvas/BufferPixmap.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/PriceIndex.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/grid/BrowseDefManager.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/BrowsePanel.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/popview/SelectView.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/panel/PageServiceCalls.h"
#include "canvas/popview/PopView.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "canvas/skin/ImageTable.h"

namespace {

using canvas::panel::BasePanel;
using canvas::panel::GlobalPanel;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// The main window's frame around its host.
constexpr int kMargin = 2;

std::string sizeName(const QSize &size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

class MainWindowTest : public kxtest::LoggedInPagesTest
{
protected:
    void TearDown() override
    {
        LoggedInPagesTest::TearDown();
        canvas::manager::FontManager::instance().setScreenSize(QSize(1024, 768));
    }

    // The main window's host at the window size, as the main window sizes
    // it: fonts and layout scaled to the window, the host inside the frame.
    void openMainWindow(const QSize &window)
    {
        canvas::manager::FontManager::instance().setScreenSize(window);
        m_panel = std::make_shared<GlobalPanel>(m_center.get());
        m_panel->layout();
        m_host.reset(new canvas::WidgetCanvas);
        m_host->setBackgroundImage(117, QRect(17, 17, 17, 17));
        m_host->canvas()->setContent(m_panel);
        m_host->canvas()->applyScale();
        m_host->resize(window - QSize(2 * kMargin, 2 * kMargin));
        m_host->canvas()->setVisible(true);
        m_host->show();
        m_host->canvas()->activate();
        ASSERT_TRUE(waitUntil([&] { return m_panel->currentPage() != nullptr; }));
    }

    void trade(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            m_peer->pushRound();
            QTest::qWait(30);
        }
    }

    // What one full paint of the host draws, the pointer away: the charts
    // then draw their cursor's overlay (titles at the cursor) nowhere, and
    // what each canvas paints stays as it is painted.
    std::vector<kxtest::DrawnText> paintHost(canvas::WidgetCanvas &host)
    {
        QApplication::processEvents();
        canvas::setScreenshotMode(true);
        kxtest::DrawnTexts texts;
        host.canvas()->repaint();
        canvas::setScreenshotMode(false);
        return texts.on(host.canvas()->paintDevice());
    }

    static void expectReadable(const std::vector<kxtest::DrawnText> &texts)
    {
        EXPECT_GT(texts.size(), 3u);
        for (const std::string &pair : kxtest::overlappingTexts(texts))
            ADD_FAILURE() << "overlap: " << pair;
        for (const std::string &text : kxtest::cutTexts(texts))
            ADD_FAILURE() << "cut: " << text;
    }

    // Shows the page as the page bar does.
    BasePanel *showPage(int pageId)
    {
        m_panel->showPage(pageId - pageId % 100, pageId % 100);
        m_panel->setGeometry(m_panel->geometry());
        m_panel->setVisible(true);
        m_panel->activate();
        const auto page = m_panel->currentPage();
        waitUntil([&] { return !page->pendingActivation(); });
        return page.get();
    }
};

class WindowTextsTest : public MainWindowTest, public testing::WithParamInterface<QSize>
{
};

// Where everything of a window lies, in logical pixels: each canvas of its
// tree by its kind, each text it draws and each skin picture it draws, with
// the part of the picture.
struct Placement
{
    std::vector<std::string> canvases;
    std::vector<std::string> texts;
    std::set<std::string> pictures;
};

void placeCanvases(const canvas::Canvas &canvas, int depth, std::vector<std::string> &into)
{
    const QRect r = canvas.geometry();
    into.push_back(std::string(static_cast<std::size_t>(depth), ' ') + typeid(canvas).name() + " "
                   + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width())
                   + "x" + std::to_string(r.height()));
    for (const canvas::CanvasPtr &child : canvas.children()) {
        if (child)
            placeCanvases(*child, depth + 1, into);
    }
}

// The image ids of the cache keys of the skin's pictures at 1 and at a
// ratio, as pixmaps and as images.
std::map<qint64, int> skinPictureKeys(qreal ratio)
{
    canvas::manager::ImageManager &images = canvas::manager::ImageManager::instance();
    std::vector<int> ids;
    for (int id = 0; id < canvas::manager::kImageTableSize; ++id)
        ids.push_back(id);
    for (const int id : {65535, 10145, 10146, 20206, 20207, 20223, 20224, 20226, 20227})
        ids.push_back(id);
    std::map<qint64, int> keys;
    for (const qreal at : {1.0, ratio}) {
        for (const int id : ids) {
            keys[images.pixmap(id, at)->cacheKey()] = id;
            keys[images.image(id, at).cacheKey()] = id;
        }
    }
    return keys;
}

std::string rectText(const QRectF &device, qreal ratio)
{
    const QRectF r(device.x() / ratio, device.y() / ratio, device.width() / ratio, device.height() / ratio);
    return QString("%1,%2 %3x%4")
        .arg(r.x(), 0, 'f', 2)
        .arg(r.y(), 0, 'f', 2)
        .arg(r.width(), 0, 'f', 2)
        .arg(r.height(), 0, 'f', 2)
        .toStdString();
}

// A picture's place in logical pixels: its device edges, where a picture
// is drawn between the device pixels Qt paints its logical edges on
// (qRound(r * x)), are those logical edges.
std::string pictureRectText(const QRectF &device, qreal ratio)
{
    const int left = qRound(device.left() / ratio);
    const int top = qRound(device.top() / ratio);
    const int right = qRound((device.left() + device.width()) / ratio);
    const int bottom = qRound((device.top() + device.height()) / ratio);
    return QString("%1,%2 %3x%4").arg(left).arg(top).arg(right - left).arg(bottom - top).toStdString();
}

class MainWindowLayoutTest : public MainWindowTest
{
protected:
    // The window laid out afresh and painted whole with its host at a ratio
    // (0: the screen's), as on a screen of that density.
    Placement placementAt(qreal ratio)
    {
        // The windows a page holds inside its own (a chart's toggle) are on
        // the same screen.
        m_host->setForcedRatio(ratio);
        for (canvas::WidgetCanvas *inside : m_host->findChildren<canvas::WidgetCanvas *>())
            inside->setForcedRatio(ratio);
        // What they had to paint again is done: one full paint is recorded.
        QApplication::processEvents();
        // Every picture at the ratio made first: a picture made on its first
        // request (the tab strip) draws its source as it is made.
        const qreal expected = canvas::paintRatio(m_host.get());
        const std::map<qint64, int> keys = skinPictureKeys(expected);
        kxtest::DrawnPictures pictures;
        kxtest::DrawnTexts drawnTexts;
        // Every panel places its children again, even at the same place.
        m_panel->setGeometry(m_panel->geometry());
        canvas::setScreenshotMode(true);
        m_host->canvas()->repaint();
        canvas::setScreenshotMode(false);
        Placement placement;
        const qreal painted = m_host->canvas()->paintDevice()->devicePixelRatioF();
        EXPECT_EQ(painted, expected);
        for (const kxtest::DrawnPicture &picture : pictures.all()) {
            const auto id = keys.find(picture.key);
            if (id == keys.end())
                continue;
            // At a point, the whole picture at its logical size (at 1.5 an odd
            // one holds a part of a device pixel more).
            const QSizeF size = canvas::manager::ImageManager::instance().size(id->second);
            const QRectF target = picture.atPoint
                ? QRectF(picture.target.topLeft(), size * picture.deviceRatio)
                : picture.target;
            const QRectF source
                = picture.atPoint ? QRectF(QPointF(0, 0), size * picture.pictureRatio) : picture.source;
            placement.pictures.insert(std::to_string(id->second) + " at "
                                      + pictureRectText(target, picture.deviceRatio) + " of "
                                      + pictureRectText(source, picture.pictureRatio));
        }
        placeCanvases(*m_panel, 0, placement.canvases);
        for (const kxtest::DrawnText &text : drawnTexts.on(m_host->canvas()->paintDevice()))
            placement.texts.push_back(text.text.toStdString() + " box " + rectText(text.box, painted)
                                      + " ink " + rectText(text.ink, painted));
        std::sort(placement.texts.begin(), placement.texts.end());
        return placement;
    }
};

TEST_P(WindowTextsTest, NoTwoTextsOfAWindowOverlapAndNoneIsCut)
{
    const QSize window = GetParam();
    openMainWindow(window);
    if (HasFatalFailure())
        return;
    const int pages[] = {201, 200, 202, 203, 100, 101, 102};
    for (const int pageId : pages) {
        SCOPED_TRACE("page " + std::to_string(pageId) + " at " + sizeName(window));
        m_panel->showPage(pageId - pageId % 100, pageId % 100);
        m_panel->setGeometry(m_panel->geometry());
        m_panel->setVisible(true);
        m_panel->activate();
        const auto page = m_panel->currentPage();
        ASSERT_EQ(page->pageIdOfPanel(), pageId);
        waitUntil([&] { return !page->pendingActivation(); });
        trade(10);
        const std::vector<kxtest::DrawnText> texts = paintHost(*m_host);
        expectReadable(texts);
        // The status bar shows both entries of each navigation bar: the page's
        // layout scales with the window as the bars' tabs do, so they fit.
        for (const char *entry : {"个人", "分享", "登录", "商店"}) {
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const kxtest::DrawnText &text) {
                return text.text == QString::fromUtf8(entry);
            })) << entry;
        }
    }

    // The browse window over the stock page.
    SCOPED_TRACE("browse window at " + sizeName(window));
    m_panel->showPage(100, 0);
    m_panel->setGeometry(m_panel->geometry());
    m_panel->setVisible(true);
    m_panel->activate();
    const auto live = m_panel->currentPage();
    live->slotBrowseShow(0);
    trade(10);
    expectReadable(paintHost(*m_host));

    // The browse list's header menu, opened by hovering a movable column's
    // title: its delete item and its two-line hint.
    const auto browse = std::dynamic_pointer_cast<canvas::panel::BrowsePanel>(BasePanel::browseWindowPanel());
    ASSERT_TRUE(browse && browse->list());
    const auto list = browse->list();
    const int y = list->gridRect().top() + list->headerHeight() / 2;
    // Over each such title in turn: each opens its own menu.
    int hovered = -1;
    for (int x = list->gridRect().left(); x < list->gridRect().right(); x += 4) {
        const int position = list->hitTestHeader(QPoint(x, y));
        if (position != hovered && position > list->lastFrozenColumn()
            && canvas::grid::BrowseDefManager::isMovableColumn(list->getColumnId(position))) {
            list->mouseHover(QPoint(x, y));
            hovered = position;
        }
    }
    QApplication::processEvents();
    QList<canvas::popview::SelectView *> menus;
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *menu = qobject_cast<canvas::popview::SelectView *>(widget);
        if (menu && menu->isVisible())
            menus.append(menu);
    }
    ASSERT_EQ(menus.size(), 1);
    SCOPED_TRACE("header menu at " + sizeName(window));
    std::vector<kxtest::DrawnText> menuTexts;
    for (canvas::WidgetCanvas *host : menus.front()->findChildren<canvas::WidgetCanvas *>()) {
        for (const kxtest::DrawnText &text : paintHost(*host))
            menuTexts.push_back(text);
    }
    std::vector<std::string> seen;
    for (const kxtest::DrawnText &text : menuTexts)
        seen.push_back(text.text.toStdString());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "删除"), seen.end()) << ::testing::PrintToString(seen);
    for (const std::string &text : kxtest::cutTexts(menuTexts))
        ADD_FAILURE() << "cut: " << text;
    menus.front()->close();
    live->setBrowseChecked(false);
}

// What a user of a scaled screen sees of the layout: every page's canvases
// and texts where they are when the pictures are at 1, to the logical pixel,
// with the pictures at the screen's ratio.
TEST_F(MainWindowLayoutTest, EveryPageLaysOutAtTheScreensRatioAsWithThePicturesAt1)
{
    if (QGuiApplication::primaryScreen()->devicePixelRatio() == 1.0)
        GTEST_SKIP() << "an unscaled screen has no other ratio to compare";
    openMainWindow(QSize(1280, 800));
    if (HasFatalFailure())
        return;
    for (const int pageId : {201, 200, 202, 203, 100, 101, 102}) {
        SCOPED_TRACE("page " + std::to_string(pageId));
        ASSERT_EQ(showPage(pageId)->pageIdOfPanel(), pageId);
        trade(10);
        // Answers still arriving change what the page draws between two
        // placements: the scaled one counts once the placements at 1 taken
        // before and after it agree.
        Placement atOne;
        Placement scaled;
        ASSERT_TRUE(waitUntil([&] {
            atOne = placementAt(1.0);
            scaled = placementAt(0);
            const Placement again = placementAt(1.0);
            return again.canvases == atOne.canvases && again.texts == atOne.texts
                && again.pictures == atOne.pictures;
        })) << "the page kept changing";
        EXPECT_GT(atOne.canvases.size(), 10u);
        EXPECT_GT(atOne.texts.size(), 3u);
        EXPECT_GT(atOne.pictures.size(), 10u);
        EXPECT_EQ(scaled.canvases, atOne.canvases);
        EXPECT_EQ(scaled.texts, atOne.texts);
        for (const std::string &picture : atOne.pictures) {
            if (!scaled.pictures.count(picture))
                ADD_FAILURE() << "at 1 only: " << picture;
        }
        for (const std::string &picture : scaled.pictures) {
            if (!atOne.pictures.count(picture))
                ADD_FAILURE() << "scaled only: " << picture;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, WindowTextsTest,
                         testing::Values(QSize(1024, 768), QSize(1280, 800), QSize(1280, 1024),
                                         QSize(1366, 768), QSize(1920, 1080), QSize(2560, 1440)),
                         [](const testing::TestParamInfo<QSize> &info) { return sizeName(info.param); });

} // namespace
