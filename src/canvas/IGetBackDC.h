#pragma once

class QPixmap;

// A widget whose background pixmap the widgets embedded in it copy under
// themselves: the canvas host, the pop-up base and the main window.
class IGetBackDC
{
public:
    virtual ~IGetBackDC() = default;
    virtual QPixmap *getBackDC() = 0;
};
