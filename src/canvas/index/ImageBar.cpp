/*
 * Lays out overlapping tabs and handles dragging and renaming them. Press, move and release share
 * dragPoint, which holds two horizontal positions rather than a point: x is where the press
 * happened, y where the pointer is now. Their difference shifts the selected tab while it is
 * drawn, and on release the tabs under the two positions decide the move. A rename runs through a
 * line edit on the host widget, tied to its tab by id, and each way out of it ends in
 * discardEditor.
 */
#include "canvas/index/ImageBar.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>

#include "canvas/ReleasedCanvases.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace index {

ImageBar::ImageBar()
{
    setBackImage(85);
    setMargins(-1, -1);
    setTabImage(137);
    setFontId(4);
}

ImageBar::~ImageBar()
{
    discardEditor();
}

void ImageBar::setTabImages(int selected, int normal)
{
    m_selectedTabImage = selected;
    m_normalTabImage = normal;
}

void ImageBar::setMargins(int left, int right)
{
    m_leftMargin = left;
    m_rightMargin = right;
}

void ImageBar::addTextItem(const QString &text, int id, bool renamable)
{
    addItem(text, m_selectedTabImage, m_normalTabImage, id, renamable);
}

void ImageBar::layout()
{
    setTabImages(137, 138);
    setClosable(true);
}

void ImageBar::layoutItems(int &hiddenCount)
{
    hiddenCount = 0;
    const QRect g = geometry();
    // A negative margin asks for the default: 5 on the left, three bar heights on the right.
    const int left = m_leftMargin >= 0 ? m_leftMargin : 5;
    const int right = m_rightMargin >= 0 ? m_rightMargin : static_cast<int>(g.height() * 3.0);
    int x = g.left() + left;
    int limit = g.right() - right;
    // Tabs stop one bar height short of the first and last child, whichever lies further left.
    if (!children().empty()) {
        limit = std::min(limit, children().front()->geometry().left() - g.height());
        limit = std::min(limit, children().back()->geometry().left() - g.height());
    }
    auto &list = mutableItems();
    if (list.empty())
        return;

    const QSize image = manager::ImageManager::instance().size(list.front().getNormalImage());
    if (image.width() < 2 || image.height() <= 0) {
        // No measure for the tabs: none is placed rather than widths of zero.
        reportMissingPicture(list.front().getNormalImage());
        for (BarItem &item : list)
            item.setRect(QRect(0, 0, 0, 0));
        hiddenCount = static_cast<int>(list.size());
        return;
    }
    // Sizes are given for a picture 116 pixels wide and scaled by its real width and the font
    // factor. At factors of 1 a tab is 115 wide but the next starts after 90, so neighbours
    // overlap by 25.
    const double u = (image.width() - 1) / 115.0;
    const double s = manager::FontManager::instance().yFactor(fontId());
    const int step = static_cast<int>(90 * s * u);
    const int textLeft = static_cast<int>(27 * s * u);
    const int textRight = static_cast<int>(18 * s * u);
    const int tabWidth = static_cast<int>(115 * s * u);

    for (size_t i = 0; i < list.size(); ++i) {
        BarItem &item = list[i];
        item.setRect(utils::rectFromEdges(x, g.top(), x + tabWidth, g.bottom()));
        item.setTextRect(utils::rectFromEdges(x + textLeft, g.top(), x + tabWidth - textRight, g.bottom()));
        x += step;
        // x is already the start of the next tab, so a tab stays only if that start is within the
        // limit. With steps of 90 from 5 and a limit of 200, the starts become 95, 185 and 275:
        // the third tab and those after it are hidden.
        if (x > limit) {
            hiddenCount = static_cast<int>(list.size() - i);
            for (size_t j = i; j < list.size(); ++j)
                list[j].setRect(QRect(0, 0, 0, 0));
            return;
        }
    }
}

QPoint ImageBar::getItemOffset(bool selected) const
{
    return selected ? QPoint(dragPoint().y() - dragPoint().x(), 0) : QPoint(0, 0);
}

