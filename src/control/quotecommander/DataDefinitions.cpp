#include "control/quotecommander/DataDefinitions.h"

#include <QMutex>
#include <QMutexLocker>

#include "data/KxData.h"
#include "data/KxDataHelper.h"
#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"
#include "kxlib/KxException.h"
#include "kxlib/LogWriter.h"
#include "net/KxNetModule.h"

namespace client2 {
namespace control {
namespace quote {

bool installDataDefinitions(const std::string &xmlText, data::KxData &store)
{
    // The GUI thread (at start-up and after the user's configuration) and the
    // commander's thread (a definition sent by the server) may both install;
    // each install reaches all three libraries before the next begins.
    static QMutex installLock;
    QMutexLocker locker(&installLock);

    // The server sends its definitions with every login, mostly the very text
    // in use: when all three libraries hold what this text was last parsed
    // into, installing it again would change nothing.
    static std::string lastText;
    static boost::shared_ptr<::data::fast::XmlTemplateParser> lastParser;
    if (lastParser && xmlText == lastText && getDataDefParser() == lastParser
        && store.getHelper()->getParser() == lastParser)
        return true;

    boost::shared_ptr<::data::fast::XmlTemplateParser> parser(new ::data::fast::XmlTemplateParser);
    if (!parser->parse(xmlText.c_str())) {
        kxlib::kStdFileLog.warn(
            boost::format("Data definitions not installed: the text (%1% bytes) does not parse")
            % xmlText.size());
        return false;
    }
    initIncrementalCompressor(parser);
    net::KxNetModule::initNetModule(xmlText);
    store.setParser(parser);
    lastText = xmlText;
    lastParser = parser;
    return true;
}

boost::shared_ptr<::data::fast::XmlTemplateParser> installedDefinitions()
{
    // Copied under the compressor module's shared lock, so a replacement
    // running meanwhile cannot free it under the caller.
    boost::shared_ptr<::data::fast::XmlTemplateParser> definitions = getDataDefParser();
    if (!definitions)
        KX_THROW("Data definitions are not installed");
    return definitions;
}

bool definitionsInstalled()
{
    const boost::shared_ptr<::data::fast::XmlTemplateParser> definitions = getDataDefParser();
    return definitions && definitions->isLoaded();
}

} // namespace quote
} // namespace control
} // namespace client2
