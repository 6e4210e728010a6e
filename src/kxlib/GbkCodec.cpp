/*
 * Converts between Unicode text and GBK bytes through one shared Qt codec. The std::string forms
 * wrap the QByteArray pair and the UTF-8 functions go through QString, so each conversion ends in
 * toGbk() or fromGbk().
 */
#include "kxlib/GbkCodec.h"

#include <QTextCodec>

namespace utils {

namespace {

QTextCodec *gbkCodec()
{
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec;
}

} // namespace

QByteArray toGbk(const QString &text)
{
    return gbkCodec()->fromUnicode(text);
}

QString fromGbk(const QByteArray &bytes)
{
    return gbkCodec()->toUnicode(bytes);
}

std::string toGbkString(const QString &text)
{
    return toGbk(text).toStdString();
}

QString fromGbkString(const std::string &bytes)
{
    return fromGbk(QByteArray(bytes.data(), static_cast<int>(bytes.size())));
}

std::string utf8ToGbk(const std::string &utf8)
{
    return toGbkString(QString::fromStdString(utf8));
}

std::string gbkToUtf8(const std::string &gbk)
{
    return fromGbkString(gbk).toStdString();
}

} // namespace utils
