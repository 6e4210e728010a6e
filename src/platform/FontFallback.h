#pragma once

#include <QString>

namespace platform {

// The schemes name Windows families ("宋体", "微软雅黑") that Linux lacks.
// Left alone, Qt draws them in fontconfig's default Latin face and borrows
// the Chinese glyphs one by one; instead such a family is substituted by the
// face fontconfig picks for Chinese text (the CJK font the installation
// provides), while fonts keep the family name they were given. Installed
// families, families that already have a substitute, and calls made without
// a GUI application change nothing.
void substituteMissingFontFamily(const QString &family);

// The family fontconfig chooses for Chinese text; empty when it has none.
QString cjkFallbackFamily();

} // namespace platform
