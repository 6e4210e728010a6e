#pragma once

#include <map>
#include <memory>
#include <random>
#include <string>

#include <QPoint>
#include <QPointer>
#include <QSize>

#include "canvas/popview/PopView.h"

namespace canvas {
namespace button {
class Button;
}

namespace popview {

// One new timeline entry as a small picture floating over the main window:
// from the notice button it drifts right and up in small random steps and
// closes (and goes) once it has left the window. Pointing shows the entry's
// tip; a click opens the notice page on the entry. It never takes the
// activation from the window the user works in.
class BubbleView : public PopView
{
    Q_OBJECT

public:
    using Record = std::map<std::string, std::string>;

    static constexpr int kStepMs = 41;
    static constexpr int kExponentCount = 11;
    static const double kExponents[kExponentCount];

    explicit BubbleView(QWidget *anchor, Qt::WindowFlags flags = Qt::WindowFlags());
    ~BubbleView() override;

    // The drift step of bubbles made from now on (tests shorten it).
    static void setStepInterval(int ms);
    // Bubbles count from 0 again (tests).
    static void resetExponentCounter();

    // Takes the entry and starts the drift; the size of its picture, empty
    // when the entry's type has none (such a bubble is not shown).
    QSize setRecord(const Record &record);
    void setStartPosition(const QPoint &position);
    // A fixed seed instead of one from the clock (tests).
    void seed(unsigned value) { m_random.seed(value); }

    double exponent() const { return m_exponent; }
    int imageId() const { return m_imageId; }
    QPoint shownPosition() const { return m_shownPos; }
    const Record &record() const { return m_record; }
    std::shared_ptr<button::Button> button() const { return m_button; }

    // One step with a given sideways move (-1, 0, 1) and strength (0-99):
    // false when the bubble has left the window and closed.
    bool step(int dx, int strength);

    void setVisible(bool visible) override;

public slots:
    void slotBubbleMove();
    void slotClickLink(int);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleMove();
    void closeBubble();

    QPointer<QWidget> m_anchor;
    QPoint m_shownPos;
    QPoint m_nextPos;
    Record m_record;
    std::shared_ptr<button::Button> m_button;
    double m_exponent = 0;
    int m_imageId = 0;
    std::mt19937 m_random;
    bool m_closed = false;
};

} // namespace popview
} // namespace canvas
