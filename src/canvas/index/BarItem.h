#pragma once

#include <QRect>
#include <QString>

namespace canvas {
namespace index {

// One tab or button of a bar: its text, the pictures for the normal and the
// current state, and the rectangles the bar's layout gives it (host
// coordinates). A plain value, copied when items move.
class BarItem
{
public:
    BarItem(const QString &text, int selectedImage, int normalImage, bool renamable);

    // A tab the layout placed (hidden ones get an empty rectangle).
    bool isShown() const { return m_rect.width() > 2 && m_rect.isValid(); }

    const QString &getText() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    int getNormalImage() const { return m_normalImage; }
    void setNormalImage(int id) { m_normalImage = id; }
    int getSelectedImage() const { return m_selectedImage; }
    void setSelectedImage(int id) { m_selectedImage = id; }
    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    const QRect &getRect() const { return m_rect; }
    void setRect(const QRect &rect) { m_rect = rect; }
    const QRect &getTextRect() const { return m_textRect; }
    void setTextRect(const QRect &rect) { m_textRect = rect; }
    bool isRenamable() const { return m_renamable; }
    void setRenamable(bool renamable) { m_renamable = renamable; }

private:
    QString m_text;
    int m_normalImage;
    int m_selectedImage;
    int m_id = 0;
    QRect m_rect = QRect(0, 0, 1, 1);
    QRect m_textRect;
    bool m_renamable;
};

} // namespace index
} // namespace canvas
