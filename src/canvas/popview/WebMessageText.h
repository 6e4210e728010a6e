#pragma once

#include <QSize>
#include <QString>

// The text a page hands the client with its message code 1: pairs joined by
// "&", each a key and a value joined by "=", blanks removed from both, as in
// "title=A&size=400,300".
namespace canvas {
namespace popview {

struct WebMessageFields
{
    bool hasTitle = false;
    QString title;
    // A "size" key was given; sizeValid when its value was two positive
    // integers joined by ",".
    bool hasSize = false;
    bool sizeValid = false;
    QSize size;
};

// Keys other than "title" and "size" are ignored; a key given twice keeps
// its last value.
WebMessageFields parseWebMessageText(const QString &text);

// "w,h" as a size: both parts whole positive decimal numbers; false
// otherwise.
bool parseWebSize(const QString &text, QSize &size);

} // namespace popview
} // namespace canvas
