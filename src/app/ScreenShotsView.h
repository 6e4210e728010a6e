#pragma once

#include <QRect>
#include <QWidget>

namespace app {

// The screenshot overlay as far as the program's start and end need it
// until the overlay lands: shown and hidden through slotVis, it reports its
// end through sigComplete and clears the screenshot mode when it hides.
class ScreenShotsView : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenShotsView(QWidget *parent = nullptr);

signals:
    void sigComplete(bool accepted, const QRect &rect);

public slots:
    void slotVis(bool visible);

protected:
    void hideEvent(QHideEvent *event) override;
};

} // namespace app
