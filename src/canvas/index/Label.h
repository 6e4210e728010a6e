#pragma once

#include <vector>

#include <QString>

#include "canvas/index/IndexPoint.h"
#include "canvas/index/TextWidthCache.h"
#include "canvas/manager/IndexDesc.h"
#include "canvas/manager/IndexTitleItem.h"

class QPainter;
class QRect;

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

    // The name with its parameters filled in; the plain name when it
    // takes none or the template does not fit them.
    static QString formatLabelName(const manager::IndexDesc &desc);
    static QString formatTitleText(const manager::IndexDesc &desc, const manager::IndexTitleItem &title);

private:
    std::vector<manager::IndexTitleItem> m_titles;
    QString m_text;
    Canvas *m_canvas = nullptr;
    TextWidthCache m_widths;
};

} // namespace index
} // namespace canvas
