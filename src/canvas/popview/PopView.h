#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QList>
#include <QPixmap>

#include "canvas/IGetBackDC.h"
#include "canvas/Layout.h"

class QLineEdit;

namespace canvas {

class PanelCanvas;
class WidgetCanvas;
namespace button {
class Button;
}

namespace popview {

class OwnerShowWatch;

// A skin picture, its nine-slice border and the alpha of the pixels the
// window mask cuts away (negative: no mask).
struct PopSkin
{
    int imageId = 211;
    QRect border = QRect(25, 25, 1, 1);
    int maskAlpha = 0;

    void set(int image, const QRect &nineSlice, int alpha)
    {
        imageId = image;
        border = nineSlice;
        maskAlpha = alpha;
    }
};

// An extra skin piece of a pop-up: where it goes, its nine-slice border, the
// picture and the part of it used (a width or height of 1 reaches the
// picture's edge).
struct BackgroundPiece
{
    LayoutItem item;
    QRect border;
    int imageId = -1;
    QRect source;
};

// The base of every pop-up window: a frameless dialog drawn entirely from
// skin pictures (a title strip and a body, nine-sliced, the transparent
// corners cut away by a mask), whose content is a canvas tree in a host that
// fills the window less a small margin. It resizes from its border, moves by
// its title bar, dims while a child pop-up is open, and offers the OK,
// Cancel, Reset and check-button slots (exec gives 1 for OK, 0 otherwise).
//
// Ownership: a pop-up run with exec() belongs to whoever runs it: its own
// close ends the run and leaves it alive, so a caller may hold it on its
// stack, read it and run it again; a caller that made it with new deletes it
// after the run (through a QPointer: a parent may take it along). A pop-up
// merely shown that is not persistent goes when it closes, and a title-less
// one when the pointer leaves it; one whose opener asked for it
// (setReleasedOnClose) goes when it closes, after its run if it had one. It
// goes through the release mechanism (releaseLater): hidden at once, freed
// once no handler that runs in it is on the stack, so a modal window opened
// under one of its own handlers never frees it there. Its modal run is an
// entry into it. Its entries act as a desktop's menus do: the pop-up closes
// first and the choice is carried out from the event loop (closeThenRun).
class PopView : public QDialog, public IGetBackDC
{
    Q_OBJECT

public:
    // The default parameters of an indicator, by its id, for Reset: those of
    // the indicator definitions, unless another lookup is set (tests).
    using DefaultParamsLookup = std::function<std::vector<double>(const std::string &indexId)>;
    static void setDefaultParamsLookup(DefaultParamsLookup lookup);

