#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QVariant>

#include "canvas/Layout.h"
#include "canvas/command/INotify.h"

class QPainter;
class QPixmap;
class QWidget;

namespace canvas {

class Canvas;
class TipHelper;
namespace command {
class IGetPage;
class IRequest;
} // namespace command
namespace popview {
class TipView;
}

using CanvasPtr = std::shared_ptr<Canvas>;
using CanvasWeakPtr = std::weak_ptr<Canvas>;

// The size of a real widget embedded in a canvas.
struct SubWidgetSize
{
    QSize size; // current, scaled
    QSize baseSize; // as embedded
    bool fixed = false; // true: never rescaled

    void setFixed() { fixed = true; }
};

// A drawing object of the client's screen: panels, charts, grids, buttons,
// title bars and the content of every window are canvases, not widgets. They
// form a tree whose root lives in one widget, the host (WidgetCanvas), which
// owns the pixmaps the tree paints into and turns Qt's input into calls on
// the root. A parent owns its children through shared pointers; canvases are
// always made with std::make_shared. Positions are in host coordinates.
//
// Input operations return true when they took the event. Containers ask
// their children from the last added to the first and stop at the first that
// takes it (dispatch), or tell every one of them in that order (broadcast);
// they paint them in insertion order, so the last added lies on top.
// GUI thread only.
class Canvas : public QObject, public command::INotify, public std::enable_shared_from_this<Canvas>
{
    Q_OBJECT

public:
    enum Flag {
        FlagDirty = 1, // data changed; repainted by the host's redraw tick
        FlagVisible = 2,
        FlagBackgroundStale = 8, // the cached background is rebuilt at the next setGeometry
        FlagHovered = 16,
        FlagBufferStale = 32, // a buffered canvas's saved pixels are out of date
        FlagBuffered = 0x80000,
    };
    // The cursor answer meaning no preference; never set as a cursor.
    static constexpr int kNoCursor = 14;
    static constexpr int kDefaultFontId = 200;

    Canvas();
    ~Canvas() override;

    // INotify: marks the canvas dirty; the host's redraw tick repaints it.
    void notify() override;

