/*
 * Reads the text of a page's message into a title and a size: the text is cut at "&", each pair at
 * its first "=", and the size value goes on to parseWebSize. Nothing is reported as an error here;
 * an unusable size shows in the flags, and the caller decides.
 */
#include "canvas/popview/WebMessageText.h"

#include <QStringList>

namespace canvas {
namespace popview {

namespace {

QString withoutBlanks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            result.append(c);
    }
    return result;
}

} // namespace

bool parseWebSize(const QString &text, QSize &size)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    bool wideOk = false;
    bool highOk = false;
    const int width = parts.at(0).toInt(&wideOk);
    const int height = parts.at(1).toInt(&highOk);
    // A window of no area, or of a negative one, is a window nobody sees.
    if (!wideOk || !highOk || width <= 0 || height <= 0)
        return false;
    size = QSize(width, height);
    return true;
}

WebMessageFields parseWebMessageText(const QString &text)
{
    WebMessageFields fields;
    for (const QString &pair : text.split(QLatin1Char('&'))) {
        // Only the first "=" separates, so "title=a=b" gives the title "a=b", and a bare "title"
        // gives an empty one.
        const int equals = pair.indexOf(QLatin1Char('='));
        const QString key = withoutBlanks(equals < 0 ? pair : pair.left(equals));
        const QString value = equals < 0 ? QString() : withoutBlanks(pair.mid(equals + 1));
        if (key == QLatin1String("title")) {
            fields.hasTitle = true;
            fields.title = value;
        } else if (key == QLatin1String("size")) {
            fields.hasSize = true;
            fields.sizeValid = parseWebSize(value, fields.size);
            // After "size=400,300&size=x" the earlier 400 by 300 would otherwise stay beside a
            // false sizeValid.
            if (!fields.sizeValid)
                fields.size = QSize();
        }
    }
    return fields;
}

} // namespace popview
} // namespace canvas
