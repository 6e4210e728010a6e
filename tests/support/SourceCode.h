#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace kxtest {

enum class Literals { Blanked, Kept };

// A C++ source with its comments and, unless kept, its literals blanked;
// line breaks and the place of every character kept, so that a rule that
// reads the project's sources sees code only and names the right line.
std::string codeOnly(const std::string &text, Literals literals = Literals::Blanked);

// What a rule over the window rooms finds, as "file:line: code", sorted. The
// window rooms: the canvas framework and everything built on it, and the
// program's shell; the files whose relative path starts with one of apart
// left out. The finder names the lines (from 0) that break the rule.
std::vector<std::string> windowRoomBreaches(const QString &sourceRoot, const QStringList &apart,
                                            const std::function<std::vector<int>(const QString &text)> &finder);

} // namespace kxtest