    virtual void setGeometry(const QRect &rect);
    virtual bool keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                          const QPoint &cursorPos, bool autoRepeat);
    virtual bool keyRelease(int key, quint32 nativeScanCode, quint32 nativeModifiers, const QPoint &cursorPos,
                            bool autoRepeat);
    virtual bool wheel(Qt::MouseButtons buttons, short delta, const QPoint &pos);
    // A Qt cursor shape: the last child's answer other than 14, else 0 (the
    // arrow) inside the geometry and 14 outside.
    virtual int getCursor(const QPoint &pos);
    virtual bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos);
    // The host calls it while the pointer rests.
    virtual bool mouseHover(const QPoint &pos);
    // False for an invalid geometry.
    virtual bool leftPress(Qt::MouseButtons buttons, const QPoint &pos);
    virtual bool rightPress(Qt::MouseButtons buttons, const QPoint &pos);
    virtual bool leftRelease(Qt::MouseButtons buttons, const QPoint &pos);
    virtual bool rightRelease(Qt::MouseButtons buttons, const QPoint &pos);
    virtual bool leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos);
    virtual bool rightDoubleClick(Qt::MouseButtons buttons, const QPoint &pos);
    // Repeated by the host while the left button stays down; only children
    // under pos are asked.
    virtual bool leftHold(Qt::MouseButtons buttons, const QPoint &pos);
    virtual bool leave();
    virtual bool enter(const QPoint &pos);
    virtual bool focusIn(const QPoint &cursorPos);
    virtual bool focusOut();
    // Rescales the embedded widget by the font's vertical factor.
    virtual void applyScale();
    // A command for whichever canvas understands it.
    virtual bool execCommand(int kind, const std::string &first, const std::string &second);
    virtual void notifyChildren(const std::string &key, int value);
    // The global rectangles of visible canvases (containers descend).
    virtual void collectRects(std::vector<QRect> &rects);
    virtual void collectText(const QRect &globalRect, QString &text);
    // The pixmap to paint into: the root's back buffer.
    virtual QPixmap *paintDevice();
    virtual QPixmap *background();
    virtual QPixmap *backBuffer();
    // Background, content, then the children in insertion order.
    virtual void paint();
    virtual void drawContent();
    virtual void layout();
    virtual void clearData();
    // Paints a visible canvas and asks the host to show it later; nothing
    // while the host holds no pixels (out of sight).
    virtual void update();
    // The same, shown at once.
    virtual void repaint();
    virtual void updateIfDirty();
    virtual void repaintArea(const QRect &rect);
    // Mode 1 repaints the host's rectangle at once, 2 later.
    virtual void flushArea(const QRect &rect, const int &mode);
    virtual void invalidate(const QRect &rect, const int &mode);
    virtual void drawBackground(QPainter &painter, const QRect &rect);
    virtual void eraseBackground(const QRect &rect);
    // What lies behind rect, from the root down to this canvas.
    virtual void paintBackground(QPainter &painter, const QRect &rect, bool atOrigin);
    virtual void setHostWidget(QWidget *host);
    // Out of sight with its host's window: the tree gives its pixels back
    // (skins, saved pixels) and keeps its state; restorePixels draws the
    // skins of the visible canvases again before the host paints.
    virtual void dropPixels();
    void restorePixels();
    // Issues the data requests and registers for the redraw tick.
    virtual void activate();
    virtual void deactivate();
    virtual bool refreshRequests();
    virtual void reset(bool clear);
    virtual void setVisible(bool visible);
    virtual void recalc();
    virtual void notifyData(const std::vector<int> &oldValues, const std::vector<int> &newValues);
    virtual void onSettingChange(const std::string &key, const std::vector<double> &params);
    virtual void onEvent(int code, int a, int b, int c);
    // True while hovered and once more on the move that leaves.
    virtual bool hoverTest(const QPoint &pos);
    virtual QRect contentRect() const;
    virtual QRect globalRect() const;
    // The first page given stays; the children are handed this one.
    virtual void setPage(const std::shared_ptr<command::IGetPage> &page);
    virtual void pageChanged();

    // Appends a child (once) and hands it this canvas's page; in every case
    // the last child gets the host.
    void addChild(const CanvasPtr &child);
    // The child keeps its parent and host pointers.
    void removeChild(const CanvasPtr &child);
    void setParentCanvas(const CanvasWeakPtr &parent);
    CanvasPtr parentCanvas() const { return m_parent.lock(); }
    const std::vector<CanvasPtr> &children() const { return m_children; }

    void setBorder(int left, int top, int right, int bottom);
    QRect border() const { return m_border; }
    void setMargins(int left, int top, int right, int bottom);
    QRect margins() const { return m_margins; }
    // The image stretched (or nine-sliced by border) over the canvas; -1 for
    // none. Built at the next setGeometry.
    void setBackgroundImage(int imageId, const QRect &border);
    int backgroundImage() const { return m_backgroundImage; }
    // An image laid out inside the canvas as part of its background, when it
    // has no background image.
    void addBackgroundPiece(const LayoutItem &item, int imageId, const QRect &border, const QRect &extra);
    // Embeds a real widget, placed in every setGeometry (centred at size, or
    // filling the content rectangle when size is empty).
    void setSubWidget(QWidget *widget, const QSize &size);
    QWidget *subWidget() const;
    SubWidgetSize &subWidgetSize() { return m_subWidgetSize; }

    void setFontId(int id) { m_fontId = id; }
    int fontId() const { return m_fontId; }
    void setFlag(int bits, bool on);
    bool testFlag(int bits) const { return (m_flags & bits) != 0; }
    int flags() const { return m_flags; }
    void setFlagRecursive(int bits, bool on);
    bool isVisible() const { return testFlag(FlagVisible); }
    QRect geometry() const { return m_geometry; }
    QWidget *hostWidget() const;
    QPoint cursorPos() const;
    // The pointer on the screen at the host's last mouse event, with its
    // fraction (where Qt has it now without a host that reports events).
    QPointF screenPointer() const;
    // Confines the pointer to rect (host coordinates); invalid releases.
    void clipCursor(const QRect &rect);
    bool childAt(const QPoint &pos) const;
    int pageId() const;
    std::shared_ptr<command::IGetPage> page() const { return m_page; }

    void addRequest(const std::shared_ptr<command::IRequest> &request);
    const std::vector<std::shared_ptr<command::IRequest>> &requests() const { return m_requests; }
    bool lastRequestPending() const;
    // Adds the canvas to (or removes it from) its host's redraw tick.
    void registerRedraw(bool on);
    // The canvas's tool-tip view, made on first use; the next sigCloseTip
    // ends it.
    popview::TipView *showTip();
    // The text, whole, in the tool tip under the pointer (a text shown
    // elided).
    void showTextTip(const QString &text);

    QPixmap *cachedBackground() const { return m_backgroundPixmap.get(); }

