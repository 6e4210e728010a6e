#pragma once

#include <QString>

#include "canvas/panel/BaseIndicators.h"

namespace canvas {
namespace indicators {

// A row with an optional icon and a sub-menu marker, in the sector pick view.
class SectorIndicators : public BaseIndicators
{
    Q_OBJECT

public:
    SectorIndicators(const QString &text, bool hasSubMenu);

    virtual void setIcons(int iconImage, int iconBoxImage);
    // The pick view's name for it.
    void setImages(int iconImage, int iconBoxImage) { setIcons(iconImage, iconBoxImage); }

    QString text() const { return m_text; }
    bool isHovered() const { return m_hovered; }
    bool hasSubMenu() const { return m_hasSubMenu; }

    void drawContent() override;
    bool mouseHover(const QPoint &pos) override;

    struct Spacing
    {
        int boxLeft; // from the row's left edge
        int textGap; // between the box and the text
        int fontId; // -1: the row's own font
    };
    // Where the text starts: after the icon box when there is one.
    static int textLeft(const QRect &row, int iconBoxWidth, const Spacing &spacing);

protected:
    void paintRow(const Spacing &spacing);

private:
    QString m_text;
    bool m_hovered = false;
    int m_iconImage = -1;
    int m_iconBoxImage = -1;
    bool m_hasSubMenu;
};

} // namespace indicators
} // namespace canvas
