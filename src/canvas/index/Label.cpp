/*
 * Builds the text line above a pane in two passes. paint() first collects the pieces (name, code,
 * date, title texts and values), each with the pen and font the painter held at that moment; only
 * then does layOut() measure and draw them, because whether a piece fits depends on the widths
 * that come after it. The area's left edge goes in as the start of the line and comes out past
 * what was drawn, so several labels can share one line. The elided box and the joined text stay in
 * the label until the next paint.
 */
#include "canvas/index/Label.h"

#include <cstdlib>

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include "canvas/Canvas.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/FormulaTemplate.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

// Titles keep the order in which they are added; paint() matches them by that position against
// desc.vindexshow.
void Label::addTitle(const manager::IndexTitle &title)
{
    manager::IndexTitleItem item;
    item.assign(title);
    m_titles.push_back(item);
}

int Label::pageId() const
{
    return m_canvas ? m_canvas->pageId() : 0;
}

bool Label::firstTitleDrawsCode() const
{
    return !m_titles.empty() && m_titles.front().drawcode != 0;
}

QString Label::formatLabelName(const manager::IndexDesc &desc)
{
    const QString name = QString::fromStdString(desc.name);
    if (desc.params.empty() || desc.name.find('%') == std::string::npos)
        return name;
    std::string text;
    if (!manager::fillTemplate(desc.name, desc.params, text))
        return name;
    return QString::fromStdString(text);
}

// txtfield holds positions in desc.params, not values: with params 12, 26, 9 and txtfield {2, 0}
// the template gets 9 and 12. A single position out of range gives up the whole fill.
QString Label::formatTitleText(const manager::IndexDesc &desc, const manager::IndexTitleItem &title)
{
    if (title.txtfield.empty())
        return title.text();
    std::vector<double> values;
    for (int field : title.txtfield) {
        if (field < 0 || field >= static_cast<int>(desc.params.size()))
            return title.text();
        values.push_back(desc.params[field]);
    }
    std::string text;
    if (!manager::fillTemplate(title.txt, values, text))
        return title.text();
    return QString::fromStdString(text);
}

void Label::paint(QPainter *painter, QRect *area, const std::vector<IndexPoint> &points, int position,
                  const double *reference, const manager::IndexDesc &desc)
{
    painter->save();
    const auto &colours = manager::ColorManager::instance();
    const auto &fonts = manager::FontManager::instance();
    // The pieces of the line, each in the pen and font it was given; laid
    // out once all are known.
    std::vector<Piece> pieces;
    // Copies the painter's current pen and font, so a setPen() or setFont() below must come before
    // the draw() it is meant for, and a pen left unchanged carries over to the next piece.
    auto draw = [&](const QString &text) { pieces.push_back({text, painter->pen(), painter->font()}); };
    if (!desc.name.empty() && desc.drawname != 0) {
        painter->setPen(colours.color(1));
        painter->setFont(fonts.font(kNameFontId));
        draw(formatLabelName(desc));
    }
    painter->setFont(fonts.font(kValueFontId));
    const int n = static_cast<int>(points.size());
    const IndexPoint empty;
    // A bar outside the list reads as the empty point, so the loop below needs no range checks. At
    // position 0 only the previous bar is empty.
    const IndexPoint &cur = position >= 0 && position < n ? points[position] : empty;
    const IndexPoint &prev = position >= 1 && position - 1 < n ? points[position - 1] : empty;
    const double ref = reference ? *reference : IndexPoint::kMissing;
    for (std::size_t k = 0; k < m_titles.size(); ++k) {
        const manager::IndexTitleItem &title = m_titles[k];
        bool ok = false;
        const double value = title.evaluate(cur.values, prev.values, &ok);
        if (title.drawcode) {
            painter->setPen(colours.color(1));
            draw(m_text);
        }
        // With no bar under the cursor the page's current date stands in, but only while the page
        // lists fewer than two days.
        if (title.drawDate
            && (cur.time > 0 || manager::DataManager::getInstance().dayList(pageId()).size() < 2)) {
            painter->setPen(colours.color(1));
            QString date;
            const double time
                = cur.time > 0 ? cur.time : manager::DataManager::getInstance().currentDate(pageId());
            utils::formatDateDots(time, date);
            draw(date);
        }
        // A hidden title loses its text and value only; its code and date were already collected
        // above. Titles beyond the end of the list count as shown.
        if (!desc.vindexshow.empty() && k < desc.vindexshow.size() && desc.vindexshow[k] == 0)
            continue;
        if (!title.text().isEmpty()) {
            painter->setPen(colours.color(title.clrTxt));
            draw(formatTitleText(desc, title));
        }
        if (!ok || !utils::isValidNumber(value))
            continue;
        // Selects what the value is coloured against: -1 the reference, -2 zero, 1003 column 3 of
        // this bar, -1002 column 2 of the bar before. For other numbers, or a missing operand, the
        // pen of the piece before stays.
        const int compare = title.compare;
        if (compare == -1) {
            // Without a reference (not answered yet) the pen stays.
            if (utils::isValidNumber(ref))
                painter->setPen(title.valueColor(value, ref));
        } else if (compare == -2) {
            painter->setPen(title.valueColor(value, 0));
        } else if (compare >= 1000) {
            const double other = cur.at(compare % 1000);
            if (utils::isValidNumber(other))
                painter->setPen(title.valueColor(value, other));
        } else if (compare <= -1000 && prev.time > 0) {
            const double other = prev.at(std::abs(compare) % 1000);
            if (utils::isValidNumber(other))
                painter->setPen(title.valueColor(value, other));
        }
        draw(title.formatValue(value));
    }
    layOut(*painter, area, pieces);
    painter->restore();
}

