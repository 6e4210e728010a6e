/*
 * Implements a clickable canvas whose picture follows the pointer, with functions that build its
 * usual variants. Pointer events change the mode of the current image state and request a repaint;
 * paint() then takes the image for that mode and finishes with the border and, when disabled, a
 * veil. The current index is either -1 or valid for the state list, which setStates() and
 * setState() both maintain. A state in pressed mode ignores hover and leave, so an owner can keep
 * a button marked.
 */
#include "canvas/button/Button.h"

#include <QCursor>
#include <QPainter>

#include "canvas/BufferPixmap.h"
#include "canvas/popview/TipView.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace button {

namespace {

const QColor kDisabledVeil(128, 128, 128, 168);
constexpr int kLayerBorder = 6;
constexpr int kTipOffsetY = 16;

} // namespace

Button::Button(int id)
    : m_id(id)
    , m_imageBorder(utils::rectFromEdges(4, 4, 4, 4))
{
}

void Button::setText(const QString &text, bool redraw)
{
    m_text = text;
    if (redraw)
        update();
}

void Button::setImageBorder(int left, int top, int right, int bottom)
{
    m_imageBorder = utils::rectFromEdges(left, top, right, bottom);
}

// An index that still fits is kept: 1 stays 1 in a new list of two, but becomes 0 in a list of
// one. An empty list sets -1. The whole style is replaced, including bits added through
// setStyle(), and no repaint is requested.
int Button::setStates(int style, const std::vector<manager::ButtonState> &states)
{
    const int old = m_style;
    m_style = style;
    m_states = states;
    if (!m_states.empty()) {
        if (m_current < 0 || m_current >= static_cast<int>(m_states.size()))
            m_current = 0;
    } else {
        m_current = -1;
    }
    return old;
}

// Clearing comes first, so a bit named in both arguments ends up set. Style 40 with 32 cleared and
// 64 set becomes 72.
void Button::setStyle(int clearBits, int setBits)
{
    m_style = (m_style & ~clearBits) | setBits;
}

void Button::setState(int index, bool redraw)
{
    // -1 is accepted and means no state. Other indexes out of range leave the current one alone,
    // though a requested redraw still takes place.
    if (index >= -1 && index < static_cast<int>(m_states.size()))
        m_current = index;
    if (redraw)
        update();
}

void Button::setChecked(bool checked, bool redraw)
{
    if (m_states.empty() || checked == isChecked())
        return;
    setState(checked ? 1 : 0, redraw);
}

bool Button::isChecked() const
{
    // A button with any other number of states counts as unchecked.
    return m_states.size() == 2 && m_current == 1;
}

void Button::setCheckStates(int checkedImage, int uncheckedImage)
{
    manager::ButtonState unchecked;
    unchecked.set(uncheckedImage, uncheckedImage, uncheckedImage);
    manager::ButtonState checked;
    checked.set(checkedImage, checkedImage, checkedImage);
    setStates(StyleFactory | StyleImageText | StyleTwoLayers, {unchecked, checked});
}

void Button::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    update();
}

bool Button::setFirstStateMode(int mode)
{
    return !m_states.empty() && m_states.front().setMode(mode);
}

int Button::stateMode() const
{
    if (m_current < 0 || m_current >= static_cast<int>(m_states.size()))
        return ModeNormal;
    return m_states[static_cast<std::size_t>(m_current)].mode();
}

void Button::setPixmap(const QPixmap &pixmap)
{
    // Once set, this picture wins over the state images in currentPixmap(); the two-layer style
    // doesn't go through that method and keeps its own images.
    m_customPixmap = std::make_shared<QPixmap>(pixmap);
}

void Button::setTip(const std::string &tip, const std::string &title)
{
    m_tip = QString::fromStdString(tip);
    m_tipTitle = QString::fromStdString(title);
}

// The pointer leads into m_states, so it must not be kept across setStates().
manager::ButtonState *Button::currentButtonState()
{
    if (m_current < 0 || m_current >= static_cast<int>(m_states.size()))
        return nullptr;
    return &m_states[static_cast<std::size_t>(m_current)];
}

bool Button::updateHoverState(const QPoint &pos)
{
    manager::ButtonState *state = currentButtonState();
    if (!state || state->mode() == ModePressed)
        return false;
    // In a button 20 pixels wide starting at x = 0, hover covers x from 1 to 18. leftPress() tests
    // the full rectangle, so the outermost pixels still click.
    const bool inside = geometry().adjusted(1, 1, -1, -1).contains(pos);
    return state->setMode(inside ? ModeHover : ModeNormal);
}

void Button::setGeometry(const QRect &rect)
{
    // Generated images are drawn for the old size and cached by image id alone, so they must go
    // when the rectangle changes.
    m_scaledImages.clear();
    SimpleCanvas::setGeometry(rect);
}

