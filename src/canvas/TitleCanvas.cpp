/*
 * Draws the text lines of a title bar, places its window buttons, and turns clicks, drags and
 * double clicks into signals; it moves or resizes no window itself. Button data lives in vectors
 * parallel to the child list, so one index means the same button in all of them. applyScale
 * derives the sizes with which setGeometry places the buttons, and paint fits the text beside
 * them. Painting also records the title's rectangle and the shortened lines, which leftPress and
 * mouseHover read.
 */
#include "canvas/TitleCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "canvas/ReleasedCanvases.h"
#include "canvas/WindowScreens.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {

namespace {

constexpr int kMaximiseImage = 187;
constexpr int kDefaultLineColor = 1;

// Where the host is in its window's coordinates. Not mapToGlobal: past the
// edge of the window's screen it gives the point in the coordinates of the
// screen there.
QPoint hostOrigin(const QWidget &host)
{
    const QWidget *window = host.window();
    return window->geometry().topLeft() + host.mapTo(window, QPoint());
}

} // namespace

TitleCanvas::TitleCanvas()
    : m_titleRect(0, 0, 1, 1)
{
    m_actionImages[Minimise] = {185, 185, 185};
    m_actionImages[Maximise] = {187, 187, 187};
    m_actionImages[Restore] = {186, 186, 186};
    m_actionImages[Close] = {188, 188, 188};
    setFontId(kTitleFontId);
}

void TitleCanvas::setText(const QString &text, int colorId, int index, int flags)
{
    if (index < 0)
        return;
    if (static_cast<int>(m_lines.size()) <= index)
        m_lines.resize(static_cast<std::size_t>(index) + 1);
    m_lines[static_cast<std::size_t>(index)] = TitleLine {text, colorId, flags};
}

void TitleCanvas::setActionImages(int action, const std::vector<int> &images)
{
    m_actionImages[action] = images;
}

void TitleCanvas::setButtonImages(const button::ButtonPtr &button, int action)
{
    if (!button)
        return;
    // An action without at least three images of its own serves as the image number itself: 190
    // with no entry gives 190 for all three.
    std::vector<int> images {action, action, action};
    const auto found = m_actionImages.find(action);
    if (found != m_actionImages.end() && found->second.size() >= 3)
        images = found->second;
    manager::ButtonState state;
    state.set(images[0], images[1], images[2]);
    button->setStates(button::Button::StyleFactory, {state});
}

void TitleCanvas::addButton(const button::ButtonPtr &button, const QSize &baseSize, int fixedMark, int action)
{
    if (!button)
        return;
    addChild(button);
    // The id is the button's index in the parallel vectors, taken before they grow: 0 for the
    // first. slotClicked looks the action up by it.
    button->setId(static_cast<int>(m_buttonActions.size()));
    // Drops every earlier connection of the signal, so a button added again does not fire
    // slotClicked twice.
    disconnect(button.get(), &button::Button::sigClicked, nullptr, nullptr);
    connect(button.get(), &button::Button::sigClicked, this, &TitleCanvas::slotClicked);
    m_baseSizes.push_back(baseSize);
    m_buttonSizes.push_back(baseSize);
    m_fixedMarks.push_back(fixedMark);
    m_buttonActions.push_back(action);
}

void TitleCanvas::clearButtons()
{
    const std::vector<CanvasPtr> before = children();
    while (!children().empty())
        removeChild(children().back());
    // A handler below a modal window may run in a button (one opened it).
    releaseDropped(before);
    m_baseSizes.clear();
    m_buttonSizes.clear();
    m_fixedMarks.clear();
    m_buttonActions.clear();
}

QRect TitleCanvas::buttonsRect() const
{
    const QRect bar = geometry();
    if (children().empty())
        return QRect(bar.right(), bar.top(), 0, bar.height());
    return QRect(QPoint(children().back()->geometry().left(), bar.top()),
                 QPoint(children().front()->geometry().right(), bar.bottom()));
}

