/*
 * Holds one XML text of data definitions as a constant string, which the quote package target
 * parses in LLVMFuzzerInitialize and installs for reading record blocks. The text comes in two
 * layers: numbered data types with a category and scaling, then structs whose fields point at
 * those types by id. Including the header matters here, because a const at namespace scope would
 * otherwise have internal linkage and other files could not link to it.
 */
#include "RecordTemplates.h"

namespace kxfuzz {

// A field's type attribute is a DataType id, so Close in Bar uses type 2, a double with precision
// 2. Ghost names type 99, which no DataType defines. The text must still parse after an edit,
// since the quote package target aborts at start-up otherwise.
const char kRecordTemplates[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<MarketData>
    <DataTypes>
        <DataType id="1" category="int" unit="1"/>
        <DataType id="2" category="double" unit="1" precision="2"/>
        <DataType id="3" category="string"/>
        <DataType id="4" category="vInt" unit="1"/>
        <DataType id="5" category="vDouble" unit="1" precision="3"/>
        <DataType id="6" category="vString"/>
        <DataType id="7" category="double" unit="1" precision="3"/>
        <DataType id="8" category="int" unit="100"/>
        <DataType id="9" category="double" unit="5" precision="1"/>
    </DataTypes>
    <Structs>
        <Struct id="20" name="Bar" granularity="0">
            <Fields><Field type="2" id="1">Close</Field><Field type="1" id="2">Volume</Field></Fields>
        </Struct>
        <Struct id="21" name="Ints" granularity="0">
            <Fields><Field type="1" id="1">Bid</Field><Field type="1" id="2">Ask</Field></Fields>
        </Struct>
        <Struct id="22" name="Mixed" granularity="0">
            <Fields>
                <Field type="1" id="1">Count</Field><Field type="2" id="2">Price</Field>
                <Field type="3" id="3">Name</Field><Field type="4" id="4">Ladder</Field>
                <Field type="5" id="5">Weights</Field><Field type="6" id="6">Tags</Field>
            </Fields>
        </Struct>
        <Struct id="23" name="Prices" granularity="0">
            <Fields><Field type="7" id="1">Open</Field><Field type="7" id="2">Close</Field></Fields>
        </Struct>
        <Struct id="24" name="Names" granularity="0">
            <Fields><Field type="3" id="1">Short</Field><Field type="3" id="2">Long</Field></Fields>
        </Struct>
        <Struct id="25" name="Scaled" granularity="0">
            <Fields><Field type="8" id="1">Lots</Field><Field type="9" id="2">Step</Field></Fields>
        </Struct>
        <Struct id="26" name="Undefined" granularity="0">
            <Fields><Field type="99" id="1">Ghost</Field></Fields>
        </Struct>
    </Structs>
</MarketData>
)";

} // namespace kxfuzz
