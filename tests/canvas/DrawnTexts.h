#pragma once

#include <string>
#include <vector>

#include <QRectF>
#include <QString>

class QPaintDevice;

namespace kxtest {

// One text as a canvas drew it, in the coordinates of the device painted
// into (a host's back buffer: the window's own pixels).
struct DrawnText
{
    const QPaintDevice *device = nullptr;
    QString text;
    // The box the text was laid out in; a point's text has none.
    QRectF box;
    // Where its glyphs land, cut as the painter cut them.
    QRectF ink;
    // The glyphs the text would have had, uncut.
    QRectF wholeInk;
    // What its box and, across only, the painter's clip leave of it: rows
    // scrolled half out of a list's view are cut by design.
    QRectF readInk;
    int flags = 0;

    // Every glyph shown: nothing cut by its box, nor across by the
    // painter's clip.
    bool isWhole() const;
    std::string describe() const;
};

// Records every text that the code under test draws through QPainter while
// an instance lives (one at a time). QPainter's text calls of the code
// outside Qt reach the replacements in DrawnTexts.cpp first, which note the
// text and call Qt's own: the test needs no hook in the canvases.
class DrawnTexts
{
public:
    DrawnTexts();
    ~DrawnTexts();
    DrawnTexts(const DrawnTexts &) = delete;
    DrawnTexts &operator=(const DrawnTexts &) = delete;

    void clear() { m_texts.clear(); }
    // The texts drawn into the device since the last clear, each text at one
    // place once (a canvas painted twice draws its texts twice).
    std::vector<DrawnText> on(const QPaintDevice *device) const;
    const std::vector<DrawnText> &all() const { return m_texts; }

    void add(DrawnText text) { m_texts.push_back(std::move(text)); }
    static DrawnTexts *active();

private:
    std::vector<DrawnText> m_texts;
};

// The pairs of texts whose glyphs overlap (by more than a hair), described.
std::vector<std::string> overlappingTexts(const std::vector<DrawnText> &texts);
// The texts shown cut, described.
std::vector<std::string> cutTexts(const std::vector<DrawnText> &texts);

} // namespace kxtest
