// The older message set: every message and record read from a payload the
// peer sent, including the record blocks behind some of them (through the
// compressor module) and the binary data definitions.
//
// Input: a selector byte (low 7 bits: which message, in the order of the
// table below; bit 7: also read the payload as a record block in both
// forms), then the payload.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "FuzzInput.h"
#include "RecordTemplates.h"
#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"
#include "kxlib/KxException.h"
#include "protocol/BytePrimitives.h"
#include "protocol/legacy/NetDataDescription.h"
#include "protocol/legacy/NetKeepAlive.h"
#include "protocol/legacy/NetKeepAliveResponse.h"
#include "protocol/legacy/NetLogin.h"
#include "protocol/legacy/NetLoginResponse.h"
#include "protocol/legacy/NetLogout.h"
#include "protocol/legacy/NetPCConfigChange.h"
#include "protocol/legacy/NetPersistExceptionResponse.h"
#include "protocol/legacy/NetPersistRead.h"
#include "protocol/legacy/NetPersistResponse.h"
#include "protocol/legacy/NetQuadInt.h"
#include "protocol/legacy/NetQueryData.h"
#include "protocol/legacy/NetQueryDataResponse.h"
#include "protocol/legacy/NetRequest0008.h"
#include "protocol/legacy/NetRequest0009.h"
#include "protocol/legacy/NetRequest0010.h"
#include "protocol/legacy/NetRequest0012.h"
#include "protocol/legacy/NetRequest0013.h"
#include "protocol/legacy/NetRequest0016.h"
#include "protocol/legacy/NetRequest0A00.h"
#include "protocol/legacy/NetRequest0A01.h"
#include "protocol/legacy/NetRequest0A02.h"
#include "protocol/legacy/NetRequest0A03.h"
#include "protocol/legacy/NetRequest0A04.h"
#include "protocol/legacy/NetRequest0A05.h"
#include "protocol/legacy/NetRequest0A06.h"
#include "protocol/legacy/NetRequest0A07.h"
#include "protocol/legacy/NetRequest0A08.h"
#include "protocol/legacy/NetRequest0A09.h"
#include "protocol/legacy/NetRequest0A10.h"
#include "protocol/legacy/NetRequest0A11.h"
#include "protocol/legacy/NetRequest0A12.h"
#include "protocol/legacy/NetRequest0A13.h"
#include "protocol/legacy/NetRequest0A14.h"
#include "protocol/legacy/NetRequest0A15.h"
#include "protocol/legacy/NetRequest0A16.h"
#include "protocol/legacy/NetRequest0A17.h"
#include "protocol/legacy/NetRequest0A18.h"
#include "protocol/legacy/NetRequest0A1A.h"
#include "protocol/legacy/NetResponse1008.h"
#include "protocol/legacy/NetResponse1009.h"
#include "protocol/legacy/NetResponse1009B.h"
#include "protocol/legacy/NetResponse1010.h"
#include "protocol/legacy/NetResponse1013.h"
#include "protocol/legacy/NetResponse1026.h"
#include "protocol/legacy/NetResponse1030.h"
#include "protocol/legacy/NetResponse1031.h"
#include "protocol/legacy/NetResponse1A00.h"
#include "protocol/legacy/NetResponse1A01.h"
#include "protocol/legacy/NetResponse1A02.h"
#include "protocol/legacy/NetResponse1A03.h"
#include "protocol/legacy/NetResponse1A03B.h"
#include "protocol/legacy/NetResponse1A04.h"
#include "protocol/legacy/NetResponse1A05.h"
#include "protocol/legacy/NetResponse1A06.h"
#include "protocol/legacy/NetResponse1A08.h"
#include "protocol/legacy/NetResponse1A09.h"
#include "protocol/legacy/NetResponse1A10.h"
#include "protocol/legacy/NetResponse1A11.h"
#include "protocol/legacy/NetSeqID.h"
#include "protocol/legacy/NetSubHistoryResponse.h"
#include "protocol/legacy/NetSubscribe.h"
#include "protocol/legacy/NetSubscribeResponse.h"
#include "protocol/legacy/NetTextIntPair.h"
#include "protocol/legacy/NetUnSubscribe.h"
#include "protocol/legacy/NetUnSubscribeResponse.h"
#include "protocol/legacy/RecordBodies.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Fallback picked when the specialization below does not compile for Message. The unnamed second
// parameter exists only to give that specialization a place to fail quietly.
template<typename Message, typename = void> struct Writable : std::false_type
{
};
// Chosen when a const Message accepts write(Bytes &, 0), whatever it returns. A write that is not
// const or takes other arguments falls back to false without any compile error, and readMessage
// then skips the round trip for that type.
template<typename Message>
struct Writable<Message,
                std::void_t<decltype(std::declval<const Message &>().write(std::declval<Bytes &>(), 0))>>
    : std::true_type
{
};

