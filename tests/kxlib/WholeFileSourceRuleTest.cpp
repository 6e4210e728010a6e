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
// or "QFile out(path)", or as pointers to one, "QFile *file",
// "std::unique_ptr<QFile> m_stream".
std::set<QString> declaredNames(const QString &code, const QString &type)
{
    std::set<QString> names;
    QRegularExpressionMatchIterator it
        = QRegularExpression(QStringLiteral("\\b%1\\s*(\\*\\s*|>\\s*|\\s)(\\w+)\\s*[({;=,)]").arg(type))
              .globalMatch(code);
    while (it.hasNext())
        names.insert(it.next().captured(2));
    return names;
}

// The name of the call whose parentheses hold position ("open" in
// "file.open(mode)"); empty when none.
QString callAround(const QString &code, int position)
{
    int depth = 0;
    for (int i = position - 1; i >= 0; --i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char(')'))
            ++depth;
        else if (c == QLatin1Char('(') && depth-- == 0)
            return nameBefore(code, i);
        else if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            break;
    }
    return QString();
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
    {pattern("(?<!#include )<\\s*QSettings\\s*>"), "QSettings that may be written"},
    {pattern("\\b(std::)?(basic_)?o?fstream\\b(?!>)"), "a file stream"},
    {pattern("\\bios(_base)?::(out|app|trunc)\\b"), "a stream opened for writing"},
    {pattern("\\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND|TMPFILE)\\b"), "open(2) for writing"},
    {pattern("(^|[^\\w.>])(::)?(creat|f?truncate|mkstemps?|mkostemps?)\\s*\\("), "a system call that writes"},
    {pattern("(^|[^\\w.>])(::|std::)?rename(at2?)?\\s*\\(|(\\.|->)\\s*rename\\s*\\("
             "|\\bQFile::(rename|copy|resize)\\s*\\("),
     "a rename or copy"},
    {pattern(
         "\\b(filesystem|fs)::(copy|copy_file|copy_symlink|resize_file|create_hard_link)\\s*\\(|(^|[^\\w.>])"
         "(copy_file|resize_file)\\s*\\("),
     "a file system copy"},
    {pattern("\\bsetStandard(Output|Error)File\\s*\\("), "a process's output into a file"},
    {pattern("\\bsqlite3_open\\w*\\s*\\("), "an SQLite database"},
    // QImage, QPixmap and the like saved to a path; into a device is fine.
    {pattern("(\\.|->)\\s*save\\s*\\(\\s*+(?!&|\\))"), "a picture saved to a path"},
};

