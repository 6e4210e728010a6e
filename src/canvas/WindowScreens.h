#pragma once

#include <vector>

#include <QPointF>
#include <QRect>

class QScreen;
class QWidget;

namespace canvas {

// A screen as Qt places windows on it: its geometry in Qt's coordinates and
// its device-pixel ratio. Qt's coordinates on a screen scale about its
// top-left corner, the same point in device pixels; a window's are those of
// the screen it is on, so one logical point lies elsewhere for a window on
// another screen. Device pixels are one space for all of them.
struct ScreenPlace
{
    QRect geometry;
    qreal ratio = 1.0;
};

QPointF toDevicePixels(const QPointF &point, const ScreenPlace &screen);
// The pixel holding the point.
QPoint floorPoint(const QPointF &point);
QPointF fromDevicePixels(const QPointF &point, const ScreenPlace &screen);

// Qt gives the pointer's position on the screen in the coordinates of the
// screen under it, whichever window the event is for: in device pixels
// (in those of screens[fallback] where no screen holds it).
QPointF pointerToDevicePixels(const QPointF &pointer, const std::vector<ScreenPlace> &screens, int fallback);

// The screen (an index of screens) whose ratio Qt gives a top-level window on
// screens[current] that is asked to take rect: its own while that holds
// rect's centre, else the one that does (the window system then takes the
// same by the centre in device pixels), else the last that meets rect, else
// its own.
int screenTaking(const QRect &rect, const std::vector<ScreenPlace> &screens, int current);

// How far a window on screens[current] at window (its geometry) must move,
// in its present coordinates, for the pixel grip of a widget in it at
// hostOrigin to lie under the pointer at the device pixel pointer, its
// logical size kept. On each screen that place is the pointer's point there
// less grip; the window goes to the first screen (its own first, as Qt keeps
// it) that would take it there. Where none would (the window's centre would
// leave its own screen, and on the next the window, at that screen's ratio,
// would not reach it yet), it stays on its own, its centre on that screen's
// edge, until the pointer takes it across.
QPoint windowStep(const std::vector<ScreenPlace> &screens, int current, const QRect &window,
                  const QPoint &hostOrigin, const QPoint &grip, const QPointF &pointer);

// The screens of the desktop as Qt has them, in its order; current is set to
// the index of screen.
std::vector<ScreenPlace> screenPlaces(const QScreen &screen, int &current);

// A top-level window that goes to a screen of another ratio keeps its
// logical size, as it keeps its layout there: Qt keeps its device pixels
// when the window manager (or anything but the program) moves it across,
// which would halve it on a screen at twice the ratio and double it back.
// Not while maximised, full screen or minimised.
void keepSizeAcrossScreens(QWidget &window);

} // namespace canvas
