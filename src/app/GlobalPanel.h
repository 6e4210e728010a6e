#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "canvas/PanelCanvas.h"
#include "ui/manager/IMsgReceive.h"

namespace ui {
namespace manager {
class KxMsgCenterMgr;
}
} // namespace ui

namespace canvas {
class TitleCanvas;
namespace button {
class Button;
}

namespace panel {

// The main window's root panel as the shell needs it until the pages land:
// the title bar with the window buttons, one page showing the account and
// the quote status, sigShow() once the quote data is flowing, the key and
// command hooks of the real panel. The process keeps its one instance.
class GlobalPanel : public PanelCanvas, public ui::pubdef::IMsgReceive
{
    Q_OBJECT

public:
    GlobalPanel();
    ~GlobalPanel() override;

    static GlobalPanel *instance();

    void layout() override;
    void collectRects(std::vector<QRect> &rects) override;
    // Kinds 0 and 1 (stocks and indexes) and 12 (ranking commands) are the
    // panel's; the last one is kept for the page.
    bool execCommand(int kind, const std::string &first, const std::string &second) override;
    bool recvMsg(ui::pubdef::MsgCenterBaseData *msg) override;

    std::shared_ptr<TitleCanvas> titleBar() const { return m_titleBar; }
    QString pageText() const;
    int lastCommandKind() const { return m_lastKind; }

signals:
    void sigShow();

public slots:
    void slotPreKeyDown(unsigned int key, const QString &text, unsigned int modifiers, bool &handled);

private:
    void refreshPage();

    std::shared_ptr<TitleCanvas> m_titleBar;
    std::shared_ptr<button::Button> m_page;
    QString m_status;
    bool m_shown = false;
    int m_lastKind = -1;
    ui::manager::KxMsgCenterMgr *m_msgCenter = nullptr;
};

} // namespace panel
} // namespace canvas
