// skin-contact-sheet: renders every picture of the image catalogue with its
// id, size and name, the derived pictures and the vector-drawn buttons, and
// a few skins composed the way the windows compose them, into PNG files in
// the folder given as the only argument (scripts/screenshots.sh).
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QBitmap>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "canvas/CanvasApplication.h"
#include "canvas/skin/ImageManager.h"
#include "canvas/skin/ImageTable.h"
#include "ui/manager/PathManager.h"
#include "KxTestPaths.h"

using canvas::manager::ImageManager;

namespace {

// The cell sizes interlock: a picture area 166 wide with 5 pixels either side fills the 176-pixel
// cell. Downwards the area takes offsets 4 to 107 and the two 16-pixel caption lines take 110 to
// 141, so changing one height means checking the others in drawCell.
constexpr int kColumns = 8;
constexpr int kRows = 6;
constexpr int kCellWidth = 176;
constexpr int kCellHeight = 146;
constexpr int kPictureWidth = 166;
constexpr int kPictureHeight = 104;
const QColor kSheetBackground(0x0e, 0x11, 0x16);
const QColor kCaption(0xc8, 0xd0, 0xdc);

// Paints 8-pixel squares whose pattern starts at the rectangle's own corner, so the top-left
// square is dark wherever the rectangle lies. It has to be drawn before the picture that is to
// show its transparent parts.
void drawChecker(QPainter &painter, const QRect &rect)
{
    painter.save();
    // The loops step in whole squares and overrun a rectangle whose sides are not multiples of 8;
    // the clip trims the excess, and the restore below removes it again.
    painter.setClipRect(rect);
    for (int y = rect.top(); y <= rect.bottom(); y += 8) {
        for (int x = rect.left(); x <= rect.right(); x += 8) {
            const bool dark = ((x - rect.left()) / 8 + (y - rect.top()) / 8) % 2 == 0;
            painter.fillRect(QRect(x, y, 8, 8), dark ? QColor(0x50, 0x50, 0x50) : QColor(0x68, 0x68, 0x68));
        }
    }
    painter.restore();
}

// Sizes are in pixels, not points, so the captions fit the fixed pixel boxes whatever the screen
// resolution is.
QFont captionFont(int pixels)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixels);
    return font;
}

// Corners unscaled, edges stretched along their length, centre both ways.
void drawNinePatch(QPainter &painter, const QImage &image, const QRect &target, const QMargins &border)
{
    // A null picture or empty target draws nothing, so callers can pass the result of image()
    // straight in.
    if (image.isNull() || !target.isValid())
        return;
    const int l = border.left(), t = border.top(), r = border.right(), b = border.bottom();
    const int sw = image.width(), sh = image.height();
    // Cut positions in the picture: four lines per axis bound three columns and three rows. With a
    // border of 27, a picture 60 wide is cut at 0, 27, 33 and 60.
    const int xs[] = {0, l, sw - r, sw};
    const int ys[] = {0, t, sh - b, sh};
    // QRect::right() is the last pixel inside, hence the + 1 to get the outer edge. A target at 20
    // that is 457 wide with a border of 27 gives 20, 47, 450 and 477, so the middle column
    // stretches to 403.
    const int xt[] = {target.left(), target.left() + l, target.right() + 1 - r, target.right() + 1};
    const int yt[] = {target.top(), target.top() + t, target.bottom() + 1 - b, target.bottom() + 1};
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect source(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]);
            const QRect dest(xt[column], yt[row], xt[column + 1] - xt[column], yt[row + 1] - yt[row]);
            // Slices without width or height are skipped. A target 12 wide with borders of 6 has a
            // middle column of 0, so just its two side columns are drawn.
            if (source.isValid() && dest.isValid())
                painter.drawImage(dest, image, source);
        }
    }
    painter.restore();
}

// One cell of the picture sheets, used alike for catalogue pictures and derived ones; the picture
// itself is looked up by id when the cell is drawn.
struct Entry
{
    int id;
    QString name;
};

