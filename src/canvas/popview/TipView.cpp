/*
 * Builds, measures and places a tool tip made of a title line above a text. The creator calls
 * layout once, then setTip, which fills both buttons and returns the size needed, and passes a
 * rectangle to showAt. A resize redraws the frame and mask and places the content again.
 * slotDestory drops the helper reference before closing.
 */
#include "canvas/popview/TipView.h"

#include <algorithm>

#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/TipHelper.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/CheckButton.h"
#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace popview {

namespace {

constexpr int kSkinBorder = 12;
constexpr int kLineSpacing = 6;
constexpr int kTextPadding = 5;
constexpr int kFramePadding = 6;
constexpr int kTitleSpace = 37;

} // namespace

TipView::TipView(QWidget *parent, Qt::WindowFlags flags)
    : PopView(parent, flags)
{
    m_hasTitleBar = true;
}

TipView::~TipView() = default;

void TipView::layout()
{
    m_titleImage = 219;
    m_bodySkin.imageId = 132;

    m_tipTitleButton = button::createButton(-1, -1, -1);
    m_tipTitleButton->setStretch(false);
    m_tipTitleButton->setFontId(m_tipFontId);
    m_contentPanel->addItem(LayoutItem(m_tipTitleButton, 1, {0, 25, 2, 1, 2, 0}));

    auto textPanel = std::make_shared<PanelCanvas>();
    m_contentPanel->addItem(LayoutItem(textPanel, 4, {0, 0, 2, 29, 2, 8}));

    m_tipTextButton = std::make_shared<button::CheckButton>(-1, -1, -1);
    m_tipTextButton->setStyle(0, button::Button::StyleMultiLine | button::Button::StyleArrowCursor);
    m_tipTextButton->setFontId(m_tipFontId);
    m_tipTextButton->setStretch(false);
    m_tipTextButton->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    textPanel->addItem(LayoutItem(m_tipTextButton, 4, {}));
}

QSize TipView::setTip(const std::string &title, const std::string &text)
{
    return setTip(QString::fromStdString(title), QString::fromStdString(text));
}

QSize TipView::setTip(const QString &title, const QString &text)
{
    // The buttons exist only after layout. Before that the texts are not kept, but the size is
    // still measured.
    if (m_tipTitleButton)
        m_tipTitleButton->setText(title, false);
    if (m_tipTextButton)
        m_tipTextButton->setText(text, false);
    // Only "\r\n" starts a new line for the measurement. An empty text still yields one empty
    // line, so the height never falls below that of one line.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    int width = utils::textWidth(m_tipFontId, title) + kTextPadding;
    for (const QString &line : lines)
        width = std::max(width, utils::textWidth(m_tipFontId, line) + kTextPadding);
    const int lineHeight = utils::fontHeight(m_tipFontId);
    // Two lines with a font height of 14 and a widest text of 100 give a width of 100 + 5 + 6 =
    // 111 and a height of 2 * (14 + 6) + 37 = 77. The title counts towards the width, while its
    // height is in the fixed 37.
    return QSize(width + kFramePadding, lines.size() * (lineHeight + kLineSpacing) + kTitleSpace);
}

void TipView::showAt(const QRect &rect)
{
    setGeometry(rect);
    widgetCanvas()->canvas()->setVisible(true);
    widgetCanvas()->canvas()->update();
}

void TipView::slotDestory()
{
    // The canvas makes a new tip from now on, even before this one is gone.
    m_tipHelper.reset();
    slotClickedCancel(0);
}

void TipView::resizeEvent(QResizeEvent *event)
{
    widgetCanvas()->canvas()->applyScale();
    // Goes past PopView's resize handling, as the frame, mask and placement follow here.
    QDialog::resizeEvent(event);
    drawFramedSkin(kSkinBorder);
    applyMask();
    placeContent();
}

TipView *toTipView(QWidget *widget)
{
    return qobject_cast<TipView *>(widget);
}

} // namespace popview
} // namespace canvas
