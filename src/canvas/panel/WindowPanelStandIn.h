#pragma once

#include <QString>

#include "canvas/PanelCanvas.h"

namespace canvas {
namespace panel {

// STAND-IN for the money-flow panel until it lands: the content of the
// process-wide window the page's money-flow toggle opens, a panel that names
// what it stands for.
class WindowPanelStandIn : public PanelCanvas
{
    Q_OBJECT

public:
    explicit WindowPanelStandIn(const QString &title);
    ~WindowPanelStandIn() override;

    QString title() const { return m_title; }
    void drawContent() override;

private:
    QString m_title;
};

} // namespace panel
} // namespace canvas
