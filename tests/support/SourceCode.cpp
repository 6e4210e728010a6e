#include "support/SourceCode.h"

namespace kxtest {

std::string codeOnly(const std::string &text, Literals literals)
{
    std::string code = text;
    enum { Code, LineComment, BlockComment, Literal } state = Code;
    char quote = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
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

} // namespace kxtest
