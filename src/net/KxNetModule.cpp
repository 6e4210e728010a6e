#include "net/KxNetModule.h"

#include <boost/shared_ptr.hpp>

#include <QAbstractSocket>

#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"
#include "kxlib/LogWriter.h"

namespace client2 {
namespace net {

void KxNetModule::initNetModule(std::string xmlText)
{
    qRegisterMetaType<QAbstractSocket::SocketError>();
    initDataDefParser(std::move(xmlText));
}

void KxNetModule::initDataDefParser(std::string xmlText)
{
    boost::shared_ptr<data::fast::XmlTemplateParser> parser(new data::fast::XmlTemplateParser);
    // The module is installed whatever the parse gives; a parser without
    // definitions then refuses to decode, which the log explains.
    if (!parser->parse(xmlText.c_str()))
        kxlib::kStdFileLog.info(boost::format("Data definitions could not be parsed"));
    initIncrementalCompressor(parser);
}

} // namespace net
} // namespace client2
