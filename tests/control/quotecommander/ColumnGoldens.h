#pragma once

// Golden columns and their definitions, shared by the column decoder tests and the
// control module's tests, which decode through the same functions.

#include <initializer_list>
#include <string>
#include <vector>

#include <QtGlobal>

namespace kxtest {
namespace columns {

using Bytes = std::vector<quint8>;

// Definitions shaped for the golden columns below: trade dates counted in
// days, and one field of each reference meta whose type does not match what
// its decoder reads.
inline const char *const kDefinitions = R"(<MarketData><DataTypes>
    <DataType id="1" category="int" unit="1"/>
    <DataType id="2" category="double" unit="1" precision="2"/>
    <DataType id="3" category="string"/>
    <DataType id="6" category="vString"/>
    <DataType id="9" category="int" unit="86400"/>
</DataTypes><Structs>
    <Struct id="20003" name="TradeDates" granularity="0"><Fields>
        <Field type="9" id="1">TradeDate</Field></Fields></Struct>
    <Struct id="20002" name="StockList" granularity="0"><Fields>
        <Field type="1" id="1">NotAText</Field><Field type="3" id="2">Name</Field></Fields></Struct>
    <Struct id="20001" name="PreClose" granularity="0"><Fields>
        <Field type="2" id="1">PreClose</Field><Field type="1" id="2">NotADouble</Field></Fields></Struct>
    <Struct id="10007" name="SectorList" granularity="0"><Fields>
        <Field type="3" id="1">Name</Field><Field type="6" id="2">Children</Field>
        <Field type="1" id="3">NotAList</Field></Fields></Struct>
</Structs></MarketData>)";

// Columns pinned by the value codec's golden examples (a Python model of the
// format): three codes, three prices at precision 2, three day tags counted
// in days, and a string table of two rows.
inline const Bytes kCodes
    = {0x83, 0x86, 0x36, 0x30, 0x30, 0x30, 0x30, 0x30, 0x84, 0xC6, 0xBD, 0xB0, 0xB2, 0x80};
inline const std::vector<std::string> kCodeValues = {"600000", "\xC6\xBD\xB0\xB2", ""};
inline const Bytes kPrices = {0x83, 0x06, 0x34, 0xA8, 0x00, 0xE4, 0x42, 0xAC};
inline const Bytes kDayTags = {0x83, 0x06, 0x2C, 0x48, 0x01, 0x80, 0x81, 0x82};
inline const Bytes kTable = {0x82, 0x82, 0x81, 0x61, 0x82, 0x62, 0x63, 0x80, 0x81, 0x64};

inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace columns
} // namespace kxtest
