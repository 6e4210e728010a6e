/*
 * Builds the table that maps each picture id from 0 to 233 to a size and a function that draws the
 * picture. skinRecipes passes one RecipeBook through the section functions, each of which fills
 * its own run of ids, and then hands out the finished map. Nothing is painted while the table is
 * built: the entries are closures that get a painter and a size later. They hold copies of their
 * styles, colours and labels, so they stay valid after the section functions have returned. Small
 * factories such as panel, face and plated make the common closures, while single pictures use a
 * lambda in place.
 */
#include "SkinRecipes.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include "SkinCards.h"
#include "SkinIcons.h"
#include "SkinPainter.h"
#include "SkinTheme.h"
#include "canvas/skin/ImageTable.h"

// Sizes that other parts of the GUI measure are noted where they are set:
// the window buttons (187) are 20 wide so the title bar's buttons stand 5
// apart at scale 1; tab pictures give the tab widths of their bars; the
// pop-up skins leave room for their nine-slice borders (27 for 210/211, 25
// for 214/215, 14 for 132 and 150).
namespace skingen {

namespace {

using Draw = std::function<void(QPainter &, const QSize &)>;

// The floating-point rectangle ends at the full size, so for 48 x 24 its right side is 48 and its
// bottom 24. An integer QRect would report 47 and 23, and the insets below would come out uneven.
QRectF whole(const QSize &size)
{
    return QRectF(QPointF(0, 0), size);
}

// Collects the recipes while the section functions run, and gives the map away once at the end.
class RecipeBook
{
public:
    // An id that is added twice keeps just the later recipe, without any warning, so a new entry
    // needs an id that no section uses yet.
    void add(int id, int width, int height, Draw draw)
    {
        m_recipes[id] = Recipe {QSize(width, height), std::move(draw)};
    }
    // Moves the map out instead of copying its closures; the book should not be used after this.
    std::map<int, Recipe> take() { return std::move(m_recipes); }

private:
    std::map<int, Recipe> m_recipes;
};

// The style is captured by value. Several callers change a local PanelStyle and pass it in, and
// that local is gone by the time the picture is drawn.
Draw panel(const PanelStyle &style)
{
    return [style](QPainter &p, const QSize &s) { drawPanel(p, whole(s), style); };
}

// Fills the whole picture with one button face; a button's states are separate ids made from
// separate calls.
Draw face(Tone tone, State state, qreal radius)
{
    return [=](QPainter &p, const QSize &s) { drawFace(p, whole(s), tone, state, radius); };
}

// Works on its own copy of the style, so the border, radius and body colours of the panel passed
// in are kept and just the band is added.
PanelStyle titled(PanelStyle style, int band)
{
    style.band = band;
    style.bandTop = theme::titleTop;
    style.bandBottom = theme::titleBottom;
    return style;
}

// A strip filled with the title colours all over, in place of a band. Its square lower corners let
// it meet whatever is placed directly beneath it without gaps.
PanelStyle header(qreal radius)
{
    PanelStyle style = windowPanel(radius);
    style.top = theme::titleTop;
    style.bottom = theme::titleBottom;
    style.squareBottom = true;
    return style;
}

// The fill is 12 percent lighter at the top than the given colour, which gives the small cells a
// slight curve.
PanelStyle cell(const QColor &color, const QColor &border)
{
    PanelStyle style;
    style.top = color.lighter(112);
    style.bottom = color;
    style.border = border;
    style.radius = 3;
    return style;
}

// A glyph icon on a faint rounded plate (hover and selected variants get
// the accent plate).
Draw plated(std::function<void(QPainter &, const QRectF &, const QColor &)> icon, bool highlighted,
            qreal inset)
{
    // Copies the icon function and the insets into the closure. The icon's rectangle follows the
    // picture and need not be square: 24 x 27 with an inset of 4 leaves 16 x 19.
    return [=](QPainter &p, const QSize &s) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor plate = highlighted ? theme::accent : QColor(255, 255, 255);
        // The accent plate is nearly solid at 220 of 255, while the white one at 22 just lightens
        // what lies under it.
        plate.setAlpha(highlighted ? 220 : 22);
        p.setBrush(plate);
        p.drawRoundedRect(whole(s).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        // Drops the plate's brush and missing pen before the icon is drawn, so the icon function
        // starts from the painter's earlier settings.
        p.restore();
        icon(p, whole(s).adjusted(inset, inset, -inset, -inset),
             highlighted ? theme::glyphBright : theme::glyph);
    };
}

// Leaves the background transparent, so the picture can lie on any panel. The colour comes in by
// reference, but capturing with [=] stores a copy of it.
Draw glyphOnly(std::function<void(QPainter &, const QRectF &, const QColor &)> icon, const QColor &color,
               qreal inset)
{
    return
        [=](QPainter &p, const QSize &s) { icon(p, whole(s).adjusted(inset, inset, -inset, -inset), color); };
}

// Draws the base first and puts a square icon in the middle, sized by the shorter side. For 114 x
// 46 and a fraction of 0.7 the side is 32.2, placed at (40.9, 6.9).
Draw withIcon(Draw base, std::function<void(QPainter &, const QRectF &, const QColor &)> icon,
              const QColor &color, qreal fraction)
{
    return [=](QPainter &p, const QSize &s) {
        base(p, s);
        const qreal side = qMin(s.width(), s.height()) * fraction;
        icon(p, QRectF(s.width() / 2.0 - side / 2, s.height() / 2.0 - side / 2, side, side), color);
    };
}

// A tall toggle tab at a window edge with an icon above a chevron.
Draw toggleTab(Edge edge, Direction arrow, State state, bool cube)
{
    return [=](QPainter &p, const QSize &s) {
        drawEdgeTab(p, s, edge, arrow, state);
        // The cube is a square three pixels in from both sides: at a width of 19 it is 13 x 13 and
        // ends at row 19, well above the chevron in the middle of a 74-pixel tab.
        if (cube)
            iconCube(p, QRectF(3, 6, s.width() - 6, s.width() - 6),
                     state == State::Normal ? theme::glyph : theme::glyphBright);
    };
}

// The local helpers turn their arguments into closures that keep copies, so the stored recipes do
// not refer back to this function's variables.
void addBubbles(RecipeBook &book)
{
    const auto window = [](Tone tone, BubbleMark mark, const QString &label) -> Draw {
        return [=](QPainter &p, const QSize &s) { drawBubbleWindow(p, s, tone, mark, label); };
    };
    const auto icon = [](Tone tone, BubbleMark mark, bool square) -> Draw {
        return [=](QPainter &p, const QSize &s) { drawBubbleIcon(p, s, tone, mark, square); };
    };
    const auto heart = [](const QColor &color) -> Draw {
        // The heart gets one more pixel of space above than below: 18 x 17 within a picture of 20
        // x 20.
        return [=](QPainter &p, const QSize &s) { iconHeart(p, whole(s).adjusted(1, 2, -1, -1), color); };
    };
    const auto check = [](bool checked) -> Draw {
        return [=](QPainter &p, const QSize &s) { drawCheckBox(p, whole(s), checked, false); };
    };
    const auto radio = [](bool selected) -> Draw {
        return [=](QPainter &p, const QSize &s) { drawRadio(p, whole(s), selected); };
    };
    // The floating bubbles are shaped windows of 132 x 60; the post-kind
    // icons are 20 x 20 and the check and radio boxes 16 x 16.
    book.add(0, 132, 60, window(Tone::Primary, BubbleMark::Share, QStringLiteral("分享与评论")));
    book.add(1, 20, 20, icon(Tone::Primary, BubbleMark::Share, false));
    book.add(2, 16, 16, check(true));
    book.add(3, 20, 20, icon(Tone::Up, BubbleMark::Up, false));
    book.add(4, 20, 20, icon(Tone::Down, BubbleMark::Down, false));
    // The two groups of three, 5 to 7 and 8 to 10, run in the order flat, up, down and differ in
    // their label alone.
    book.add(5, 132, 60, window(Tone::Flat, BubbleMark::Flat, QStringLiteral("大盘中线")));
    book.add(6, 132, 60, window(Tone::Up, BubbleMark::Up, QStringLiteral("大盘中线")));
    book.add(7, 132, 60, window(Tone::Down, BubbleMark::Down, QStringLiteral("大盘中线")));
    book.add(8, 132, 60, window(Tone::Flat, BubbleMark::Flat, QStringLiteral("大盘分时")));
    book.add(9, 132, 60, window(Tone::Up, BubbleMark::Up, QStringLiteral("大盘分时")));
    book.add(10, 132, 60, window(Tone::Down, BubbleMark::Down, QStringLiteral("大盘分时")));
    book.add(11, 20, 20, heart(theme::up));
    book.add(12, 20, 20, heart(theme::down));
    book.add(13, 132, 60, window(Tone::Up, BubbleMark::Up, QStringLiteral("推荐股票")));
    book.add(14, 132, 60, window(Tone::Down, BubbleMark::Down, QStringLiteral("推荐股票")));
    // The same marks as 3 and 4, here with the square flag set.
    book.add(15, 20, 20, icon(Tone::Up, BubbleMark::Up, true));
    book.add(16, 20, 20, icon(Tone::Down, BubbleMark::Down, true));
    // The empty partner of the checked box 2; the ids of the two are not adjacent.
    book.add(17, 16, 16, check(false));
    book.add(18, 16, 16, radio(false));
    book.add(19, 16, 16, radio(true));
}

// Draws 48 cards whose faces follow from the file names in the image table, then two jokers. The
// names decide which card an id shows, so reordering the table reorders the cards with it.
void addCards(RecipeBook &book)
{
    const auto &table = canvas::manager::imageTable();
    for (int id = 20; id <= 67; ++id) {
        // The key packs rank and suit into one number as rank times ten plus suit index. A key of
        // 143 gives rank 14 and suit 3, the ace of spades; 102 gives the ten of hearts.
        const int key = canvas::manager::cardKeyFromFileName(QString::fromUtf8(table[id].name));
        const int rank = key / 10;
        // The order belongs to the last digit of the key, which must be 0 to 3 because it indexes
        // this array directly.
        static const Suit suits[] = {Suit::Diamonds, Suit::Clubs, Suit::Hearts, Suit::Spades};
        const Suit suit = suits[key % 10];
        QString rankText = QString::number(rank);
        // Ranks 11 to 14 become letters, so the ace ranks above the king here; the other ranks are
        // printed as their number.
        if (rank == 11)
            rankText = QStringLiteral("J");
        else if (rank == 12)
            rankText = QStringLiteral("Q");
        else if (rank == 13)
            rankText = QStringLiteral("K");
        else if (rank == 14)
            rankText = QStringLiteral("A");
        // The rank text and suit are copied into each closure, so the cards do not share the
        // loop's variables.
        book.add(id, 40, 56, [=](QPainter &p, const QSize &s) { drawCard(p, s, rankText, suit); });
    }
    book.add(68, 40, 56, [](QPainter &p, const QSize &s) { drawJoker(p, s, true); });
    book.add(69, 40, 56, [](QPainter &p, const QSize &s) { drawJoker(p, s, false); });
}

// Covers the panels, cells and pie parts of the money-flow view. Up cells take the theme's up
// colours and down cells its down colours, each in a darker and a brighter pair.
void addMoneyFlow(RecipeBook &book)
{
    book.add(70, 64, 64, panel(listPanel(6)));
    book.add(71, 64, 64, panel(titled(listPanel(6), 24)));
    book.add(72, 64, 64, panel(listPanel(6)));
    book.add(73, 64, 64, panel(listPanel(6)));
    // The gloss laid over the pie: a darker rim and a soft highlight.
    book.add(74, 300, 300, [](QPainter &p, const QSize &s) {
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient rim(whole(s).center(), s.width() / 2.0);
        rim.setColorAt(0.0, QColor(0, 0, 0, 0));
        // The rim stays clear up to 0.82 of the radius, which is 123 of 150 pixels, is darkest at
        // 145.5 and fades out again at 150, so the shade has no hard outer edge.
        rim.setColorAt(0.82, QColor(0, 0, 0, 0));
        rim.setColorAt(0.97, QColor(0, 0, 0, 90));
        rim.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(rim);
        p.drawEllipse(whole(s));
        // The highlight is centred up and left of the middle, at (120, 90), with a radius of 135.
        // It is cut to the disc 20 pixels in, which keeps it off the rim.
        QRadialGradient shine(QPointF(s.width() * 0.4, s.height() * 0.3), s.width() * 0.45);
        shine.setColorAt(0, QColor(255, 255, 255, 60));
        shine.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(shine);
        p.drawEllipse(whole(s).adjusted(20, 20, -20, -20));
    });
    // The pointer at the selected slice, tip upwards.
    book.add(75, 36, 110, [](QPainter &p, const QSize &s) {
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, s.width(), 0);
        fill.setColorAt(0, theme::gold.lighter(120));
        fill.setColorAt(1, theme::goldDark);
        p.setPen(QPen(theme::goldDark.darker(130), 1));
        p.setBrush(fill);
        // The corners form a kite: tip at (18, 1), widest at row 77, lower end at (18, 98). The
        // round hub is drawn after it and covers that lower end.
        p.drawPolygon(QPolygonF({QPointF(s.width() / 2.0, 1), QPointF(s.width() - 4, s.height() * 0.7),
                                 QPointF(s.width() / 2.0, s.height() - 12), QPointF(4, s.height() * 0.7)}));
        p.drawEllipse(QPointF(s.width() / 2.0, s.height() - 11), 9, 9);
    });
    book.add(76, 48, 24, panel(cell(QColor(0x22, 0x2b, 0x3a), theme::line)));
    book.add(77, 48, 24, panel(cell(theme::upDark.darker(120), theme::upDark)));
    book.add(78, 48, 24, panel(cell(theme::downDark.darker(120), theme::downDark)));
    // The drag node of the beam chart.
    book.add(79, 14, 22, [](QPainter &p, const QSize &s) {
        drawFace(p, whole(s), Tone::Primary, State::Normal, 4);
        // The insets leave a grip of 6 x 8 in the middle of the 14 x 22 node.
        iconGrip(p, whole(s).adjusted(4, 7, -4, -7), theme::glyphBright, false);
    });
    book.add(80, 48, 28, panel(header(4)));
    book.add(81, 48, 28, panel(header(2)));
    book.add(82, 48, 24, panel(cell(theme::upDark, theme::up)));
    book.add(83, 48, 24, panel(cell(theme::downDark, theme::down)));
    book.add(84, 120, 120, [](QPainter &p, const QSize &s) { iconPie(p, whole(s)); });
    // The pie's background: slices are drawn inside the rim, 20 of 300 pixels in.
    book.add(85, 300, 300, [](QPainter &p, const QSize &s) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc = whole(s).adjusted(2, 2, -2, -2);
        QRadialGradient rim(disc.center(), disc.width() / 2);
        rim.setColorAt(0.86, QColor(0x2b, 0x36, 0x4a));
        rim.setColorAt(1.0, QColor(0x1a, 0x21, 0x2d));
        p.setPen(QPen(theme::lineBright, 1.5));
        p.setBrush(rim);
        // The disc has a radius of 148, and the darker one drawn next covers the inner 130. Only
        // the ring between them shows, so the gradient starts at 0.86, about 127 pixels out.
        p.drawEllipse(disc);
        p.setPen(QPen(theme::line, 1));
        p.setBrush(theme::inset);
        p.drawEllipse(whole(s).adjusted(20, 20, -20, -20));
    });
    book.add(86, 32, 32, glyphOnly(iconCube, theme::accentLight, 2));
}