int Button::getCursor(const QPoint &pos)
{
    if (geometry().contains(pos) && m_enabled)
        return testStyle(StyleArrowCursor) ? Qt::ArrowCursor : Qt::PointingHandCursor;
    return kNoCursor;
}

bool Button::mouseMove(Qt::MouseButtons, const QPoint &pos)
{
    // Acts only when the mode changes, so sigMoveState comes once on entering, not on each move
    // inside.
    if (m_enabled && updateHoverState(pos)) {
        if (stateMode() == ModeHover)
            emit sigMoveState(0);
        update();
    }
    // Overlapping canvases keep receiving moves.
    return false;
}

bool Button::mouseHover(const QPoint &pos)
{
    if (!geometry().contains(pos) || m_tip.isEmpty()) {
        emit sigCloseTip();
        return false;
    }
    popview::TipView *tip = showTip();
    if (!tip)
        return false;
    const QString title = m_tipTitle.isEmpty() ? tr("提示!") : m_tipTitle;
    // setTip() yields the size needed to place the tip. It is centred below the cursor in screen
    // coordinates: with the cursor at (500, 300) and a tip 120 wide, the corner is at (440, 316).
    const QSize size = tip->setTip(title, m_tip);
    const QPoint cursor = QCursor::pos();
    tip->showAt(QRect(QPoint(cursor.x() - size.width() / 2, cursor.y() + kTipOffsetY), size));
    tip->showAndRaise();
    return false;
}

bool Button::leftPress(Qt::MouseButtons, const QPoint &pos)
{
    // Refreshes the look even if no move came before the press, and before the test for a disabled
    // button.
    if (updateHoverState(pos))
        repaint();
    if (!m_enabled || !geometry().contains(pos))
        return false;
    update();
    // Emitted last, after the repaint request, because a slot may run a dialog before it returns.
    emit sigClicked(m_id);
    return true;
}

bool Button::leave()
{
    bool changed = false;
    if (manager::ButtonState *state = currentButtonState()) {
        // The pressed mode stays, so a marked button keeps its look when the pointer goes; the tip
        // is closed either way.
        if (state->mode() != ModePressed) {
            changed = state->setMode(ModeNormal);
            if (changed)
                update();
        }
    }
    emit sigCloseTip();
    return changed;
}

void Button::update()
{
    // The redraw options of the setters and the pointer events go through here, so this one style
    // bit silences them together.
    if (testStyle(StyleNoUpdate))
        return;
    SimpleCanvas::update();
}

void Button::slotTxtChange(QString text)
{
    setText(text, true);
}

// The result belongs to this button's cache or to the image manager, and callers must not delete
// it. A generated one lasts until the geometry changes or the ratio calls for a new one.
const QPixmap *Button::pixmapOf(int imageId)
{
    // At the ratio of the host it paints on; again at another one when the
    // host moves to a screen of another density.
    const qreal ratio = paintRatio(hostWidget());
    if (testStyle(StyleGenerated)) {
        auto found = m_scaledImages.find(imageId);
        // An image cached at ratio 1 is redrawn in place when the host now paints at 2; the map
        // still holds one entry per image id.
        if (found != m_scaledImages.end() && found->second.devicePixelRatioF() != ratio)
            found->second = manager::ImageManager::instance().framePixmap(imageId, geometry(), ratio);
        if (found == m_scaledImages.end())
            found = m_scaledImages
                        .emplace(imageId,
                                 manager::ImageManager::instance().framePixmap(imageId, geometry(), ratio))
                        .first;
        return &found->second;
    }
    const QPixmap *pixmap = manager::ImageManager::instance().pixmap(imageId, ratio);
    return pixmap && !pixmap->isNull() ? pixmap : nullptr;
}

const QPixmap *Button::currentPixmap()
{
    if (m_customPixmap)
        return m_customPixmap.get();
    const manager::ButtonState *state = currentButtonState();
    if (!state)
        return nullptr;
    return pixmapOf(state->image());
}

// On false the painter was never started, so the caller has to return without drawing or calling
// finishPaint().
bool Button::beginPaint(QPainter &painter, bool withText)
{
    QPixmap *device = paintDevice();
    if (!device || device->isNull())
        return false;
    painter.begin(device);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (withText)
        painter.setFont(manager::FontManager::instance().font(fontId()));
    painter.setClipRect(geometry());
    return true;
}

void Button::finishPaint(QPainter &painter)
{
    painter.save();
    painter.setPen(manager::ColorManager::instance().color(0));
    utils::drawBorderLines(painter, geometry(), border());
    painter.restore();
    // Comes after everything else so that the veil also dims text and border. Its alpha of 168 out
    // of 255 lets about a third show through.
    if (!m_enabled)
        painter.fillRect(geometry(), kDisabledVeil);
}

