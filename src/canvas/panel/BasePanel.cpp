#include "canvas/panel/BasePanel.h"

#include "canvas/TitleCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/panel/GlobalPanel.h"

namespace canvas {
namespace panel {

BasePanel::BasePanel(int pageId, manager::PageDefinition definition, int stockChannel)
    : m_pageId(pageId)
    , m_definition(std::move(definition))
    , m_stockChannel(stockChannel)
{
    setFontId(18);
}

BasePanel::~BasePanel() = default;

void BasePanel::layout()
{
    if (m_body)
        return;
    if (m_titleItem)
        addItem(LayoutItem(m_titleItem, 1, {0, 30, 0, 0, 0, 0}));
    m_body = button::createButton(-1, -1, -1);
    m_body->setFontId(18);
    m_body->setStyle(0, button::Button::StyleArrowCursor);
    addItem(LayoutItem(m_body, 4, {0, 0, 0, 30, 0, 0}));
    m_noticeButton = button::createButton(-1, -1, -1);
    m_noticeButton->setFontId(18);
    m_noticeButton->setText(QString::fromUtf8("消息"), false);
    addItem(LayoutItem(m_noticeButton, 6, {60, 24, 4, 0, 0, 4}));
    connect(m_noticeButton.get(), &button::Button::sigClicked, this, [this] { emit sigNono(1); });
    refreshStock();
}

QString BasePanel::text() const
{
    return m_body ? m_body->text() : QString();
}

void BasePanel::refreshStock()
{
    if (!m_body)
        return;
    QString stock;
    if (auto code = manager::StockSelection::getInstance().stock(m_stockChannel))
        stock = QString::fromStdString(code->market() + " " + code->code());
    QString status;
    if (GlobalPanel *panel = GlobalPanel::instance())
        status = panel->quoteStatus();
    QString line = QString::fromUtf8("%1    %2    行情: %3")
                       .arg(QString::fromStdString(manager::pageTitle(m_pageId)), stock, status);
    if (!m_rankingSector.empty())
        line += QString::fromUtf8("    排名: ") + QString::fromStdString(m_rankingSector);
    m_body->setText(line, true);
}

void BasePanel::showRanking(bool, const std::string &sector)
{
    // An empty sector keeps the list's.
    if (!sector.empty())
        m_rankingSector = sector;
    refreshStock();
}

std::string BasePanel::nextRankingSector(const std::pair<std::string, std::string> &pair) const
{
    return m_rankingSector == pair.first ? pair.second : pair.first;
}

void BasePanel::openLoginDialog(bool)
{
    ++m_loginRequests;
}

bool BasePanel::execCommand(int kind, const std::string &first, const std::string &second)
{
    if (kind == 10) {
        m_lastCommand = kind;
        return true;
    }
    return PanelCanvas::execCommand(kind, first, second);
}

} // namespace panel
} // namespace canvas
