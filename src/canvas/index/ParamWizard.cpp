/*
 * Builds the settings popup of one index, found by its id among those that have settings. The
 * upper part is a grid of show checks, names, value rows and trailing names; an index with trade
 * set also gets a block of back-test controls below it. The trade edits start from the global
 * stored values, their checks from the index's properties. Checks, trade edits and the save label
 * report straight to the index, while the reset and confirm buttons go to the view. A running
 * height places each block under the one before.
 */
#include "canvas/index/ParamWizard.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <QComboBox>

#include "canvas/EditComboxCanvas.h"
#include "canvas/EditDateCanvas.h"
#include "canvas/EditEditCanvas.h"
#include "canvas/EditSpinCanvas.h"
#include "canvas/PanelCanvas.h"
#include "canvas/button/CheckButton.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/popview/ParamView.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

namespace {

using namespace popview::paramframe;
using popview::PopView;

constexpr int kCheckedImage = 163;
constexpr int kUncheckedImage = 174;
constexpr int kLabelFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int kNameFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int kFirstTradeDate = 20050104;

// An empty list gives 0, so its column takes up no width.
int widestOf(const std::vector<std::string> &texts)
{
    int widest = 0;
    for (const std::string &text : texts)
        widest = std::max(widest, textWidth(QString::fromStdString(text)) + 6);
    return widest;
}

// Stored texts that are no number read as 0.
double storedNumber(const std::string &key)
{
    return std::atof(manager::UserConfManager::getInstance().globalValue(key).c_str());
}

// A stored time beyond what an int holds (a hand-edited file) reads as none:
// converting it would be undefined.
int storedTime(const std::string &key)
{
    const double value = storedNumber(key);
    // The test is written as a negation because atof can also return NaN, which fails both
    // comparisons and so reads as none too.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(value);
}

void placeTradeRow(PanelCanvas &content, const CanvasPtr &canvas, int y, int h)
{
    content.addItem(LayoutItem(canvas, layoutmode::Top, {0, h, 2, y, 5, 0}));
}

// Edit must be constructible from the storage key and derive from EditBaseCanvas, whose change
// signal is passed on to the index. The caller fills in the value afterwards.
template<typename Edit>
std::shared_ptr<Edit> tradeEdit(const std::string &key, const char *title, Index &index)
{
    auto edit = std::make_shared<Edit>(key);
    edit->setFontId(kFontId);
    edit->setTitle(QString::fromUtf8(title));
    edit->layout();
    QObject::connect(edit.get(), &components::EditBaseCanvas::sigParamChange, &index,
                     &Index::slotParamChange);
    return edit;
}

std::shared_ptr<button::CheckButton> tradeCheck(int id, const char *title, const std::string &property,
                                                Index &index)
{
    auto check = std::make_shared<button::CheckButton>(kCheckedImage, kUncheckedImage);
    check->setId(id);
    check->setStretch(false);
    check->setFontId(kFontId);
    check->setText(QString::fromUtf8(title));
    // Property text that is no number reads as 0 and leaves the box unchecked.
    check->setChecked(std::atoi(index.getProperty(property).c_str()) != 0, false);
    return check;
}

// Returns the content height after the block.
int addTradeBlock(PanelCanvas &content, Index &index, int height, int h)
{
    const manager::IndexDesc &desc = index.desc();
    height += 4;
    // Places a row at the running height and moves on by h + 2, so the order of the calls is the
    // order on screen. From a height of 100 with h = 20, the rows lie at 104, 126, 148 and so on.
    auto next = [&](const CanvasPtr &canvas) {
        placeTradeRow(content, canvas, height, h);
        height += h + 2;
    };

    auto open = tradeEdit<components::EditComboxCanvas>("open", "开仓设置", index);
    const char *sides[] = {"多空", "多单", "空单"};
    // Each item's data equals its position, so the stored side can serve directly as the combo box
    // index.
    for (int i = 0; i < 3; ++i)
        open->comboBox()->addItem(QString::fromUtf8(sides[i]), i);
    open->comboBox()->setCurrentIndex(
        openSideIndex(manager::UserConfManager::getInstance().globalValue("open")));
    next(open);

    auto begin = tradeEdit<components::EditDateCanvas>("bgn", "起始时间", index);
    const int storedBegin = storedTime("bgn");
    // A stored 0 means no time was chosen, and the first trade date is shown instead.
    begin->setTime(storedBegin != 0 ? storedBegin : utils::dateTimeToSeconds(0, kFirstTradeDate));
    next(begin);

    auto end = tradeEdit<components::EditDateCanvas>("end", "结束时间", index);
    const int storedEnd = storedTime("end");
    // Without a stored end the current date is taken, worked out anew whenever the popup is built.
    end->setTime(storedEnd != 0 ? storedEnd : utils::dateTimeToSeconds(0, utils::currentDateInt()));
    next(end);

    auto cost = tradeEdit<components::EditEditCanvas>("cost", "交易费率", index);
    cost->spin()->setStep(0.01);
    cost->spin()->setRange(0, 10000);
    const double storedCost = storedNumber("cost");
    cost->lineEdit()->setText(utils::doubleToShortText(storedCost != 0 ? storedCost : index.cost()));
    next(cost);

    if (desc.canOver()) {
        auto over = tradeCheck(1, "主图联动", "1", index);
        QObject::connect(over.get(), &button::Button::sigClicked, &index, &Index::slotOver);
        next(over);
    }
    if (desc.canShowTrade()) {
        auto trade = tradeCheck(2, "收益线", "2", index);
        QObject::connect(trade.get(), &button::Button::sigClicked, &index, &Index::slotShowTrade);
        next(trade);
    }
    height += 8;
    addSeparator(content, height - 5);
    return height;
}

} // namespace

