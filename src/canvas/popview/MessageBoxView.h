#pragma once

#include <string>

#include <QString>

#include "canvas/popview/PopView.h"

namespace canvas {
namespace popview {

// The message box: a title bar ("提示"), the text beside the information
// picture, and as its style asks an OK button "确定" and a Cancel button
// "取消". It sizes itself from its text and centres itself on its parent.
// exec gives 1 for OK (or a click on a clickable text), 0 otherwise.
class MessageBoxView : public PopView
{
    Q_OBJECT

public:
    enum StyleBit {
        ButtonOk = 1,
        BaseSkin = 2, // the base's skin, and a close area acting as Cancel
        ClickableText = 4, // a click on the text acts as OK
        CentreOnChild = 8, // the parent's centre mapped to global coordinates
        ButtonCancel = 16, // only with ButtonOk
    };
    static constexpr int kDialogFontId = 15;

    MessageBoxView(QWidget *parent, const QString &text);

    // Replaces the style (8 until set).
    void setButtons(int style) { m_boxStyle = style; }
    int buttons() const { return m_boxStyle; }
    // An empty title keeps "提示".
    void setTitle(const std::string &title);
    QString title() const { return m_boxTitle; }
    QString text() const { return m_boxText; }
    // Builds the content, sizes and places the box; once, before showing.
    virtual void createUi();

    // The box's size for a text: 30 + the widest line + two button widths,
    // at least 266, and 0.618 of that high.
    static QSize boxSize(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_boxText;
    int m_boxStyle = CentreOnChild;
    QString m_boxTitle;
};

} // namespace popview
} // namespace canvas