void addSectorEditor(RecipeBook &book)
{
    // The A and B headers fill their 187 x 38 places.
    book.add(87, 187, 38, face(Tone::Neutral, State::Pressed, 4));
    book.add(88, 187, 38, face(Tone::Neutral, State::Hover, 4));
    book.add(89, 187, 38, face(Tone::Neutral, State::Normal, 4));
    book.add(90, 22, 22, plated(iconEditList, false, 4));
    book.add(91, 22, 22, plated(iconEditList, true, 4));
    const auto operation = [](SetOperation op, bool base) -> Draw {
        return [=](QPainter &p, const QSize &s) {
            // The base draws a pressed face under the icon and turns the icon to the accent
            // colour; without it the background stays transparent. The icon area is 74 x 55 of the
            // 114 x 95 picture.
            if (base)
                drawFace(p, whole(s), Tone::Neutral, State::Pressed, 6);
            iconSetOperation(p, whole(s).adjusted(20, 20, -20, -20), op,
                             base ? theme::accentLight : theme::glyph);
        };
    };
    book.add(92, 114, 95, operation(SetOperation::Intersection, false));
    book.add(93, 114, 95, operation(SetOperation::Intersection, true));
    book.add(94, 104, 34, face(Tone::Primary, State::Pressed, 4));
    book.add(95, 104, 34, face(Tone::Primary, State::Hover, 4));
    book.add(96, 104, 34, face(Tone::Primary, State::Normal, 4));
    book.add(97, 104, 34, face(Tone::Neutral, State::Pressed, 4));
    book.add(98, 104, 34, face(Tone::Neutral, State::Hover, 4));
    book.add(99, 104, 34, face(Tone::Neutral, State::Normal, 4));
    book.add(100, 114, 46,
             withIcon(face(Tone::Neutral, State::Hover, 4), iconReturn, theme::glyphBright, 0.7));
    book.add(101, 114, 46, withIcon(face(Tone::Neutral, State::Normal, 4), iconReturn, theme::glyph, 0.7));
    book.add(102, 114, 46,
             withIcon(face(Tone::Neutral, State::Pressed, 4), iconReturn, theme::accentLight, 0.7));
    book.add(103, 48, 48, panel(listPanel(5)));
    book.add(104, 114, 95, operation(SetOperation::Difference, false));
    book.add(105, 114, 95, operation(SetOperation::Difference, true));
    book.add(106, 114, 95, operation(SetOperation::Union, false));
    book.add(107, 114, 95, operation(SetOperation::Union, true));
    book.add(108, 48, 48, panel(windowPanel(5)));
    // A miniature of the sector editor: tree, lists A and B, operations, result.
    book.add(109, 160, 100, [](QPainter &p, const QSize &s) {
        // The positions below are fixed pixels that fit 160 x 100 exactly, with margins of 5 at
        // the sides, so changing the recipe's size means moving each part.
        drawPanel(p, whole(s), titled(windowPanel(5), 12));
        const PanelStyle column = listPanel(2);
        drawPanel(p, QRectF(5, 16, 48, 78), column);
        drawPanel(p, QRectF(57, 16, 36, 37), column);
        drawPanel(p, QRectF(57, 57, 36, 37), column);
        for (int i = 0; i < 3; ++i)
            iconSetOperation(p, QRectF(97, 18 + i * 25, 20, 20), static_cast<SetOperation>(i), theme::glyph);
        drawPanel(p, QRectF(121, 16, 34, 78), column);
    });
    const auto expand = [](bool plus) -> Draw {
        return [=](QPainter &p, const QSize &s) { iconExpandBox(p, whole(s), plus); };
    };
    const auto check = [](bool checked, bool highlighted) -> Draw {
        return [=](QPainter &p, const QSize &s) { drawCheckBox(p, whole(s), checked, highlighted); };
    };
    book.add(110, 16, 16, expand(false));
    book.add(111, 16, 16, expand(true));
    book.add(112, 16, 16, check(true, false));
    book.add(113, 16, 16, check(false, false));
    // Only the checked box has a highlighted version, since drawCheckBox ignores the highlight on
    // an empty one.
    book.add(114, 16, 16, check(true, true));
}