void TitleCanvas::setState(int state)
{
    // Minimise is not kept as a state: m_state goes on holding what was set before it.
    if (state == Minimise)
        return;
    m_state = state;
    updateButtons();
}

void TitleCanvas::changeState(int action)
{
    if (action < 0 || action > Close)
        return;
    if (action == Close) {
        emit sigWindowsChange(Close, this);
        return;
    }
    if (action == m_state)
        return;
    // The state is set before the signal, so a listener finds the new state in place. A minimise
    // leaves m_state alone, so a repeated one is announced again.
    setState(action);
    emit sigWindowsChange(action, this);
    repaint();
}

void TitleCanvas::toggleMaximized()
{
    if (m_state == Maximise)
        changeState(Restore);
    else if (m_state == Restore)
        changeState(Maximise);
}

void TitleCanvas::startDrag(const QPoint &pos)
{
    m_pressPos = pos;
    if (const QWidget *host = hostWidget()) {
        // The pixel of the host under the pointer, in the coordinates of the
        // window's screen, which the window's own place is in.
        const QWidget *window = host->window();
        QPointF pointer = screenPointer();
        if (const QScreen *screen = window->screen()) {
            int current = -1;
            const std::vector<ScreenPlace> screens = screenPlaces(*screen, current);
            const int own = screenTaking(window->geometry(), screens, current);
            pointer = fromDevicePixels(pointerToDevicePixels(pointer, screens, current),
                                       screens[static_cast<std::size_t>(own)]);
        }
        // Stays fixed for the whole drag: mouseMove hands this same pixel to windowStep, to be
        // brought back under the pointer.
        m_pressPixel = floorPoint(pointer) - hostOrigin(*host);
    }
    m_dragging = true;
}

void TitleCanvas::updateButtons()
{
    std::vector<std::size_t> following;
    for (std::size_t i = 0; i < m_fixedMarks.size(); ++i) {
        if (m_fixedMarks[i] == 0)
            following.push_back(i);
    }
    // Works only on exactly two buttons marked 0, in the order added; with any other number no
    // button changes. After one layout these are indexes 1 and 2: with m_state Maximise, 1 becomes
    // Restore and 2 is Minimise.
    if (following.size() != 2)
        return;
    int first = Maximise;
    int second = Minimise;
    if (m_state == Minimise)
        second = Restore;
    else if (m_state == Maximise)
        first = Restore;
    const int actions[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        const std::size_t index = following[static_cast<std::size_t>(k)];
        m_buttonActions[index] = actions[k];
        if (index < children().size())
            setButtonImages(std::dynamic_pointer_cast<button::Button>(children()[index]), actions[k]);
    }
}

void TitleCanvas::setGeometry(const QRect &rect)
{
    updateButtons();
    SimpleCanvas::setGeometry(rect);
    const double factor = manager::FontManager::instance().yFactor(fontId());
    // Half a gap is left at the right edge and a whole one between buttons. With spacing 10,
    // factor 1, buttons 20 wide and rect.right() 299, the first starts at 299 - 5 - 20 = 274 and
    // the second at 299 - 35 - 20 = 244.
    int offset = static_cast<int>(m_buttonSpacing * factor * 0.5);
    const int gap = static_cast<int>(m_buttonSpacing * factor);
    const std::vector<CanvasPtr> buttons = children();
    for (std::size_t i = 0; i < buttons.size() && i < m_buttonSizes.size(); ++i) {
        const QSize size = m_buttonSizes[i];
        const int top = static_cast<int>(rect.center().y() - size.height() * 0.5);
        buttons[i]->setGeometry(QRect(QPoint(rect.right() - offset - size.width(), top), size));
        offset += size.width() + gap;
    }
}

int TitleCanvas::getCursor(const QPoint &pos)
{
    return geometry().contains(pos) ? m_cursorShape : kNoCursor;
}

