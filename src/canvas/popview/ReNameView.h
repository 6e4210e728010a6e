#pragma once

#include <string>
#include <vector>

#include <QComboBox>
#include <QPointer>
#include <QString>

#include "canvas/popview/PopView.h"

namespace canvas {
namespace popview {

// The small modal dialog that asks for a name: a title bar, an editable
// combo box and "确定". The caller fills the names, builds it, runs it with
// exec and reads the text or index when the result is 1; the dialog stays
// the caller's, who may run it again after refusing the name.
class ReNameView : public PopView
{
    Q_OBJECT

public:
    static constexpr int kDialogFontId = 15;

    ReNameView(QWidget *parent, const QString &title, const QString &text);
    ~ReNameView() override;

    // The entries offered; empty offers the constructor's text alone.
    void setNames(const std::vector<std::string> &names) { m_names = names; }
    // True: centred on the parent's centre mapped to global coordinates.
    void setMapCentre(bool mapCentre) { m_mapCentre = mapCentre; }
    // Builds and places the dialog; once, after the names are set.
    void createUi();

    // The typed text in UTF-8, the encoding of the names it is given.
    std::string currentText() const;
    int currentIndex() const;
    QComboBox *combo() const { return m_combo; }

    // The dialog's size: the content's side margins and two button widths,
    // at least 256, and 0.618 of that high.
    static QSize dialogSize();

public slots:
    // Return in the name field confirms like "确定".
    void slotReturnPressed();

private:
    QString m_title;
    QString m_text;
    std::vector<std::string> m_names;
    bool m_mapCentre = true;
    // Owned by the host widget it is embedded in.
    QPointer<QComboBox> m_combo;
};

} // namespace popview
} // namespace canvas
