/*
 * Builds the parameter pop-up in two passes over its items: the first measures the columns, the
 * second places the rows at the positions that follow. The paramframe helpers create the frame,
 * add single rows and finally size and show the canvas tree, so finish comes after the content is
 * complete. Values and check states are registered with the PopView in row order, and it reports
 * them by that order alone. After a run, acceptedParamValues reads the values back if every field
 * is acceptable.
 */
#include "canvas/popview/ParamView.h"

#include <algorithm>

#include <QCursor>
#include <QLineEdit>

#include "canvas/BarCanvas.h"
#include "canvas/EditSpinCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/CheckButton.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace popview {

namespace {

constexpr int kSeparatorImage = 205;
constexpr int kCheckedImage = 163;
constexpr int kUncheckedImage = 174;
constexpr int kLabelFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int kNameFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int kButtonFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;

} // namespace

namespace paramframe {

int rowHeight()
{
    return utils::lineHeightFor(utils::fontHeight(kFontId));
}

int textWidth(const QString &text)
{
    return utils::textWidth(kFontId, text);
}

// Returns a new pop-up owned by parent through Qt and hands the panel for the rows back in
// content. With a null parent the caller has to see to its deletion.
PopView *createFrame(QWidget *parent, const std::string &key, std::shared_ptr<PanelCanvas> &content)
{
    auto *view = new PopView(parent);
    view->setParamName(key);
    // The parent is known only as a QWidget, so the slot is looked up by name at run time. A
    // parent without it is left unconnected and is not dimmed.
    if (parent && parent->metaObject()->indexOfSlot("slotFocusChild(int)") >= 0)
        QObject::connect(view, SIGNAL(sigFocusChild(int)), parent, SLOT(slotFocusChild(int)));
    const std::shared_ptr<PanelCanvas> panel = view->contentPanel();

    BarCanvasPtr bar = createBarCanvas();
    bar->setActions({});
    bar->setMovable(true);
    panel->addItem(LayoutItem(bar, layoutmode::TopRight, {0, {0, 0, 23}, {25, 2, 2}, 1, {0, 0, 30}, 0}));
    bar->setFontId(kFontId);
    bar->setText(QString::fromUtf8("参数精灵"), -1, 0, kLabelFlags);

    content = std::make_shared<PanelCanvas>();
    content->setFontId(kFontId);
    panel->addItem(
        LayoutItem(content, layoutmode::Fill, {0, 0, {25, 2, 2}, {45, 2, 2}, {25, 2, 2}, {25, 2, 2}}));

    button::ButtonPtr close = button::createButton(-1, -1, -1);
    panel->addItem(LayoutItem(close, layoutmode::TopRight, {25, 25, 0, 0, 1, 0}));
    QObject::connect(close.get(), &button::Button::sigClicked, view, &PopView::slotClicked);
    QObject::connect(bar.get(), &TitleCanvas::sigWindowsChange, view, &PopView::slotWindowsChange);
    QObject::connect(bar.get(), &TitleCanvas::sigWindowsMove, view, &PopView::slotWindowsMove);
    return view;
}

void place(PanelCanvas &content, const CanvasPtr &canvas, int x, int y, int width, int height)
{
    content.addItem(LayoutItem(canvas, layoutmode::TopLeft, {width, height, x, y, 0, 0}));
}

// A label is a button with no pictures and no click handler, given the arrow cursor. A negative
// fontId leaves its font unset, as createParamView does for names and units.
button::ButtonPtr addLabel(PanelCanvas &content, const QString &text, int flags, int fontId, int x, int y,
                           int width, int height)
{
    button::ButtonPtr label = button::createButton(-1, -1, -1);
    label->setStyle(0, button::Button::StyleArrowCursor);
    label->setTextFlags(flags);
    label->setText(text);
    if (fontId >= 0)
        label->setFontId(fontId);
    place(content, label, x, y, width, height);
    return label;
}

void addSeparator(PanelCanvas &content, int y)
{
    button::ButtonPtr separator = button::createButton(kSeparatorImage, -1, -1);
    separator->setStyle(0, button::Button::StyleArrowCursor);
    content.addItem(LayoutItem(separator, layoutmode::Top, {0, 2, 0, y, -5, 0}));
}

std::shared_ptr<components::EditSpinCanvas> addValueRow(PopView *view, PanelCanvas &content, double value,
                                                        double step, double minimum, double maximum, int x,
                                                        int y, int width, int height)
{
    // The edit is a child of the pop-up, which deletes it and lets findChildren reach it for the
    // input checks.
    auto *edit = new QLineEdit(utils::doubleToShortText(value), view);
    edit->setFont(manager::FontManager::instance().font(kFontId));
    auto spin = std::make_shared<components::EditSpinCanvas>();
    spin->setFontId(kFontId);
    spin->setSubWidget(edit, QSize(0, 0));
    spin->setStep(step);
    spin->setRange(minimum, maximum);
    QObject::connect(spin.get(), &components::EditSpinCanvas::sigParamChange, view,
                     &PopView::slotParamChange);
    // The position in this list is the value's index in paramValues and in the defaults that a
    // reset writes back, so rows must be added in parameter order.
    view->addParamEdit(edit);
    place(content, spin, x, y, width, height);
    edit->show();
    return spin;
}

button::ButtonPtr addButton(PanelCanvas &content, const QString &text, int x, int y, int width, int height)
{
    return addLabel(content, text, kButtonFlags, kFontId, x, y, width, height);
}

// The given height ends before the button row, which the extra row height and 2 make room for.
// With margins of 3, a row height of 20 and content of 208 by 62, the frame is 264 wide and 62 +
// 20 + 2 + 50 + 6 = 140 high.
void finish(PopView *view, int width, int height, bool lock)
{
    const QRect margins = view->margins();
    QRect frame(QPoint(0, 0),
                QSize(width + 50 + margins.left() + margins.right(),
                      height + rowHeight() + 2 + 50 + margins.top() + margins.bottom()));
    frame.moveTopLeft(QCursor::pos());
    if (QWidget *parent = view->parentWidget()) {
        const QRect bounds(parent->mapToGlobal(parent->geometry().topLeft()), parent->geometry().size());
        utils::moveRectInside(bounds, frame);
    }
    view->setGeometry(frame);
    // The lock is only a signal, so its listener must be connected before this call. PopView sends
    // the matching unlock on release and on destruction.
    if (lock)
        view->lock();
    const std::shared_ptr<GlobalCanvasView> root = view->widgetCanvas()->canvas();
    root->setVisible(true);
    root->update();
}

} // namespace paramframe