void addPageChrome(RecipeBook &book)
{
    const auto badge = [](const QString &text) -> Draw {
        return [=](QPainter &p, const QSize &s) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(theme::accentLight, 1));
            p.setBrush(theme::accentDark);
            // The inset of one pixel keeps the ring's pen inside the picture.
            p.drawEllipse(whole(s).adjusted(1, 1, -1, -1));
            drawLabel(p, whole(s), text, 13, theme::glyphBright, true);
        };
    };
    book.add(115, 32, 32, badge(QStringLiteral("01")));
    book.add(116, 32, 32, badge(QStringLiteral("02")));
    // The main window: corners of 17 stay unscaled; the mask cuts the round ones.
    PanelStyle window = windowPanel(6);
    window.top = theme::windowTop;
    window.bottom = theme::windowBottom;
    book.add(117, 128, 128, panel(window));
    // In 118 to 125 the chevron points out over the edge the tab sits on; in 149 and 220 it points
    // back into the window.
    const auto edge = [](Edge e, Direction d, State st) -> Draw {
        return [=](QPainter &p, const QSize &s) { drawEdgeTab(p, s, e, d, st); };
    };
    book.add(118, 122, 12, edge(Edge::Top, Direction::Up, State::Normal));
    book.add(119, 122, 12, edge(Edge::Top, Direction::Up, State::Hover));
    book.add(120, 122, 12, edge(Edge::Bottom, Direction::Down, State::Normal));
    book.add(121, 122, 12, edge(Edge::Bottom, Direction::Down, State::Hover));
    book.add(122, 12, 122, edge(Edge::Left, Direction::Left, State::Normal));
    book.add(123, 12, 122, edge(Edge::Left, Direction::Left, State::Hover));
    book.add(124, 12, 122, edge(Edge::Right, Direction::Right, State::Normal));
    book.add(125, 12, 122, edge(Edge::Right, Direction::Right, State::Hover));
    // Navigation tabs: 80 wide, so both tabs of a 152-pixel bar fit at scale 1.
    const auto folder = [](bool selected, qreal slope) -> Draw {
        return [=](QPainter &p, const QSize &s) { drawFolderTab(p, s, selected, slope); };
    };
    book.add(126, 80, 22, folder(false, 9));
    book.add(127, 80, 22, folder(false, 9));
    book.add(128, 18, 18, glyphOnly(iconPerson, theme::glyph, 1));
    book.add(129, 18, 18, glyphOnly(iconShop, theme::glyph, 1));
    book.add(130, 18, 18, glyphOnly(iconPersonalPage, theme::glyph, 1));
    book.add(131, 18, 18, glyphOnly(iconShare, theme::glyph, 1));
    book.add(132, 48, 48, panel(listPanel(5)));
    book.add(133, 48, 20, panel(cell(theme::downDark, theme::down)));
    book.add(134, 48, 20, panel(cell(theme::upDark, theme::up)));
    // The highlighted picture has the lower id here, unlike the other plated pairs in this table.
    book.add(135, 24, 27, plated(iconPage, true, 3));
    book.add(136, 24, 27, plated(iconPage, false, 3));
    // Indicator group tabs: 116 wide (a tab of 115 at scale 1); their field
    // of alpha 186 is the hit mask of the bar.
    book.add(137, 116, 24, folder(true, 14));
    book.add(138, 116, 24, folder(false, 14));
    const auto marker = [](bool selected) -> Draw {
        return [=](QPainter &p, const QSize &s) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(selected ? theme::accentLight : theme::lineBright, 1));
            p.setBrush(selected ? theme::accent : theme::inset);
            // The uneven insets turn the 14 x 16 picture into a square mark of 11 x 11.
            p.drawRoundedRect(whole(s).adjusted(1.5, 2.5, -1.5, -2.5), 3, 3);
            if (selected) {
                p.setPen(Qt::NoPen);
                p.setBrush(theme::glyphBright);
                p.drawEllipse(whole(s).center(), 2.2, 2.2);
            }
        };
    };
    book.add(139, 14, 16, marker(true));
    book.add(140, 14, 16, marker(false));
    book.add(141, 30, 30, plated(iconBell, false, 6));
    book.add(142, 28, 27,
             [](QPainter &p, const QSize &s) { iconPageCurl(p, whole(s).adjusted(0.5, 0.5, -0.5, -0.5)); });
    book.add(143, 18, 18, [](QPainter &p, const QSize &s) {
        iconCoin(p, whole(s), theme::gold, theme::goldDark, QStringLiteral("¥"));
    });
    book.add(144, 18, 18, [](QPainter &p, const QSize &s) {
        iconCoin(p, whole(s), theme::coinBlue, theme::coinBlueDark, QStringLiteral("¥"));
    });
    // Side toggles, 19 x 74; the money-flow toggle's checked face is its
    // copy turned by 180 degrees (10145, 10146).
    book.add(145, 19, 74, toggleTab(Edge::Right, Direction::Left, State::Hover, true));
    book.add(146, 19, 74, toggleTab(Edge::Right, Direction::Left, State::Normal, true));
    book.add(147, 19, 74, toggleTab(Edge::Left, Direction::Left, State::Normal, false));
    book.add(148, 40, 7, [](QPainter &p, const QSize &s) {
        drawFace(p, whole(s), Tone::Neutral, State::Normal, 3);
        // Leaves the grip 16 x 5 pixels in the middle of the 40 x 7 handle.
        iconGrip(p, whole(s).adjusted(12, 1, -12, -1), theme::glyph, true);
    });
    book.add(149, 40, 10, edge(Edge::Top, Direction::Down, State::Normal));
    book.add(150, 48, 48, panel(listPanel(5)));
}

