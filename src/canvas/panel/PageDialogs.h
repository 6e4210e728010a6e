#pragma once

#include <QString>

namespace canvas {
namespace popview {
class PostMicroBlogging;
}

namespace panel {

class BasePanel;

// The modal pop-ups a quote page opens over its host: the login dialog, the
// guest's message that asks to log in, the sector editor and the process's
// micro-blog post window.
class PageDialogs
{
public:
    explicit PageDialogs(BasePanel &page);

    // The process's micro-blog post window, once a page made it.
    static popview::PostMicroBlogging *postWindow();

    void openLogin(bool autoLogin, const QString &account, const QString &password);
    // Whether the guest chose to log in.
    bool askToLogIn(const QString &text);
    void editSectors();
    void showPostWindow();

private:
    BasePanel &m_page;
};

} // namespace panel
} // namespace canvas