// Every place in a source that writes, renames or copies a file some other
// way than through the one writer: by the name of the spelling, at its line.
// header: the header beside a source, whose members the source uses.
std::vector<Breach> fileWriteBreaches(const std::string &source, const std::string &header = std::string())
{
    static const QRegularExpression kQualifiedMode = pattern(
        "\\b(QIODevice|QIODeviceBase|QFile|QFileDevice)::(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\\b");
    static const QRegularExpression kCopy = pattern("(\\.|->)\\s*(copy|resize)\\s*\\(");
    static const QRegularExpression kReadingMode = pattern("^\\s*(\\w+::)?ReadOnly(\\s*\\|\\s*(\\w+::)?(Text|"
                                                           "Unbuffered|ExistingOnly))*\\s*$");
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
    // The objects declared here or in the header beside it.
    const QString declarations = code + QLatin1Char('\n') + QString::fromStdString(codeOnly(header));
    const std::set<QString> files = declaredNames(declarations, QStringLiteral("QFile"));
    const std::set<QString> buffers = declaredNames(declarations, QStringLiteral("QBuffer"));
    for (const Spelling &spelling : kSpellings)
        every(code, spelling.pattern, spelling.name);
    // A mode that writes, named anywhere but in a call that opens no file:
    // a mode held in a variable opens for writing wherever it goes. The open
    // rule below judges a mode given to open; a socket's is no file.
    every(code, kQualifiedMode, "a mode that writes", [&](const QRegularExpressionMatch &m) {
        const QString call = callAround(code, m.capturedStart());
        return call != QLatin1String("open") && call != QLatin1String("connectToHost")
            && call != QLatin1String("connectToServer");
    });

    // A QFile's copy or resize; QImage::copy and QRect's are no file.
    every(code, kCopy, "a rename or copy", [&](const QRegularExpressionMatch &m) {
        return files.count(nameBefore(code, m.capturedStart())) > 0;
    });
    // A device opened for writing, unless it is a buffer in memory; a file
    // opened with a mode that is not plainly for reading.
    every(code, kOpen, "a device opened for writing", [&](const QRegularExpressionMatch &m) {
        const QString object = nameBefore(code, m.capturedStart());
        const QString arguments = argumentsAt(code, m.capturedEnd() - 1);
        if (buffers.count(object))
            return false;
        return kWritingMode.match(arguments).hasMatch()
            || (files.count(object) && !kReadingMode.match(arguments).hasMatch());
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
    // Every source, whatever its suffix; the build's own files are no code.
    QDirIterator files(root.path(), QDir::Files, QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = root.relativeFilePath(path);
        if (files.fileName() == QLatin1String("CMakeLists.txt") || path.endsWith(QLatin1String(".cmake")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray text = file.readAll();
        const QList<QByteArray> lines = text.split('\n');
        ++scanned;
        // The members a source uses are declared in its header.
        QByteArray header;
        if (path.endsWith(QLatin1String(".cpp"))) {
            QFile beside(path.left(path.size() - 4) + QStringLiteral(".h"));
            if (beside.open(QIODevice::ReadOnly))
                header = beside.readAll();
        }
        for (const Breach &breach : fileWriteBreaches(text.toStdString(), header.toStdString())) {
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
        {"const auto mode = QIODevice::WriteOnly | QIODevice::Truncate;\nfile.open(mode);", true},
        {"QFile file(path);\nfile.open(mode);", true},
        {"QFile *file = new QFile(path);\nfile->open(openMode);", true},
        {"std::filesystem::copy_file(from, to);", true},
        {"std::filesystem::copy(from, to, options);", true},
        {"fs::resize_file(path, 0);", true},
        {"copy_file(from, to, std::filesystem::copy_options::overwrite_existing);", true},
        {"QFile *out = new QFile(path);\nout->copy(target);", true},
        {"std::unique_ptr<QFile> m_stream;\nm_stream->copy(target);", true},
        {"QFile::resize(path, 0);", true},
        {"QFile file(path);\nfile.resize(0);", true},
        {"auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);", true},
        {"process.setStandardOutputFile(path);", true},
        {"process->setStandardErrorFile(path, QIODevice::Append);", true},
        {"QFile file(path);\nif (!file.open(QIODevice::ReadOnly | QIODevice::Text))", false},
        {"QBuffer buffer(&bytes);\nconst auto mode = QIODevice::ReadOnly;\nbuffer.open(mode);", false},
        {"std::unique_ptr<const QSettings> settings;", false},
        {"std::vector<int> sizes;\nsizes.resize(3);\nstd::copy(a, b, c);", false},
        {"socket.connectToServer(path, QIODevice::ReadWrite);", false},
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

// A member declared in the header, used in the source.
TEST(WholeFileSourceRuleTest, AMemberDeclaredInTheHeaderIsSeen)
{
    const std::string source = "void Store::put()\n{\n    m_out->copy(m_target);\n}\n";
    EXPECT_TRUE(fileWriteBreaches(source).empty());
    const std::vector<Breach> breaches
        = fileWriteBreaches(source, "class Store\n{\n    std::unique_ptr<QFile> m_out;\n};\n");
    ASSERT_EQ(breaches.size(), 1u);
    EXPECT_EQ(breaches[0].line, 3);
}

TEST(WholeFileSourceRuleTest, ABreachIsNamedAtItsLine)
{
    const std::vector<Breach> breaches
        = fileWriteBreaches("// a\nQFile f(p);\n\nif (!f.open(QIODevice::WriteOnly))\n    return;\n");
    ASSERT_EQ(breaches.size(), 1u);
    EXPECT_EQ(breaches[0].line, 4);
}

} // namespace
