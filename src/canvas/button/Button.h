#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPixmap>
#include <QString>

#include "canvas/SimpleCanvas.h"
#include "canvas/skin/ButtonState.h"

class QPainter;

namespace canvas {
namespace button {

// A clickable canvas: image states that follow the pointer (normal, hover,
// pressed), an optional text, a tool tip while the pointer rests on it, and
// sigClicked(id) on the press. Image triples are given pressed, hover,
// normal.
class Button : public SimpleCanvas
{
    Q_OBJECT

public:
    enum Style {
        StyleFactory = 8, // set by the factories, no behaviour of its own
        StyleImageText = 32, // the text over the state image
        StyleTwoLayers = 64, // state 0 as background, state 1 over it
        StyleArrowCursor = 128,
        StyleNoUpdate = 256, // the container repaints it
        StyleMultiLine = 512, // check buttons: lines joined by "\r\n"
        StyleGenerated = 1024, // the state image drawn at the button's size
    };
    enum Mode { ModeInitial = 0, ModeNormal = 1, ModeHover = 2, ModePressed = 3 };
    static constexpr int kDefaultTextFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;

    explicit Button(int id = 0);

    void setId(int id) { m_id = id; }
    int id() const { return m_id; }
    void setText(const QString &text, bool redraw = false);
    QString text() const { return m_text; }
    void setTextFlags(int flags) { m_textFlags = flags; }
    int textFlags() const { return m_textFlags; }
    void setTextColor(int colorId) { m_textColor = colorId; }
    void setStretch(bool stretch) { m_stretch = stretch; }
    void setImageBorder(int left, int top, int right, int bottom);
    // Replaces style and states; a non-empty list keeps the current index (0
    // when there was none). Returns the old style.
    int setStates(int style, const std::vector<manager::ButtonState> &states);
    const std::vector<manager::ButtonState> &states() const { return m_states; }
    void setStyle(int clearBits, int setBits);
    int style() const { return m_style; }
    // All of the bits are set.
    bool testStyle(int bits) const { return (m_style & bits) == bits; }
    void setState(int index, bool redraw);
    int currentState() const { return m_current; }
    // Two-state use: state 1 when checked.
    void setChecked(bool checked, bool redraw);
    bool isChecked() const;
    // State 0 shows unchecked, state 1 checked, in every mode; style 104.
    void setCheckStates(int checkedImage, int uncheckedImage);
    void setEnabled(bool enabled);
    void setDisabled(bool disabled) { setEnabled(!disabled); }
    bool isEnabled() const { return m_enabled; }
    // No repaint; true when it changed.
    bool setFirstStateMode(int mode);
    // The current state's mode; 1 without states.
    int stateMode() const;
    // Drawn scaled instead of the state images.
    void setPixmap(const QPixmap &pixmap);
    // An empty title shows "提示!".
    void setTip(const std::string &tip, const std::string &title);
    QString tip() const { return m_tip; }

    void setGeometry(const QRect &rect) override;
    int getCursor(const QPoint &pos) override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool mouseHover(const QPoint &pos) override;
    // The click is reported on the press.
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leave() override;
    void paint() override;
    void update() override;

signals:
    void sigClicked(int id);
    // 0 when the pointer brings the button into hover.
    void sigMoveState(int state);

public slots:
    void slotTxtChange(QString text);

protected:
    // Hover inside the geometry less a pixel each side, else normal; the
    // pressed mode stays. True when the mode changed.
    bool updateHoverState(const QPoint &pos);
    // The picture of the current state: the custom one, a generated one or
    // the catalogue's; null for none.
    const QPixmap *currentPixmap();
    // A painter on the paint device after the background was erased: smooth,
    // in the canvas font when there is a text, clipped to the geometry.
    bool beginPaint(QPainter &painter, bool withText);
    // The border lines, then the grey veil of a disabled button.
    void finishPaint(QPainter &painter);
    const QPixmap *pixmapOf(int imageId);
    manager::ButtonState *currentButtonState();

    QString m_text;
    int m_textColor = 1;
    int m_textFlags = kDefaultTextFlags;
    bool m_stretch = false;

private:
    void paintTwoLayers(QPainter &painter);

    bool m_enabled = true;
    int m_id;
    int m_style = 0;
    QString m_tip;
    QString m_tipTitle;
    std::vector<manager::ButtonState> m_states;
    int m_current = -1;
    QRect m_imageBorder;
    std::map<int, QPixmap> m_scaledImages;
    std::shared_ptr<QPixmap> m_customPixmap;
};

using ButtonPtr = std::shared_ptr<Button>;

// One state from the triple, style 40; -1 for hover or normal repeats the
// pressed image; all three -1: no state and no style (text only).
ButtonPtr createButton(int pressed, int hover = -1, int normal = -1);
// Two states, style 104; -1 in a triple repeats its first image.
ButtonPtr createToggleButton(int pressed1, int hover1, int normal1, int pressed2, int hover2, int normal2);
// Two states showing a and b in every mode, style 40.
ButtonPtr createCheckButton(int a, int b);

} // namespace button
} // namespace canvas
