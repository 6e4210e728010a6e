#pragma once

#include <QLineEdit>
#include <QPointer>

#include "canvas/index/BaseBar.h"

namespace canvas {
namespace index {

// Overlapping image tabs like file-folder tabs: select by click, reorder by
// dragging, rename in place by double-click, delete the current tab with its
// close box; tabs that do not fit are reached through the overflow tab.
class ImageBar : public BaseBar
{
    Q_OBJECT

public:
    ImageBar();
    ~ImageBar() override;

    void setTabImages(int selected, int normal);
    void setMargins(int left, int right);
    void setEditable(bool editable) { m_editable = editable; }
    void addTextItem(const QString &text, int id, bool renamable);
    QLineEdit *editor() const { return m_editor.data(); }

    void layout() override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftRelease(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos) override;

protected:
    // Escape and the editor's focus loss drop the edit.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void layoutItems(int &hiddenCount) override;
    QPoint getItemOffset(bool selected) const override;
    void onReturnPressed() override;

private:
    void discardEditor();

    QPointer<QLineEdit> m_editor;
    int m_editedId = -1; // the item the open editor renames
    int m_normalTabImage = 138;
    int m_selectedTabImage = 137;
    int m_leftMargin = -1;
    int m_rightMargin = -1;
    bool m_editable = true;
};

} // namespace index
} // namespace canvas
