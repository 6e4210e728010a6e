#include "MenuScan.h"

#include <cstdlib>
#include <map>

#include <QElapsedTimer>
#include <QThread>

#include "canvas/WidgetCanvas.h"
#include "support/SignalWaiter.h"

#include "support/X11Input.h"

namespace kxtest {

namespace {

// The menu's margin around its entries, and the room a separator takes
// beyond the gap between two entries.
constexpr int kMargin = 15;
constexpr int kSeparator = 6;
constexpr int kGap = 3;
// A rest of the pointer as the canvas host takes it for a hover: its hover
// timer's interval, twice (its first tick may come early and find the rest
// too short), and a margin.
const int kRestMs = 4 * canvas::WidgetCanvas::Timing().hoverInterval;
// Rounds of the program's event loop after the rest: the hover timer, due
// by then, runs in one, what it lit is painted in the next.
constexpr int kRoundsAfterRest = 3;

bool rowDiffers(const QImage &a, const QImage &b, int row)
{
    const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(row));
    const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(row));
    // The border's columns stay out: only the body lights up.
    for (int x = 4; x < a.width() - 4; ++x)
        if ((lineA[x] & 0xffffff) != (lineB[x] & 0xffffff))
            return true;
    return false;
}

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

} // namespace

MenuScan::MenuScan(ClientWindows &windows, X11Input &input)
    : m_windows(windows)
    , m_input(input)
{
}

std::pair<int, int> MenuScan::changedRun(const QImage &reference, const QImage &now, int row)
{
    if (reference.size() != now.size() || row < 0 || row >= now.height() || !rowDiffers(reference, now, row))
        return {0, -1};
    int top = row;
    while (top > 0 && rowDiffers(reference, now, top - 1))
        --top;
    int bottom = row;
    while (bottom + 1 < now.height() && rowDiffers(reference, now, bottom + 1))
        ++bottom;
    return {top, bottom};
}

bool MenuScan::restUnder(std::uint32_t program)
{
    // Twice: the move may come in the same batch as the first ping.
    if (!m_windows.pingProgram(program, kEventTimeoutMs) || !m_windows.pingProgram(program, kEventTimeoutMs))
        return false;
    QElapsedTimer resting;
    resting.start();
    int rounds = 0;
    while (!resting.hasExpired(kRestMs) || rounds < kRoundsAfterRest) {
        if (!m_windows.pingProgram(program, kEventTimeoutMs))
            return false;
        if (resting.hasExpired(kRestMs))
            ++rounds;
        else
            QThread::msleep(10);
    }
    return true;
}

std::vector<QRect> MenuScan::entries(const ClientWindows::Shown &menu, std::uint32_t program)
{
    std::vector<QRect> found;
    const QRect &rect = menu.rect;
    const int x = rect.center().x();
    // In the top margin nothing is lit, an entry lit by a rest of the
    // pointer before included: the picture to compare with.
    m_input.moveTo(QPoint(x, rect.top() + kMargin / 2));
    if (!restUnder(program))
        return found;
    const QImage reference = m_windows.grab(rect);
    int y = kMargin + 2;
    // The entries follow one another from the top, each step past one
    // landing in the next, past a separator too: the first point that
    // lights nothing is past the last entry (or the pop-up is no menu), and
    // the scan ends there. A plain entry lights as the program handles the
    // move, an entry with a chooser once the pointer has rested on it (the
    // host's hover timer): nothing lit is judged only after the program has
    // had that rest, however slowly it runs.
    while (y < rect.height() - kMargin) {
        m_input.moveTo(QPoint(x, rect.top() + y));
        m_windows.pingProgram(program, kEventTimeoutMs);
        m_windows.pingProgram(program, kEventTimeoutMs);
        std::pair<int, int> run = changedRun(reference, m_windows.grab(rect), y);
        if (run.second < run.first && restUnder(program))
            run = changedRun(reference, m_windows.grab(rect), y);
        if (run.second < run.first)
            break;
        found.push_back(QRect(rect.left(), rect.top() + run.first, rect.width(), run.second - run.first + 1));
        const int height = run.second - run.first + 1;
        // Into the next entry, past a separator if there is one.
        y = run.second + 1 + kGap + std::max(height / 2, kSeparator + 2);
    }
    return found;
}

} // namespace kxtest

namespace kxtest {

std::vector<QRect> MenuScan::captions(const QImage &dialog)
{
    // Text is ink far from the colour the bottom margin shows; the skin's
    // border stays out.
    const int edge = 8;
    if (dialog.width() < 4 * edge || dialog.height() < 4 * edge)
        return {};
    std::map<QRgb, int> counts;
    for (int x = edge; x < dialog.width() - edge; ++x)
        ++counts[dialog.pixel(x, dialog.height() - edge)];
    QRgb background = counts.begin()->first;
    for (const auto &count : counts)
        if (count.second > counts[background])
            background = count.first;
    const auto inked = [&](int x, int y) { return distance(dialog.pixel(x, y), background) > 120; };
    const auto rowInked = [&](int y) {
        for (int x = edge; x < dialog.width() - edge; ++x)
            if (inked(x, y))
                return true;
        return false;
    };
    int bottom = dialog.height() - edge;
    while (bottom > dialog.height() / 2 && !rowInked(bottom))
        --bottom;
    int top = bottom;
    while (top > dialog.height() / 2 && rowInked(top - 1))
        --top;
    if (bottom <= dialog.height() / 2)
        return {};
    // Columns of ink in that band, a caption's glyphs merged.
    std::vector<QRect> captions;
    const int glyphGap = std::max(4, (bottom - top + 1) / 2);
    for (int x = edge; x < dialog.width() - edge; ++x) {
        bool column = false;
        for (int y = top; y <= bottom && !column; ++y)
            column = inked(x, y);
        if (!column)
            continue;
        if (!captions.empty() && x - captions.back().right() <= glyphGap)
            captions.back().setRight(x);
        else
            captions.push_back(QRect(QPoint(x, top), QPoint(x, bottom)));
    }
    return captions;
}

QPoint MenuScan::acceptButton(const QImage &dialog)
{
    const std::vector<QRect> captions = MenuScan::captions(dialog);
    if (captions.size() == 1)
        return captions[0].center();
    // A button of the window's own on the left ("优选服务器"), then "确定"
    // and "取消".
    if (captions.size() == 3)
        return captions[1].center();
    if (captions.size() != 2)
        return QPoint();
    const int apart = captions[1].left() - captions[0].right();
    const int wide = captions[0].width();
    // "重置" and "确定" sit side by side, "确定" and "取消" each in its
    // half of the dialog.
    return apart < 2 * wide ? captions[1].center() : captions[0].center();
}

} // namespace kxtest
