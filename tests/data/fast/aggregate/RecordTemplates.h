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
#include "KxTestPaths.h"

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
