#pragma once

#include <vector>

#include <QFont>
#include <QPen>
#include <QRect>
#include <QString>

#include "canvas/index/IndexPoint.h"
#include "canvas/index/TextWidthCache.h"
#include "canvas/manager/IndexDesc.h"
#include "canvas/manager/IndexTitleItem.h"

class QPainter;

namespace canvas {
class Canvas;
namespace index {

// The text line above a chart pane: the indicator's name and the values of
// its titles at the bar under the cursor, coloured by their comparisons.
class Label
{
public:
    static constexpr int kNameFontId = 15;
    static constexpr int kValueFontId = 9;

    Label() = default;
    virtual ~Label() = default;

    void addTitle(const manager::IndexTitle &title);
    void setText(const QString &text) { m_text = text; }
    const QString &text() const { return m_text; }
    void setCanvas(Canvas *canvas) { m_canvas = canvas; }
    int pageId() const;
    bool firstTitleDrawsCode() const;
    int fontId() const { return kValueFontId; }
    const std::vector<manager::IndexTitleItem> &titles() const { return m_titles; }

    // points: the result list under the cursor; position -1 for none.
    virtual void paint(QPainter *painter, QRect *area, const std::vector<IndexPoint> &points, int position,
                       const double *reference, const manager::IndexDesc &desc);
    // Whether another label follows on the line: the last piece then leaves
    // room for the ellipsis that tells of it.
    void setLineContinues(bool continues) { m_lineContinues = continues; }
    // Of the last paint: where the piece shown elided lies (empty when the
    // label was drawn whole), and every piece of the label joined.
    const QRect &elidedBox() const { return m_elidedBox; }
    const QString &wholeText() const { return m_wholeText; }

    // The name with its parameters filled in; the plain name when it
    // takes none or the template does not fit them.
    static QString formatLabelName(const manager::IndexDesc &desc);
    static QString formatTitleText(const manager::IndexDesc &desc, const manager::IndexTitleItem &title);

private:
    struct Piece
    {
        QString text;
        QPen pen;
        QFont font;
    };
    // Draws the pieces side by side from the area's left edge and moves it
    // past them; the piece that does not fit ends the line elided.
    void layOut(QPainter &painter, QRect *area, const std::vector<Piece> &pieces);

    std::vector<manager::IndexTitleItem> m_titles;
    QString m_text;
    Canvas *m_canvas = nullptr;
    TextWidthCache m_widths;
    bool m_lineContinues = false;
    QRect m_elidedBox;
    QString m_wholeText;
};

} // namespace index
} // namespace canvas