bool TitleCanvas::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (SimpleCanvas::mouseMove(buttons, pos) || !m_movable || !m_dragging || !(buttons & Qt::LeftButton))
        return false;
    const QWidget *host = hostWidget();
    if (!host) {
        // The distance is from the press point, which is not moved along: pressed at x 10,
        // positions 14 and then 16 give 4 and then 6.
        emit sigWindowsMove(pos.x() - m_pressPos.x(), pos.y() - m_pressPos.y());
        return geometry().contains(pos);
    }
    // The window goes where the pixel pressed lies under the pointer. An
    // event's position in the window is where the window system had the
    // window when it made the event, which trails the moves asked of it
    // while they are on their way: adding up those distances from the press
    // would carry the window past the pointer. Qt gives the pointer in the
    // coordinates of the screen under it and the window in those of the
    // screen it is on, which change with the screen: the pointer is taken
    // in device pixels.
    const QWidget *window = host->window();
    const QScreen *screen = window->screen();
    int current = -1;
    const std::vector<ScreenPlace> screens
        = screen ? screenPlaces(*screen, current) : std::vector<ScreenPlace>();
    const QPointF pointer = pointerToDevicePixels(screenPointer(), screens, current);
    const QPoint step
        = windowStep(screens, current, window->geometry(), hostOrigin(*host), m_pressPixel, pointer);
    emit sigWindowsMove(step.x(), step.y());
    return geometry().contains(pos);
}

bool TitleCanvas::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool taken = SimpleCanvas::leftPress(buttons, pos);
    // A press that a child takes, or one outside the bar, must clear a drag left from before, or
    // the next move would go on with it.
    if (taken || !geometry().contains(pos)) {
        m_dragging = false;
        return taken;
    }
    startDrag(pos);
    if (m_titleRect.contains(pos))
        emit sigTitle();
    return false;
}

bool TitleCanvas::leftRelease(Qt::MouseButtons buttons, const QPoint &pos)
{
    m_dragging = false;
    return SimpleCanvas::leftRelease(buttons, pos);
}

bool TitleCanvas::leftDoubleClick(Qt::MouseButtons, const QPoint &pos)
{
    if (!geometry().contains(pos))
        return false;
    toggleMaximized();
    return true;
}

bool TitleCanvas::leave()
{
    m_dragging = false;
    emit sigCloseTip();
    return SimpleCanvas::leave();
}

void TitleCanvas::applyScale()
{
    const double factor = manager::FontManager::instance().yFactor(fontId());
    for (std::size_t i = 0; i < m_baseSizes.size(); ++i) {
        // Scaled from the base sizes each time, so repeated calls do not add up: 24 at factor 1.25
        // is 30 on every call. setGeometry has to run afterwards for the buttons to take these
        // sizes.
        m_buttonSizes[i] = QSize(static_cast<int>(m_baseSizes[i].width() * factor),
                                 static_cast<int>(m_baseSizes[i].height() * factor));
    }
    SimpleCanvas::applyScale();
}

