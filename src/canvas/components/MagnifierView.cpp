/*
 * Draws an enlarged cut of a captured picture with a caption strip. The owner calls setSource(),
 * then update() for each new point, which replaces m_sample and m_lastPoint; paint() works from
 * the sample kept there. Without a source update() leaves the former sample in place, and without
 * a sample paint() stops after erasing the background.
 */
#include "canvas/components/MagnifierView.h"

#include <QPainter>
#include <QWidget>

#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace components {

namespace {

constexpr int kFontId = 15;
constexpr double kOpacity = 0.618;

} // namespace

MagnifierView::MagnifierView()
{
    setVisible(true);
}

MagnifierView::~MagnifierView() = default;

void MagnifierView::setSource(const std::shared_ptr<QPixmap> &source)
{
    m_source = source;
}

void MagnifierView::update(const QPoint &point)
{
    if (!m_source)
        return;
    QRect r(QPoint(0, 0), sampleSize());
    r.moveCenter(point);
    // At the screen's resolution: enlarged, every pixel of the screen shows.
    m_sample = utils::screenPart(*m_source, r);
    m_lastPoint = point;
}

QString MagnifierView::colourText() const
{
    if (m_sample.isNull())
        return QString();
    // Width and height count the pixmap's own pixels, so a sample of 80 x 80 from a denser screen
    // is read at (40, 40).
    const QColor colour = m_sample.toImage().pixelColor(m_sample.width() / 2, m_sample.height() / 2);
    return QString::asprintf("RGB(%d,%d,%d)", colour.red(), colour.green(), colour.blue());
}

void MagnifierView::paint()
{
    const QRect g = geometry();
    eraseBackground(g);
    QPixmap *device = paintDevice();
    if (!device || device->isNull() || m_sample.isNull())
        return;
    QPainter painter(device);
    painter.setFont(manager::FontManager::instance().font(kFontId));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setOpacity(kOpacity);
    painter.drawPixmap(g.adjusted(0, 0, 0, -textHeight()), m_sample);

    painter.setPen(QPen(Qt::darkGray, 3));
    const int centreX = g.center().x();
    painter.drawLine(centreX, g.top(), centreX, g.bottom() - textHeight() + 1);
    // Half the text height above the view's centre: for rows 0 to 169 that is 84 - 25 = 59, the
    // middle of the picture's rows 0 to 119.
    const int middleY = static_cast<int>(g.center().y() - textHeight() / 2.0);
    painter.drawLine(g.left(), middleY, g.right() + 1, middleY);

    QRect strip = g;
    strip.setTop(g.bottom() - textHeight() - 1);
    if (m_source && hostWidget()) {
        // The strip shows the screen that lies behind it.
        const QSize size(g.width(), strip.height());
        const QPoint global = hostWidget()->mapToGlobal(strip.topLeft());
        utils::drawScreenPart(painter, QRect(strip.topLeft(), size), *m_source, QRect(global, size));
    }

    const QString text = colourText();
    painter.setPen(manager::ColorManager::instance().color(1));
    strip.setHeight(strip.height() / 2);
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.drawText(strip, flags, text);
    // The strip is 52 high, so each line gets a box of 26 and the second starts 21 below the
    // first, overlapping it by 5.
    strip.translate(0, strip.height() - 5);
    painter.drawText(strip, flags, QStringLiteral("KX50截图工具"));
}

} // namespace components
} // namespace canvas