// The same detection pattern, asking for an accessible member called values instead of a write
// method.
template<typename Message, typename = void> struct CarriesRecords : std::false_type
{
};
// Only the name is tested, not the type. A message whose values member is something
// compressStructValues does not accept matches here and then fails to compile in recordsEncode.
template<typename Message>
struct CarriesRecords<Message, std::void_t<decltype(std::declval<Message &>().values)>> : std::true_type
{
};

// Records the templates cannot type are written only up to the first such
// value (the module's exception is swallowed by design): no round trip then.
template<typename Message> bool recordsEncode(const Message &message)
{
    // The constexpr branch is discarded for messages without values, which could not compile it;
    // for them the answer is simply true.
    if constexpr (CarriesRecords<Message>::value) {
        try {
            // A trial run of the encoder: the block is thrown away and only whether the call
            // throws matters. It has to happen here because write itself gives no sign that it
            // stopped early.
            Bytes block;
            compressStructValues(1, message.values, block);
        } catch (const kxexception::KxException &) {
            return false;
        }
    }
    return true;
}

// A message that read must write a payload that reads back into a message
// writing the same payload: a reader that takes other bytes than its writer
// gives would hand callers fields from the wrong place. (Some records are
// only ever read.)
template<typename Message> void readMessage(const Bytes &payload)
{
    // A fresh message for each payload, so nothing from an earlier input can influence the result.
    Message message;
    // A refused payload ends the run, and whatever the message holds by then is not looked at. An
    // accepted one may leave bytes unread, since the returned position is compared only with
    // kBadPosition.
    if (message.read(payload, 0) == net::kBadPosition)
        return;
    // Types without a usable write stop here, so for them the run exercises the reader alone.
    if constexpr (Writable<Message>::value) {
        // Must come before the first write: a block cut short at an untypable value would make the
        // comparison below fail for a case that is accepted by design.
        if (!recordsEncode(message))
            return;
        Bytes once;
        message.write(once, 0);
        // Read into a new object, so a field the reader fails to set cannot keep the right value
        // from the first read.
        Message again;
        if (again.read(once, 0) == net::kBadPosition)
            std::abort();
        // The two written forms are compared with each other, not with the input, so trailing
        // bytes in the payload are no failure. A field that write leaves out is missing from both
        // and goes unnoticed here.
        Bytes twice;
        again.write(twice, 0);
        if (twice != once)
            std::abort();
    }
}

using Reader = void (*)(const Bytes &);

