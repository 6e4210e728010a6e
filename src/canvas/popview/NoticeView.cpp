/*
 * Shows a titled text whose click can open a link. layout must run first: it creates the bar and
 * the text canvas that setNotice fills and showAt refreshes, and until then setNotice drops what
 * it is given. The bar's moves and the close area's click go to PopView's slots, while a click on
 * the text comes back to slotClickTxt.
 */
#include "canvas/popview/NoticeView.h"

#include <QUrl>

#include "canvas/BarCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/TxtCanvas.h"
#include "ui/manager/StartupUtils.h"

namespace canvas {
namespace popview {

NoticeView::NoticeView(QWidget *parent, Qt::WindowFlags flags)
    : PopView(parent, flags)
{
}

void NoticeView::layout()
{
    // Without margins the canvas reaches the window's edges; the resize zone of the base shrinks
    // to its extra 3 pixels.
    setMargins(0, 0, 0, 0);
    m_contentPanel->setFontId(kNoticeFontId);

    m_noticeBar = createBarCanvas();
    m_noticeBar->setActions({});
    m_noticeBar->setMovable(true);
    m_noticeBar->setFontId(kNoticeFontId);
    // This caption stands until setNotice replaces it.
    m_noticeBar->setText(QString::fromUtf8("设置"), -1, 0,
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    // The bar ends 30 before the right edge, which leaves room for the close area, 25 wide and 1
    // from that edge.
    m_contentPanel->addItem(LayoutItem(m_noticeBar, 2, {0, 35, 25, 1, 30, 0}));
    connect(m_noticeBar.get(), &TitleCanvas::sigWindowsChange, this, &PopView::slotWindowsChange);
    connect(m_noticeBar.get(), &TitleCanvas::sigWindowsMove, this, &PopView::slotWindowsMove);

    // The text goes into the body panel, below the bar and clear of the
    // close area.
    m_bodyPanel = std::make_shared<PanelCanvas>();
    m_contentPanel->addItem(LayoutItem(m_bodyPanel, 4, {0, 0, 2, 43, 2, 8}));

    auto closeArea = button::createButton(-1, -1, -1);
    m_contentPanel->addItem(LayoutItem(closeArea, 2, {25, 25, 0, 0, 1, 0}));
    // This closes the notice and also releases it, unless it is persistent or run by its caller,
    // so a raw pointer to it must not be used afterwards.
    connect(closeArea.get(), &button::Button::sigClicked, this, &PopView::slotClicked);

    m_noticeText = std::make_shared<button::TxtCanvas>();
    m_noticeText->setStyle(0, button::Button::StyleMultiLine | button::Button::StyleArrowCursor);
    m_noticeText->setFontId(kTextFontId);
    m_noticeText->setStretch(false);
    m_noticeText->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    m_bodyPanel->addItem(LayoutItem(m_noticeText, 4, {}));
    connect(m_noticeText.get(), &button::Button::sigClicked, this, &NoticeView::slotClickTxt);

    widgetCanvas()->canvas()->setVisible(true);
    widgetCanvas()->canvas()->update();
}

void NoticeView::setNotice(const std::string &title, const std::string &text, const std::string &link,
                           const std::string &separator)
{
    if (m_noticeBar)
        m_noticeBar->setText(QString::fromStdString(title), -1, 0,
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    if (!m_noticeText)
        return;
    m_noticeText->setText(QString::fromStdString(text), false);
    m_noticeText->setLink(link);
    m_noticeText->setSeparator(separator);
}

// Places the notice and refreshes its canvases; the window itself is not shown here, so the caller
// still has to call show().
void NoticeView::showAt(const QRect &rect)
{
    setGeometry(rect);
    widgetCanvas()->canvas()->setVisible(true);
    widgetCanvas()->canvas()->update();
    if (m_noticeText)
        m_noticeText->update();
}

void NoticeView::slotClickTxt(int)
{
    if (!m_noticeText || m_noticeText->link().isEmpty())
        return;
    // fromUserInput completes a bare host name with the http scheme, so a link may come without
    // one.
    utils::openUrlExternally(QUrl::fromUserInput(m_noticeText->link()));
}

} // namespace popview
} // namespace canvas
