// The texts a chart index reads: a line formula of an indicator definition
// (from the server) filled with numbers and evaluated, and a parameter list
// stored in the user's settings, alone and as an index applies it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "FuzzInput.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexText.h"
#include "canvas/manager/ExpressionEvaluator.h"
#include "ui/manager/Formatting.h"

namespace {

using namespace canvas::index;

const double kValues[] = {3456.789, -5, 0, 123456789, 1e-9, -1e150};

// A filled formula has no directive left (a percent sign only where the
// template wrote "%%"), and the evaluator takes it or refuses it cleanly.
void checkFormula(const std::string &text, std::uint8_t count)
{
    const std::vector<double> values(kValues, kValues + count % 7);
    std::string filled;
    if (!fillExpression(text, values, filled))
        return;
    std::size_t doubled = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] == '%')
            ++doubled, ++i;
    std::size_t percents = 0;
    for (char c : filled)
        percents += c == '%';
    if (percents > doubled)
        std::abort();
    double result = NAN;
    canvas::manager::evaluateExpression(filled, result);
}

// Parsed lists hold finite numbers only, as many as the text has pieces.
void checkList(const std::string &text, char separator)
{
    std::vector<double> values;
    if (!parseNumberList(text, separator, values)) {
        if (!values.empty())
            std::abort();
        return;
    }
    for (double v : values)
        if (!std::isfinite(v))
            std::abort();
    const std::string joined = joinNumbers(values, separator == '|' ? "|" : "~");
    std::vector<double> again;
    if (!parseNumberList(joined, separator, again) || again != values)
        std::abort();
}

// An index applies a stored text only when it fits its parameters.
void checkStored(const std::string &text)
{
    canvas::manager::IndexDesc desc;
    desc.id = "ma";
    desc.trade = 2;
    desc.params = {5, 10};
    desc.vspan = {1, 1, 250};
    Index index;
    index.init(desc, {});
    index.setProperties({{"ma", text}});
    const auto &params = index.desc().params;
    if (params.size() != 2)
        std::abort();
    for (double v : params)
        if (!std::isfinite(v) || v < 1 || v > 250)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    kxfuzz::silenceLogging();
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kxfuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.takeByte();
    const std::uint8_t selector = input.takeByte();
    const std::vector<unsigned char> rest = input.rest();
    const std::string text(rest.begin(), rest.end());
    switch (mode % 3) {
    case 0:
        checkFormula(text, selector);
        break;
    case 1:
        checkList(text, selector & 1 ? '~' : '|');
        break;
    default:
        checkStored(text);
        break;
    }
    return 0;
}
