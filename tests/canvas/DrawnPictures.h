#pragma once

#include <vector>

#include <QRectF>
#include <QtGlobal>

namespace kxtest {

// One pixmap or image as the code under test drew it: which picture (its
// cache key), where in the pixels of the device it was drawn into and which
// part of the picture's own pixels, with the ratios of both.
struct DrawnPicture
{
    qint64 key = 0;
    qreal deviceRatio = 1;
    // The device's pixels; at its place only (of the picture's size) for a
    // picture drawn at a point.
    QRectF target;
    bool atPoint = false;
    QRectF source;
    qreal pictureRatio = 1;
};

// Records every pixmap and image that the code under test draws through
// QPainter while an instance lives (one at a time), as DrawnTexts does for
// texts: the replacements of QPainter's calls in DrawnPictures.cpp note them
// and call Qt's own.
class DrawnPictures
{
public:
    DrawnPictures();
    ~DrawnPictures();
    DrawnPictures(const DrawnPictures &) = delete;
    DrawnPictures &operator=(const DrawnPictures &) = delete;

    const std::vector<DrawnPicture> &all() const { return m_pictures; }
    void add(const DrawnPicture &picture) { m_pictures.push_back(picture); }
    static DrawnPictures *active();

private:
    std::vector<DrawnPicture> m_pictures;
};

} // namespace kxtest