PopView *createParamView(QWidget *parent, const std::vector<ParamItem> &items, const std::string &key)
{
    using namespace paramframe;
    const int h = rowHeight();
    int names = 0;
    int texts = 0;
    int values = 0;
    for (const ParamItem &item : items) {
        // The 6 is added even to an empty text, so a width stays 0 only when there are no items at
        // all; the test after the loop relies on that.
        names = std::max(names, textWidth(QString::fromStdString(item.name)) + 6);
        texts = std::max(texts, textWidth(QString::fromStdString(item.text)) + 6);
        values = std::max(values, textWidth(utils::doubleToShortText(item.value)) + 2 * h);
    }
    if (names == 0 && texts == 0) {
        // Nothing to show: an empty pop-up, without frame or geometry.
        auto *empty = new PopView(parent);
        empty->setParamName(key);
        return empty;
    }
    std::shared_ptr<PanelCanvas> content;
    PopView *view = createFrame(parent, key, content);
    // A short value such as 5 still gets a column wide enough for typing a longer one.
    values = std::max(values, textWidth(QStringLiteral("99 9999 9999.99")));
    int y = 0;
    for (const ParamItem &item : items) {
        // The columns run name, value, unit. With names 50 and values 120, the spin box starts at
        // 52 and is 118 wide, and the unit starts at 172.
        addLabel(*content, QString::fromStdString(item.name), kNameFlags, -1, 2, y, names - 2, h);
        if (item.type == 0) {
            addLabel(*content, QString::fromStdString(item.text), kLabelFlags, -1, names + values + 2, y,
                     texts - 2, h);
            addValueRow(view, *content, item.value, 1, kValueMinimum, kValueMaximum, names + 2, y, values - 2,
                        h - 2);
        } else if (item.type == 1) {
            auto check = std::make_shared<button::CheckButton>(kCheckedImage, kUncheckedImage);
            check->setText(QString::fromStdString(item.text));
            // The cast drops the fraction, so 0.5 shows as unchecked and 1 as checked.
            check->setChecked(static_cast<int>(item.value) != 0, false);
            check->setStretch(false);
            // slotCheck finds the button through sender(), so the signal must come straight from
            // the check box. OK reports the states of all registered check boxes together.
            QObject::connect(check.get(), &button::Button::sigClicked, view, &PopView::slotCheck);
            view->addCheckButton(check);
            place(*content, check, names + 2, y, values - 2, h - 2);
        }
        // An item of any type takes one row, which is what the height computed from the item count
        // below expects.
        y += h;
    }
    int width = names + texts + values;
    if (width < paramframe::kMinimumWidth + 1)
        width = paramframe::kMinimumWidth;
    // Three rows of 20 give 72: the line lies at 67, the height becomes 82 and the button starts
    // at 74.
    int height = static_cast<int>(items.size()) * h + 12;
    addSeparator(*content, height - 5);
    height += 10;
    // The width comes from another two-character caption, the one the message box also measures
    // for its buttons.
    const int b = textWidth(QString::fromUtf8("重置")) + 2;
    button::ButtonPtr ok
        = addButton(*content, QString::fromUtf8("确定"),
                    static_cast<int>(static_cast<int>(width * 0.5) - b * 0.5), height - 8, b, h);
    // OK keeps the pop-up open while a visible, enabled field holds unacceptable input; otherwise
    // it reports the values and then accepts.
    QObject::connect(ok.get(), &button::Button::sigClicked, view, &PopView::slotClickedOk);
    finish(view, width, height);
    return view;
}

std::vector<double> acceptedParamValues(const PopView &view)
{
    // Every edit in the pop-up is a value row's (addValueRow), wherever its
    // spin box put it.
    for (const QLineEdit *edit : view.findChildren<QLineEdit *>()) {
        // One bad field empties the whole answer, because paramValues reads unparsable text as 0
        // and does not check ranges. A pop-up with check boxes only gives an empty list too.
        if (!edit->hasAcceptableInput())
            return {};
    }
    return view.paramValues();
}

} // namespace popview
} // namespace canvas
