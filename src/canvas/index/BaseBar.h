#pragma once

#include <string>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include "canvas/PanelCanvas.h"
#include "canvas/grid/CursorHold.h"
#include "canvas/index/BarItem.h"

class QPainter;

namespace canvas {
namespace index {

// The base of every strip of tabs or buttons: hit testing (by rectangle or
// by the opaque pixels of a tab mask), painting with the current tab on top,
// selection by click, an overflow tab "更多" standing for the items that did
// not fit (it opens a menu of them) and an optional close box on the current
// tab. Derived bars add their items in the layout hook and place them in
// layoutItems. GUI thread only.
class BaseBar : public PanelCanvas
{
    Q_OBJECT

public:
    // A click only reports the item; the owner changes the current one.
    static constexpr int FlagReportOnly = 0x10000;
    static constexpr int kOverflowId = 0xFFFF;
    static constexpr int kCloseImage = 153;
    static constexpr int kCloseHoverImage = 154;
    static constexpr int kPointingHandCursor = 13;

    // Runs a modal menu or box: the menu answers through its signal, the box
    // returns 1 for OK. Tests replace it to answer without a user.
    using ModalRunner = int (*)(QDialog &dialog);
    static void setModalRunner(ModalRunner runner);

    BaseBar();
    ~BaseBar() override;

    using PanelCanvas::addItem;
    virtual void addItem(const QString &text, int selectedImage, int normalImage, int id, bool renamable);
    virtual void clearItems();
    int indexOfId(int id) const;
    int currentId() const { return m_currentId; }
    void setCurrentId(int id);
    void ensureCurrentId();
    std::vector<int> getIds() const;
    const std::vector<BarItem> &items() const { return m_items; }
    const BarItem &overflowItem() const { return m_overflowItem; }
    int hiddenCount() const { return m_hiddenCount; }
    const QRect &closeRect() const { return m_closeRect; }
    const QRegion &tabRegion() const { return m_tabRegion; }
    bool cursorHeld() const { return m_cursorHold.isHeld(); }

    void setTabImage(int imageId) { m_tabImage = imageId; }
    int tabImage() const { return m_tabImage; }
    void setGroupTitle(const std::string &title);
    void setReselectable(bool on) { m_reselectable = on; }
    void setClosable(bool on) { m_closable = on; }
    virtual void setBackImage(int id) { m_backImage = id; }
    virtual int getBackImage() const { return m_backImage; }

    virtual int hitItem(const QPoint &point, const BarItem &item) const;
    virtual int hitTest(const QPoint &point) const;

    void setGeometry(const QRect &rect) override;
    int getCursor(const QPoint &pos) override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leave() override;
    // Over a tab whose name is shown elided: the whole name in a tool tip.
    bool mouseHover(const QPoint &pos) override;
    bool focusOut() override;
    void setVisible(bool visible) override;
    void paint() override;

signals:
    void sigSelect(int position, int id);
    void sigEditName(int id, std::string text);
    void sigRepos(std::vector<int> ids);
    void sigDelete(int removedId, int newId);

public slots:
    void slotReturnPressed();
    void slotMenuSelect(int id, bool checked);

protected:
    // Sets every item's rectangles and reports how many items, counted from
    // the end, did not fit (they get empty rectangles).
    virtual void layoutItems(int &hiddenCount) = 0;
    virtual void paintItem(QPainter &painter, const BarItem &item, bool selected);
    virtual QPoint getItemOffset(bool selected) const;
    virtual void onReturnPressed() { }

    std::vector<BarItem> &mutableItems() { return m_items; }
    QPoint &dragPoint() { return m_dragPoint; }
    const QPoint &dragPoint() const { return m_dragPoint; }
    // Confines the pointer to rect (host coordinates) until the left button
    // is released anywhere, the pointer leaves, the bar hides or loses the
    // focus, or a modal menu or box opens.
    void holdCursor(const QRect &rect);
    void releaseCursor();
    // Logs once per bar that a missing picture left the tabs unplaced.
    void reportMissingPicture(int imageId);
    int runModal(QDialog &dialog);
    // The item at position from moved to position to.
    void moveItem(int from, int to);

private:
    void openOverflowMenu();
    bool pressCloseBox(const QPoint &pos);
    void relayout() { setGeometry(geometry()); }

    std::vector<BarItem> m_items;
    int m_currentId = 0;
    int m_backImage = -1;
    int m_hiddenCount = 0;
    BarItem m_overflowItem;
    QPoint m_dragPoint = QPoint(0, 0);
    QRegion m_tabRegion;
    int m_tabImage = -1;
    bool m_reselectable = false;
    bool m_closable = false;
    QRect m_closeRect;
    bool m_closeHovered = false;
    QString m_groupTitle;
    grid::CursorHold m_cursorHold;
    bool m_missingReported = false;
};

} // namespace index
} // namespace canvas
