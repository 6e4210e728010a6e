#pragma once

#include <memory>
#include <string>

#include <QPointer>
#include <QSize>

#include "canvas/popview/IndicatorsMgr.h"

namespace canvas {

class SelectHelper;
class SelectItem;
class SimpleCanvasEx;

namespace popview {

// The chooser of a tree of entries (the user's sectors), laid out as a grid
// of up to four columns that scrolls. A leaf closes the chooser and the menus
// it was opened from, then reports its key through the notify target from
// the event loop; an entry with children opens a nested chooser of them.
class SelectView : public IndicatorsMgr
{
    Q_OBJECT

public:
    static constexpr int kMaxHeight = 800;

    SelectView(QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SelectView() override;

    void setItemSize(const QSize &size) { m_itemSize = size; }
    QSize itemSize() const { return m_itemSize; }
    void setRootItem(const std::shared_ptr<SelectItem> &root) { m_rootItem = root; }
    std::shared_ptr<SelectItem> rootItem() const { return m_rootItem; }
    void setNotifyTarget(const std::shared_ptr<SelectHelper> &target) { m_notifyTarget = target; }
    QSize viewSize() const { return m_viewSize; }
    // The nested chooser open now; null when none is.
    SelectView *nestedView() const { return m_nested.data(); }

    void createUi() override;
    void fillList() override;

    // Columns of a grid of that many entries: one per eight, one to four.
    static int columnsFor(int children);
    // A cell of text lines ("\r\n" between them) without pictures: its size
    // in cell; widest is the widest line of the blocks so far, which sets
    // the cell's width with the item width.
    static std::shared_ptr<Canvas> textBlock(const SelectItem &item, const QSize &itemSize, int &widest,
                                             QSize &cell);

public slots:
    void slotNotifySelect(std::string key);
    void slotChosen(std::string key);
    void slotDestoryNotify();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<SelectHelper> m_notifyTarget;
    QSize m_viewSize;
    std::shared_ptr<SelectItem> m_rootItem;
    QSize m_itemSize {120, 32};
    std::shared_ptr<SimpleCanvasEx> m_holder;
    QPointer<WidgetCanvas> m_listWidget;
    QPointer<SelectView> m_nested;
};

} // namespace popview
} // namespace canvas
