// The rule that the programs write a file of their own only through
// writeWholeFile, checked over every source of src/.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "KxTestPaths.h"
#include "support/SourceCode.h"

namespace {

using kxtest::codeOnly;
using kxtest::Literals;

// The text between the parenthesis at open and its partner; empty when it
// has none.
QString argumentsAt(const QString &code, int open)
{
    int depth = 0;
    for (int i = open; i < code.size(); ++i) {
        if (code.at(i) == QLatin1Char('('))
            ++depth;
        else if (code.at(i) == QLatin1Char(')') && --depth == 0)
            return code.mid(open + 1, i - open - 1);
    }
    return QString();
}

// The identifier that ends right before position, skipping blanks.
QString nameBefore(const QString &code, int position)
{
    int end = position;
    while (end > 0 && code.at(end - 1).isSpace())
        --end;
    int start = end;
    while (start > 0 && (code.at(start - 1).isLetterOrNumber() || code.at(start - 1) == QLatin1Char('_')))
        --start;
    return code.mid(start, end - start);
}

// Names the source declares as objects of the type, "QBuffer buffer(&bytes)"
// or "QFile out(path)".
std::set<QString> declaredNames(const QString &code, const QString &type)
{
    std::set<QString> names;
    QRegularExpressionMatchIterator it
        = QRegularExpression(QStringLiteral("\\b%1\\s+(\\w+)\\s*[({;]").arg(type)).globalMatch(code);
    while (it.hasNext())
        names.insert(it.next().captured(1));
    return names;
}

struct Breach
{
    int line;
    QString spelling;
};

int lineAt(const QString &code, int position)
{
    return int(code.leftRef(position).count(QLatin1Char('\n'))) + 1;
}

QRegularExpression pattern(const char *text)
{
    QRegularExpression expression(QString::fromLatin1(text), QRegularExpression::MultilineOption);
    expression.optimize();
    return expression;
}

// The spellings that write, rename or copy a file wherever they stand: the
// writer's own means, and Qt's and the system's other ways to make or
// replace a file.
struct Spelling
{
    QRegularExpression pattern;
    const char *name;
};
const Spelling kSpellings[] = {
    {pattern("\\bQSaveFile\\b"), "QSaveFile"},
    {pattern("\\bQ(TemporaryFile|LockFile|ImageWriter|PdfWriter|TextDocumentWriter)\\b"),
     "a Qt class that writes a file"},
    {pattern("(?<!const )\\bQSettings\\b(?!\\s*(>|::))"), "QSettings that may be written"},
    {pattern("\\b(std::)?(basic_)?o?fstream\\b(?!>)"), "a file stream"},
    {pattern("\\bios(_base)?::(out|app|trunc)\\b"), "a stream opened for writing"},
    {pattern("\\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND|TMPFILE)\\b"), "open(2) for writing"},
    {pattern("(^|[^\\w.>])(::)?(creat|f?truncate|mkstemps?|mkostemps?)\\s*\\("), "a system call that writes"},
    {pattern("(^|[^\\w.>])(::|std::)?rename(at2?)?\\s*\\(|(\\.|->)\\s*rename\\s*\\(|\\bQFile::(rename|copy)"
             "\\s*\\("),
     "a rename or copy"},
    {pattern("\\bsqlite3_open\\w*\\s*\\("), "an SQLite database"},
    // QImage, QPixmap and the like saved to a path; into a device is fine.
    {pattern("(\\.|->)\\s*save\\s*\\(\\s*+(?!&|\\))"), "a picture saved to a path"},
};

// Every place in a source that writes, renames or copies a file some other
// way than through the one writer: by the name of the spelling, at its line.
std::vector<Breach> fileWriteBreaches(const std::string &source)
{
    static const QRegularExpression kCopy = pattern("(\\.|->)\\s*copy\\s*\\(");
    static const QRegularExpression kOpen = pattern("(\\.|->)\\s*open\\s*\\(");
    static const QRegularExpression kWritingMode
        = pattern("\\b(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\\b");
    static const QRegularExpression kFopen = pattern("\\b(fopen|fopen64|freopen|fdopen)\\s*\\(");
    static const QRegularExpression kLastLiteral = pattern("\"([^\"]*)\"\\s*$");
    static const QRegularExpression kWritingFopenMode = pattern("[wa+]");

    const QString code = QString::fromStdString(codeOnly(source));
    const QString withLiterals = QString::fromStdString(codeOnly(source, Literals::Kept));
    std::vector<Breach> breaches;
    const auto every = [&](const QString &text, const QRegularExpression &expression, const char *name,
                           const std::function<bool(const QRegularExpressionMatch &)> &applies = {}) {
        QRegularExpressionMatchIterator it = expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (!applies || applies(match))
                breaches.push_back({lineAt(text, match.capturedStart()), QString::fromLatin1(name)});
        }
    };
    for (const Spelling &spelling : kSpellings)
        every(code, spelling.pattern, spelling.name);

