/*
 * Keeps a pixmap of what lies behind the edit and paints it before QLineEdit draws the text. The
 * pixmap is rebuilt on a resize, on slotSubWindowsMove() and when the screen density changes:
 * first the parent's background is copied in, then the receivers of sigWeakUpBk paint over it.
 */
#include "canvas/EditCanvas.h"

#include <QKeyEvent>
#include <QPainter>

#include "canvas/BufferPixmap.h"
#include "canvas/IGetBackDC.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"

namespace canvas {

namespace {

constexpr int kTextColor = 1;
constexpr int kPlaceholderColor = 14;

} // namespace

EditCanvas::EditCanvas(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    setFrame(false);
    // The canvas background shows through; the edit draws only its text,
    // in the skin's text colours, which are made to be read on it.
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, manager::ColorManager::instance().color(kTextColor));
    palette.setColor(QPalette::PlaceholderText, manager::ColorManager::instance().color(kPlaceholderColor));
    setPalette(palette);
    setAutoFillBackground(false);
}

void EditCanvas::grabBackground()
{
    m_background = newBufferPixmap(size(), true, paintRatio(this));
    if (auto *parentDC = dynamic_cast<IGetBackDC *>(parentWidget())) {
        const QPixmap *parentBackground = parentDC->getBackDC();
        if (parentBackground && !parentBackground->isNull())
            utils::drawPixmapPartAtOrigin(&m_background, *parentBackground, geometry());
    }
    // Receivers paint into m_background itself through the reference, so they have to be connected
    // directly and finish before emit returns.
    emit sigWeakUpBk(m_background, geometry());
    update();
}

void EditCanvas::slotSubWindowsMove()
{
    grabBackground();
}

void EditCanvas::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before QLineEdit::paintEvent() opens its own, since a
        // widget can have only one active painter at a time.
        QPainter painter(this);
        // On a screen of another density the background is taken again.
        if (!m_background.isNull() && m_background.devicePixelRatioF() != paintRatio(this))
            grabBackground();
        if (!m_background.isNull())
            painter.drawPixmap(0, 0, m_background);
    }
    QLineEdit::paintEvent(event);
}

void EditCanvas::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // The old pixmap has the old size, so it can't be reused here.
    grabBackground();
}

void EditCanvas::keyPressEvent(QKeyEvent *event)
{
    bool consumed = false;
    // The answer comes back through the reference, so the filter must run within emit; with no
    // receiver consumed stays false.
    emit sigPreKeyDown(static_cast<uint>(event->key()), event->text(), event->nativeModifiers(), consumed);
    if (!consumed)
        setFocus();
    QLineEdit::keyPressEvent(event);
}

} // namespace canvas