void Button::paintTwoLayers(QPainter &painter)
{
    if (m_states.size() >= 2 && m_current >= 0 && m_current < 2) {
        // Both layers show the same hover or pressed look.
        const int mode = m_states[static_cast<std::size_t>(m_current)].mode();
        // 1 - m_current is the other of the two layers. Pointer events change only the current
        // state, so without this copy the other layer would keep an outdated look.
        m_states[static_cast<std::size_t>(1 - m_current)].setMode(mode);
    }
    const QRect rect = geometry();
    const QRect layerBorder = utils::rectFromEdges(kLayerBorder, kLayerBorder, kLayerBorder, kLayerBorder);
    if (!m_states.empty()) {
        if (const QPixmap *back = pixmapOf(m_states[0].image()))
            utils::drawNinePatchImage(painter, back->toImage(), rect, layerBorder, false);
    }
    if (m_states.size() >= 2) {
        if (const QPixmap *front = pixmapOf(m_states[1].image())) {
            // A front image that fits is centred at its own size: 16 x 16 in a 40 x 24 button
            // starts 12 from the left and 4 from the top. Otherwise it is fitted to the rectangle
            // with its 6 pixel borders kept.
            if (utils::sizeCovers(rect.size(), bufferRect(*front).size())) {
                QRect centred = bufferRect(*front);
                centred.moveCenter(rect.center());
                painter.drawPixmap(centred.topLeft(), *front);
            } else {
                utils::drawNinePatchImage(painter, front->toImage(), rect, layerBorder, false);
            }
        }
    }
}

void Button::paint()
{
    if (!geometry().isValid())
        return;
    // A centred or partly transparent image doesn't cover the whole rectangle, so the previous
    // look has to be erased first.
    eraseBackground(geometry());
    QPainter painter;
    if (!beginPaint(painter, !m_text.isEmpty()))
        return;
    const QRect rect = geometry();
    const QColor textColor = manager::ColorManager::instance().color(m_textColor);
    // The order of the branches decides what is seen: two layers first, then a custom picture
    // filling the rectangle, then the state image, and text alone when there is no picture.
    if (testStyle(StyleTwoLayers)) {
        paintTwoLayers(painter);
    } else if (const QPixmap *pixmap = currentPixmap()) {
        if (m_customPixmap) {
            painter.drawPixmap(rect, *pixmap);
        } else if (m_text.isEmpty() || testStyle(StyleImageText)) {
            if (!utils::sizeCovers(rect.size(), bufferRect(*pixmap).size()) || m_stretch) {
                utils::drawNinePatchImage(painter, pixmap->toImage(), rect, m_imageBorder, false);
            } else {
                QRect centred = bufferRect(*pixmap);
                centred.moveCenter(rect.center());
                painter.drawPixmap(centred.topLeft(), *pixmap);
            }
            // Text over an image always uses the default flags; setTextFlags() takes effect only
            // in the branch without a picture.
            if (testStyle(StyleImageText) && !m_text.isEmpty()) {
                painter.setPen(textColor);
                painter.drawText(rect, kDefaultTextFlags, m_text);
            }
        } else {
            painter.drawPixmap(rect.topLeft(), *pixmap);
        }
    } else if (!m_text.isEmpty()) {
        painter.setPen(textColor);
        painter.drawText(rect, m_textFlags, m_text);
    }
    finishPaint(painter);
}

namespace {

// Fills gaps from the pressed image: (5, -1, 7) shows 5 when pressed, 5 on hover and 7 normally.
manager::ButtonState makeState(int pressed, int hover, int normal)
{
    manager::ButtonState state;
    state.set(pressed, hover == -1 ? pressed : hover, normal == -1 ? pressed : normal);
    return state;
}

} // namespace

ButtonPtr createButton(int pressed, int hover, int normal)
{
    auto button = std::make_shared<Button>(0);
    // Returns before any state is set, so paint() finds no image and draws just the text, if there
    // is one.
    if (pressed == -1 && hover == -1 && normal == -1)
        return button;
    button->setStates(Button::StyleFactory | Button::StyleImageText, {makeState(pressed, hover, normal)});
    return button;
}

// The first triple becomes the background and the second is drawn over it, both visible at once
// whichever state is current.
ButtonPtr createToggleButton(int pressed1, int hover1, int normal1, int pressed2, int hover2, int normal2)
{
    auto button = std::make_shared<Button>(0);
    button->setStates(Button::StyleFactory | Button::StyleImageText | Button::StyleTwoLayers,
                      {makeState(pressed1, hover1, normal1), makeState(pressed2, hover2, normal2)});
    return button;
}

// Lacks the two-layer style, so only the current state's image is drawn: setChecked() switches
// between a and b, and hovering changes nothing visible.
ButtonPtr createCheckButton(int a, int b)
{
    auto button = std::make_shared<Button>(0);
    button->setStates(Button::StyleFactory | Button::StyleImageText,
                      {makeState(a, a, a), makeState(b, b, b)});
    return button;
}

} // namespace button
} // namespace canvas