    // A QFile's copy; QImage::copy and QRect's are no file.
    const std::set<QString> files = declaredNames(code, QStringLiteral("QFile"));
    every(code, kCopy, "a rename or copy", [&](const QRegularExpressionMatch &m) {
        return files.count(nameBefore(code, m.capturedStart())) > 0;
    });
    // A device opened for writing, unless it is a buffer in memory.
    const std::set<QString> buffers = declaredNames(code, QStringLiteral("QBuffer"));
    every(code, kOpen, "a device opened for writing", [&](const QRegularExpressionMatch &m) {
        return kWritingMode.match(argumentsAt(code, m.capturedEnd() - 1)).hasMatch()
            && !buffers.count(nameBefore(code, m.capturedStart()));
    });
    // fopen's mode is a literal: "r" and "rb" only read.
    every(withLiterals, kFopen, "fopen for writing", [&](const QRegularExpressionMatch &m) {
        // Named in code, not inside a text.
        if (code.mid(m.capturedStart(), m.capturedLength()) != m.captured())
            return false;
        const QRegularExpressionMatch mode
            = kLastLiteral.match(argumentsAt(withLiterals, m.capturedEnd() - 1));
        return !mode.hasMatch() || kWritingFopenMode.match(mode.captured(1)).hasMatch();
    });
    std::sort(breaches.begin(), breaches.end(),
              [](const Breach &a, const Breach &b) { return a.line < b.line; });
    return breaches;
}

// What writes a file by nature not replaced whole, each with the line it
// is on (empty: any line of the file).
//   Not listed because nothing in src/ spells it: the log files, which
//   log4cxx writes as the logging configuration in the data folder says,
//   a line at a time.
struct Exception
{
    const char *file;
    const char *line;
    const char *reason;
};
const Exception kExceptions[] = {
    {"kxlib/WholeFile.cpp", "", "the one writer itself"},
    {"data/disk/KxDisk.cpp", "sqlite3_open",
     "the quote store: SQLite keeps its database whole with its own journal, row by row"},
    {"data/disk/KxDisk.cpp", "fs::rename",
     "the quote store: a damaged database is moved aside whole, its journal with it"},
    {"update/TempFileStore.cpp", "m_stream->open",
     "the download stream: pieces are appended to a file a later run resumes, its digest checked before "
     "the install"},
    {"canvas/manager/pinyin/main.cpp", "",
     "a build-time tool that links Qt Core alone, not the foundation, and writes the generated table "
     "into the build tree through a file of its own renamed into place; the build makes it again when "
     "it is missing"},
};

