/*
 * Keeps one parser and the compressor built from it in a single function-local state, with free
 * functions that forward to that compressor. initIncrementalCompressor must run before a compress
 * or decompress call; it may run again and then replaces both pointers. The wrappers take the
 * shared lock first, fetch the compressor through compressorOrThrow and hold the lock until the
 * work is done, so a replacement waits for them.
 */
#include "global/Compressor.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "data/fast/XmlTemplateParser.h"
#include "data/fast/aggregate/compressor/IncrementalCompressor.h"
#include "kxlib/KxException.h"

using data::fast::StructValue;
using data::fast::XmlTemplateParser;
using data::fast::aggregate::compressor::IncrementalCompressor;

namespace {

const char kNotInitialised[] = "IncrementalCompressor未初始化!";

// Module state of this deliverable, built on first use so that no other
// static initialiser can reach it unconstructed.
struct ModuleState
{
    boost::shared_ptr<XmlTemplateParser> parser;
    boost::shared_ptr<IncrementalCompressor> compressor;
    boost::shared_mutex mutex;
};

ModuleState &state()
{
    static ModuleState module;
    return module;
}

using SharedLock = boost::shared_lock<boost::shared_mutex>;

// The compressor, for a caller that holds the shared lock.
const IncrementalCompressor &compressorOrThrow()
{
    // The reference stays valid only while the caller keeps its lock, because
    // initIncrementalCompressor may replace the object once it gets the exclusive one.
    if (!state().compressor)
        KX_THROW(kNotInitialised);
    return *state().compressor;
}

} // namespace

void initIncrementalCompressor(boost::shared_ptr<XmlTemplateParser> parser)
{
    ModuleState &module = state();
    boost::unique_lock<boost::shared_mutex> lock(module.mutex);
    // Both pointers change under one hold of the exclusive lock, so no reader meets the new parser
    // beside the old compressor.
    module.parser = parser;
    module.compressor.reset(new IncrementalCompressor(parser));
}

void compressStructValues(int forceRow, const std::vector<StructValue> &values, std::vector<unsigned char> &out)
{
    SharedLock lock(state().mutex);
    compressorOrThrow().encodeValues(values, out, forceRow);
}

void compressStructValuePtrs(int byteOrder, int forceRow, const std::vector<boost::shared_ptr<StructValue>> &values,
                             std::vector<unsigned char> &out, int unitWidth)
{
    SharedLock lock(state().mutex);
    compressorOrThrow().encodeValues(values, out, byteOrder, forceRow, unitWidth);
}

bool decompressStructValues(const std::vector<unsigned char> &in, std::vector<StructValue> &out, unsigned position)
{
    // Cleared before the initialisation check, so the output is empty even when this call throws.
    out.clear();
    SharedLock lock(state().mutex);
    compressorOrThrow().decodeValues(in, position, out);
    return !out.empty();
}

bool decompressStructValuePtrs(std::vector<boost::shared_ptr<StructValue>> &out,
                               const std::vector<unsigned char> &in, unsigned position)
{
    out.clear();
    SharedLock lock(state().mutex);
    compressorOrThrow().decodeValues(in, position, out);
    return !out.empty();
}

bool decompressStructValueList(std::list<StructValue> &out, const std::vector<unsigned char> &in,
                               unsigned position)
{
    out.clear();
    SharedLock lock(state().mutex);
    compressorOrThrow().decodeValues(in, position, out);
    return !out.empty();
}

bool decompressToXml(std::string &out, const std::vector<unsigned char> &in, unsigned position)
{
    SharedLock lock(state().mutex);
    // The text is appended without clearing, so the result speaks for this block alone only if the
    // caller passes an empty string.
    compressorOrThrow().decodeToXml(in, position, out);
    return !out.empty();
}

boost::shared_ptr<XmlTemplateParser> getDataDefParser()
{
    SharedLock lock(state().mutex);
    return state().parser;
}

boost::shared_ptr<IncrementalCompressor> getIncrementalCompressor()
{
    // The copy shares ownership, so the object outlives a later initialisation for as long as the
    // caller keeps it.
    SharedLock lock(state().mutex);
    return state().compressor;
}
