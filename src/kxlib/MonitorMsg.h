#pragma once

#include <map>
#include <string>
#include <vector>

#include <QMetaType>

namespace monitor {

// The command message of the quote protocol (type 0x0028): integer keys with
// texts, sent as plain text "key=value|...|$". Values are never escaped; a
// value that may hold other bytes is carried in base64 by its sender.
class MonitorMsg
{
public:
    enum Key { KeyCommand = 2, KeyContent = 9, KeyFileList = 12, KeyAccount = 13 };

    MonitorMsg();

    // Key 2 as signed decimal text.
    void setCommand(int command);
    // Key 2 as a number; 0 when absent or not a whole decimal integer.
    int command() const;
    void setContent(const std::string &content);
    // Key 9; empty when absent.
    std::string content() const;

    void setValue(int key, const std::string &value);
    // Replaces the text only when the key is present.
    void replaceValue(int key, const std::string &value);
    // False (value untouched) when the key is absent.
    bool getValue(int key, std::string &value) const;
    std::vector<int> keys() const;

    // Entries in ascending key order, each "key=value|", then "$".
    std::string toText() const;
    // The vector becomes the written text.
    void toBytes(std::vector<unsigned char> &bytes) const;
    // Replaces the entries with those parsed from the text. Never fails:
    // segments without a valid non-zero key are dropped.
    void parseFields(const std::string &text);
    void fromBytes(const std::vector<unsigned char> &bytes);

    // Takes the first message (up to and including the first "$", or the
    // whole buffer when there is none) off the front of received text.
    // False, with an empty map, when the buffer is empty.
    bool takeFromBuffer(std::string &buffer);
    static void appendToBuffer(const std::vector<unsigned char> &bytes, std::string &buffer, bool replace);
    static void appendToBuffer(const std::string &text, std::string &buffer, bool replace);

private:
    std::map<int, std::string> m_values;
};

} // namespace monitor

Q_DECLARE_METATYPE(monitor::MonitorMsg)
