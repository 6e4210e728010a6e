#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "canvas/PanelCanvas.h"
#include "canvas/manager/PageTable.h"

namespace canvas {
class TitleCanvas;
namespace button {
class Button;
}

namespace panel {

// STAND-IN for the quote page base until the quote pages land: only the
// operations the main panel calls, a page that shows the main window's title
// item over one line naming the page, its stock and the quote status.
class BasePanel : public PanelCanvas
{
    Q_OBJECT

public:
    using CodeFilter = std::function<bool(const QString &market, const QString &code)>;

    BasePanel(int pageId, manager::PageDefinition definition, int stockChannel);
    ~BasePanel() override;

    int stockChannel() const { return m_stockChannel; }
    int pageIdOfPanel() const { return m_pageId; }
    const manager::PageDefinition &definition() const { return m_definition; }
    void setCodeFilter(CodeFilter filter) { m_codeFilter = std::move(filter); }
    const CodeFilter &codeFilter() const { return m_codeFilter; }
    void setOverlayDefinition(const manager::PageDefinition &overlays) { m_overlays = overlays; }
    const manager::PageDefinition &overlayDefinition() const { return m_overlays; }
    void setTitleItem(const std::shared_ptr<TitleCanvas> &title) { m_titleItem = title; }
    void setMagicChecked(bool checked) { m_magicChecked = checked; }
    void setBrowseChecked(bool checked) { m_browseChecked = checked; }
    bool isMagicChecked() const { return m_magicChecked; }
    bool isBrowseChecked() const { return m_browseChecked; }

    // The ranking list: the sector it shows, and the next of the pair after
    // the one shown (the first when neither is shown).
    void showRanking(bool fromMenu, const std::string &sector);
    std::string rankingSector() const { return m_rankingSector; }
    std::string nextRankingSector(const std::pair<std::string, std::string> &pair) const;

    void refreshStock();
    void openLoginDialog(bool autoLogin);
    int loginRequests() const { return m_loginRequests; }
    // Commands a page takes (10: a sector pick); the last one is kept.
    int lastCommand() const { return m_lastCommand; }
    QString text() const;
    // The notice button (sigNono 1), where the timeline bubbles start.
    std::shared_ptr<button::Button> noticeButton() const { return m_noticeButton; }

    void layout() override;
    bool execCommand(int kind, const std::string &first, const std::string &second) override;

signals:
    void sigPageNotify(int, int);
    void sigSides(int);
    void sigIndicator(int, int);
    void sigNono(int);

public slots:
    void slotVisMagic(bool visible) { m_magicChecked = visible; }

private:
    int m_pageId;
    manager::PageDefinition m_definition;
    manager::PageDefinition m_overlays;
    int m_stockChannel;
    CodeFilter m_codeFilter;
    std::shared_ptr<TitleCanvas> m_titleItem;
    std::shared_ptr<button::Button> m_body;
    std::shared_ptr<button::Button> m_noticeButton;
    std::string m_rankingSector;
    bool m_magicChecked = false;
    bool m_browseChecked = false;
    int m_loginRequests = 0;
    int m_lastCommand = -1;
};

} // namespace panel
} // namespace canvas
