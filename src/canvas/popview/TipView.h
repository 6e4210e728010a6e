#pragma once

#include <memory>
#include <string>

#include "canvas/popview/PopView.h"

namespace canvas {

class TipHelper;
namespace button {
class Button;
class CheckButton;
} // namespace button

namespace popview {

// The tool tip of the canvases: a title line and a text of one or more lines
// ("\r\n") in a small skinned frame. A canvas makes it on first use
// (Canvas::showTip), sizes, places and shows it; the canvas's sigCloseTip
// ends it.
class TipView : public PopView
{
    Q_OBJECT

public:
    static constexpr int kTipFontId = 15;

    explicit TipView(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TipView() override;

    // Builds the content; once, by the creator.
    virtual void layout();
    // Sets both texts without redrawing; returns the size the tip needs.
    virtual QSize setTip(const std::string &title, const std::string &text);
    virtual QSize setTip(const QString &title, const QString &text);
    void showAt(const QRect &rect);
    void setHelper(const std::shared_ptr<TipHelper> &helper) { m_tipHelper = helper; }

    std::shared_ptr<button::Button> titleButton() const { return m_tipTitleButton; }
    std::shared_ptr<button::CheckButton> textButton() const { return m_tipTextButton; }

public slots:
    // Closes and deletes the tip later.
    void slotDestory();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<button::Button> m_tipTitleButton;
    std::shared_ptr<button::CheckButton> m_tipTextButton;
    int m_tipFontId = kTipFontId;
    std::shared_ptr<TipHelper> m_tipHelper;
};

// The widget as a tip view, or null.
TipView *toTipView(QWidget *widget);

} // namespace popview
} // namespace canvas
