#pragma once

#include <string>

#include <QByteArray>
#include <QString>

// Text on the wire, in the quote store and in files that hold system-code-page
// text is GBK; everything inside the program is Unicode. These are the only
// conversions between the two.
namespace utils {

QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);
std::string toGbkString(const QString &text);
QString fromGbkString(const std::string &bytes);
// UTF-8 source literal to GBK bytes, for texts the wire carries verbatim.
std::string utf8ToGbk(const std::string &utf8);
std::string gbkToUtf8(const std::string &gbk);

} // namespace utils
