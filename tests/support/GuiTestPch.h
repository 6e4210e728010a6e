// What the widget test programs include besides the common headers, parsed
// once for all of them (kx_add_test GUI reuses the precompiled form).
#pragma once

#include "support/TestPch.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSignalSpy>
#include <QWidget>
