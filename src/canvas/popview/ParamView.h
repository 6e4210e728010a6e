#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "canvas/Layout.h"
#include "canvas/button/Button.h"
#include "canvas/popview/ParamItem.h"
#include "canvas/popview/PopView.h"

class QLineEdit;
class QWidget;

namespace canvas {

class PanelCanvas;

namespace components {
class EditSpinCanvas;
}

namespace popview {

// The "参数精灵" pop-up over a list of named values (spin boxes) and check
// boxes. Never null; with no items it is returned empty, without a frame.
// The caller connects its signals and runs it with exec().
PopView *createParamView(QWidget *parent, const std::vector<ParamItem> &items, const std::string &key);

// The values of the value rows of a pop-up of createParamView, in row order,
// when every row holds a number inside its range; empty while one does not.
// Its validator lets a row hold such text while it is typed (99999, 1e20),
// and the pop-up then reports nothing: a caller that reads the values after
// the run refuses them alike.
std::vector<double> acceptedParamValues(const PopView &view);

// The frame the parameter pop-ups share: texts in font 15, rows of one line
// height, content placed from the top left of the content panel.
namespace paramframe {

constexpr int kFontId = 15;
constexpr int kMinimumWidth = 208;
// The range of a value row of createParamView.
constexpr double kValueMinimum = 0;
constexpr double kValueMaximum = 9999;

int rowHeight();
int textWidth(const QString &text);
// The pop-up with its key, title bar, close area and content panel.
PopView *createFrame(QWidget *parent, const std::string &key, std::shared_ptr<PanelCanvas> &content);
void place(PanelCanvas &content, const CanvasPtr &canvas, int x, int y, int width, int height);
button::ButtonPtr addLabel(PanelCanvas &content, const QString &text, int flags, int fontId, int x, int y,
                           int width, int height);
void addSeparator(PanelCanvas &content, int y);
// A spin box row around a new line edit showing value; it reports to the
// pop-up and is in its edit list.
std::shared_ptr<components::EditSpinCanvas> addValueRow(PopView *view, PanelCanvas &content, double value,
                                                        double step, double minimum, double maximum, int x,
                                                        int y, int width, int height);
button::ButtonPtr addButton(PanelCanvas &content, const QString &text, int x, int y, int width, int height);
// Sizes the pop-up for content of w x h, puts it at the cursor inside its
// parent, locks the screenshot overlay when asked and shows its canvas tree.
void finish(PopView *view, int width, int height, bool lock = false);

} // namespace paramframe

} // namespace popview
} // namespace canvas