void Label::layOut(QPainter &painter, QRect *area, const std::vector<Piece> &pieces)
{
    constexpr int kGap = 5;
    const QString ellipsis(QChar(0x2026));
    QRect box = *area;
    m_elidedBox = QRect();
    QStringList texts;
    for (const Piece &piece : pieces)
        texts.append(piece.text);
    m_wholeText = texts.join(QLatin1Char(' '));

    std::vector<int> widths;
    for (const Piece &piece : pieces) {
        painter.setFont(piece.font);
        widths.push_back(m_widths.width(painter, piece.text));
    }
    // With widths 40, 30 and 50, an ellipsis of 10 and a box of 100, the first piece needs 40 + 5
    // + 10 and shows whole, leaving 55; the second needs 45 and leaves 20; the third is the last
    // and wider than 20, so it is elided, and the zero width left over ends the loop.
    for (std::size_t i = 0; i < pieces.size() && box.width() > 0; ++i) {
        painter.setPen(pieces[i].pen);
        painter.setFont(pieces[i].font);
        int rest = 0;
        for (std::size_t j = i; j < pieces.size(); ++j)
            rest += widths[j] + (j > i ? kGap : 0);
        const bool last = i + 1 == pieces.size();
        // A piece shows whole where the rest of the line fits after it, or
        // where what it cuts off can still show its ellipsis; a later label
        // on the line counts as more of it.
        bool whole = rest <= box.width() && !(last && m_lineContinues);
        if (!whole && widths[i] <= box.width() && (!last || m_lineContinues)) {
            const QFont &next = last ? pieces[i].font : pieces[i + 1].font;
            whole = widths[i] + kGap + QFontMetrics(next, painter.device()).horizontalAdvance(ellipsis)
                <= box.width();
        }
        if (whole) {
            painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, pieces[i].text);
            box.setLeft(box.left() + widths[i] + kGap);
            continue;
        }
        // The line ends here, elided; nothing after it. Where not even the
        // ellipsis fits, the rest of the line stands for what is cut off.
        const QString cut = widths[i] <= box.width() ? pieces[i].text + QLatin1Char(' ') + ellipsis
                                                     : pieces[i].text;
        // A piece that fits alone but leaves no room for the ellipsis had one appended, so the
        // text ends in an ellipsis whether or not it is cut here.
        const QString shown = painter.fontMetrics().elidedText(cut, Qt::ElideRight, box.width());
        QRect elided(box.left(), area->top(), box.width(), area->height());
        if (!shown.isEmpty()) {
            painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, shown);
            elided.setWidth(m_widths.width(painter, shown));
        }
        // Mapped while the painter still has the transform used for drawing, so the stored box is
        // not in the label's local coordinates.
        m_elidedBox = painter.transform().mapRect(elided);
        box.setLeft(box.right() + 1);
    }
    // The next index's label goes on from here on the same line.
    area->setLeft(box.left());
}

} // namespace index
} // namespace canvas
