#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include "canvas/Canvas.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "support/SignalWaiter.h"
#include "FixedPage.h"
#include "canvas/command/IRequest.h"

namespace canvas {
namespace button {
class Button;
}
namespace popview {
class PopView;
class TipView;
} // namespace popview
} // namespace canvas

namespace kxtest {

// The catalogues of the canvas tests read the build's runtime tree, where
// the build has drawn the skin pictures.
class CanvasRuntime : public testing::Environment
{
public:
    void SetUp() override;
};

// A canvas that writes what reaches it into a shared log and takes the
// events it is told to take.
class RecordingCanvas : public canvas::Canvas
{
public:
    RecordingCanvas(std::string name, std::vector<std::string> &log)
        : m_name(std::move(name))
        , m_log(&log)
    {
    }

    bool takes = false;
    int paints = 0;
    QColor fill; // drawn over the geometry when valid

    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override
    {
        record("leftPress");
        return takes || Canvas::leftPress(buttons, pos);
    }
    bool rightPress(Qt::MouseButtons, const QPoint &) override { return record("rightPress"); }
    bool leftRelease(Qt::MouseButtons, const QPoint &) override { return record("leftRelease"); }
    bool rightRelease(Qt::MouseButtons, const QPoint &) override { return record("rightRelease"); }
    bool leftDoubleClick(Qt::MouseButtons, const QPoint &) override { return record("leftDoubleClick"); }
    bool mouseMove(Qt::MouseButtons, const QPoint &) override { return record("mouseMove"); }
    bool mouseHover(const QPoint &) override { return record("mouseHover"); }
    bool leftHold(Qt::MouseButtons, const QPoint &) override { return record("leftHold"); }
    bool wheel(Qt::MouseButtons, short, const QPoint &) override { return record("wheel"); }
    bool keyPress(int, const QString &, quint32, quint32, const QPoint &, bool) override
    {
        return record("keyPress");
    }
    bool execCommand(int, const std::string &, const std::string &) override { return record("execCommand"); }
    bool leave() override
    {
        Canvas::leave();
        return record("leave");
    }
    void drawContent() override;

    std::string name() const { return m_name; }

private:
    bool record(const char *what)
    {
        m_log->push_back(m_name + ":" + what);
        return takes;
    }

    std::string m_name;
    std::vector<std::string> *m_log;
};

// A data request that only records the canvas's calls.
class StubRequest : public canvas::command::IRequest
{
public:
    explicit StubRequest(std::vector<std::string> &log, std::string name = "request")
        : m_log(&log)
        , m_name(std::move(name))
    {
    }

    void request() override { m_log->push_back(m_name + ":request"); }
    void unrequest() override { m_log->push_back(m_name + ":unrequest"); }
    bool updateStock() override
    {
        m_log->push_back(m_name + ":updateStock");
        return stockChanged;
    }
    bool setDateKey(int key) override
    {
        m_log->push_back(m_name + ":dateKey " + std::to_string(key));
        return true;
    }
    int endMark() override { return pending; }

    bool stockChanged = false;
    int pending = 0;

private:
    std::vector<std::string> *m_log;
    std::string m_name;
};

bool nearColor(const QColor &actual, const QColor &expected, int tolerance = 0);

// A shown host whose content is a panel; canvases are placed at fixed
// rectangles and driven with synthetic mouse events.
class HostedPanel
{
public:
    explicit HostedPanel(const QSize &size = QSize(400, 300));
    ~HostedPanel();

    // Adds the canvas at rect (host coordinates) and lays the panel out.
    void place(const std::shared_ptr<canvas::Canvas> &canvas, const QRect &rect);
    void send(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons);
    // Puts the pointer there and lets the move it makes pass.
    void placeCursor(const QPoint &pos);
    QImage backBuffer() const;

    std::unique_ptr<canvas::WidgetCanvas> host;
    std::shared_ptr<canvas::PanelCanvas> panel;
};

// A pixel at which the pictures are all opaque and differ from each other.
QPoint distinguishingPixel(const std::vector<QImage> &images);

// The tool tip shown now, if any, without making one.
canvas::popview::TipView *shownTip();

// The visible top-level widget of type T shown last, if any.
template<typename T> T *shownWindow()
{
    T *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<T *>(widget)) {
            if (typed->isVisible())
                found = typed;
        }
    }
    return found;
}

// The button of the pop-up's content panel with that text; null if none.
std::shared_ptr<canvas::button::Button> buttonWithText(const canvas::popview::PopView &dialog,
                                                       const QString &text);

// Lets the event loop turn until what was released and is no longer held
// has been freed (a few turns at most).
void processReleases();

} // namespace kxtest

#define EXPECT_PIXEL_NEAR(image, x, y, color, tolerance)                                                     \
    EXPECT_TRUE(::kxtest::nearColor((image).pixelColor((x), (y)), (color), (tolerance)))                     \
        << "at " << (x) << "," << (y) << ": "                                                                \
        << qPrintable((image).pixelColor((x), (y)).name(QColor::HexArgb)) << " expected "                    \
        << qPrintable(QColor(color).name(QColor::HexArgb))
#define EXPECT_PIXEL(image, x, y, color) EXPECT_PIXEL_NEAR(image, x, y, color, 0)
