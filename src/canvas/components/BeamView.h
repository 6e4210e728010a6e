#pragma once

#include <memory>

#include <QRect>
#include <QString>

#include "canvas/components/BeamMoves.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexPoint.h"
#include "canvas/index/SliderLimit.h"

namespace canvas {
namespace popview {
class MenuView;
}
namespace components {

// The beam chart of the money-flow page: a chart pane of sector lines
// measured from a common bar (the beam, marked by a handle the user drags)
// and cut at a slider the page shows as a widget of its own. In linked mode
// the beam stays a set number of bars before the slider. A second view of
// the leader's sum lines shares the slider and follows it.
class BeamView : public index::IndexCanvas
{
    Q_OBJECT

public:
    // Image of the handle.
    static constexpr int kHandleImage = 79;
    // Menu values of the page: linked mode and the link distance in bars.
    static constexpr int kMenuFollow = 200;
    static constexpr int kMenuLinked = 201;
    static constexpr int kMenuLinkSettings = 202;
    static constexpr int kMenuLinkDistance = 203;

    BeamView();
    ~BeamView() override;

    // Canvas.
    int getCursor(const QPoint &pos) override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool rightPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftRelease(Qt::MouseButtons buttons, const QPoint &pos) override;
    // Chart pane.
    bool calcRange() override;
    void paintIndexes(QPainter *painter, const QRect &plot) override;
    void paintExtra(QPainter *painter) override;

    virtual int clampBar(int bar);
    // Every member's value at a key; an empty point without a beam line
    // first.
    virtual index::IndexPoint valuesAt(int key);
    // The member line within reach of the point, or -1.
    virtual int hitTestBeam(const QPoint &point);
    virtual bool hasBeams();
    virtual void setSlider(const std::shared_ptr<index::SliderLimit> &slider);

    bool setBeamPos(int bar);
    int beamPos() const { return m_moves.beamPos; }
    int sliderPos() const { return m_slider->position; }
    const std::shared_ptr<index::SliderLimit> &slider() const { return m_slider; }
    int getSliderX();
    int barTime(int bar);
    void resetBeams();
    // The slider to the bar under pixel x (the page's slider widget).
    void moveSliderTo(int x);
    // The slider to a bar, as a drag of the page's widget there would.
    void moveSliderToBar(int bar);
    // The handle dragged to a bar, as a drag of the pointer there would.
    void dragBeamTo(int bar);
    QString rangeTitle();
    popview::MenuView *showSettingsMenu();
    void reloadSettings();

    int maxSeq() const { return m_moves.maxSeq; }
    int selectedBeam() const { return m_selectedBeam; }
    bool linkEnabled() const { return m_moves.linkEnabled; }
    int linkDistance() const { return m_moves.linkDistance; }
    QRect handleRect() const { return m_handleRect; }
    bool isDragging() const { return m_dragging; }

    // Beams are active; the page turns them off for the leader's view.
    bool sliderEnabled = true;

signals:
    void sigBeamPos(int bar);
    void sigBeamSelect(int position);
    void sigRedraw();
    void sigSliderPos(int x);

public slots:
    void slotBeamPos(int) { }
    void slotBeamSelect(int n);
    void slotSetting(int);
    void slotMenuSelect2(int id, bool checked);
    void slotRedraw();
    void slotMaxSeqChange(int n);

private:
    // The positions with the shared slider and the current lines.
    BeamMoves &moves();
    void storeSlider();
    void applyBeam();
    void openDistance();

    QRect m_handleRect;
    bool m_dragging = false;
    int m_selectedBeam = -1;
    std::shared_ptr<index::SliderLimit> m_slider;
    BeamMoves m_moves;
};

using BeamViewPtr = std::shared_ptr<BeamView>;

// A beam view laid out as a chart pane.
BeamViewPtr createBeamView();

} // namespace components
} // namespace canvas
