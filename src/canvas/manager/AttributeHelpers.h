#pragma once

#include <string>
#include <utility>
#include <vector>

class QDomElement;

// One typed attribute of a DOM element. A reader leaves its output as it was
// when the element has no such attribute; the list readers also when the
// attribute is present but empty. Texts inside the program are UTF-8, the
// toolkit's codec for 8-bit strings.
namespace canvas {
namespace manager {

// The attribute's text; false when the element has none.
bool attributeText(const QDomElement &element, const std::string &name, std::string &text);

void readStringAttribute(const QDomElement &element, const std::string &name, std::string &value);
void readDoubleAttribute(const QDomElement &element, const std::string &name, double &value);
// Hexadecimal when the value holds an "x" or "X" (a 0x prefix is accepted),
// otherwise, or when that fails, decimal; neither gives 0.
void readIntAttribute(const QDomElement &element, const std::string &name, int &value);
void readIntListAttribute(const QDomElement &element, const std::string &name, std::vector<int> &value);
void readDoubleListAttribute(const QDomElement &element, const std::string &name, std::vector<double> &value);
void readStringListAttribute(const QDomElement &element, const std::string &name,
                             std::vector<std::string> &value);
// Cleared, then filled only when the value holds an even number of integers.
void readIntPairListAttribute(const QDomElement &element, const std::string &name,
                              std::vector<std::pair<int, int>> &value);

void writeStringAttribute(QDomElement &element, const std::string &name, const std::string &value);
void writeIntAttribute(QDomElement &element, const std::string &name, int value);
void writeIntListAttribute(QDomElement &element, const std::string &name, const std::vector<int> &value);
void writeDoubleListAttribute(QDomElement &element, const std::string &name,
                              const std::vector<double> &value);
void writeStringListAttribute(QDomElement &element, const std::string &name,
                              const std::vector<std::string> &value);

} // namespace manager
} // namespace canvas
