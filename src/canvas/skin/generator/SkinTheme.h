#pragma once

#include <QColor>

// The one quiet theme of the generated skin: dark slate panels, a muted blue
// accent, light grey glyphs, and the market's red for rising and green for
// falling values, as the colour scheme draws them.
namespace skingen {
namespace theme {

inline const QColor windowTop(0x1f, 0x27, 0x35);
inline const QColor windowBottom(0x17, 0x1d, 0x27);
inline const QColor panelTop(0x24, 0x2d, 0x3c);
inline const QColor panelBottom(0x1c, 0x23, 0x30);
inline const QColor panel(0x1f, 0x27, 0x35);
inline const QColor inset(0x13, 0x18, 0x21);
inline const QColor line(0x34, 0x41, 0x5a);
inline const QColor lineSoft(0x2a, 0x34, 0x47);
inline const QColor lineBright(0x4d, 0x5f, 0x80);
inline const QColor titleTop(0x2e, 0x3d, 0x56);
inline const QColor titleBottom(0x23, 0x30, 0x46);

inline const QColor accent(0x3f, 0x6f, 0xb5);
inline const QColor accentLight(0x5a, 0x8a, 0xd0);
inline const QColor accentDark(0x2b, 0x52, 0x8c);

inline const QColor text(0xd6, 0xdd, 0xe9);
inline const QColor textDim(0x8c, 0x99, 0xae);
inline const QColor glyph(0xb4, 0xbf, 0xd1);
inline const QColor glyphBright(0xec, 0xf1, 0xf8);

inline const QColor up(0xd0, 0x54, 0x5e);
inline const QColor upDark(0x8f, 0x35, 0x3d);
inline const QColor down(0x3a, 0xa5, 0x64);
inline const QColor downDark(0x25, 0x6e, 0x43);
inline const QColor flat(0x6f, 0x7d, 0x94);
inline const QColor close(0xb0, 0x4a, 0x52);

inline const QColor gold(0xd8, 0xa7, 0x42);
inline const QColor goldDark(0x96, 0x6e, 0x1e);
inline const QColor coinBlue(0x4c, 0x8f, 0xdc);
inline const QColor coinBlueDark(0x2a, 0x5a, 0x9a);

inline const QColor cardFace(0xf5, 0xf2, 0xea);
inline const QColor cardEdge(0xb3, 0xad, 0xa0);
inline const QColor cardRed(0xc4, 0x36, 0x40);
inline const QColor cardBlack(0x24, 0x27, 0x2e);

// Tab pictures whose shape is a hit mask: the pixels around the tab carry
// this alpha (the bars test "alpha differs from 186") in the colour of the
// bar behind them, so they blend in.
constexpr int kTabMaskAlpha = 186;

} // namespace theme
} // namespace skingen
