/*
 * Shows a record as a picture that drifts right and upwards over its anchor window until it
 * arrives at the right edge or leaves the area. setRecord picks the picture and starts a chain of
 * single-shot timers; each one draws random values for step, which moves the window and says
 * whether to go on. A click opens the notice page at the record's entry. The bubble must not take
 * focus or activation, which the constructor and setVisible see to.
 */
#include "canvas/popview/BubbleView.h"

#include <cmath>
#include <ctime>

#include <QApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/popview/WebView.h"
#include "canvas/skin/ImageManager.h"
#include "kxlib/KxLogger.h"

namespace canvas {
namespace popview {

// Handed out in turn by setRecord, so successive bubbles climb along different curves.
const double BubbleView::kExponents[kExponentCount]
    = {0.1, 0.99, 0.78, 0.55, 0.3, 0.69, 0.88, 0.5, 0.6, 0.8, 0.45};

namespace {

using client2::kxlib::KxLogger;

int g_exponentCounter = 0;
unsigned g_seedCounter = 1;
int g_stepMs = BubbleView::kStepMs;

const QRect kBorder(0, 0, 1, 1);

} // namespace

BubbleView::BubbleView(QWidget *anchor, Qt::WindowFlags flags)
    : PopView(anchor, flags)
    , m_anchor(anchor)
    // Each bubble its own generator, so bubbles made in the same second
    // still drift apart.
    , m_random(unsigned(std::time(nullptr)) * g_seedCounter++)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setHasTitleBar(false);
    setMargins(0, 0, 0, 0);
    bodySkin().set(0, kBorder, 0);
    widgetCanvas()->setFocusPolicy(Qt::NoFocus);
    widgetCanvas()->setBackgroundImage(0, kBorder);
    widgetCanvas()->setDetached(true);

    m_button = button::createButton(-1, -1, -1);
    m_button->setStyle(0, button::Button::StyleArrowCursor);
    connect(m_button.get(), &button::Button::sigClicked, this, &BubbleView::slotClickLink);
    widgetCanvas()->canvas()->setContent(m_button);
}

BubbleView::~BubbleView() = default;

void BubbleView::setStepInterval(int ms)
{
    // Shared by all bubbles; one already moving takes it up when it schedules its next step.
    g_stepMs = ms;
}

void BubbleView::resetExponentCounter()
{
    g_exponentCounter = 0;
}

// An empty size tells the caller that there is no picture for the record; no move is scheduled
// then, though the exponent has been used up.
QSize BubbleView::setRecord(const Record &record)
{
    m_exponent = kExponents[g_exponentCounter++ % kExponentCount];
    m_record = record;
    m_imageId = 0;
    const auto type = record.find("type");
    if (type != record.end())
        m_imageId = manager::ImageManager::bubbleImageForType(std::atoi(type->second.c_str()));
    // The window takes the picture's logical size at every ratio.
    const QSize pictureSize = m_imageId >= 0 ? manager::ImageManager::instance().size(m_imageId) : QSize();
    if (pictureSize.isEmpty())
        return QSize();
    bodySkin().set(m_imageId, kBorder, 0);
    widgetCanvas()->setBackgroundImage(m_imageId, kBorder);
    // The first step comes from the event loop, so the start position can still be set after this
    // call returns.
    scheduleMove();
    const auto tip = record.find("tip");
    if (tip != record.end()) {
        const auto title = record.find("title");
        m_button->setTip(tip->second, title != record.end() ? title->second : std::string());
    }
    return pictureSize;
}

// Takes screen coordinates, as step compares them with the anchor's global rectangle. It records
// the position without moving the window.
void BubbleView::setStartPosition(const QPoint &position)
{
    m_shownPos = position;
    m_nextPos = position;
}

void BubbleView::scheduleMove()
{
    // With this as context, the timer does not fire into a bubble that has been deleted.
    QTimer::singleShot(g_stepMs, this, &BubbleView::slotBubbleMove);
}

void BubbleView::slotBubbleMove()
{
    if (m_closed)
        return;
    std::uniform_int_distribution<int> side(-1, 1);
    std::uniform_int_distribution<int> strength(0, 99);
    const int dx = side(m_random);
    if (step(dx, strength(m_random)))
        scheduleMove();
}

bool BubbleView::step(int dx, int strength)
{
    if (m_closed)
        return false;
    if (!m_anchor) {
        closeBubble();
        return false;
    }
    const QRect area(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const int distance = area.right() - m_shownPos.x();
    // At the right edge or past it the step cannot be computed: the bubble
    // has arrived.
    if (distance <= 0) {
        closeBubble();
        return false;
    }
    // A dx of -1 gives a factor of 0, so there is no rise; 0 gives 1 whatever the exponent, and 1
    // gives 2 to the exponent. With exponent 0.5 and strength 99 the last case makes f about 0.35.
    const double f = std::pow(double(dx + 1), m_exponent) * strength / 400.0;
    // The climb steepens as the right edge nears: for that f and a height of 800, a distance of
    // 100 gives 2 pixels and one of 10 gives 28. The fraction is cut off, so far from the edge
    // many steps do not rise.
    const int dy = int(double(area.height()) / distance * f);
    const int before = m_nextPos.x();
    m_nextPos += QPoint(dx, -dy);
    // A step to the left is taken back, so the bubble pauses instead of returning.
    if (m_nextPos.x() < m_shownPos.x())
        m_nextPos.setX(before);
    if (!QRect(m_nextPos, size()).intersects(area)) {
        closeBubble();
        return false;
    }
    m_shownPos = m_nextPos;
    move(m_shownPos);
    return true;
}

void BubbleView::closeBubble()
{
    // Set first, so that a step still waiting in the timer does nothing.
    m_closed = true;
    // Closing a pop-up that is no longer persistent releases it.
    slotForceClose(0);
}

void BubbleView::slotClickLink(int)
{
    WebView *notice = WebView::find(QStringLiteral("paopao"));
    // The page is looked up, not created; without it the click has no effect.
    if (!notice)
        return;
    notice->replace();
    notice->showAndRaise();
    // The id goes into a script: only a decimal number is passed on.
    const auto id = m_record.find("id");
    if (id == m_record.end() || id->second.empty()) {
        notice->evaluateLater(QStringLiteral("read_paopao()"));
        return;
    }
    // Eighteen digits stay below the largest 64-bit value, so toLongLong cannot overflow.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,18}$"));
    const QString text = QString::fromStdString(id->second);
    if (!number.match(text).hasMatch()) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Bubble: entry id is no number, not passed on");
        return;
    }
    notice->evaluateCallLater(QStringLiteral("read_paopao"), text.toLongLong());
}

void BubbleView::setVisible(bool visible)
{
    // The active window is noted before showing; the other lookups are tried in turn when Qt
    // reports none.
    QWidget *before = QApplication::activeWindow();
    if (!before)
        before = QApplication::activeModalWidget();
    if (!before)
        before = QApplication::focusWidget();
    if (!before)
        before = QApplication::activePopupWidget();
    const bool wasActive = before && before->isActiveWindow();
    PopView::setVisible(visible);
    // Should the platform activate it all the same, the user's window gets
    // the activation back.
    if (visible && before && wasActive && !qobject_cast<BubbleView *>(before) && !before->isActiveWindow())
        before->activateWindow();
}

void BubbleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Clear sets the pixels to full transparency; in the default mode a transparent fill would
    // leave the old ones in place.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(rect(), Qt::transparent);
}

} // namespace popview
} // namespace canvas
