#pragma once

#include <QPixmap>
#include <QSize>

namespace canvas {

// A new pixmap for a canvas's buffer. Transparent: the format a pixmap
// filled with Qt::transparent has, already clear. Opaque: the format a new
// QPixmap has, black until painted. A buffer of a megabyte or more (a
// window's, a page's, a chart pane's) lives in whole 2 MB pages the kernel
// may back with huge pages: its first paint then costs a page fault per 2 MB
// instead of one per 4 KB, which is most of what a new window's first paint
// costs.
QPixmap newBufferPixmap(const QSize &size, bool transparent);

} // namespace canvas