// Draws the checker, the picture if there is one, then two caption lines. A picture that can't be
// found leaves the bare checker and the word "missing", so the gap shows on the sheet.
void drawCell(QPainter &painter, const QRect &cell, const Entry &entry, ImageManager &images)
{
    const QRect area(cell.left() + 5, cell.top() + 4, kPictureWidth, kPictureHeight);
    drawChecker(painter, area);
    const QPixmap *pixmap = images.pixmap(entry.id);
    QString sizeText = QStringLiteral("missing");
    if (pixmap != nullptr && !pixmap->isNull()) {
        const QSize size = pixmap->size();
        sizeText = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // Small pictures are shown enlarged (nearest pixel) so details show.
        double scale = 1.0;
        // Both sides must be at most 40 for doubling, so a long thin picture such as 200x10 is not
        // enlarged.
        if (size.width() <= 40 && size.height() <= 40)
            scale = 2.0;
        // The fit limit overrides the doubling and keeps a 2-pixel margin. A 40x40 picture stays
        // at 2 and shows as 80x80; a 300x200 one gets min(162/300, 100/200) = 0.5 and shows as
        // 150x100.
        scale = std::min(
            scale,
            std::min(double(kPictureWidth - 4) / size.width(), double(kPictureHeight - 4) / size.height()));
        if (scale != 1.0)
            sizeText += QStringLiteral(" (x%1)").arg(scale, 0, 'g', 2);
        // Truncation could reduce a very thin side to 0, which would draw nothing: 2 pixels at
        // 0.162 become 0. The lower limit of 1 keeps such a picture visible.
        const QSize shown(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
        // center() rounds down for even sizes, and the + 1 makes up for it: with the area at 5 to
        // 170 the centre is 87, and a picture 150 wide runs from 13 to 162, leaving 8 pixels each
        // side.
        const QRect target(area.center().x() - shown.width() / 2 + 1,
                           area.center().y() - shown.height() / 2 + 1, shown.width(), shown.height());
        painter.save();
        // Smoothing is used just for shrinking, so enlarged pictures keep hard pixel edges. The
        // save and restore keep the hint from leaking into later cells.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);
        painter.drawPixmap(target, *pixmap);
        painter.restore();
    }
    painter.setPen(kCaption);
    painter.setFont(captionFont(12));
    painter.drawText(QRect(cell.left() + 5, area.bottom() + 3, kPictureWidth, 16),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1   %2").arg(entry.id).arg(sizeText));
    // The smaller font must be set before fontMetrics() is read below, or the name would be
    // shortened for the wrong size. Cutting on the left keeps the end of a long name readable.
    painter.setFont(captionFont(11));
    painter.drawText(QRect(cell.left() + 5, area.bottom() + 19, kPictureWidth, 16),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(entry.name, Qt::ElideLeft, kPictureWidth));
}

// Splits the entries over pages of 48 cells and writes one PNG per page. It returns false if at
// least one page could not be saved; an empty list writes nothing and counts as success.
bool writeSheets(const QString &folder, const std::vector<Entry> &entries, ImageManager &images)
{
    const int perPage = kColumns * kRows;
    // Rounds up, so a partly filled last page is kept: 100 entries give (100 + 47) / 48 = 3 pages.
    const int pages = (static_cast<int>(entries.size()) + perPage - 1) / perPage;
    bool ok = true;
    for (int page = 0; page < pages; ++page) {
        QImage sheet(kColumns * kCellWidth, kRows * kCellHeight + 30, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(kSheetBackground);
        QPainter painter(&sheet);
        painter.setPen(kCaption);
        painter.setFont(captionFont(14));
        painter.drawText(QRect(8, 0, sheet.width(), 28), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Skin pictures, sheet %1 of %2").arg(page + 1).arg(pages));
        for (int i = 0; i < perPage; ++i) {
            const int index = page * perPage + i;
            if (index >= static_cast<int>(entries.size()))
                break;
            // Cells fill row by row below the 30-pixel heading. Cell 10 is column 2, row 1, so it
            // starts at x 352, y 176.
            const QRect cell((i % kColumns) * kCellWidth, 30 + (i / kColumns) * kCellHeight, kCellWidth,
                             kCellHeight);
            drawCell(painter, cell, entries[static_cast<std::size_t>(index)], images);
        }
        painter.end();
        // save() stands before && ok so that it runs for each page even after an earlier one
        // failed. Page numbers are padded to two digits, which keeps the files in order when
        // sorted by name.
        ok = sheet.save(
                 QStringLiteral("%1/skin-pictures-%2.png").arg(folder).arg(page + 1, 2, 10, QLatin1Char('0')))
            && ok;
    }
    return ok;
}

// Sets pen and font without restoring them, as drawText does, so code that paints text directly
// must set its own first.
void caption(QPainter &painter, const QPoint &at, const QString &text)
{
    painter.setPen(kCaption);
    painter.setFont(captionFont(12));
    painter.drawText(QRect(at, QSize(600, 16)), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// A pop-up as the pop-up base paints it: title picture nine-sliced (27) over
// everything, the body picture (27) below the 30-pixel title; the mask drops
// the fully transparent pixels, shown here on the checker board.
QImage popupSkin(ImageManager &images, const QSize &size, int title, int body, int border, bool titleStrip)
{
    // The skin is composed on its own transparent image and returned, so the caller can lay it
    // over a checker and see which pixels stay clear.
    QImage back(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill, the parts no picture covers would
    // show garbage.
    back.fill(Qt::transparent);
    QPainter painter(&back);
    const QMargins edges(border, border, border, border);
    // The flag picks the layering. With it, the body covers the whole size and the title is a
    // 30-pixel strip painted last, over the body's top edge. Without it, the title spans the whole
    // size and the body is sliced to the remaining height, 266 of 296, and laid on from row 30.
    if (titleStrip) {
        drawNinePatch(painter, images.image(body), QRect(QPoint(0, 0), size), edges);
        drawNinePatch(painter, images.image(title), QRect(0, 0, size.width(), 30), edges);
    } else {
        drawNinePatch(painter, images.image(title), QRect(QPoint(0, 0), size), edges);
        QImage lower(size.width(), size.height() - 30, QImage::Format_ARGB32_Premultiplied);
        lower.fill(Qt::transparent);
        QPainter bodyPainter(&lower);
        drawNinePatch(bodyPainter, images.image(body), lower.rect(), edges);
        bodyPainter.end();
        painter.drawImage(0, 30, lower);
    }
    return back;
}

void drawText(QPainter &painter, const QRect &rect, const QString &text, int pixels, const QColor &color)
{
    painter.setPen(color);
    painter.setFont(captionFont(pixels));
    painter.drawText(rect, Qt::AlignCenter, text);
}

// Composes all samples on one 1400x980 sheet at fixed positions, so moving or enlarging one sample
// means checking its neighbours. Pictures are dereferenced directly here, unlike in drawCell, so
// each id used must resolve to a picture.
bool writePreviews(const QString &folder, ImageManager &images)
{
    QImage sheet(1400, 980, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(kSheetBackground);
    QPainter painter(&sheet);
    const QColor text(0xd6, 0xdd, 0xe9);

    // Login-sized pop-up with the base skin and its controls.
    caption(painter, QPoint(20, 6),
            QStringLiteral("pop-up 457x296: 210 + 211 (border 27), 175, 163/174, 182, 156"));
    QRect popup(20, 26, 457, 296);
    drawChecker(painter, popup);
    painter.drawImage(popup.topLeft(), popupSkin(images, popup.size(), 210, 211, 27, false));
    drawText(painter, QRect(popup.left() + 25, popup.top(), 200, 30), QStringLiteral("快速登录"), 14, text);
    // Picture 175 is stretched to 259x47 twice, at 60 and 114 below the pop-up's top, which leaves
    // 7 pixels between the two boxes.
    painter.drawPixmap(popup.left() + 79, popup.top() + 47 + 19 - 6, 259, 47, *images.pixmap(175));
    painter.drawPixmap(popup.left() + 79, popup.top() + 47 + 73 - 6, 259, 47, *images.pixmap(175));
    painter.drawPixmap(popup.left() + 76, popup.top() + 177 + 2, *images.pixmap(163));
    painter.drawPixmap(popup.left() + 232, popup.top() + 177 + 2, *images.pixmap(174));
    // Each tuple holds the x offset, picture id and label of one button. The picture is drawn at
    // its own size and the label is centred over it in a 110x42 box.
    for (const auto &[x, id, label] :
         {std::tuple<int, int, const char *> {18, 182, "设置"}, {139, 182, "升级"}, {312, 156, "登录"}}) {
        painter.drawPixmap(popup.left() + x, popup.top() + 240, *images.pixmap(id));
        drawText(painter, QRect(popup.left() + x, popup.top() + 240, 110, 42), QString::fromUtf8(label), 14,
                 text);
    }
    // Placed from the right edge, so they follow the pop-up's width: right() is 476, which puts
    // 185 at 434 and 188 at 454.
    painter.drawPixmap(popup.right() - 22 - 20, popup.top() + 5, *images.pixmap(185));
    painter.drawPixmap(popup.right() - 22, popup.top() + 5, *images.pixmap(188));

    // Tip and message box: 219 over 132 (border 12) with the information picture.
    caption(painter, QPoint(500, 6), QStringLiteral("message box: 219 + 132 (12), 169, 182"));
    QRect box(500, 26, 266, 164);
    drawChecker(painter, box);
    // The strip layout is used here: 132 fills the box and 219 is sliced into the top 30 rows,
    // where borders of 12 leave a middle row 6 high.
    painter.drawImage(box.topLeft(), popupSkin(images, box.size(), 219, 132, 12, true));
    drawText(painter, QRect(box.left() + 25, box.top(), 100, 30), QStringLiteral("提示"), 13, text);
    painter.drawPixmap(box.left() + 40, box.top() + 62, *images.pixmap(169));
    drawText(painter, QRect(box.left() + 70, box.top() + 62, 180, 32), QStringLiteral("升级程序已在运行."),
             13, text);
    // The rectangle form squeezes the button picture to 100x30; the pop-up above draws the same
    // picture at its own size.
    painter.drawPixmap(QRect(box.left() + 80, box.top() + 120, 100, 30), *images.pixmap(182));
    drawText(painter, QRect(box.left() + 80, box.top() + 120, 100, 30), QStringLiteral("确定"), 13, text);

    // Menu: 132 (border 14), rows with the tick, a hover row and separators.
    caption(painter, QPoint(790, 6), QStringLiteral("menu: 132 (14), 164, 233, 205"));
    QRect menu(790, 26, 170, 190);
    drawChecker(painter, menu);
    QImage menuBack(menu.size(), QImage::Format_ARGB32_Premultiplied);
    menuBack.fill(Qt::transparent);
    {
        // The inner block ends this painter before menuBack is drawn onto the sheet.
        QPainter menuPainter(&menuBack);
        drawNinePatch(menuPainter, images.image(132), menuBack.rect(), QMargins(14, 14, 14, 14));
    }
    painter.drawImage(menu.topLeft(), menuBack);
    // A label starting with '-' stands for a separator. The row numbers tested in the loop are
    // positions in this list, separators included, so inserting an entry shifts the ticks and the
    // hover row.
    const char *rows[] = {"十字线", "成交量", "-", "日线", "周线", "-", "添加到自选"};
    int y = menu.top() + 15;
    for (int i = 0; i < 7; ++i) {
        if (rows[i][0] == '-') {
            // A separator is 2 pixels high but takes 6, against 25 for a text row, so five rows
            // and two separators use 137 of the menu's 190 pixels.
            painter.drawPixmap(QRect(menu.left() + 15, y, menu.width() - 35, 2), *images.pixmap(205));
            y += 6;
            continue;
        }
        const QRect row(menu.left() + 15, y, menu.width() - 30, 22);
        // Row 3 shows hover and tick together, row 1 the tick alone. The highlight goes first so
        // that tick and text lie on top of it.
        if (i == 3)
            drawNinePatch(painter, images.image(233), row, QMargins(3, 3, 3, 3));
        if (i == 1 || i == 3)
            painter.drawPixmap(row.left() + 8, row.top() + 3, *images.pixmap(164));
        painter.setPen(text);
        painter.setFont(captionFont(12));
        // The 30-pixel indent applies to unticked rows too, so all labels line up.
        painter.drawText(row.adjusted(30, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(rows[i]));
        if (i == 6)
            painter.drawPixmap(row.right() - 20, row.top() + 3, *images.pixmap(195));
        y += 25;
    }

    // The vector-drawn round buttons at 20 x 20, shown three times larger.
    caption(painter, QPoint(990, 6), QStringLiteral("framePixmap 20x20 (x3): 153 154 157-160 1"));
    int x = 990;
    for (const int kind : {153, 154, 157, 158, 159, 160, 1}) {
        const QRect cell(x, 26, 57, 57);
        drawChecker(painter, cell);
        const QPixmap frame = images.framePixmap(kind, QRect(0, 0, 20, 20), 1.0);
        // The painter has no smoothing hint at this point, so the tripled buttons show their real
        // pixels as blocks.
        painter.drawPixmap(QRect(cell.topLeft(), frame.size() * 3), frame);
        x += 60;
    }

    // Derived pictures.
    caption(painter, QPoint(990, 96), QStringLiteral("derived: 65535 (x4), 10145/6, 20206/7, 20223/4/6/7"));
    x = 990;
    for (const int id : {65535, 10145, 10146, 20206, 20207, 20223, 20224, 20226, 20227}) {
        const QPixmap *pixmap = images.pixmap(id);
        // The picture for 65535 is enlarged four times; the others keep their own size.
        const QSize size = id == 65535 ? pixmap->size() * 4 : pixmap->size();
        // Narrow pictures still get a checker 24 wide, and the next cell starts 6 pixels after
        // this one ends. A picture 14 wide therefore moves x on by 30.
        const QRect cell(x, 116, std::max(size.width(), 20) + 4, 80);
        drawChecker(painter, cell);
        painter.drawPixmap(QRect(cell.topLeft() + QPoint(2, 2), size), *pixmap);
        x += cell.width() + 6;
    }

    // Scroll bars: track 227 (5), arrows, thumb 223 (6) with grip 224.
    caption(painter, QPoint(990, 206),
            QStringLiteral("scroll bars: 227 (5), 206/207, 223 + 224; turned copies"));
    // Painted from back to front: track, end arrows, thumb, grip. The lower arrow starts at
    // bottom() - 13 because bottom() is the last row inside, which gives exactly 14 rows.
    const QRect vertical(990, 226, 14, 200);
    drawNinePatch(painter, images.image(227), vertical, QMargins(5, 5, 5, 5));
    painter.drawPixmap(QRect(vertical.left(), vertical.top(), 14, 14), *images.pixmap(206));
    painter.drawPixmap(QRect(vertical.left(), vertical.bottom() - 13, 14, 14), *images.pixmap(207));
    drawNinePatch(painter, images.image(223), QRect(vertical.left() + 1, vertical.top() + 40, 12, 60),
                  QMargins(6, 6, 6, 6));
    painter.drawPixmap(vertical.left() + 4, vertical.top() + 66, *images.pixmap(224));
    // The same build lying down, made from derived pictures: 20227, 20206, 20207 and 20224 take
    // the places of 227, 206, 207 and 224, while the thumb uses 20226 in place of 223.
    const QRect horizontal(1020, 226, 260, 14);
    drawNinePatch(painter, images.image(20227), horizontal, QMargins(5, 5, 5, 5));
    painter.drawPixmap(QRect(horizontal.left(), horizontal.top(), 14, 14), *images.pixmap(20206));
    painter.drawPixmap(QRect(horizontal.right() - 13, horizontal.top(), 14, 14), *images.pixmap(20207));
    drawNinePatch(painter, images.image(20226), QRect(horizontal.left() + 60, horizontal.top() + 1, 80, 12),
                  QMargins(6, 6, 6, 6));
    painter.drawPixmap(horizontal.left() + 96, horizontal.top() + 4, *images.pixmap(20224));

    // Tab bars: 138 tabs 115 wide every 90 pixels, the current one (137) on top.
    caption(painter, QPoint(20, 336),
            QStringLiteral("tab bars: 137/138 (step 90), 126 nav, 184 page bar, 139/140 periods, 196/197"));
    QRect bar(20, 356, 560, 24);
    painter.fillRect(bar, QColor(0x1f, 0x27, 0x35));
    const char *tabs[] = {"均线", "MACD", "KDJ", "RSI", "BOLL"};
    // Tabs 115 wide every 90 pixels overlap by 25. Drawing from right to left lets each tab cover
    // the start of the one to its right; tab 1 is left out here and drawn last so that it covers
    // both neighbours.
    for (int i = 4; i >= 0; --i) {
        if (i == 1)
            continue;
        const QRect tab(bar.left() + 5 + i * 90, bar.top(), 115, 24);
        painter.drawPixmap(tab, *images.pixmap(138));
        // The insets keep the label clear of the tab's overlapping ends and leave 70 of the 115
        // pixels for text.
        drawText(painter, tab.adjusted(27, 0, -18, 0), QString::fromUtf8(tabs[i]), 12, text);
    }
    // The offset 95 is 5 + 1 * 90, the slot the loop skipped, so it must change together with the
    // index tested there.
    const QRect current(bar.left() + 95, bar.top(), 115, 24);
    painter.drawPixmap(current, *images.pixmap(137));
    drawText(painter, current.adjusted(27, 0, -18, 0), QString::fromUtf8(tabs[1]), 12, text);
    painter.drawPixmap(current.right() - 18 - 1, bar.top(), *images.pixmap(153));

    QRect nav(20, 390, 152, 22);
    painter.fillRect(nav, QColor(0x1f, 0x27, 0x35));
    const char *navTexts[] = {"登录", "商店"};
    // Right to left again, since tabs 80 wide every 67 pixels overlap by 13. The loop index also
    // picks the icon, 128 or 129.
    for (int i = 1; i >= 0; --i) {
        const QRect tab(nav.left() + 5 + i * 67, nav.top(), 80, 22);
        painter.drawPixmap(tab, *images.pixmap(126));
        const QRect textRect = tab.adjusted(18, 0, -12, 0);
        painter.drawPixmap(QRect(textRect.left() + 2, textRect.top() + 2, 18, 18), *images.pixmap(128 + i));
        drawText(painter, textRect.adjusted(22, 0, 0, 0), QString::fromUtf8(navTexts[i]), 12, text);
    }
    QRect pageBar(200, 388, 250, 32);
    painter.fillRect(pageBar, QColor(0x1f, 0x27, 0x35));
    const char *pages[] = {"", "", "", "指数", "股票"};
    for (int i = 0; i < 5; ++i) {
        // Unlike the tabs above, these do not overlap: 46 wide every 49 pixels leaves gaps of 3,
        // and the fifth ends at 242 of the bar's 250.
        const QRect tab(pageBar.left() + i * 49, pageBar.top() + 1, 46, 30);
        painter.drawPixmap(tab, *images.pixmap(184));
        drawText(painter, tab, QString::fromUtf8(pages[i]), 12, text);
    }
    QRect periods(470, 392, 400, 20);
    painter.fillRect(periods, QColor(0x1f, 0x27, 0x35));
    const char *periodTexts[] = {"日线", "周线", "月线", "季线"};
    for (int i = 0; i < 4; ++i) {
        const QRect marker(periods.left() + i * 76, periods.top() + 1, 17, 19);
        // Picture 139 marks the second period as the chosen one; the others get 140.
        painter.drawPixmap(marker, *images.pixmap(i == 1 ? 139 : 140));
        drawText(painter, QRect(marker.left() + 18, periods.top(), 40, 20), QString::fromUtf8(periodTexts[i]),
                 12, text);
    }
    QRect settingsTabs(20, 430, 300, 42);
    painter.fillRect(settingsTabs, QColor(0x1f, 0x27, 0x35));
    // The right tab goes first. The left tab's label box reaches to 33 + 85 = 118, past the 109
    // where the right tab starts, so the left one must be drawn later to stay readable.
    painter.drawPixmap(settingsTabs.left() + 109, settingsTabs.top(), *images.pixmap(196));
    drawText(painter, QRect(settingsTabs.left() + 109 + 33, settingsTabs.top(), 85, 42),
             QStringLiteral("代理设置"), 14, text);
    painter.drawPixmap(settingsTabs.left(), settingsTabs.top(), *images.pixmap(197));
    drawText(painter, QRect(settingsTabs.left() + 33, settingsTabs.top(), 85, 42),
             QStringLiteral("服务器设置"), 14, text);

    // The main window skin (117, corners of 17) with the page chrome.
    caption(painter, QPoint(20, 486),
            QStringLiteral(
                "main window 640x470: 117 (17), edge tabs 118-125, 183, 142, 185-188, icon bar, toggles"));
    // The rectangle that the rest of this sample is placed from. It ends at row 975, just inside
    // the 980-pixel sheet.
    const QRect main(20, 506, 640, 470);
    drawChecker(painter, main);
    // The window skin has to come before the parts below, which are all laid on top of it.
    drawNinePatch(painter, images.image(117), main, QMargins(17, 17, 17, 17));
    painter.drawPixmap(main.left() + 29, main.top(), *images.pixmap(183));
    painter.drawPixmap(main.right() - 27, main.top(), *images.pixmap(142));
    // Listed from right to left: 188 sits nearest the right edge and each following button is 25
    // pixels further left.
    const int windowButtons[] = {188, 187, 185};
    for (int i = 0; i < 3; ++i)
        painter.drawPixmap(main.right() - 30 - 22 - i * 25, main.top() + 6, *images.pixmap(windowButtons[i]));
    painter.drawPixmap(main.left() + main.width() / 2 - 61, main.top(), *images.pixmap(118));
    painter.drawPixmap(main.left() + main.width() / 2 - 61, main.bottom() - 11, *images.pixmap(120));
    painter.drawPixmap(main.left(), main.top() + 200, *images.pixmap(122));
    painter.drawPixmap(main.right() - 11, main.top() + 200, *images.pixmap(124));
    const int pageIcons[] = {191, 178, 181, 172};
    for (int i = 0; i < 4; ++i)
        painter.drawPixmap(main.right() - 28, main.top() + 255 + i * 30, *images.pixmap(pageIcons[i]));
    painter.drawPixmap(main.left() + 2, main.top() + 160, *images.pixmap(147));
    painter.drawPixmap(main.right() - 20, main.top() + 100, *images.pixmap(146));
    painter.drawPixmap(main.left() + 7, main.bottom() - 28, *images.pixmap(189));
    // Leaves 40 pixels free at each side, 66 above and 34 below for the window's own chrome.
    const QRect chart(main.left() + 40, main.top() + 66, main.width() - 80, main.height() - 100);
    drawNinePatch(painter, images.image(199), chart, QMargins(14, 14, 14, 14));
    painter.drawPixmap(chart.center().x() - 30, chart.bottom() - 13, *images.pixmap(220));

    // A floating bubble and the cards.
    caption(painter, QPoint(690, 486),
            QStringLiteral("bubble window 6, card 52, jokers, coins 143/144, pie 85 + 74 + pointer 75"));
    painter.drawPixmap(690, 506, *images.pixmap(6));
    painter.drawPixmap(840, 506, *images.pixmap(52));
    painter.drawPixmap(885, 506, *images.pixmap(68));
    painter.drawPixmap(930, 506, *images.pixmap(69));
    painter.drawPixmap(980, 506, *images.pixmap(143));
    painter.drawPixmap(1005, 506, *images.pixmap(144));
    const QRect pie(690, 580, 240, 240);
    // Stays on for the rest of the sheet, so the pie and pointer are scaled smoothly, while the
    // stretched pixmaps drawn earlier used the nearest pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(pie, *images.pixmap(85));
    // Uses the same rectangle as picture 85, so the two layers line up whatever their own sizes
    // are.
    painter.drawPixmap(pie, *images.pixmap(74));
    // Scales the pointer relative to the height of picture 85. If that were 240, s would be 240 *
    // 0.618 * 0.8 / 240 = 0.4944.
    const double s = pie.height() * 0.618 * 0.8 / images.pixmap(85)->height();
    const QPixmap *pointer = images.pixmap(75);
    const QSize pointerSize(int(pointer->width() * s), int(pointer->height() * s));
    // Centres the pointer sideways and puts its unscaled row 246 on the pie's centre. Because that
    // offset is multiplied by s as well, the point stays on the centre at other scales.
    painter.drawPixmap(QRect(pie.center().x() - pointerSize.width() / 2, int(pie.center().y() - 246 * s),
                             pointerSize.width(), pointerSize.height()),
                       *pointer);
    painter.end();
    return sheet.save(folder + QStringLiteral("/skin-previews.png"));
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before anything else because Qt needs an application object before pixmaps and fonts
    // can be used.
    canvas::CanvasApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin-contact-sheet OUTPUT_FOLDER\n");
        // Exit code 2 means wrong usage, 1 that a sheet could not be written and 0 success, so a
        // calling script can tell them apart.
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders too and accepts one that already exists. If it fails, the
    // saves below fail as well and the program ends with 1.
    QDir().mkpath(folder);
    // Points the path root at the build's runtime folder before the first picture is requested.
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    ImageManager &images = ImageManager::instance();

    std::vector<Entry> entries;
    for (const canvas::manager::tagImg &entry : canvas::manager::imageTable())
        entries.push_back({entry.id, QString::fromUtf8(entry.name)});
    // Derived ids are added by hand after the catalogue entries. The list repeats the one in
    // writePreviews, so a new derived picture belongs in both.
    for (const int id : {65535, 10145, 10146, 20206, 20207, 20223, 20224, 20226, 20227})
        entries.push_back({id, QStringLiteral("derived")});

    // The previews are written only if all picture sheets were saved.
    const bool ok = writeSheets(folder, entries, images) && writePreviews(folder, images);
    return ok ? 0 : 1;
}
