/*
 * Builds the request for the user's configuration files and takes the data definitions out of the
 * answer. An answer is meant to pass isUserConfigAnswer and isForAccount first, since
 * findDataDefinitions checks neither the command nor the account. Names and contents are two
 * parallel lists, matched by index.
 */
#include "control/quotecommander/UserConfigMessage.h"

#include <vector>

#include "kxlib/Base64Codec.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/LogWriter.h"
#include "kxlib/StringHelpers.h"

namespace client2 {
namespace control {
namespace quote {

namespace {

constexpr int kUserConfigRequest = 30;
constexpr int kUserConfigAnswer = 31;
// The user configuration files name and carry their bytes in Base64 with
// this pad character.
constexpr char kConfigPad = '@';
// Must stay in lower case, because the decoded name is lowered before the comparison.
const char *const kDataDefFile = "datadef.xml";

std::string asciiLower(std::string text)
{
    // Only A to Z change; other bytes stay as they are, whatever the locale.
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

} // namespace

monitor::MonitorMsg userConfigRequest(const std::string &account)
{
    monitor::MonitorMsg message;
    message.setCommand(kUserConfigRequest);
    message.setValue(monitor::MonitorMsg::KeyFileList, std::string());
    message.setValue(monitor::MonitorMsg::KeyAccount, account);
    return message;
}

bool isUserConfigAnswer(const monitor::MonitorMsg &msg)
{
    return msg.command() == kUserConfigAnswer;
}

bool isForAccount(const monitor::MonitorMsg &msg, const std::string &account)
{
    std::string named;
    msg.getValue(monitor::MonitorMsg::KeyAccount, named);
    return utils::fromGbkString(named).toLower() == utils::fromGbkString(account).toLower();
}

bool findDataDefinitions(const monitor::MonitorMsg &msg, std::string &xmlText)
{
    std::string nameText;
    std::string contentText;
    msg.getValue(monitor::MonitorMsg::KeyFileList, nameText);
    msg.getValue(monitor::MonitorMsg::KeyContent, contentText);
    const std::vector<std::string> names = utils::splitKeepingEmpty(nameText, "!");
    std::vector<std::string> contents;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Cuts off everything from the first ":"; without one, find gives npos and substr keeps
        // the whole name.
        const std::string encoded = names[i].substr(0, names[i].find(':'));
        if (asciiLower(utils::base64DecodeText(encoded, kConfigPad)) != kDataDefFile)
            continue;
        // The contents are split only once a name matches, and then kept for later matches.
        if (contents.empty())
            contents = utils::splitKeepingEmpty(contentText, "!");
        if (i >= contents.size()) {
            kxlib::kStdFileLog.warn(boost::format("User configuration names %1% without its content")
                                    % kDataDefFile);
            continue;
        }
        // The same index serves both lists: a match at names[2] takes contents[2]. On a false
        // return xmlText is left untouched.
        xmlText = utils::base64DecodeText(contents[i], kConfigPad);
        return true;
    }
    return false;
}

} // namespace quote
} // namespace control
} // namespace client2