// Row order is part of the input format: the low 7 selector bits, modulo the 66 rows, pick the
// reader. Inserting or removing a row changes which message saved inputs reach, and even appending
// moves the selectors that wrap. Rows past the 128th could not be reached at all.
const Reader kReaders[] = {
    &readMessage<net::NetDataDescription>,
    &readMessage<net::NetKeepAlive>,
    &readMessage<net::NetKeepAliveResponse>,
    &readMessage<net::NetLogin>,
    &readMessage<net::NetLoginResponse>,
    &readMessage<net::NetLogout>,
    &readMessage<net::NetPCConfigChange>,
    &readMessage<net::NetPersistExceptionResponse>,
    &readMessage<net::NetPersistRead>,
    &readMessage<net::NetPersistResponse>,
    &readMessage<net::NetQuadInt>,
    &readMessage<net::NetQueryData>,
    &readMessage<net::NetQueryDataResponse>,
    &readMessage<net::NetRequest0008>,
    &readMessage<net::NetRequest0009>,
    &readMessage<net::NetRequest0010>,
    &readMessage<net::NetRequest0012>,
    &readMessage<net::NetRequest0013>,
    &readMessage<net::NetRequest0016>,
    &readMessage<net::NetRequest0A00>,
    &readMessage<net::NetRequest0A01>,
    &readMessage<net::NetRequest0A02>,
    &readMessage<net::NetRequest0A03>,
    &readMessage<net::NetRequest0A04>,
    &readMessage<net::NetRequest0A05>,
    &readMessage<net::NetRequest0A06>,
    &readMessage<net::NetRequest0A07>,
    &readMessage<net::NetRequest0A08>,
    &readMessage<net::NetRequest0A09>,
    &readMessage<net::NetRequest0A10>,
    &readMessage<net::NetRequest0A11>,
    &readMessage<net::NetRequest0A12>,
    &readMessage<net::NetRequest0A13>,
    &readMessage<net::NetRequest0A14>,
    &readMessage<net::NetRequest0A15>,
    &readMessage<net::NetRequest0A16>,
    &readMessage<net::NetRequest0A17>,
    &readMessage<net::NetRequest0A18>,
    &readMessage<net::NetRequest0A1A>,
    &readMessage<net::NetResponse1008>,
    &readMessage<net::NetResponse1009>,
    &readMessage<net::NetResponse1009B>,
    &readMessage<net::NetResponse1010>,
    &readMessage<net::NetResponse1013>,
    &readMessage<net::NetResponse1026>,
    &readMessage<net::NetResponse1030>,
    &readMessage<net::NetResponse1031>,
    &readMessage<net::NetResponse1A00>,
    &readMessage<net::NetResponse1A01>,
    &readMessage<net::NetResponse1A02>,
    &readMessage<net::NetResponse1A03>,
    &readMessage<net::NetResponse1A03B>,
    &readMessage<net::NetResponse1A04>,
    &readMessage<net::NetResponse1A05>,
    &readMessage<net::NetResponse1A06>,
    &readMessage<net::NetResponse1A08>,
    &readMessage<net::NetResponse1A09>,
    &readMessage<net::NetResponse1A10>,
    &readMessage<net::NetResponse1A11>,
    &readMessage<net::NetSeqID>,
    &readMessage<net::NetSubHistoryResponse>,
    &readMessage<net::NetSubscribe>,
    &readMessage<net::NetSubscribeResponse>,
    &readMessage<net::NetTextIntPair>,
    &readMessage<net::NetUnSubscribe>,
    &readMessage<net::NetUnSubscribeResponse>,
};

} // namespace

// libFuzzer calls this once before the first input, so the template parsing is not repeated for
// each run.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::silenceLogging();
    auto parser = boost::make_shared<data::fast::XmlTemplateParser>();
    // The templates do not depend on the fuzz input, so a failure here means the setup is broken,
    // and stopping at once keeps it from passing as a run with nothing to report.
    if (!parser->parse(kxfuzz::kRecordTemplates))
        std::abort();
    // Sets up the module state that compressStructValues and the record blocks inside messages
    // rely on, so it has to precede every read.
    initIncrementalCompressor(parser);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kxfuzz::FuzzInput input(data, size);
    // An empty input gives selector 0 and an empty payload, which still runs the first reader in
    // the table.
    const std::uint8_t selector = input.takeByte();
    const Bytes payload = input.rest();
    // Selector 0x45 is 69, and 69 % 66 = 3 picks NetLogin. Values 66 to 127 wrap onto rows 0 to
    // 61, so those rows are reached by two values and the last four by one.
    kReaders[(selector & 0x7F) % (sizeof kReaders / sizeof kReaders[0])](payload);
    // Independent of the message chosen: 0x83 runs row 3 and then decodes the same payload again,
    // from its first byte, as a bare record block.
    if (selector & 0x80) {
        std::vector<data::fast::StructValue> values;
        std::string xml;
        // Neither result is checked nor compared with the other; these two calls can only report
        // through a crash, a sanitizer or an escaping exception.
        net::legacy::decodeRecords(payload, 0, values);
        net::legacy::decodeRecordsToXml(payload, 0, xml);
    }
    return 0;
}