TEST(WholeFileSourceRuleTest, FilesAreWrittenOnlyThroughTheOneWriter)
{
    const QDir root(QStringLiteral(KX_SOURCE_DIR));
    QStringList breaches;
    std::set<const Exception *> used;
    QDirIterator files(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = root.relativeFilePath(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray text = file.readAll();
        const QList<QByteArray> lines = text.split('\n');
        ++scanned;
        for (const Breach &breach : fileWriteBreaches(text.toStdString())) {
            const QString line = QString::fromUtf8(lines.value(breach.line - 1)).trimmed();
            const auto exception
                = std::find_if(std::begin(kExceptions), std::end(kExceptions), [&](const Exception &e) {
                      return relative == QLatin1String(e.file) && line.contains(QLatin1String(e.line));
                  });
            if (exception != std::end(kExceptions)) {
                used.insert(exception);
                continue;
            }
            breaches
                << QStringLiteral("%1:%2: %3 (%4)").arg(relative).arg(breach.line).arg(line, breach.spelling);
        }
    }
    EXPECT_GT(scanned, 100);
    EXPECT_TRUE(breaches.isEmpty()) << "written another way than through writeWholeFile:\n  "
                                    << breaches.join(QStringLiteral("\n  ")).toStdString();
    // An exception that no longer matches anything goes from the list.
    for (const Exception &exception : kExceptions)
        EXPECT_TRUE(used.count(&exception))
            << "unused exception: " << exception.file << " " << exception.line;
}

TEST(WholeFileSourceRuleTest, TheRuleSeesEverySpellingOfAWriteAndNothingElse)
{
    const struct
    {
        const char *source;
        bool breach;
    } cases[] = {
        {"QSaveFile file(path);", true},
        {"#include <QSaveFile>", true},
        {"QFile file(path);\nif (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))", true},
        {"file.open(QIODevice::ReadOnly | QIODevice::Append);", true},
        {"m_stream->open(QIODevice::ReadWrite);", true},
        {"if (!out.open(QFile::WriteOnly\n              | QFile::Truncate))", true},
        {"QFile(path).open(QIODevice::NewOnly | QIODevice::WriteOnly);", true},
        {"FILE *file = std::fopen(m_path.c_str(), \"w+\");", true},
        {"FILE *f = fopen(\"/tmp/r\", \"ab\");", true},
        {"FILE *f = fopen(path, mode);", true},
        {"std::ofstream out(path);", true},
        {"std::fstream both(path, std::ios::in | std::ios::out);", true},
        {"const int fd = ::open(name, O_WRONLY | O_CREAT, 0644);", true},
        {"int fd = open(name,\n O_RDWR);", true},
        {"::ftruncate(fd, 0);", true},
        {"image.save(path, \"PNG\");", true},
        {"picture.toImage().save(path);", true},
        {"QTemporaryFile temp;", true},
        {"QImageWriter writer(path);", true},
        {"QSettings settings(path, QSettings::IniFormat);", true},
        {"QFile::copy(source, target);", true},
        {"QFile::rename(a, b);", true},
        {"QFile out(path);\nout.rename(target);", true},
        {"QFile in(path);\nin.copy(target);", true},
        {"QDir().rename(a, b);", true},
        {"if (::rename(from, to) != 0)", true},
        {"std::rename(from, to);", true},
        {"sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);", true},
        {"QFile file(path);\nif (!file.open(QIODevice::ReadOnly))", false},
        {"painter.save();\np.save();\nsaver->save();", false},
        {"QBuffer buffer(&png);\nbuffer.open(QIODevice::WriteOnly);\nimage.save(&buffer, \"PNG\");", false},
        {"FILE *file = std::fopen(path, \"rb\");", false},
        {"std::ifstream in(path, std::ios::in | std::ios::binary);", false},
        {"const QSettings settings(path, QSettings::IniFormat);\n#include <QSettings>", false},
        {"const QImage cut = image.copy(rect);\nbytes.truncate(zero);", false},
        {"m_socket->connectToHost(host, port, QIODevice::ReadWrite);", false},
        {"sectors.renameSector(code, name);\nrenameItem(key, text);", false},
        {"writeWholeFile(path, bytes, &error);", false},
        {"// file.open(QIODevice::WriteOnly)\nlog(\"QSaveFile and fopen(p, \\\"w\\\")\");", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(!fileWriteBreaches(c.source).empty(), c.breach);
    }
}

TEST(WholeFileSourceRuleTest, ABreachIsNamedAtItsLine)
{
    const std::vector<Breach> breaches
        = fileWriteBreaches("// a\nQFile f(p);\n\nif (!f.open(QIODevice::WriteOnly))\n    return;\n");
    ASSERT_EQ(breaches.size(), 1u);
    EXPECT_EQ(breaches[0].line, 4);
}

} // namespace