bool ImageBar::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = BaseBar::leftPress(buttons, pos);
    // A press on a free part of the bar confines the pointer to the bar; leftRelease lifts this.
    if (!result && geometry().contains(pos) && !childAt(pos) && dragPoint() != QPoint(-1, -1))
        holdCursor(geometry().adjusted(2, 2, -2, -2));
    // Equal coordinates mean no drag yet, so a plain click moves nothing.
    dragPoint() = QPoint(pos.x(), pos.x());
    return result;
}

bool ImageBar::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = BaseBar::mouseMove(buttons, pos);
    if ((buttons & Qt::LeftButton) && geometry().contains(pos)) {
        dragPoint().setY(pos.x());
        repaint();
    } else {
        // Leaving the bar or moving without the left button gives up the drag.
        dragPoint() = QPoint(0, 0);
    }
    discardEditor();
    return result;
}

bool ImageBar::leftRelease(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = Canvas::leftRelease(buttons, pos);
    // The confinement ends at the release wherever it happens.
    releaseCursor();
    if (dragPoint().x() != dragPoint().y()) {
        const int from = indexOfId(hitTest(QPoint(dragPoint().x(), pos.y())));
        const int to = indexOfId(hitTest(QPoint(dragPoint().y(), pos.y())));
        // A position over no tab gives a negative index and leaves the order as it was.
        if (from >= 0 && to >= 0 && from != to) {
            moveItem(from, to);
            emit sigRepos(getIds());
        }
        setGeometry(geometry());
        dragPoint() = QPoint(0, 0);
        repaint();
    }
    dragPoint() = QPoint(0, 0);
    return result;
}

bool ImageBar::leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = Canvas::leftDoubleClick(buttons, pos);
    const int id = hitTest(pos);
    const int p = indexOfId(id);
    if (id == kOverflowId || p < 0)
        return result;
    discardEditor();
    const BarItem &item = items()[static_cast<size_t>(p)];
    if (!m_editable || !item.isRenamable() || !hostWidget())
        return result;
    const QRect r = item.getTextRect().adjusted(-2, 2, 2, -2);
    // The host widget owns the edit and may delete it first; the QPointer then turns null.
    m_editor = new QLineEdit(item.getText(), hostWidget());
    m_editedId = id;
    connect(m_editor.data(), &QLineEdit::returnPressed, this, &BaseBar::slotReturnPressed);
    m_editor->installEventFilter(this);
    m_editor->setFont(manager::FontManager::instance().font(fontId()));
    m_editor->setGeometry(r);
    m_editor->show();
    m_editor->setFocus();
    return result;
}

void ImageBar::onReturnPressed()
{
    // The edit belongs to the tab it was opened on, wherever the pointer is.
    if (m_editor) {
        const QString text = m_editor->text();
        const int p = indexOfId(m_editedId);
        // The tab may be gone by now, and a blank name is dropped; otherwise the text is kept as
        // typed, outer spaces included.
        if (p >= 0 && !text.trimmed().isEmpty()) {
            mutableItems()[static_cast<size_t>(p)].setText(text);
            emit sigEditName(m_editedId, text.toStdString());
            repaint();
        }
    }
    discardEditor();
}

bool ImageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (m_editor && watched == m_editor.data()) {
        const bool escape
            = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
        if (escape || event->type() == QEvent::FocusOut) {
            discardEditor();
            // Escape is consumed here, while the focus loss still has to reach the edit itself.
            return escape;
        }
    }
    return BaseBar::eventFilter(watched, event);
}

void ImageBar::discardEditor()
{
    if (m_editor) {
        // Hiding a focused edit sends it a focus loss, which would come back here through the
        // filter.
        m_editor->removeEventFilter(this);
        m_editor->hide();
        // Its focus may go to a box that a handler of the editor's own key
        // opened (a refused name): freed once that handler is done.
        releaseLater(m_editor.data());
    }
    m_editor = nullptr;
    m_editedId = -1;
}

} // namespace index
} // namespace canvas
