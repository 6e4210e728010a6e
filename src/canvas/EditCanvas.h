#pragma once

#include <QLineEdit>
#include <QPixmap>

namespace canvas {

// The line edit used inside canvases: frameless, drawn over the background
// of the canvas it is embedded in, and offering its keys to a filter first.
class EditCanvas : public QLineEdit
{
    Q_OBJECT

public:
    explicit EditCanvas(const QString &text = QString(), QWidget *parent = nullptr);

    void setId(int id) { m_id = id; }
    int id() const { return m_id; }
    // Copies the parent widget's background under the edit and asks the
    // embedding canvas to paint its own over it.
    virtual void grabBackground();
    const QPixmap &background() const { return m_background; }

signals:
    void sigWeakUpBk(QPixmap &pixmap, QRect rect);
    // A receiver that sets consumed keeps the edit from taking the focus; the
    // edit still handles the key.
    void sigPreKeyDown(uint key, QString text, uint nativeModifiers, bool &consumed);

public slots:
    void slotSubWindowsMove();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPixmap m_background;
    int m_id = 0;
};

} // namespace canvas
