#pragma once

#include <map>
#include <vector>

#include <QFontMetrics>
#include <QSize>

#include "canvas/SimpleCanvas.h"
#include "canvas/button/Button.h"

namespace canvas {

// One text line of a bar; colour -1 is colour 1.
struct TitleLine
{
    QString text;
    int color = -1;
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
};

// A line as it is drawn: its box, flags and the text shown there.
struct TitleLinePlacement
{
    QRect box;
    int flags = 0;
    QString text;
    bool elided = false;
};

// Where the lines go in rect: each in the rectangle with its own flags (or
// left, centred and single when useLineFlags is false), the rectangle's left
// edge moved right by the widths of the lines before it. A line that would
// then be drawn over an earlier one starts after it instead, left-aligned,
// elided with "…" to the room that is left.
std::vector<TitleLinePlacement> placeTitleLines(const std::vector<TitleLine> &lines, const QRect &rect,
                                                const QFontMetrics &metrics, bool useLineFlags);

// A window's own title bar: text lines side by side, window buttons at the
// right end (minimise, maximise or restore, close) and a drag area. Dragging
// reports how far the window should move, a double click toggles maximised
// and a button reports its window action; the window that shows the bar
// performs them.
class TitleCanvas : public SimpleCanvas
{
    Q_OBJECT

public:
    // Window states and actions.
    enum Action { Minimise = 0, Maximise = 1, Restore = 2, Close = 3, Help = 4, Settings = 5 };
    static constexpr int kTitleFontId = 203;

    TitleCanvas();

    void setText(const QString &text, int colorId, int index, int flags);
    const std::vector<TitleLine> &lines() const { return m_lines; }
    void setMovable(bool movable) { m_movable = movable; }
    bool isMovable() const { return m_movable; }
    void setCursorShape(int shape) { m_cursorShape = shape; }
    // The pictures (pressed, hover, normal) of buttons showing the action.
    void setActionImages(int action, const std::vector<int> &images);
    // One state from the action's pictures, style 8; an action without
    // pictures shows its own number as image id.
    void setButtonImages(const button::ButtonPtr &button, int action);
    // fixedMark 0: the action follows the window state.
    void addButton(const button::ButtonPtr &button, const QSize &baseSize, int fixedMark, int action);
    void clearButtons();
    // From the leftmost button's left edge to the rightmost's right edge.
    QRect buttonsRect() const;
    int state() const { return m_state; }
    // 0 (minimised) is not kept by a title bar.
    virtual void setState(int state);
    void changeState(int action);
    void toggleMaximized();
    void startDrag(const QPoint &pos);
    // Maximise and minimise in the normal state, restore and minimise when
    // maximised, maximise and restore when minimised.
    void updateButtons();
    const std::vector<int> &buttonActions() const { return m_buttonActions; }
    const std::vector<QSize> &buttonSizes() const { return m_buttonSizes; }
    QRect titleRect() const { return m_titleRect; }
    bool isDragging() const { return m_dragging; }

    void setGeometry(const QRect &rect) override;
    int getCursor(const QPoint &pos) override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftRelease(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leave() override;
    // Over a line shown elided: the whole line in a tool tip.
    bool mouseHover(const QPoint &pos) override;
    void applyScale() override;
    void paint() override;
    // Close, maximise and minimise buttons at the size of the maximise image.
    void layout() override;

signals:
    void sigWindowsChange(int action, QObject *bar);
    void sigWindowsMove(int dx, int dy);
    void sigClicked(int action);
    void sigTitle();

public slots:
    void slotClicked(int index);

protected:
    // Draws the lines from rect's left edge on; returns their summed width.
    int drawLines(QPainter &painter, QRect rect, bool useLineFlags);

    int m_state = Restore;
    std::map<int, std::vector<int>> m_actionImages;

private:
    int m_buttonSpacing = 5;
    // The drag: where it started in the host, and the pixel of the host
    // the pointer pressed (from the screen position: the window system
    // makes the event's host position against where it had the window).
    QPoint m_pressPos;
    QPoint m_pressPixel;
    std::vector<TitleLine> m_lines;
    bool m_dragging = false;
    bool m_movable = true;
    std::vector<QSize> m_buttonSizes;
    std::vector<QSize> m_baseSizes;
    std::vector<int> m_fixedMarks;
    std::vector<int> m_buttonActions;
    QRect m_titleRect;
    // Lines drawn elided at the last paint: their boxes and whole texts.
    std::vector<std::pair<QRect, QString>> m_elidedLines;
    int m_cursorShape = Qt::PointingHandCursor;
};

} // namespace canvas
