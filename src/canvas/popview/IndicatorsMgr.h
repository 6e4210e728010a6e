#pragma once

#include <memory>
#include <string>

#include <QPointer>

#include "canvas/BarCanvas.h"
#include "canvas/Layout.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/panel/ScrollPanel.h"
#include "canvas/popview/PopView.h"

namespace canvas {
namespace popview {

// The "添加指标" pop-up: one row per indicator of a page kind, in the
// definitions' order; a click on a row emits its id and the pop-up stays
// open for more. The owner keeps and reuses it.
class IndicatorsMgr : public PopView
{
    Q_OBJECT

public:
    static constexpr int kTitleBandHeight = 29;
    static constexpr int kRowHeight = 32;

    IndicatorsMgr(QWidget *parent, int kind);
    ~IndicatorsMgr() override;

    void showAndRaise() override;
    virtual void createUi();
    virtual void fillList();

    std::shared_ptr<panel::ScrollPanel> scrollPanel() const { return m_scrollPanel; }
    BarCanvasPtr titleBar() const { return m_titleBar; }
    int kind() const { return m_kind; }

signals:
    void sigAddIndex(std::string id);

protected:
    void resizeEvent(QResizeEvent *event) override;

    std::shared_ptr<panel::ScrollPanel> m_scrollPanel;
    LayoutSpec m_titleSpec;
    LayoutSpec m_closeSpec;
    BarCanvasPtr m_titleBar;
    int m_kind;

private:
    void paintBackgroundPieces();

    std::shared_ptr<Canvas> m_listHolder;
    QPointer<WidgetCanvas> m_listWidget;
};

} // namespace popview
} // namespace canvas