void addControls(RecipeBook &book)
{
    book.add(151, 64, 64, panel(listPanel(4)));
    book.add(152, 20, 20, [](QPainter &p, const QSize &s) {
        // An empty icon function makes plated draw just its faint plate. The closure is built and
        // run on the spot, so the cross can be added on top with its own line width.
        plated([](QPainter &, const QRectF &, const QColor &) {}, false, 0)(p, s);
        drawCross(p, whole(s).adjusted(6, 6, -6, -6), theme::glyphBright, 1.6);
    });
    // The tab close mark: its size is the close box of the tab bars.
    book.add(153, 13, 13, [](QPainter &p, const QSize &s) { drawRoundCloseButton(p, whole(s), false); });
    book.add(154, 13, 13, [](QPainter &p, const QSize &s) { drawRoundCloseButton(p, whole(s), true); });
    PanelStyle group = listPanel(4);
    // Just the upper colour differs from the other list panels, for a slightly flatter gradient.
    group.top = QColor(0x1b, 0x22, 0x2e);
    book.add(155, 48, 48, panel(group));
    book.add(156, 110, 42, face(Tone::Primary, State::Normal, 5));
    const auto round = [](Direction d, bool hover) -> Draw {
        return [=](QPainter &p, const QSize &s) { drawRoundArrowButton(p, whole(s), d, hover); };
    };
    book.add(157, 16, 16, round(Direction::Down, false));
    book.add(158, 16, 16, round(Direction::Down, true));
    book.add(159, 16, 16, round(Direction::Up, false));
    book.add(160, 16, 16, round(Direction::Up, true));
    book.add(161, 40, 24, face(Tone::Primary, State::Normal, 4));
    book.add(162, 40, 24, face(Tone::Neutral, State::Normal, 4));
    book.add(163, 16, 16, [](QPainter &p, const QSize &s) { drawCheckBox(p, whole(s), true, false); });
    book.add(164, 16, 16, [](QPainter &p, const QSize &s) {
        // The bare tick without a box, inset enough for its pen of 2 with round caps.
        drawTick(p, whole(s).adjusted(2, 3, -2, -3), theme::accentLight, 2);
    });
    book.add(165, 20, 20, [](QPainter &p, const QSize &s) {
        iconQuestion(p, whole(s), theme::glyphBright, theme::accent);
    });
    book.add(166, 20, 20, [](QPainter &p, const QSize &s) {
        // The quiet version uses the same faint white as the plates of plated, so the two look
        // alike side by side.
        iconQuestion(p, whole(s), theme::glyph, QColor(255, 255, 255, 22));
    });
    book.add(167, 20, 20, glyphOnly(iconChartLine, theme::glyph, 2));
    book.add(168, 16, 16, glyphOnly(iconFolder, theme::accentLight, 0.5));
    book.add(169, 32, 32, [](QPainter &p, const QSize &s) { iconInfo(p, whole(s)); });
    book.add(170, 9, 11, [](QPainter &p, const QSize &s) { iconTrendArrow(p, whole(s), true); });
    book.add(171, 9, 11, [](QPainter &p, const QSize &s) { iconTrendArrow(p, whole(s), false); });
    // Page-kind icons, 24 x 27: the width sets the icon bar's width.
    book.add(172, 24, 27, plated(iconCandles, false, 4));
    book.add(173, 24, 27, plated(iconCandles, true, 4));
    book.add(174, 16, 16, [](QPainter &p, const QSize &s) { drawCheckBox(p, whole(s), false, false); });
    // The frame of the login edits (249 x 35 inside a 259 x 47 holder).
    book.add(175, 259, 47, [](QPainter &p, const QSize &s) {
        // The frame is 255 x 41 after its insets, which leaves 3 pixels around the 249 x 35 edit.
        // Equal top and bottom colours make the gradient a flat fill.
        PanelStyle frame = listPanel(5);
        frame.top = theme::inset;
        frame.bottom = theme::inset;
        frame.border = theme::lineBright;
        drawPanel(p, whole(s).adjusted(2, 3, -2, -3), frame);
    });
    book.add(176, 48, 48, [](QPainter &p, const QSize &s) { iconLogoMark(p, whole(s)); });
    book.add(177, 24, 27, plated(iconIntradayLine, false, 4));
    book.add(178, 24, 27, plated(iconIntradayLine, true, 4));
    book.add(179, 60, 22, [](QPainter &p, const QSize &s) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = theme::accent;
        // Translucent, so whatever is already drawn beneath the bar shows through.
        fill.setAlpha(150);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(whole(s), 3, 3);
    });
    book.add(180, 24, 27, plated(iconMinuteBars, false, 4));
    book.add(181, 24, 27, plated(iconMinuteBars, true, 4));
    book.add(182, 110, 42, face(Tone::Neutral, State::Normal, 5));
    book.add(183, 64, 40, [](QPainter &p, const QSize &s) {
        // The mark is 26 high and starts at row 7, which centres it in the 40 rows; the text
        // starts at 29, two pixels after it.
        iconLogoMark(p, QRectF(1, 7, 26, 26));
        drawLabel(p, QRectF(29, 0, s.width() - 29, s.height()), QStringLiteral("Kovex"), 12, theme::text,
                  true, Qt::AlignLeft | Qt::AlignVCenter);
    });
    // Page tabs: 46 x 30, so five of them fit the 250-pixel page bar.
    book.add(184, 46, 30, panel(header(4)));
    // The window buttons, 20 x 20.
    for (const auto &[id, kind] : {std::pair<int, int> {185, 0}, {186, 2}, {187, 1}, {188, 3}})
        book.add(id, 20, 20,
                 [kind = kind](QPainter &p, const QSize &s) { iconWindowGlyph(p, whole(s), kind); });
    book.add(189, 74, 26, [](QPainter &p, const QSize &s) {
        drawFace(p, whole(s), Tone::Neutral, State::Normal, 4);
        // The icon ends at 20 and the label starts at 22 and ends two pixels before the right
        // side.
        iconGrid(p, QRectF(6, 6, 14, 14), theme::glyph);
        drawLabel(p, QRectF(22, 0, s.width() - 24, s.height()), QStringLiteral("功能地图"), 11, theme::text,
                  false);
    });
    book.add(190, 24, 27, plated(iconStopwatch, false, 4));
    book.add(191, 24, 27, plated(iconStopwatch, true, 4));
    const auto arrow = [](Direction d, bool bright) -> Draw {
        return [=](QPainter &p, const QSize &s) {
            // Three quarters of 16 give a size of 12, so the arrow's base is 12 long and its
            // height 7.68.
            drawTriangle(p, whole(s).center(), s.width() * 0.75, d,
                         bright ? theme::glyphBright : theme::glyph);
        };
    };
    book.add(192, 16, 16, arrow(Direction::Left, false));
    book.add(193, 16, 16, arrow(Direction::Left, true));
    book.add(194, 16, 16, arrow(Direction::Right, false));
    book.add(195, 16, 16, arrow(Direction::Right, true));
}

