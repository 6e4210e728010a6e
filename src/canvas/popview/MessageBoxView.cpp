/*
 * Builds a text box on the pop-up base. The constructor only stores the text; createUi reads the
 * style bits and the title while it fills the panels, then sizes and places the window, so both
 * must be set before it. The same style picks the skin in resizeEvent, which draws with the images
 * createUi chose. Clicks go to PopView's slots, which finish the dialog as accepted or rejected.
 */
#include "canvas/popview/MessageBoxView.h"

#include <algorithm>

#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/CheckButton.h"
#include "canvas/popview/GetRefRect.h"
#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace popview {

namespace {

constexpr int kInformationImage = 169;
constexpr int kSmallSkinBorder = 12;
constexpr int kMinimumWidth = 266;
constexpr double kGolden = 0.618;
constexpr int kCentred = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;

int resetWidth()
{
    return utils::textWidth(MessageBoxView::kDialogFontId, QString::fromUtf8("重置")) + 2;
}

} // namespace

MessageBoxView::MessageBoxView(QWidget *parent, const QString &text)
    : PopView(parent)
    , m_boxText(text)
    , m_boxTitle(QString::fromUtf8("提示"))
{
}

void MessageBoxView::setTitle(const std::string &title)
{
    if (!title.empty())
        m_boxTitle = QString::fromStdString(title);
}

QSize MessageBoxView::boxSize(const QString &text)
{
    int widest = 0;
    // Only a carriage return with a line feed parts the lines here; a lone line feed leaves the
    // text measured as one piece.
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        widest = std::max(widest, utils::textWidth(kDialogFontId, line));
    // With a widest line of 200 and a button width of 32 this gives 30 + 200 + 64 = 294, and the
    // height truncates 181.69 to 181. The smallest box is 266 by 164.
    const int width = std::max(kMinimumWidth, 15 + 15 + widest + 2 * resetWidth());
    return QSize(width, static_cast<int>(width * kGolden));
}

void MessageBoxView::createUi()
{
    // The framed skin needs its own two pictures. They are set before the geometry, because
    // resizeEvent paints with them.
    if (!(m_boxStyle & BaseSkin)) {
        m_titleImage = 219;
        m_bodySkin.imageId = 132;
    }
    const int rowHeight = utils::lineHeightFor(utils::fontHeight(kDialogFontId));
    m_contentPanel->setFontId(kDialogFontId);

    addDialogBar(m_boxTitle, kDialogFontId);
    addDialogBody(kDialogFontId);

    if (m_boxStyle & BaseSkin) {
        auto closeArea = button::createButton(-1, -1, -1);
        m_contentPanel->addItem(LayoutItem(closeArea, 2, {24, 24, 0, 0, 1, 0}));
        connect(closeArea.get(), &button::Button::sigClicked, this, &PopView::slotClickedCancel);
    }

    auto text = std::make_shared<button::CheckButton>(kInformationImage, kInformationImage, -1);
    text->setBoxImage(-1);
    text->setStyle(0,
                   button::Button::StyleMultiLine
                       | ((m_boxStyle & ClickableText) ? 0 : button::Button::StyleArrowCursor));
    text->setText(m_boxText, false);
    text->setFontId(kDialogFontId);
    text->setStretch(false);
    text->setTextFlags(kCentred);
    // The gap under the text grows with the font when a button row follows: a row height of 20
    // gives 15.
    const int textBottom = (m_boxStyle & ButtonOk) ? static_cast<int>(rowHeight * 0.25 + 10) : 5;
    m_bodyPanel->addItem(LayoutItem(text, 4, {0, 0, 0, 0, 0, textBottom}));
    if (m_boxStyle & ClickableText) {
        text->setHoverUnderline(1);
        connect(text.get(), &button::Button::sigClicked, this, &PopView::slotClickedOk);
    }

    if (m_boxStyle & ButtonOk) {
        // Read only inside the OK branch, so the Cancel bit alone adds no button.
        const bool withCancel = m_boxStyle & ButtonCancel;
        const auto addButton = [this, rowHeight](const char *caption, int alignment) {
            auto button = button::createButton(-1, -1, -1);
            button->setFontId(kDialogFontId);
            button->setText(QString::fromUtf8(caption), false);
            button->setTextFlags(kCentred);
            LayoutItem item(button, 7, {0, rowHeight, 0, 0, 0, 15});
            item.reference = std::make_shared<GetRefRect>(m_contentPanel, alignment);
            m_contentPanel->addItem(item);
            return button;
        };
        // OK takes the middle position 0 when alone and -1 when Cancel stands at 1.
        auto ok = addButton("确定", withCancel ? -1 : 0);
        connect(ok.get(), &button::Button::sigClicked, this, &PopView::slotClickedOk);
        if (withCancel) {
            auto cancel = addButton("取消", 1);
            connect(cancel.get(), &button::Button::sigClicked, this, &PopView::slotClickedCancel);
        }
    }

    QRect frame(QPoint(0, 0), boxSize(m_boxText));
    frame.moveCenter(parentCentre(m_boxStyle & CentreOnChild));
    setGeometry(frame);
    widgetCanvas()->canvas()->setVisible(true);
    widgetCanvas()->canvas()->update();
}

void MessageBoxView::resizeEvent(QResizeEvent *event)
{
    if (m_boxStyle & BaseSkin) {
        PopView::resizeEvent(event);
        return;
    }
    // PopView's handler is passed over, since it would draw the base skin. The skin comes before
    // the mask, which is cut from its pixels.
    widgetCanvas()->canvas()->applyScale();
    QDialog::resizeEvent(event);
    drawFramedSkin(kSmallSkinBorder);
    applyMask();
    placeContent();
}

} // namespace popview
} // namespace canvas