// A stored "2" gives 2, while "7", "-1" and text that is no number give 0.
int openSideIndex(const std::string &stored)
{
    const int side = std::atoi(stored.c_str());
    // Any other value would leave the combo box empty.
    return side >= 0 && side <= 2 ? side : 0;
}

PopView *createParamWizard(QWidget *parent, const std::vector<IndexPtr> &indexes, const std::string &id)
{
    // Null entries are passed over before the definition is read. An index without settings is not
    // found even if its id matches.
    const auto found = std::find_if(indexes.begin(), indexes.end(), [&id](const IndexPtr &index) {
        return index && index->desc().hasSettings() && index->desc().id == id;
    });
    if (found == indexes.end())
        return nullptr;
    Index &index = **found;
    const manager::IndexDesc &desc = index.desc();

    // createFrame() fills this in; all rows and buttons below are added to it.
    std::shared_ptr<PanelCanvas> content;
    PopView *view = createFrame(parent, desc.id, content);
    QObject::connect(view, &PopView::sigLock, view, &PopView::slotLock);
    const int h = rowHeight();
    // The columns are checks, names, values and trailing names. With h = 20 and widths of 40, 120
    // and 30 for the last three, the value rows start at 62, the trailing names at 182, and the
    // total width is 210.
    const int checks = desc.vindexshow.empty() ? 0 : h;
    const int before = widestOf(desc.pbnames);
    const int after = widestOf(desc.panames);
    // The value column has the width of this sample text, whatever numbers the parameters hold.
    const int values = textWidth(QStringLiteral("9999 9999 99.99  "));

    for (std::size_t i = 0; i < desc.vindexshow.size(); ++i) {
        auto check = std::make_shared<button::CheckButton>(kCheckedImage, kUncheckedImage);
        check->setChecked(desc.vindexshow[i] != 0, false);
        // The checks share one slot, so the id, the position in vindexshow, is what tells them
        // apart.
        check->setId(static_cast<int>(i));
        check->setStretch(false);
        QObject::connect(check.get(), &button::Button::sigClicked, &index, &Index::slotCheckShow);
        place(*content, check, 2, static_cast<int>(i) * h, checks - 3, h);
    }
    for (std::size_t i = 0; i < desc.pbnames.size(); ++i) {
        addLabel(*content, QString::fromStdString(desc.pbnames[i]), kNameFlags, kFontId, checks + 2,
                 static_cast<int>(i) * h, before - 2, h);
    }
    for (std::size_t i = 0; i < desc.panames.size(); ++i) {
        addLabel(*content, QString::fromStdString(desc.panames[i]), kLabelFlags, kFontId,
                 checks + before + values + 2, static_cast<int>(i) * h, after - 2, h);
    }
    // The three numbers are minimum, step and maximum: 5, 5, 60 stands for 5 to 60 in steps of 5.
    // A list of another length gives 0 to 100 in steps of 1.
    const bool ranged = desc.vspan.size() == 3;
    const double step = ranged ? desc.vspan[1] : 1;
    const double minimum = ranged ? desc.vspan[0] : 0;
    const double maximum = ranged ? desc.vspan[2] : 100;
    for (std::size_t i = 0; i < desc.params.size(); ++i) {
        addValueRow(view, *content, desc.params[i], step, minimum, maximum, checks + before + 2,
                    static_cast<int>(i) * h, values - 2, h - 2);
    }
    // The save row comes after the rows of pbnames, but the height below counts params, so the
    // layout relies on both lists being equally long.
    if (desc.canShowTrade()) {
        const QString text = QString::fromUtf8("保存为默认参数");
        button::ButtonPtr save = addLabel(*content, text, kLabelFlags, kFontId, 2,
                                          static_cast<int>(desc.pbnames.size()) * h, textWidth(text) + 5, h);
        QObject::connect(save.get(), &button::Button::sigClicked, &index, &Index::slotSaveParam2Default);
    }

    int width = checks + before + after + values;
    if (width < kMinimumWidth + 1)
        width = kMinimumWidth;
    // Three parameters and the save row at h = 20 make 4 * 20 + 12 = 92, with the separator at 87.
    int height = static_cast<int>(desc.params.size() + (desc.canShowTrade() ? 1 : 0)) * h + 12;
    addSeparator(*content, height - 5);
    // The block returns the new total height, not its own, so the result replaces the old value.
    if (desc.trade != 0)
        height = addTradeBlock(*content, index, height, h);

    height += 10;
    const int b = textWidth(QString::fromUtf8("重置")) + 2;
    // The buttons lie on either side of the middle with a gap of 16. At a width of 210 and b = 40,
    // the left one spans 57 to 97 and the right one starts at 113.
    const int middle = static_cast<int>(width * 0.5);
    button::ButtonPtr reset
        = addButton(*content, QString::fromUtf8("重置"), middle - b - 8, height - 8, b, h);
    QObject::connect(reset.get(), &button::Button::sigClicked, view, &PopView::slotClickedReset);
    button::ButtonPtr ok = addButton(*content, QString::fromUtf8("确定"), middle + 8, height - 8, b, h);
    QObject::connect(ok.get(), &button::Button::sigClicked, view, &PopView::slotClickedOk);

    // Comes last, because the final width and height are known only after all blocks have been
    // placed.
    finish(view, width, height, true);
    return view;
}

} // namespace index
} // namespace canvas