signals:
    void sigSubWindowsMove();
    void sigRegisterTimer(canvas::CanvasWeakPtr canvas, bool on);
    void sigState(int visible);
    void sigCloseTip();

public slots:
    void slotWeakUpBk(QPixmap &pixmap, QRect rect);
    void slotSettingChange(std::string key, std::vector<double> params);
    void slotRequest();

protected:
    // Children from the last added to the first, stopping at the first true.
    template<typename Call> bool dispatch(Call call)
    {
        const std::vector<CanvasPtr> children = m_children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (call(**it))
                return true;
        }
        return false;
    }
    template<typename Call> void broadcast(Call call)
    {
        const std::vector<CanvasPtr> children = m_children;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            call(**it);
    }
    // The cached background for the geometry (first step of setGeometry).
    void rebuildBackground(const QRect &rect);
    void dropBackground();
    // Whether the parts of the own background that are not opaque (in
    // m_seeThrough) are all that shows of the parents over source (canvas
    // coordinates) as the painter draws.
    bool seeThroughKnown(const QPainter &painter, const QRect &source);
    static std::vector<QRect> seeThroughParts(const QPixmap &pixmap);
    void placeSubWidget();

    std::vector<LayoutItem> &backgroundPieces() { return m_backgroundPieces; }

private:
    QRect m_geometry;
    QRect m_border;
    CanvasWeakPtr m_parent;
    std::vector<CanvasPtr> m_children;
    // Watched: a canvas kept after its host has gone (parked, held by a request
    // or a pop-up) must not reach the window through a stale pointer.
    QPointer<QWidget> m_host;
    // Guarded: the embedded widget may go first, with its own parent.
    QPointer<QWidget> m_subWidget;
    std::unique_ptr<QPixmap> m_backgroundPixmap;
    // The background pixmap's parts that are not opaque, the rest, and the
    // pixmap's cache key they were found for.
    qint64 m_seeThroughKey = 0;
    std::vector<QRect> m_seeThrough;
    QRegion m_opaque;
    int m_backgroundImage = -1;
    QRect m_backgroundBorder;
    int m_flags = FlagBackgroundStale | FlagBufferStale;
    // Hidden by setVisible (a canvas never shown nor hidden has its skin
    // drawn at each layout: its children and embedded widgets may show).
    bool m_hidden = false;
    int m_fontId = kDefaultFontId;
    SubWidgetSize m_subWidgetSize;
    QRect m_margins = QRect(QPoint(0, 0), QPoint(0, 0)); // edges, all 0
    std::vector<std::shared_ptr<command::IRequest>> m_requests;
    std::shared_ptr<command::IGetPage> m_page;
    std::vector<LayoutItem> m_backgroundPieces;
    std::weak_ptr<TipHelper> m_tipHolder;
};

// The first field value of the first row of the first row list that is not
// empty and whose first value is valid, as a double; 0 when there is none.
// Rows are day-bar rows: pairs of a code and its list of QVariant values.
template<typename RowLists> double firstVariantValue(const RowLists &rowLists)
{
    for (const auto &rows : rowLists) {
        if (rows.empty())
            continue;
        const auto &values = rows.begin()->second;
        if (!values.empty() && values.begin()->isValid())
            return values.begin()->toDouble();
    }
    return 0.0;
}

} // namespace canvas

Q_DECLARE_METATYPE(canvas::CanvasWeakPtr)
