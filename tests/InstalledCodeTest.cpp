// What cmake --install puts in an installation holds no test code, whatever
// the build's options: read from the built files with nm. A target holds
// test code when it defines a symbol that the objects of the tests', the
// benchmarks' or the fuzz targets' libraries define and the project's own
// objects do not, or when it replaces a function of the C library (as a
// check of the tests' that every file open passes through would), other
// than through a sanitizer's own interceptor.
#include <cxxabi.h>
#include <dlfcn.h>
#include <gnu/libc-version.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "support/SignalWaiter.h"
#include "support/TempDir.h"

namespace {

// The list the build writes beside this program (tests/CMakeLists.txt):
// "nm PATH", then one file a line, "installed", "test", "project" or
// "catches" (a file that holds test code) before it.
struct CodeList
{
    QString nm;
    QStringList installed;
    QStringList test;
    QStringList project;
    QStringList catches;
};

CodeList readList()
{
    CodeList list;
    const QByteArray text = kxtest::readFile(QCoreApplication::applicationDirPath() + "/installed-code.txt");
    for (const QByteArray &line : text.split('\n')) {
        const int space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QByteArray kind = line.left(space);
        const QString path = QString::fromUtf8(line.mid(space + 1));
        if (kind == "nm")
            list.nm = path;
        else if (kind == "installed")
            list.installed << path;
        else if (kind == "test")
            list.test << path;
        else if (kind == "project")
            list.project << path;
        else if (kind == "catches")
            list.catches << path;
    }
    return list;
}

struct Symbol
{
    std::string file;
    char type = 0;
    std::string name;
    std::string address;
};

// nm's lines for files (each line naming its file); empty with a failure
// when nm fails.
std::vector<Symbol> symbols(const QString &nm, const QStringList &files, const QStringList &options = {})
{
    std::vector<Symbol> found;
    if (files.isEmpty())
        return found;
    QProcess process;
    process.start(nm, QStringList {"--defined-only", "-A"} + options + files);
    if (!process.waitForFinished(kxtest::waitBudgetMs(kxtest::kEventTimeoutMs))
        || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << nm.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return found;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        // "file:address type name"; an archive's "archive:member:...".
        const int nameAt = line.lastIndexOf(' ') + 1;
        const int typeAt = nameAt - 2;
        const int addressAt = line.lastIndexOf(':', typeAt) + 1;
        if (typeAt < 2 || line.at(typeAt - 1) != ' ' || addressAt < 2)
            continue;
        found.push_back({line.left(addressAt - 1).toStdString(), line.at(typeAt),
                         line.mid(nameAt).toStdString(),
                         line.mid(addressAt, typeAt - 1 - addressAt).toStdString()});
    }
    return found;
}

// A name as the code writes it.
std::string readable(const std::string &name)
{
    int status = -1;
    char *plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    const std::string text = status == 0 && plain ? plain : name;
    std::free(plain);
    return text;
}

// What only the tests' code defines, with the object that defines it: its
// strong global symbols, and its local ones that carry a C++ name (a
// function or object of a file's own); the names the project's objects
// define too (a file compiled into both, a name given in both) left out.
std::map<std::string, std::string> testOnlySymbols(const CodeList &list)
{
    std::set<std::string> project;
    for (const Symbol &symbol : symbols(list.nm, list.project))
        project.insert(symbol.name);
    std::map<std::string, std::string> only;
    const QDir build(QCoreApplication::applicationDirPath() + "/..");
    for (const Symbol &symbol : symbols(list.nm, list.test)) {
        const bool strongGlobal = std::string("TDBR").find(symbol.type) != std::string::npos;
        const bool namedLocal
            = std::string("tdbr").find(symbol.type) != std::string::npos && symbol.name.rfind("_Z", 0) == 0;
        if ((strongGlobal || namedLocal) && !project.count(symbol.name))
            only.emplace(
                symbol.name,
                QDir::cleanPath(build.relativeFilePath(QString::fromStdString(symbol.file))).toStdString());
    }
    return only;
}

// The C library's functions, from the library this process runs with.
std::set<std::string> cLibraryFunctions(const QString &nm)
{
    Dl_info library {};
    std::set<std::string> functions;
    if (!::dladdr(reinterpret_cast<void *>(&::gnu_get_libc_version), &library) || !library.dli_fname) {
        ADD_FAILURE() << "the C library is not found";
        return functions;
    }
    for (const Symbol &symbol : symbols(nm, {QString::fromLocal8Bit(library.dli_fname)}, {"-D"}))
        if (std::string("TWi").find(symbol.type) != std::string::npos)
            functions.insert(symbol.name.substr(0, symbol.name.find('@')));
    return functions;
}

// What a built file holds of the tests.
struct Findings
{
    // The C library's functions it replaces.
    std::set<std::string> replaced;
    // The objects of the tests' code whose symbols it holds, with them.
    std::map<std::string, std::vector<std::string>> held;

