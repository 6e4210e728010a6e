// Writes the generated part of the pinyin initials table as a C++ source:
// every Han character GBK encodes gets the initials of its readings in the
// Unihan database (kMandarin's first, then kXHC1983's and kTGHZ2013's, each
// letter once, at most three); only characters whose initials the GB2312
// ranges do not give exactly are written.
//
// Usage: kx-pinyin-generator <bzip2 program> <Unihan_Readings.txt.bz2> <output .cpp>
// The readings are decompressed by running "bzip2 -dc", so the build needs
// no compression library.

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextCodec>

#include "canvas/manager/PinyinRanges.h"

namespace {

constexpr int kMaxLetters = 3;

struct Readings
{
    QString mandarin;
    QString xhc1983;
    QString tghz2013;
};

// The initial of one reading, tone marks stripped (lǜ gives L); 0 when the
// reading does not start with a Latin letter.
char initialOf(const QString &reading)
{
    const QString plain = reading.normalized(QString::NormalizationForm_D);
    if (plain.isEmpty())
        return 0;
    const char c = plain.at(0).toUpper().toLatin1();
    return c >= 'A' && c <= 'Z' ? c : 0;
}

// Readings of a dictionary field: blank-separated "locations:reading[,reading]".
QStringList dictionaryReadings(const QString &field)
{
    QStringList readings;
    for (const QString &item : field.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int colon = item.lastIndexOf(QLatin1Char(':'));
        readings += item.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    return readings;
}

std::string lettersOf(const Readings &readings)
{
    QStringList ordered;
    const QStringList mandarin = readings.mandarin.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!mandarin.isEmpty())
        ordered += mandarin.first();
    ordered += dictionaryReadings(readings.xhc1983);
    ordered += dictionaryReadings(readings.tghz2013);
    std::string letters;
    for (const QString &reading : ordered) {
        const char c = initialOf(reading);
        if (c != 0 && letters.find(c) == std::string::npos && int(letters.size()) < kMaxLetters)
            letters += c;
    }
    return letters;
}

bool readUnihan(const QString &bzip2, const QString &path, std::map<uint, Readings> &readings,
                QString &version)
{
    QProcess process;
    process.start(bzip2, {QStringLiteral("-dc"), path});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "kx-pinyin-generator: cannot decompress %s: %s\n", qPrintable(path),
                     process.readAllStandardError().constData());
        return false;
    }
    const QByteArray text = process.readAllStandardOutput();
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1String("# Unicode version:"))) {
            version = line.mid(18).trimmed();
            continue;
        }
        if (!line.startsWith(QLatin1String("U+")))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 3)
            continue;
        bool ok = false;
        const uint codePoint = fields[0].mid(2).toUInt(&ok, 16);
        if (!ok)
            continue;
        if (fields[1] == QLatin1String("kMandarin"))
            readings[codePoint].mandarin = fields[2];
        else if (fields[1] == QLatin1String("kXHC1983"))
            readings[codePoint].xhc1983 = fields[2];
        else if (fields[1] == QLatin1String("kTGHZ2013"))
            readings[codePoint].tghz2013 = fields[2];
    }
    return !readings.empty() && !version.isEmpty();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: kx-pinyin-generator <bzip2> <Unihan_Readings.txt.bz2> <output.cpp>\n");
        return 2;
    }
    std::map<uint, Readings> readings;
    QString version;
    if (!readUnihan(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), readings, version)) {
        std::fprintf(stderr, "kx-pinyin-generator: no readings in %s\n", argv[2]);
        return 1;
    }
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    if (gbk == nullptr) {
        std::fprintf(stderr, "kx-pinyin-generator: no GBK codec\n");
        return 1;
    }

    std::map<unsigned short, std::string> pairs;
    int hanCodes = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char bytes[2] = {char(lead), char(trail)};
            const QString decoded = gbk->toUnicode(bytes, 2);
            if (decoded.size() != 1 || decoded.at(0).script() != QChar::Script_Han)
                continue;
            ++hanCodes;
            QChar unit = decoded.at(0);
            auto found = readings.find(unit.unicode());
            // Compatibility ideographs read as their unified form.
            if (found == readings.end() && unit.decompositionTag() == QChar::Canonical) {
                const QString unified = unit.decomposition();
                if (unified.size() == 1)
                    found = readings.find(unified.at(0).unicode());
            }
            if (found == readings.end())
                continue;
            const std::string letters = lettersOf(found->second);
            const char rangeLetter = canvas::manager::pinyinRangeLetter(lead * 256 + trail);
            if (letters.empty() || (letters.size() == 1 && letters[0] == rangeLetter))
                continue;
            pairs[unit.unicode()] = letters;
        }
    }

    const QString outPath = QString::fromLocal8Bit(argv[3]);
    QFile out(outPath + QStringLiteral(".tmp"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "kx-pinyin-generator: cannot write %s\n", qPrintable(out.fileName()));
        return 1;
    }
    std::string text;
    text += "// Generated by kx-pinyin-generator from Unihan_Readings.txt, Unicode version "
        + version.toStdString() + ". Do not edit.\n";
    text += "#include \"canvas/manager/PinyinTableData.h\"\n\nnamespace canvas {\nnamespace manager {\n\n";
    text += "const char *const kPinyinUnicodeVersion = \"" + version.toStdString() + "\";\n\n";
    text += "const PinyinPair kGeneratedPinyinPairs[] = {\n";
    char line[64];
    for (const auto &[unit, letters] : pairs) {
        std::snprintf(line, sizeof line, "    {0x%04X, \"%s\"},\n", unsigned(unit), letters.c_str());
        text += line;
    }
    text += "};\n\nconst std::size_t kGeneratedPinyinPairCount = sizeof kGeneratedPinyinPairs / "
            "sizeof kGeneratedPinyinPairs[0];\n\n} // namespace manager\n} // namespace canvas\n";
    if (out.write(text.data(), qint64(text.size())) != qint64(text.size()) || !out.flush()) {
        std::fprintf(stderr, "kx-pinyin-generator: cannot write %s\n", qPrintable(out.fileName()));
        return 1;
    }
    out.close();
    QFile::remove(outPath);
    if (!out.rename(outPath)) {
        std::fprintf(stderr, "kx-pinyin-generator: cannot write %s\n", qPrintable(outPath));
        return 1;
    }
    std::printf("kx-pinyin-generator: %d GBK Han codes, %zu pairs, Unicode %s\n", hanCodes, pairs.size(),
                qPrintable(version));
    return 0;
}
