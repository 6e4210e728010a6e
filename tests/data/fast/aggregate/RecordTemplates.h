#pragma once

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "data/fast/XmlTemplateParser.h"
#include "kxlib/KxException.h"

// Shared by the record tests: the templates of data/records.xml and a few
// helpers for byte vectors and thrown texts.
namespace kxtest {

inline boost::shared_ptr<data::fast::XmlTemplateParser> recordTemplates()
{
    std::ifstream in(KX_TEST_DATA_DIR "/records.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto parser = boost::make_shared<data::fast::XmlTemplateParser>();
    EXPECT_TRUE(parser->parse(text.str().c_str()));
    return parser;
}

// Hex digits, blanks allowed between bytes.
inline std::vector<unsigned char> fromHex(const std::string &text)
{
    std::string hex;
    for (const char c : text) {
        if (c != ' ')
            hex += c;
    }
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string toHex(const std::vector<unsigned char> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// The message of the KxException the call throws, or "<none>".
inline std::string thrownText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const kxexception::KxException &e) {
        return e.message;
    }
    return "<none>";
}

} // namespace kxtest
