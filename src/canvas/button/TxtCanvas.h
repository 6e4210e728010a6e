#pragma once

#include <string>

#include "canvas/button/Button.h"

namespace canvas {
namespace button {

// Wrapped paragraphs of text; with a link the text is underlined, shows the
// pointing hand and a press reports sigClicked(0).
class TxtCanvas : public Button
{
    Q_OBJECT

public:
    TxtCanvas();

    void setLink(const std::string &link) { m_link = QString::fromStdString(link); }
    QString link() const { return m_link; }
    // Cuts the text into paragraphs before wrapping; empty: one paragraph.
    void setSeparator(const std::string &separator) { m_separator = QString::fromStdString(separator); }

    void paint() override;
    int getCursor(const QPoint &pos) override;
    // One sigClicked per press: the link's 0, and the button's id when that
    // is another number.
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;

    // Lines are 1.618 font heights, at least 18.
    static int lineHeightFor(int fontHeight);

private:
    QString m_link;
    QString m_separator;
};

} // namespace button
} // namespace canvas
