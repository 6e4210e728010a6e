/*
 * Lays out, draws and hit-tests text tabs that share the bar's width equally. Both leftPress and
 * drawContent take their rectangles from tabRect, so a tab reacts exactly where it is drawn.
 * m_current holds a position, not an id, and -1 stands for no tab. A press changes it and emits
 * sigSelect, while setCurrentId changes it without a signal.
 */
#include "ui/view/loginview/ImageBar.h"

#include <QPainter>

#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"

namespace ui {
namespace view {
namespace loginview {

void ImageBar::addTextItem(const QString &text, int id, int)
{
    m_items.push_back({text, id});
    // The first tab added becomes current, so a filled bar has a selection without a call to
    // setCurrentId.
    if (m_current < 0)
        m_current = 0;
}

void ImageBar::setCurrentId(int id)
{
    const int index = indexOfId(id);
    m_current = index >= 0 ? index : (m_items.empty() ? -1 : 0);
    update();
}

int ImageBar::currentId() const
{
    // The upper bound matters because clearItems leaves m_current as it was, and it may then lie
    // past the end.
    return m_current >= 0 && m_current < count() ? m_items[std::size_t(m_current)].id : -1;
}

int ImageBar::indexOfId(int id) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_items[std::size_t(i)].id == id)
            return i;
    }
    return -1;
}

QString ImageBar::textAt(int position) const
{
    return position >= 0 && position < count() ? m_items[std::size_t(position)].text : QString();
}

QRect ImageBar::tabRect(int position) const
{
    if (m_items.empty())
        return QRect();
    const QRect area = geometry().adjusted(m_left, 0, -m_right, 0);
    // Integer division: 100 pixels for three tabs give 33 each, and the pixel left over at the
    // right belongs to no tab.
    const int width = area.width() / count();
    return QRect(area.left() + position * width, area.top(), width, area.height());
}

bool ImageBar::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    for (int i = 0; i < count(); ++i) {
        if (!tabRect(i).contains(pos))
            continue;
        m_current = i;
        update();
        emit sigSelect(i, m_items[std::size_t(i)].id);
        return true;
    }
    return canvas::SimpleCanvas::leftPress(buttons, pos);
}

void ImageBar::drawContent()
{
    QPixmap *device = paintDevice();
    if (!device || device->isNull() || !geometry().isValid())
        return;
    QPainter painter(device);
    canvas::manager::ImageManager &images = canvas::manager::ImageManager::instance();
    if (const QPixmap *bar = images.pixmap(m_barImage))
        painter.drawPixmap(geometry(), *bar);
    painter.setFont(canvas::manager::FontManager::instance().font(fontId()));
    painter.setPen(canvas::manager::ColorManager::instance().color(1));
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        // Without a picture the tab still gets its text.
        if (const QPixmap *picture = images.pixmap(i == m_current ? m_selectedImage : m_normalImage))
            painter.drawPixmap(tab, *picture);
        painter.drawText(tab, Qt::AlignCenter | Qt::TextSingleLine, m_items[std::size_t(i)].text);
    }
}

} // namespace loginview
} // namespace view
} // namespace ui
