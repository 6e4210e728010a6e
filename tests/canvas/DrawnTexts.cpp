#include "DrawnTexts.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextOption>

namespace kxtest {

namespace {

DrawnTexts *g_active = nullptr;

// Glyphs that overlap by less than this (pixels, each way) only touch:
// antialiased edges of neighbours.
constexpr double kHair = 1.0;

template<typename Function> Function next(const char *name)
{
    void *found = dlsym(RTLD_NEXT, name);
    if (!found) {
        std::fprintf(stderr, "DrawnTexts: %s not found\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

QString rectText(const QRectF &rect)
{
    return QString("(%1,%2 %3x%4)")
        .arg(rect.x(), 0, 'f', 1)
        .arg(rect.y(), 0, 'f', 1)
        .arg(rect.width(), 0, 'f', 1)
        .arg(rect.height(), 0, 'f', 1);
}

bool singleLine(const QString &text, int flags)
{
    return !text.contains(QLatin1Char('\n')) && !(flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere));
}

// Notes a text laid out in a box (a null box: at a baseline point) as the
// painter is about to draw it.
void record(QPainter *painter, const QRectF &box, const QPointF &baseline, int flags, const QString &text)
{
    if (!g_active || text.trimmed().isEmpty() || !painter->isActive())
        return;
    // Across, a text takes its advance (glyph outlines of a bold face made
    // from a regular one reach past it, but Qt lays texts out and cuts them
    // by advances); up and down, what its glyphs cover.
    const QFontMetricsF metrics(painter->font(), painter->device());
    const QRectF glyphs = metrics.tightBoundingRect(text);
    QRectF ink;
    if (box.isNull()) {
        ink = QRectF(baseline.x(), baseline.y() + glyphs.top(), metrics.horizontalAdvance(text), glyphs.height());
    } else {
        const QRectF laidOut = metrics.boundingRect(box, flags, text);
        ink = singleLine(text, flags) ? QRectF(laidOut.left(), laidOut.top() + metrics.ascent() + glyphs.top(),
                                               laidOut.width(), glyphs.height())
                                      : laidOut;
    }
    // Its own box cuts it every way; the painter's clip (a list's rows
    // scrolled under its edge) only across.
    QRectF shown = ink;
    if (!box.isNull() && !(flags & Qt::TextDontClip))
        shown &= box;
    QRectF fullHeight = shown;
    if (painter->hasClipping()) {
        shown &= painter->clipBoundingRect();
        const QRectF clip = painter->clipBoundingRect();
        fullHeight &= QRectF(clip.left(), fullHeight.top(), clip.width(), fullHeight.height());
    }
    // Wholly outside what is painted: not shown at all, nothing to read.
    if (shown.isEmpty())
        return;
    const QTransform toDevice = painter->deviceTransform();
    DrawnText drawn;
    drawn.device = painter->device();
    drawn.text = text;
    drawn.box = box.isNull() ? QRectF() : toDevice.mapRect(box);
    drawn.ink = toDevice.mapRect(shown);
    drawn.wholeInk = toDevice.mapRect(ink);
    drawn.readInk = toDevice.mapRect(fullHeight);
    drawn.flags = flags;
    g_active->add(drawn);
}

} // namespace

bool DrawnText::isWhole() const
{
    if (wholeInk.isEmpty())
        return true;
    const QRectF cut = wholeInk & readInk;
    return cut.width() >= wholeInk.width() - kHair && cut.height() >= wholeInk.height() - kHair;
}

std::string DrawnText::describe() const
{
    return ("\"" + text + "\" ink " + rectText(ink) + (box.isNull() ? QString() : " box " + rectText(box))
            + (isWhole() ? QString() : " whole " + rectText(wholeInk)))
        .toStdString();
}

DrawnTexts::DrawnTexts()
{
    g_active = this;
}

DrawnTexts::~DrawnTexts()
{
    if (g_active == this)
        g_active = nullptr;
}

DrawnTexts *DrawnTexts::active()
{
    return g_active;
}

std::vector<DrawnText> DrawnTexts::on(const QPaintDevice *device) const
{
    std::vector<DrawnText> texts;
    for (const DrawnText &text : m_texts) {
        if (text.device != device)
            continue;
        const bool repeated = std::any_of(texts.begin(), texts.end(), [&](const DrawnText &seen) {
            return seen.text == text.text && seen.ink == text.ink;
        });
        if (!repeated)
            texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> overlappingTexts(const std::vector<DrawnText> &texts)
{
    std::vector<std::string> found;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const QRectF both = texts[i].ink & texts[j].ink;
            if (both.width() > kHair && both.height() > kHair)
                found.push_back(texts[i].describe() + " over " + texts[j].describe());
        }
    }
    return found;
}

std::vector<std::string> cutTexts(const std::vector<DrawnText> &texts)
{
    std::vector<std::string> found;
    for (const DrawnText &text : texts) {
        if (!text.isWhole())
            found.push_back(text.describe());
    }
    return found;
}

} // namespace kxtest

// QPainter's text calls, replaced for the callers outside Qt. Each notes
// the text and calls the next definition, Qt's own.
#define KX_INTERPOSE extern "C" __attribute__((visibility("default")))
#define KX_NEXT(type, name) static const auto real = kxtest::next<type>(name)

KX_INTERPOSE void _ZN8QPainter8drawTextERK7QPointFRK7QString(QPainter *self, const QPointF &point,
                                                            const QString &text)
{
    KX_NEXT(void (*)(QPainter *, const QPointF &, const QString &), "_ZN8QPainter8drawTextERK7QPointFRK7QString");
    kxtest::record(self, QRectF(), point, 0, text);
    real(self, point, text);
}

KX_INTERPOSE void _ZN8QPainter8drawTextERK5QRectiRK7QStringPS0_(QPainter *self, const QRect &box, int flags,
                                                               const QString &text, QRect *bounds)
{
    KX_NEXT(void (*)(QPainter *, const QRect &, int, const QString &, QRect *),
            "_ZN8QPainter8drawTextERK5QRectiRK7QStringPS0_");
    kxtest::record(self, QRectF(box), QPointF(), flags, text);
    real(self, box, flags, text, bounds);
}

KX_INTERPOSE void _ZN8QPainter8drawTextERK6QRectFiRK7QStringPS0_(QPainter *self, const QRectF &box, int flags,
                                                                const QString &text, QRectF *bounds)
{
    KX_NEXT(void (*)(QPainter *, const QRectF &, int, const QString &, QRectF *),
            "_ZN8QPainter8drawTextERK6QRectFiRK7QStringPS0_");
    kxtest::record(self, box, QPointF(), flags, text);
    real(self, box, flags, text, bounds);
}

KX_INTERPOSE void _ZN8QPainter8drawTextERK6QRectFRK7QStringRK11QTextOption(QPainter *self, const QRectF &box,
                                                                          const QString &text,
                                                                          const QTextOption &option)
{
    KX_NEXT(void (*)(QPainter *, const QRectF &, const QString &, const QTextOption &),
            "_ZN8QPainter8drawTextERK6QRectFRK7QStringRK11QTextOption");
    int flags = int(option.alignment());
    if (option.wrapMode() != QTextOption::NoWrap)
        flags |= Qt::TextWordWrap;
    kxtest::record(self, box, QPointF(), flags, text);
    real(self, box, text, option);
}
