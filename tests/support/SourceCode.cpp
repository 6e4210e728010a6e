/*
 * Blanks comments and, unless kept, literals in C++ source text, and runs a caller's line rule
 * over the source files below a root. codeOnly works in one pass as a state machine.
 * windowRoomBreaches hands the finder each file's text as read, so a rule meant for code alone has
 * to blank it itself.
 */
#include "support/SourceCode.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace kxtest {

std::string codeOnly(const std::string &text, Literals literals)
{
    std::string code = text;
    enum { Code, LineComment, BlockComment, Literal } state = Code;
    char quote = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // Decisions read text, which never changes, while blanks go to the copy.
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (state) {
        case Code:
            if (c == '/' && next == '/')
                state = LineComment;
            else if (c == '/' && next == '*')
                state = BlockComment;
            else if (c == '"' || c == '\'') {
                state = Literal;
                // Remembered so that the other kind of quote inside the literal does not end it.
                quote = c;
                continue;
            } else
                continue;
            code[i] = ' ';
            break;
        case LineComment:
            if (c == '\n')
                state = Code;
            else
                code[i] = ' ';
            break;
        case BlockComment:
            if (c == '*' && next == '/') {
                // Both characters go in one step; otherwise the slash would be read again as code
                // and could open a new comment with what follows it.
                code[i] = code[i + 1] = ' ';
                ++i;
                state = Code;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        case Literal:
            if (literals == Literals::Kept) {
                if (c == '\\')
                    ++i;
                else if (c == quote)
                    state = Code;
            } else if (c == '\\') {
                code[i] = ' ';
                // The escaped character goes with its backslash, so an escaped quote does not end
                // the literal: "a\"b" becomes two quotes around four spaces. An escaped line break
                // stays, to keep the line count.
                if (i + 1 < code.size() && text[i + 1] != '\n')
                    code[++i] = ' ';
            } else if (c == quote) {
                state = Code;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        }
    }
    return code;
}

std::vector<std::string> windowRoomBreaches(const QString &sourceRoot, const QStringList &apart,
                                            const std::function<std::vector<int>(const QString &text)> &finder)
{
    // Multiline, so that ^ matches at every line start and not just at the top of the file.
    static const QRegularExpression kIncludesCanvas(QStringLiteral("^\\s*#\\s*include\\s*\"canvas/"),
                                                    QRegularExpression::MultilineOption);
    const auto setApart = [&apart](const QString &relative) {
        return std::any_of(apart.begin(), apart.end(),
                           [&relative](const QString &prefix) { return relative.startsWith(prefix); });
    };
    std::vector<std::string> breaches;
    const QDir root(sourceRoot);
    QDirIterator files(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = root.relativeFilePath(path);
        if (setApart(relative))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        // Files under canvas/ and app/ count by their place, others only if they include a canvas
        // header.
        if (!relative.startsWith(QLatin1String("canvas/")) && !relative.startsWith(QLatin1String("app/"))
            && !kIncludesCanvas.match(text).hasMatch())
            continue;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const int line : finder(text))
            breaches.push_back(QStringLiteral("%1:%2: %3")
                                   .arg(relative)
                                   .arg(line + 1)
                                   .arg(lines.at(line).trimmed())
                                   .toStdString());
    }
    std::sort(breaches.begin(), breaches.end());
    return breaches;
}

} // namespace kxtest
