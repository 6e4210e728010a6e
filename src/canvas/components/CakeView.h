#pragma once

#include <string>
#include <vector>

#include <QRect>
#include <QString>

#include "canvas/PanelCanvas.h"
#include "canvas/components/PieSlice.h"

namespace canvas {
namespace components {

// A signed total as caption, number and pie: the pie's area follows the
// total against a scale, its slices how the total divides among a sector's
// children (clockwise from 12 o'clock when positive, counter-clockwise when
// negative); a pointer marks the selected slice, a tip names the one under
// the mouse.
class CakeView : public PanelCanvas
{
    Q_OBJECT

public:
    CakeView();
    ~CakeView() override;

    void setGeometry(const QRect &rect) override;
    bool mouseHover(const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    void collectText(const QRect &globalRect, QString &text) override;
    void paint() override;
    void setVisible(bool visible) override;

    void setCaption(const QString &text);
    void setValue(double v);
    void setData(const std::vector<PieSlice> &slices, double scale, double value);
    void setSectorCode(const std::string &code) { m_sectorCode = code; }

    // The key of the slice in whose angle the point lies, or -1. Only the
    // angle counts: callers check the pie's rectangle first.
    int sliceAt(const QPoint &point) const;
    const PieSlice &findSlice(int key) const;
    // The name of the sector's child a key stands for; empty outside the list.
    std::string childName(int key) const;

    QRect squareRect() const { return m_squareRect; }
    QRect pieRect() const { return m_pieRect; }
    QRect captionRect() const { return m_captionRect; }
    int selectedSlice() const { return m_selectedSlice; }
    double value() const { return m_value; }

signals:
    void sigSelect(int key);

public slots:
    void slotSelect(int key);

private:
    QRect m_squareRect;
    QRect m_pieRect;
    QRect m_captionRect;
    QString m_caption = QStringLiteral("资金流入:");
    double m_value = 0;
    int m_backgroundImage = 85;
    int m_pointerImage = 75;
    std::vector<PieSlice> m_slices;
    double m_scale = 0;
    int m_selectedSlice = -1;
    std::string m_sectorCode;
};

} // namespace components
} // namespace canvas
