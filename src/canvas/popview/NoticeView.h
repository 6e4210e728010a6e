#pragma once

#include <memory>
#include <string>

#include "canvas/popview/PopView.h"

namespace canvas {

class BarCanvas;
namespace button {
class TxtCanvas;
}

namespace popview {

// A notice from the service: a movable title bar, a close area at the top
// right and paragraphs of text with an optional link, opened in the
// desktop's browser when it is a web address.
class NoticeView : public PopView
{
    Q_OBJECT

public:
    static constexpr int kNoticeFontId = 18;
    static constexpr int kTextFontId = 16;

    explicit NoticeView(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Builds the content; once, by the creator.
    virtual void layout();
    virtual void setNotice(const std::string &title, const std::string &text, const std::string &link,
                           const std::string &separator);
    void showAt(const QRect &rect);

    std::shared_ptr<BarCanvas> bar() const { return m_noticeBar; }
    std::shared_ptr<button::TxtCanvas> textCanvas() const { return m_noticeText; }

public slots:
    // Opens the link, read as a browser's address bar reads it; only http
    // and https are opened.
    void slotClickTxt(int id);

private:
    std::shared_ptr<button::TxtCanvas> m_noticeText;
    std::shared_ptr<BarCanvas> m_noticeBar;
};

} // namespace popview
} // namespace canvas