    bool none() const { return replaced.empty() && held.empty(); }
    // For a failure: the functions, and each object with a few of the names.
    std::string text() const
    {
        std::string told;
        if (!replaced.empty()) {
            told += "replaces the C library's";
            for (const std::string &name : replaced)
                told += " " + name;
            told += "\n";
        }
        for (const auto &object : held) {
            told += "holds " + std::to_string(object.second.size()) + " symbols of " + object.first + ":";
            for (std::size_t i = 0; i < object.second.size() && i < 5; ++i)
                told += (i ? "; " : " ") + readable(object.second[i]);
            told += "\n";
        }
        return told;
    }
};

Findings testCodeIn(const QString &file, const CodeList &list, const std::map<std::string, std::string> &only,
                    const std::set<std::string> &cFunctions)
{
    Findings findings;
    // Its own exports that stand in for the C library's, but a sanitizer's
    // interceptor (the same code as its __interceptor_ name).
    const std::vector<Symbol> exported = symbols(list.nm, {file}, {"-D"});
    std::map<std::string, std::string> interceptors;
    for (const Symbol &symbol : exported)
        if (symbol.name.rfind("__interceptor_", 0) == 0)
            interceptors[symbol.name.substr(14)] = symbol.address;
    for (const Symbol &symbol : exported) {
        const std::string name = symbol.name.substr(0, symbol.name.find('@'));
        const auto interceptor = interceptors.find(name);
        if (std::string("TWi").find(symbol.type) != std::string::npos && cFunctions.count(name)
            && !(interceptor != interceptors.end() && interceptor->second == symbol.address))
            findings.replaced.insert(name);
    }
    std::set<std::string> seen;
    // A weak definition of the same name is another's (a sanitizer's
    // interceptor): the tests' own, strong, would have won.
    for (const Symbol &symbol : symbols(list.nm, {file})) {
        const auto test = only.find(symbol.name);
        if (test != only.end() && std::string("WwVvu").find(symbol.type) == std::string::npos
            && seen.insert(symbol.name).second)
            findings.held[test->second].push_back(symbol.name);
    }
    return findings;
}

class InstalledCodeTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_list = readList();
        s_only = testOnlySymbols(s_list);
        s_cFunctions = cLibraryFunctions(s_list.nm);
    }

    static inline CodeList s_list;
    static inline std::map<std::string, std::string> s_only;
    static inline std::set<std::string> s_cFunctions;
};

TEST_F(InstalledCodeTest, NoInstalledTargetHoldsTestCode)
{
    ASSERT_FALSE(s_list.installed.isEmpty()) << "no list of what is installed";
    ASSERT_FALSE(s_list.test.isEmpty());
    ASSERT_FALSE(s_only.empty());
    ASSERT_FALSE(s_cFunctions.empty());
    for (const QString &file : s_list.installed) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo::exists(file));
        const Findings findings = testCodeIn(file, s_list, s_only, s_cFunctions);
        EXPECT_TRUE(findings.none()) << findings.text();
    }
}

// The check finds test code where there is some: the library of the tests'
// check of the one writer, which replaces the C library's calls.
TEST_F(InstalledCodeTest, TheCheckFindsTestCode)
{
    ASSERT_FALSE(s_list.catches.isEmpty());
    for (const QString &file : s_list.catches) {
        SCOPED_TRACE(file.toStdString());
        const Findings findings = testCodeIn(file, s_list, s_only, s_cFunctions);
        for (const char *call : {"open", "openat", "fopen", "rename", "link", "truncate", "fsync"})
            EXPECT_EQ(findings.replaced.count(call), 1u) << call << " in:\n" << findings.text();
        EXPECT_FALSE(findings.held.empty()) << findings.text();
        EXPECT_NE(findings.text().find("WriteCheck.cpp.o"), std::string::npos) << findings.text();
    }
}

} // namespace
