// Each deliverable links its own copy of the foundation, so initialising the
// compressor module in one library leaves every other library's module as it
// was. Two probe libraries stand in for two deliverables.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"

extern "C" bool probeOneInitialise(const char *xml);
extern "C" bool probeOneIsInitialised();
extern "C" bool probeTwoInitialise(const char *xml);
extern "C" bool probeTwoIsInitialised();

namespace {

const char kTemplates[] = "<MarketData><DataTypes><DataType id=\"1\" category=\"int\" unit=\"1\"/></DataTypes>"
                          "<Structs><Struct id=\"21\" name=\"Ints\" granularity=\"0\"><Fields>"
                          "<Field type=\"1\" id=\"1\">Bid</Field></Fields></Struct></Structs></MarketData>";

TEST(CompressorModuleStateTest, EachLibraryKeepsItsOwnModule)
{
    EXPECT_FALSE(probeOneIsInitialised());
    EXPECT_FALSE(probeTwoIsInitialised());
    EXPECT_FALSE(getDataDefParser());

    ASSERT_TRUE(probeOneInitialise(kTemplates));
    EXPECT_TRUE(probeOneIsInitialised());
    EXPECT_FALSE(probeTwoIsInitialised());
    EXPECT_FALSE(getDataDefParser());

    auto parser = boost::make_shared<data::fast::XmlTemplateParser>();
    ASSERT_TRUE(parser->parse(kTemplates));
    initIncrementalCompressor(parser);
    EXPECT_EQ(getDataDefParser(), parser);
    EXPECT_FALSE(probeTwoIsInitialised());

    ASSERT_TRUE(probeTwoInitialise(kTemplates));
    EXPECT_TRUE(probeTwoIsInitialised());
    // Two initialisations elsewhere did not touch this program's parser.
    EXPECT_EQ(getDataDefParser(), parser);
}

} // namespace
