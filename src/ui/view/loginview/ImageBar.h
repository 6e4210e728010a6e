#pragma once

#include <vector>

#include <QString>

#include "canvas/SimpleCanvas.h"

namespace ui {
namespace view {
namespace loginview {

// The tab bar as far as the login settings use it, until the tab bars land:
// text tabs side by side on a normal and a selected picture; a press on a
// tab makes it current and reports sigSelect(position, id).
class ImageBar : public canvas::SimpleCanvas
{
    Q_OBJECT

public:
    void setTabImages(int normal, int selected)
    {
        m_normalImage = normal;
        m_selectedImage = selected;
    }
    void setTabImage(int imageId) { m_barImage = imageId; }
    void setMargins(int left, int right)
    {
        m_left = left;
        m_right = right;
    }
    void setEditable(bool editable) { m_editable = editable; }
    void clearItems() { m_items.clear(); }
    void addTextItem(const QString &text, int id, int flag);
    // The first item when the id is absent.
    void setCurrentId(int id);
    int currentId() const;
    int indexOfId(int id) const;
    QString textAt(int position) const;
    int count() const { return int(m_items.size()); }
    QRect tabRect(int position) const;

    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    void drawContent() override;

signals:
    void sigSelect(int position, int id);

private:
    struct Item
    {
        QString text;
        int id;
    };
    std::vector<Item> m_items;
    int m_current = -1;
    int m_normalImage = -1;
    int m_selectedImage = -1;
    int m_barImage = -1;
    int m_left = 0;
    int m_right = 0;
    bool m_editable = true;
};

} // namespace loginview
} // namespace view
} // namespace ui
