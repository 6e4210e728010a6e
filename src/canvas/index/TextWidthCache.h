#pragma once

#include <vector>

#include <QFont>
#include <QHash>
#include <QString>

class QPainter;

namespace canvas {
namespace index {

// Text widths as the painter's font measures them, kept per font and
// resolution: a chart's labels measure the same names and mostly the same
// values paint after paint, and measuring shapes the text anew each time.
class TextWidthCache
{
public:
    // The width of text in the painter's font on its device.
    int width(const QPainter &painter, const QString &text);

    // Widths held for one font, for its fonts together; past these the
    // font's widths, or all of them, are dropped.
    static constexpr int kMaxWidths = 2048;
    static constexpr int kMaxFonts = 4;

private:
    struct Fonts
    {
        QFont font;
        int dpiX = 0;
        int dpiY = 0;
        QHash<QString, int> widths;
    };
    std::vector<Fonts> m_fonts;
};

} // namespace index
} // namespace canvas