    explicit PopView(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PopView() override;

    // 30 x the vertical scale factor of the content's font.
    virtual int titleHeight();
    virtual void showAndRaise();
    // Refused while the program's end asks (WindowGate): the pop-up stays
    // hidden.
    void setVisible(bool visible) override;
    QPixmap *getBackDC() override { return &m_backPixmap; }
    // The modal run; while it lasts a close never deletes the pop-up. While
    // the program's end asks, a run of a pop-up that is not the end's own,
    // shown or not, ends at once as a cancel does: not accepted, finished,
    // its parent lit again.
    int exec() override;

    WidgetCanvas *widgetCanvas() const { return m_widgetCanvas; }
    int fontId() const;
    void setMargins(int left, int top, int right, int bottom);
    QRect margins() const { return m_margins; }
    void addBackgroundPiece(const BackgroundPiece &piece) { m_backgroundPieces.push_back(piece); }
    std::shared_ptr<PanelCanvas> contentPanel() const { return m_contentPanel; }
    std::shared_ptr<PanelCanvas> bodyPanel() const { return m_bodyPanel; }

    void setPersistent(bool persistent) { m_persistent = persistent; }
    void setReleasedOnClose(bool released) { m_releasedOnClose = released; }
    bool isPersistent() const { return m_persistent; }
    void setHasTitleBar(bool hasTitleBar) { m_hasTitleBar = hasTitleBar; }
    bool hasTitleBar() const { return m_hasTitleBar; }
    void setTitleImage(int imageId) { m_titleImage = imageId; }
    PopSkin &bodySkin() { return m_bodySkin; }
    // Bit 1 moves horizontally, bit 2 vertically.
    void setMoveAxes(int axes) { m_moveAxes = axes; }
    void setParamName(const std::string &name) { m_paramName = name; }
    void addParamEdit(QLineEdit *edit) { m_paramEdits.append(edit); }
    void addCheckButton(const std::shared_ptr<button::Button> &button) { m_checkButtons.push_back(button); }
    int focusChildState() const { return m_focusChildState; }

    // Before showing a child pop-up connected to this window's slotFocusChild.
    void dimParent();
    void lock();
    // Closes as the close area does and runs the action once the event loop
    // has the stack again, with the pop-up still there (hidden); one run by
    // its caller acts at once after the close, before its run returns.
    void closeThenRun(std::function<void()> action);
    // Each edit's text as a number, 0 for none.
    std::vector<double> paramValues() const;
    // The border zone of a point in window coordinates (-1 outside).
    int borderZone(const QPoint &pos) const;

signals:
    void sigParamChange(std::string name, std::vector<double> values);
    void sigCheckChange(std::string name, std::vector<double> flags);
    void sigFocusChild(int state);
    void sigLock(int state);
    void sigCloseChild(int state);
    void sigDestoryNotify();

public slots:
    // Action 3 (close) closes; a pop-up that is neither persistent nor run
    // by its caller then deletes itself.
    void slotWindowsChange(int action, QObject *sender);
    void slotWindowsMove(int dx, int dy);
    void slotClicked(int id);
    // exec gives 1; the parameters go out first. A field whose input its
    // validator refuses keeps the dialog open instead, that field focused.
    void slotClickedOk(int id);
    void slotClickedCancel(int id);
    void slotClickedReset(int id);
    void slotCheck(int id);
    void slotFocusChild(int state);
    void slotParamChange();
    void slotLock(int state);
    void slotForceClose(int state);

protected:
    // Esc closes as the close area does: not accepted, the parent no longer
    // dimmed, a pop-up that is neither persistent nor run by its caller
    // deleted later.
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Watches the owner window from the first show on (see OwnerShowWatch).
    void showEvent(QShowEvent *event) override;

    // The skin of the base: the title picture over the whole window and the
    // body below the title (border 27), or the body alone.
    void drawBaseSkin();
    // The smaller pop-ups' skin: the body over the whole window and the title
    // picture in the top strip, both with the border.
    void drawFramedSkin(int border);
    // The mask from the back pixmap's alpha.
    void applyMask();
    // The content host by the margins, then the tree repainted.
    void placeContent();
    // The centre of the parent widget (or the active modal widget) in global
    // coordinates: mapped for a child widget, taken as it is for a window;
    // the screen's centre when there is neither.
    QPoint parentCentre(bool mapped) const;
    // The small dialogs' (message box, name dialog) movable title bar without
    // buttons across the top, wired to the move and close slots, and their
    // body panel below it (held as the body panel).
    void addDialogBar(const QString &title, int fontId);
    void addDialogBody(int fontId);
    // Hidden, the parent lit again, freed once no handler runs in it.
    void release();

    std::shared_ptr<PanelCanvas> m_contentPanel;
    std::shared_ptr<PanelCanvas> m_bodyPanel;
    QList<QLineEdit *> m_paramEdits;
    std::vector<std::shared_ptr<button::Button>> m_checkButtons;
    std::string m_paramName;
    bool m_hasTitleBar = true;
    PopSkin m_bodySkin;
    bool m_persistent = false;
    std::vector<BackgroundPiece> m_backgroundPieces;
    int m_titleImage = 210;
    int m_moveAxes = 3;

private:
    WidgetCanvas *m_widgetCanvas = nullptr;
    OwnerShowWatch *m_ownerWatch = nullptr;
    QPixmap m_backPixmap;
    QRect m_margins;
    int m_dragZone = -1;
    // A press on the content's last device pixels, which Qt gave the frame:
    // handed on to the content until its release.
    bool m_handingOn = false;
    int m_focusChildState = -1;
    bool m_runByCaller = false;
    bool m_releasedOnClose = false;
};

} // namespace popview
} // namespace canvas