void addPanelsAndBars(RecipeBook &book)
{
    // Login settings tabs, 141 x 42: two fit the dialog's 300-pixel bar.
    book.add(196, 141, 42, [](QPainter &p, const QSize &s) { drawFolderTab(p, s, false, 16); });
    book.add(197, 141, 42, [](QPainter &p, const QSize &s) { drawFolderTab(p, s, true, 16); });
    book.add(198, 110, 32, face(Tone::Neutral, State::Normal, 5));
    book.add(199, 48, 48, panel(listPanel(5)));
    // The same icon in the accent and in the dim text colour, so the two pictures can be swapped
    // without anything moving.
    book.add(200, 20, 20, glyphOnly(iconDownload, theme::accentLight, 2));
    book.add(201, 20, 20, glyphOnly(iconDownload, theme::textDim, 2));
    book.add(202, 12, 12, [](QPainter &p, const QSize &s) {
        drawCross(p, whole(s).adjusted(2.5, 2.5, -2.5, -2.5), theme::close.lighter(130), 2);
    });
    book.add(203, 72, 28, [](QPainter &p, const QSize &s) {
        drawFace(p, whole(s), Tone::Primary, State::Normal, 4);
        drawLabel(p, whole(s), QStringLiteral("发布"), 13, theme::glyphBright, true);
    });
    // A pop-up body with a title band of 29 rows (cut apart by its users).
    book.add(204, 64, 96, panel(titled(windowPanel(6), 29)));
    book.add(205, 60, 2, [](QPainter &p, const QSize &s) {
        // A line with a faint light row under it looks like a groove cut into the panel.
        p.fillRect(QRect(0, 0, s.width(), 1), theme::line);
        p.fillRect(QRect(0, 1, s.width(), 1), QColor(255, 255, 255, 16));
    });
    const auto scrollArrow = [](Direction d) -> Draw {
        return [=](QPainter &p, const QSize &s) {
            drawFace(p, whole(s), Tone::Neutral, State::Normal, 2);
            // The size of 7.7 keeps the triangle clear of the border of the 14-pixel face.
            drawTriangle(p, whole(s).center(), s.width() * 0.55, d, theme::glyph);
        };
    };
    book.add(206, 14, 14, scrollArrow(Direction::Up));
    book.add(207, 14, 14, scrollArrow(Direction::Down));
    book.add(208, 48, 29, panel(header(4)));
    book.add(209, 48, 48, panel(listPanel(5)));
    // Pop-up skin: the title picture covers the whole window, the body
    // picture all but the top 30 rows; both have round transparent corners.
    book.add(210, 64, 64, panel(titled(windowPanel(6), 30)));
    book.add(211, 64, 64, panel(windowPanel(6)));
    const auto row = [](const QColor &color) -> Draw {
        return [=](QPainter &p, const QSize &s) {
            p.fillRect(whole(s), color);
            // The last pixel row is painted over the fill as a separator, so rows stacked without
            // gaps still show a line between them.
            p.fillRect(QRect(0, s.height() - 1, s.width(), 1), theme::lineSoft);
        };
    };
    book.add(212, 60, 32, row(QColor(0x1c, 0x23, 0x30)));
    book.add(213, 60, 32, row(QColor(0x21, 0x29, 0x38)));
    book.add(214, 96, 96, panel(titled(windowPanel(6), 33)));
    // The same panel as 211 apart from its accent border.
    PanelStyle frame = windowPanel(6);
    frame.border = theme::accentLight;
    book.add(215, 64, 64, panel(frame));
    book.add(216, 24, 24, plated(iconCamera, false, 3));
    book.add(217, 19, 74, toggleTab(Edge::Left, Direction::Right, State::Hover, false));
    book.add(218, 19, 74, toggleTab(Edge::Left, Direction::Right, State::Normal, false));
    book.add(219, 48, 32, panel(header(5)));
    book.add(220, 60, 14, [](QPainter &p, const QSize &s) {
        drawEdgeTab(p, s, Edge::Bottom, Direction::Up, State::Normal);
    });
    book.add(221, 20, 20, glyphOnly(iconMore, theme::glyph, 1));
    book.add(222, 20, 20, glyphOnly(iconPlusCircle, theme::glyph, 1));
    // Scroll bar parts, vertical; the horizontal ones are turned copies.
    const auto thumb = [](const QColor &fill) -> Draw {
        return [=](QPainter &p, const QSize &s) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(theme::lineBright, 1));
            p.setBrush(fill);
            // The side insets of 1.5 leave a free column at each side of the track, while the
            // thumb uses almost its full length: 11 x 29 of 14 x 30.
            p.drawRoundedRect(whole(s).adjusted(1.5, 0.5, -1.5, -0.5), 4, 4);
        };
    };
    book.add(223, 14, 30, thumb(QColor(0x3a, 0x48, 0x62)));
    book.add(224, 6, 8, [](QPainter &p, const QSize &s) { iconGrip(p, whole(s), theme::glyph, false); });
    book.add(225, 12, 20, [](QPainter &p, const QSize &s) {
        drawFace(p, whole(s), Tone::Primary, State::Normal, 4);
        // The insets leave 6 x 8, the size of the separate grip picture 224.
        iconGrip(p, whole(s).adjusted(3, 6, -3, -6), theme::glyphBright, false);
    });
    // A lighter fill in the same shape as 223, so the thumb brightens without changing its size.
    book.add(226, 14, 30, thumb(QColor(0x4b, 0x5d, 0x7e)));
    book.add(227, 14, 30, [](QPainter &p, const QSize &s) {
        PanelStyle track = listPanel(5);
        // Equal colours at both ends of the gradient keep the track even, however far it is
        // stretched.
        track.top = theme::inset;
        track.bottom = theme::inset;
        track.border = theme::lineSoft;
        drawPanel(p, whole(s), track);
    });
    book.add(228, 16, 16, [](QPainter &p, const QSize &s) { iconCornerFold(p, whole(s), false); });
    book.add(229, 16, 16, [](QPainter &p, const QSize &s) { iconCornerFold(p, whole(s), true); });
    book.add(230, 20, 20, plated(iconGear, false, 2.5));
    book.add(231, 60, 32, [](QPainter &p, const QSize &s) {
        QColor fill = theme::accent;
        fill.setAlpha(110);
        // The tint has an alpha of 110 and lets the row beneath show through; the bar of 3 pixels
        // at the left is drawn over it.
        p.fillRect(whole(s), fill);
        p.fillRect(QRect(0, 0, 3, s.height()), theme::accentLight);
    });
    book.add(232, 48, 48, panel(listPanel(5)));
    book.add(233, 48, 24, [](QPainter &p, const QSize &s) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = theme::accent;
        fill.setAlpha(110);
        QColor border = theme::accentLight;
        // The border is more solid than the fill, at 200 against 110, so the outline stays clear
        // on a busy background.
        border.setAlpha(200);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(whole(s).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    });
}

} // namespace

// Builds a new table on each call. The sections use separate ids, so their order does not affect
// the result, but take must come last because it empties the book.
std::map<int, Recipe> skinRecipes()
{
    RecipeBook book;
    addBubbles(book);
    addCards(book);
    addMoneyFlow(book);
    addSectorEditor(book);
    addPageChrome(book);
    addControls(book);
    addPanelsAndBars(book);
    return book.take();
}

} // namespace skingen