// Gives each line the space right of the full widths of the lines before it, then pushes it past
// any earlier line it would overlap and shortens it if what is left is too narrow. The result has
// one entry per line, in the same order, which drawLines relies on.
std::vector<TitleLinePlacement> placeTitleLines(const std::vector<TitleLine> &lines, const QRect &rect,
                                                const QFontMetrics &metrics, bool useLineFlags)
{
    const int gap = metrics.horizontalAdvance(QLatin1Char(' ')) * 2;
    std::vector<TitleLinePlacement> placed;
    QRect box = rect;
    for (const TitleLine &line : lines) {
        TitleLinePlacement place;
        place.box = box;
        place.flags = useLineFlags ? line.flags : (Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
        place.text = line.text;
        const QRect drawn = metrics.boundingRect(box, place.flags, line.text);
        int after = box.left();
        bool collides = false;
        for (const TitleLinePlacement &earlier : placed) {
            if (earlier.text.isEmpty())
                continue;
            const QRect taken = metrics.boundingRect(earlier.box, earlier.flags, earlier.text);
            if (taken.left() <= drawn.right() && drawn.left() <= taken.right()) {
                collides = true;
                after = std::max(after, taken.right() + 1 + gap);
            }
        }
        if (collides) {
            place.box.setLeft(after);
            place.flags = (place.flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
        }
        if (metrics.horizontalAdvance(place.text) > place.box.width()) {
            // A line pushed past the right edge has a negative width here, which is raised to 0.
            place.text = metrics.elidedText(line.text, Qt::ElideRight, std::max(0, place.box.width()));
            place.elided = true;
        }
        placed.push_back(place);
        // Advances by the full text from the unshifted start; where an earlier line was pushed
        // right, the overlap check keeps later lines off it.
        box.setLeft(box.left() + metrics.horizontalAdvance(line.text));
    }
    return placed;
}

int TitleCanvas::drawLines(QPainter &painter, QRect rect, bool useLineFlags)
{
    painter.setFont(manager::FontManager::instance().font(fontId()));
    const QFontMetrics metrics(painter.font(), painter.device());
    const std::vector<TitleLinePlacement> placed = placeTitleLines(m_lines, rect, metrics, useLineFlags);
    m_elidedLines.clear();
    int total = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const TitleLine &line = m_lines[i];
        painter.setPen(
            manager::ColorManager::instance().color(line.color == -1 ? kDefaultLineColor : line.color));
        if (!placed[i].text.isEmpty())
            painter.drawText(placed[i].box, placed[i].flags, placed[i].text);
        if (placed[i].elided)
            m_elidedLines.emplace_back(metrics.boundingRect(placed[i].box, placed[i].flags, placed[i].text),
                                       line.text);
        total += metrics.horizontalAdvance(line.text);
    }
    return total;
}

bool TitleCanvas::mouseHover(const QPoint &pos)
{
    for (const auto &line : m_elidedLines) {
        if (line.first.contains(pos)) {
            showTextTip(line.second);
            return false;
        }
    }
    emit sigCloseTip();
    return SimpleCanvas::mouseHover(pos);
}

void TitleCanvas::paint()
{
    if (!geometry().isValid())
        return;
    SimpleCanvas::paint();
    QPixmap *device = paintDevice();
    if (!device || device->isNull())
        return;
    QPainter painter(device);
    if (!painter.isActive())
        return;
    QRect textRect = geometry().adjusted(0, 2, 0, 0);
    // The last child is the leftmost button; with its left at 244 the text ends at 241, two pixels
    // clear of it.
    if (!children().empty())
        textRect.setRight(children().back()->geometry().left() - 3);
    const int width = drawLines(painter, textRect, true);
    QRect title = textRect;
    // Centres a box as wide as all the text: 100 in a textRect of 0..299 gives 100..199, the area
    // where leftPress emits sigTitle.
    title.setWidth(width);
    title.moveCenter(textRect.center());
    m_titleRect = title;
}

// Adds the buttons from right to left: Close, marked 1 so that updateButtons leaves it alone, then
// the two whose actions follow m_state. Call clearButtons before a second run: four buttons marked
// 0 would stop updateButtons from changing any.
void TitleCanvas::layout()
{
    const QSize base = manager::ImageManager::instance().size(kMaximiseImage);
    const std::pair<int, int> buttons[] = {{1, Close}, {0, Maximise}, {0, Minimise}};
    for (const auto &entry : buttons) {
        auto windowButton = std::make_shared<button::Button>(0);
        windowButton->setImageBorder(0, 0, 0, 0);
        addButton(windowButton, base, entry.first, entry.second);
        setButtonImages(windowButton, entry.second);
    }
    updateButtons();
}

void TitleCanvas::slotClicked(int index)
{
    if (index < 0 || index >= static_cast<int>(m_buttonActions.size()))
        return;
    // Copied before changeState, which may rewrite this slot: a click on Maximise turns it into
    // Restore, yet sigClicked must report Maximise.
    const int action = m_buttonActions[static_cast<std::size_t>(index)];
    changeState(action);
    emit sigClicked(action);
}

} // namespace canvas
