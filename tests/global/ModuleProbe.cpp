// A tiny shared library that links the foundation, as every deliverable does,
// and reports on its own copy of the compressor module. Built twice under two
// prefixes so that one process can load both.
#include <exception>
#include <vector>

#include <boost/make_shared.hpp>

#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"
#include "kxlib/KxException.h"
#include "kxlib/KxExport.h"

#define KX_PROBE_JOIN(a, b) a##b
#define KX_PROBE_NAME_OF(prefix, name) KX_PROBE_JOIN(prefix, name)
#define KX_PROBE(name) KX_PROBE_NAME_OF(KX_PROBE_PREFIX, name)

extern "C" KX_DECL_EXPORT bool KX_PROBE(Initialise)(const char *xml)
{
    auto parser = boost::make_shared<data::fast::XmlTemplateParser>();
    if (!parser->parse(xml))
        return false;
    initIncrementalCompressor(parser);
    return true;
}

// True when this library's module answers; false when it still refuses as
// uninitialised.
extern "C" KX_DECL_EXPORT bool KX_PROBE(IsInitialised)()
{
    std::vector<unsigned char> out;
    try {
        compressStructValues(0, std::vector<data::fast::StructValue>(), out);
    } catch (const kxexception::KxException &) {
        return false;
    }
    return getDataDefParser() != nullptr;
}
