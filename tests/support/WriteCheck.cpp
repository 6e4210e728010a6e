// The run-time check of the rule that a program writes a file of its own only
// through the one writer (kxlib/WholeFile.h). A library built with the tests,
// which they preload (LD_PRELOAD) into the programs they check, kxterminal
// among them; the programs themselves hold none of it. It stays out of the
// way unless the environment names the program's data folder in
// KX_TEST_WRITE_CHECK (support/WriteCheck.h, as the desktop tests start
// it). Then the C library's ways to open a file for writing, truncate,
// rename or link one are replaced by checks that pass the call on, and every
// call that writes a file in the data folder or the program's own folder
// some other way than the writer does is told on the standard error, one
// line each. The writer's own steps pass: a new file that reaches the disk
// (a sync succeeds on it) before it takes its name, whether unnamed in the
// folder and linked to the name, or under a temporary name (the target's and
// a dot with six letters or digits, or kNewFileSuffix) renamed over it. So
// do the named exceptions: the files SQLite opens itself (the quote store
// and its journal), the logs under log/, and the updater's resumable
// download under update_temp/. Files elsewhere (the libraries' caches,
// sockets, devices) are not the program's own and are not looked at.
#undef _FORTIFY_SOURCE
#undef _FILE_OFFSET_BITS

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char kBreach[] = "write outside the writer: ";

struct State
{
    // Set before main, from the environment: the real paths of the folders
    // whose files are the program's own; empty while the check is off.
    std::vector<std::string> roots;
    // The data folder's, for the logs.
    std::string dataRoot;
    // The files SQLite opened, which the store may move aside.
    std::mutex sqliteMutex;
    std::set<std::string> sqliteFiles;
    // What reached the disk whole (a sync succeeded on it since it was
    // opened): the descriptors, and the names of the files.
    std::mutex syncMutex;
    std::set<int> syncedHandles;
    std::set<std::string> syncedFiles;
};

// Made at the first call and never destroyed: the calls go on after the
// program's own objects are gone, as it ends.
State &state()
{
    static State *const made = new State;
    return *made;
}

// A check in progress on this thread: what it calls itself is not checked.
thread_local bool t_checking = false;

// The definition a call passes on to: the C library's. A sanitizer's own
// check of the call, where the program has one, lies in the program, before
// this library, and has passed the call on to here.
template<typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Set while the start calls each replacement as the libraries call it,
// through the program's global scope: the call then only says it arrived.
thread_local bool t_probing = false;
thread_local bool t_arrived = false;

bool probed()
{
    if (!t_probing)
        return false;
    t_arrived = true;
    errno = ENOENT;
    return true;
}

void tell(const std::string &text)
{
    const std::string line = kBreach + text + "\n";
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t count = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (count <= 0)
            return;
        written += std::size_t(count);
    }
}

bool startsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

std::string realFolder(const std::string &path)
{
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : std::string();
}

// The path as it stands on the disk: the folder's links resolved, the name
// itself kept (it may be a link the call replaces, or not be there yet).
std::string absolutePath(int folder, const char *path)
{
    if (!path || !*path)
        return std::string();
    std::string full;
    if (path[0] == '/') {
        full = path;
    } else {
        std::string base;
        if (folder == AT_FDCWD) {
            char cwd[PATH_MAX];
            if (::getcwd(cwd, sizeof cwd))
                base = cwd;
        } else {
            char link[PATH_MAX];
            const ssize_t size
                = ::readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), link, sizeof link - 1);
            if (size > 0)
                base.assign(link, std::size_t(size));
        }
        full = base + "/" + path;
    }
    const std::size_t slash = full.find_last_of('/');
    const std::string real = realFolder(slash == 0 ? "/" : full.substr(0, slash));
    return real.empty() ? full : (real == "/" ? std::string() : real) + full.substr(slash);
}

// Whether the path is one of the program's own files.
bool owned(const std::string &path)
{
    for (const std::string &root : state().roots)
        if (startsWith(path, root + "/"))
            return true;
    return false;
}

// The name the writer's temporary file stands in for, or empty when the
// path is none.
std::string writerTarget(const std::string &path)
{
    static const std::string kNew = ".kxnew";
    if (path.size() > kNew.size() && path.compare(path.size() - kNew.size(), kNew.size(), kNew) == 0)
        return path.substr(0, path.size() - kNew.size());
    // Qt's own temporary: a dot and six letters or digits.
    if (path.size() > 7 && path[path.size() - 7] == '.') {
        for (std::size_t i = path.size() - 6; i < path.size(); ++i)
            if (!std::isalnum(static_cast<unsigned char>(path[i])))
                return std::string();
        return path.substr(0, path.size() - 7);
    }
    return std::string();
}

bool calledBySqlite(const void *caller)
{
    Dl_info info {};
    return ::dladdr(caller, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "libsqlite3");
}

bool underLogs(const std::string &path)
{
    return startsWith(path, state().dataRoot + "/log/");
}

bool underDownload(const std::string &path)
{
    return path.find("/update_temp/") != std::string::npos;
}

// Opened by SQLite itself in this run.
bool sqliteFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(state().sqliteMutex);
    return state().sqliteFiles.count(path) > 0;
}

// A named exception: the logs, the resumable download, SQLite's files.
bool excepted(const std::string &path, const void *caller)
{
    if (underLogs(path) || underDownload(path))
        return true;
    if (calledBySqlite(caller)) {
        std::lock_guard<std::mutex> lock(state().sqliteMutex);
        state().sqliteFiles.insert(path);
        return true;
    }
    return sqliteFile(path);
}

bool writes(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

class Checking
{
public:
    Checking()
        : m_outer(!t_checking && !state().roots.empty())
    {
        if (m_outer)
            t_checking = true;
    }
    ~Checking()
    {
        if (m_outer)
            t_checking = false;
    }
    bool on() const { return m_outer; }

private:
    bool m_outer;
};

void checkOpen(const char *call, int folder, const char *name, int flags, const void *caller)
{
    Checking checking;
    if (!checking.on() || !writes(flags))
        return;
    const std::string path = absolutePath(folder, name);
    if (!owned(path))
        return;
    // The writer's unnamed file, and its temporary made anew.
    if ((flags & O_TMPFILE) == O_TMPFILE
        || (!writerTarget(path).empty() && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)))
        return;
    if (!excepted(path, caller))
        tell(std::string(call) + " " + path);
}

void checkFopen(const char *call, const char *name, const char *mode, const void *caller)
{
    if (mode && std::strpbrk(mode, "wa+"))
        checkOpen(call, AT_FDCWD, name, O_WRONLY, caller);
}

void checkTruncate(const char *call, const char *name, const void *caller)
{
    Checking checking;
    if (!checking.on())
        return;
    const std::string path = absolutePath(AT_FDCWD, name);
    if (owned(path) && !excepted(path, caller))
        tell(std::string(call) + " " + path);
}

// A descriptor the system gave anew holds nothing synced yet.
int opened(int handle)
{
    if (handle >= 0 && !state().roots.empty()) {
        std::lock_guard<std::mutex> lock(state().syncMutex);
        state().syncedHandles.erase(handle);
    }
    return handle;
}

void synced(int handle)
{
    if (state().roots.empty())
        return;
    char link[PATH_MAX];
    const ssize_t size
        = ::readlink(("/proc/self/fd/" + std::to_string(handle)).c_str(), link, sizeof link - 1);
    std::lock_guard<std::mutex> lock(state().syncMutex);
    state().syncedHandles.insert(handle);
    if (size > 0)
        state().syncedFiles.insert(std::string(link, std::size_t(size)));
}

bool syncedFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(state().syncMutex);
    return state().syncedFiles.count(path) > 0;
}

// An unnamed file that reached the disk whole before it is given a name:
// the writer's (Qt's link of it straight to the target's name when there is
// none yet, or to its temporary one). Its name is then as good as synced.
bool syncedUnnamed(int folder, const char *path, int flags, const std::string &name)
{
    int handle = -1;
    if ((!path || !*path) && (flags & AT_EMPTY_PATH))
        handle = folder;
    else if (path && startsWith(path, "/proc/self/fd/"))
        handle = std::atoi(path + std::strlen("/proc/self/fd/"));
    std::lock_guard<std::mutex> lock(state().syncMutex);
    if (handle < 0 || !state().syncedHandles.count(handle))
        return false;
    state().syncedFiles.insert(name);
    return true;
}

// A name made for a file: the writer's temporary, or its rename over the
// target; a log rolled over, a downloaded file renamed, the quote store
// moved aside.
void checkNaming(const char *call, int fromFolder, const char *fromName, int toFolder, const char *toName,
                 bool rename, int flags, const void *caller)
{
    Checking checking;
    if (!checking.on())
        return;
    const std::string to = absolutePath(toFolder, toName);
    const std::string from = rename ? absolutePath(fromFolder, fromName) : std::string();
    if (!owned(to) && !owned(from))
        return;
    if (rename) {
        // Only a file's contents are written: a socket, a link or a folder
        // moved into place is none.
        struct stat moved
        {
        };
        if (::lstat(from.c_str(), &moved) == 0 && !S_ISREG(moved.st_mode))
            return;
        if (!writerTarget(from).empty() && writerTarget(from) == to && syncedFile(from))
            return;
        if ((underLogs(from) && underLogs(to)) || (underDownload(from) && underDownload(to))
            || sqliteFile(from))
            return;
    } else if (syncedUnnamed(fromFolder, fromName, flags, to) || excepted(to, caller)) {
        return;
    }
    tell(std::string(call) + " " + (rename ? from + " to " : std::string()) + to);
}

struct Interposed
{
    const char *name;
    // Calls the definition given as the replacement would be called, so
    // that it fails at once, touching nothing, wherever it lands.
    void (*probe)(void *definition);
};
std::vector<Interposed> interposed();

// The programs a checked program starts run as they were built: this
// library leaves the preloads they inherit.
void leaveChildrenUnchecked()
{
    const char *preload = std::getenv("LD_PRELOAD");
    Dl_info self {};
    char own[PATH_MAX];
    if (!preload || !::dladdr(reinterpret_cast<void *>(&leaveChildrenUnchecked), &self) || !self.dli_fname
        || !::realpath(self.dli_fname, own))
        return;
    std::string kept;
    const std::string entries(preload);
    std::size_t from = 0;
    while (from <= entries.size()) {
        const std::size_t end = std::min(entries.find_first_of(": ", from), entries.size());
        const std::string entry = entries.substr(from, end - from);
        char real[PATH_MAX];
        if (!entry.empty() && !(::realpath(entry.c_str(), real) && std::strcmp(real, own) == 0))
            kept += (kept.empty() ? "" : ":") + entry;
        from = end + 1;
    }
    if (kept.empty())
        ::unsetenv("LD_PRELOAD");
    else
        ::setenv("LD_PRELOAD", kept.c_str(), 1);
}

// Every replaced call that the libraries make reaches its replacement: the
// program's global scope, which their calls go through, leads there (past a
// sanitizer's check of the call, where there is one). The first call that
// does not, or none.
const char *unreached()
{
    for (const Interposed &call : interposed()) {
        void *global = ::dlsym(RTLD_DEFAULT, call.name);
        t_arrived = false;
        t_probing = true;
        if (global)
            call.probe(global);
        t_probing = false;
        if (!t_arrived)
            return call.name;
    }
    return nullptr;
}

// Before main: read the folders, and make sure every call is really ours
// (a program whose calls go elsewhere is not checked at all).
bool startWriteCheck()
{
    leaveChildrenUnchecked();
    const char *data = std::getenv("KX_TEST_WRITE_CHECK");
    if (!data || !*data)
        return false;
    state().dataRoot = realFolder(data);
    char program[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", program, sizeof program - 1);
    std::string programFolder = size > 0 ? std::string(program, std::size_t(size)) : std::string();
    programFolder = realFolder(programFolder.substr(0, programFolder.find_last_of('/')));
    if (state().dataRoot.empty() || programFolder.empty()) {
        tell(std::string("the check is not in force: no folder ") + data);
        return false;
    }
    if (const char *call = unreached()) {
        tell(std::string("the check is not in force: ") + call + " does not reach it");
        return false;
    }
    state().roots = {state().dataRoot, programFolder};
    const std::string on = "write check: on for " + state().dataRoot + " and " + programFolder + "\n";
    return ::write(STDERR_FILENO, on.data(), on.size()) > 0;
}

// After the state above is made, as the program starts.
const bool g_started = startWriteCheck();

} // namespace

// The replaced calls. Each checks, then passes the call on to the C
// library's definition.
extern "C" {

#define KX_MODE_ARGUMENT(flags)                                                                              \
    mode_t mode = 0;                                                                                         \
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                                             \
        va_list arguments;                                                                                   \
        va_start(arguments, flags);                                                                          \
        mode = mode_t(va_arg(arguments, int));                                                               \
        va_end(arguments);                                                                                   \
    }

__attribute__((visibility("default"))) int open(const char *path, int flags, ...)
{
    if (probed())
        return -1;
    KX_MODE_ARGUMENT(flags)
    checkOpen("open", AT_FDCWD, path, flags, __builtin_return_address(0));
    static const auto real = next<int (*)(const char *, int, ...)>("open");
    return opened(real(path, flags, mode));
}

__attribute__((visibility("default"))) int open64(const char *path, int flags, ...)
{
    if (probed())
        return -1;
    KX_MODE_ARGUMENT(flags)
    checkOpen("open", AT_FDCWD, path, flags, __builtin_return_address(0));
    static const auto real = next<int (*)(const char *, int, ...)>("open64");
    return opened(real(path, flags, mode));
}

__attribute__((visibility("default"))) int openat(int folder, const char *path, int flags, ...)
{
    if (probed())
        return -1;
    KX_MODE_ARGUMENT(flags)
    checkOpen("open", folder, path, flags, __builtin_return_address(0));
    static const auto real = next<int (*)(int, const char *, int, ...)>("openat");
    return opened(real(folder, path, flags, mode));
}

__attribute__((visibility("default"))) int openat64(int folder, const char *path, int flags, ...)
{
    if (probed())
        return -1;
    KX_MODE_ARGUMENT(flags)
    checkOpen("open", folder, path, flags, __builtin_return_address(0));
    static const auto real = next<int (*)(int, const char *, int, ...)>("openat64");
    return opened(real(folder, path, flags, mode));
}

#undef KX_MODE_ARGUMENT

__attribute__((visibility("default"))) int __open_2(const char *path, int flags)
{
    if (probed())
        return -1;
    checkOpen("open", AT_FDCWD, path, flags, __builtin_return_address(0));
    static const auto real = next<int (*)(const char *, int)>("__open_2");
    return opened(real(path, flags));
}

__attribute__((visibility("default"))) int __open64_2(const char *path, int flags)
{
    if (probed())
        return -1;
    checkOpen("open", AT_FDCWD, path, flags, __builtin_return_address(0));
    static const auto real = next<int (*)(const char *, int)>("__open64_2");
    return opened(real(path, flags));
}

__attribute__((visibility("default"))) int __openat_2(int folder, const char *path, int flags)
{
    if (probed())
        return -1;
    checkOpen("open", folder, path, flags, __builtin_return_address(0));
    static const auto real = next<int (*)(int, const char *, int)>("__openat_2");
    return opened(real(folder, path, flags));
}

__attribute__((visibility("default"))) int __openat64_2(int folder, const char *path, int flags)
{
    if (probed())
        return -1;
    checkOpen("open", folder, path, flags, __builtin_return_address(0));
    static const auto real = next<int (*)(int, const char *, int)>("__openat64_2");
    return opened(real(folder, path, flags));
}

__attribute__((visibility("default"))) int creat(const char *path, mode_t mode)
{
    if (probed())
        return -1;
    checkOpen("creat", AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, __builtin_return_address(0));
    static const auto real = next<int (*)(const char *, mode_t)>("creat");
    return opened(real(path, mode));
}

__attribute__((visibility("default"))) int creat64(const char *path, mode_t mode)
{
    if (probed())
        return -1;
    checkOpen("creat", AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, __builtin_return_address(0));
    static const auto real = next<int (*)(const char *, mode_t)>("creat64");
    return opened(real(path, mode));
}

__attribute__((visibility("default"))) FILE *fopen(const char *path, const char *mode)
{
    if (probed())
        return nullptr;
    checkFopen("fopen", path, mode, __builtin_return_address(0));
    static const auto real = next<FILE *(*)(const char *, const char *)>("fopen");
    return real(path, mode);
}

__attribute__((visibility("default"))) FILE *fopen64(const char *path, const char *mode)
{
    if (probed())
        return nullptr;
    checkFopen("fopen", path, mode, __builtin_return_address(0));
    static const auto real = next<FILE *(*)(const char *, const char *)>("fopen64");
    return real(path, mode);
}

__attribute__((visibility("default"))) FILE *freopen(const char *path, const char *mode, FILE *stream)
{
    if (probed())
        return nullptr;
    checkFopen("freopen", path, mode, __builtin_return_address(0));
    static const auto real = next<FILE *(*)(const char *, const char *, FILE *)>("freopen");
    return real(path, mode, stream);
}

__attribute__((visibility("default"))) FILE *freopen64(const char *path, const char *mode, FILE *stream)
{
    if (probed())
        return nullptr;
    checkFopen("freopen", path, mode, __builtin_return_address(0));
    static const auto real = next<FILE *(*)(const char *, const char *, FILE *)>("freopen64");
    return real(path, mode, stream);
}

__attribute__((visibility("default"))) int truncate(const char *path, off_t length)
{
    if (probed())
        return -1;
    checkTruncate("truncate", path, __builtin_return_address(0));
    static const auto real = next<int (*)(const char *, off_t)>("truncate");
    return real(path, length);
}

__attribute__((visibility("default"))) int truncate64(const char *path, off64_t length)
{
    if (probed())
        return -1;
    checkTruncate("truncate", path, __builtin_return_address(0));
    static const auto real = next<int (*)(const char *, off64_t)>("truncate64");
    return real(path, length);
}

__attribute__((visibility("default"))) int rename(const char *from, const char *to)
{
    if (probed())
        return -1;
    checkNaming("rename", AT_FDCWD, from, AT_FDCWD, to, true, 0, __builtin_return_address(0));
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    return real(from, to);
}

__attribute__((visibility("default"))) int renameat(int fromFolder, const char *from, int toFolder,
                                                    const char *to)
{
    if (probed())
        return -1;
    checkNaming("rename", fromFolder, from, toFolder, to, true, 0, __builtin_return_address(0));
    static const auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
    return real(fromFolder, from, toFolder, to);
}

__attribute__((visibility("default"))) int renameat2(int fromFolder, const char *from, int toFolder,
                                                     const char *to, unsigned int flags)
{
    if (probed())
        return -1;
    checkNaming("rename", fromFolder, from, toFolder, to, true, 0, __builtin_return_address(0));
    static const auto real = next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return real(fromFolder, from, toFolder, to, flags);
}

__attribute__((visibility("default"))) int link(const char *from, const char *to)
{
    if (probed())
        return -1;
    checkNaming("link", AT_FDCWD, from, AT_FDCWD, to, false, 0, __builtin_return_address(0));
    static const auto real = next<int (*)(const char *, const char *)>("link");
    return real(from, to);
}

__attribute__((visibility("default"))) int linkat(int fromFolder, const char *from, int toFolder,
                                                  const char *to, int flags)
{
    if (probed())
        return -1;
    checkNaming("link", fromFolder, from, toFolder, to, false, flags, __builtin_return_address(0));
    static const auto real = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    return real(fromFolder, from, toFolder, to, flags);
}

__attribute__((visibility("default"))) int fsync(int handle)
{
    if (probed())
        return -1;
    static const auto real = next<int (*)(int)>("fsync");
    const int result = real(handle);
    if (result == 0)
        synced(handle);
    return result;
}

__attribute__((visibility("default"))) int fdatasync(int handle)
{
    if (probed())
        return -1;
    static const auto real = next<int (*)(int)>("fdatasync");
    const int result = real(handle);
    if (result == 0)
        synced(handle);
    return result;
}

} // extern "C"

namespace {

std::vector<Interposed> interposed()
{
    using Open = int (*)(const char *, int, ...);
    using OpenAt = int (*)(int, const char *, int, ...);
    using Opened = int (*)(const char *, int);
    using OpenedAt = int (*)(int, const char *, int);
    using Creat = int (*)(const char *, mode_t);
    using Fopen = FILE *(*)(const char *, const char *);
    using Freopen = FILE *(*)(const char *, const char *, FILE *);
    using Truncate = int (*)(const char *, off_t);
    using Truncate64 = int (*)(const char *, off64_t);
    using Naming = int (*)(const char *, const char *);
    using NamingAt = int (*)(int, const char *, int, const char *);
    using Rename2 = int (*)(int, const char *, int, const char *, unsigned int);
    using LinkAt = int (*)(int, const char *, int, const char *, int);
    using Sync = int (*)(int);
    // Paths that name nothing, a descriptor that is none.
    const auto byPath = [](void *f) { reinterpret_cast<Open>(f)("", O_RDONLY); };
    const auto byPathAt = [](void *f) { reinterpret_cast<OpenAt>(f)(AT_FDCWD, "", O_RDONLY); };
    const auto fortified = [](void *f) { reinterpret_cast<Opened>(f)("", O_RDONLY); };
    const auto fortifiedAt = [](void *f) { reinterpret_cast<OpenedAt>(f)(AT_FDCWD, "", O_RDONLY); };
    const auto create = [](void *f) { reinterpret_cast<Creat>(f)("", 0600); };
    const auto stream = [](void *f) { reinterpret_cast<Fopen>(f)("", "r"); };
    // A stream of its own, which a failed reopen would close.
    const auto reopened = [](void *f) {
        FILE *spare = next<Fopen>("fopen")("/dev/null", "r");
        if (spare && !reinterpret_cast<Freopen>(f)("", "r", spare) && t_arrived)
            std::fclose(spare);
    };
    const auto cut = [](void *f) { reinterpret_cast<Truncate>(f)("", 0); };
    const auto cut64 = [](void *f) { reinterpret_cast<Truncate64>(f)("", 0); };
    const auto naming = [](void *f) { reinterpret_cast<Naming>(f)("", ""); };
    const auto namingAt = [](void *f) { reinterpret_cast<NamingAt>(f)(AT_FDCWD, "", AT_FDCWD, ""); };
    const auto renamedAt2 = [](void *f) { reinterpret_cast<Rename2>(f)(AT_FDCWD, "", AT_FDCWD, "", 0); };
    const auto linkedAt = [](void *f) { reinterpret_cast<LinkAt>(f)(AT_FDCWD, "", AT_FDCWD, "", 0); };
    const auto syncNothing = [](void *f) { reinterpret_cast<Sync>(f)(-1); };
    return {{"open", byPath},
            {"open64", byPath},
            {"openat", byPathAt},
            {"openat64", byPathAt},
            {"__open_2", fortified},
            {"__open64_2", fortified},
            {"__openat_2", fortifiedAt},
            {"__openat64_2", fortifiedAt},
            {"creat", create},
            {"creat64", create},
            {"fopen", stream},
            {"fopen64", stream},
            {"freopen", reopened},
            {"freopen64", reopened},
            {"truncate", cut},
            {"truncate64", cut64},
            {"rename", naming},
            {"renameat", namingAt},
            {"renameat2", renamedAt2},
            {"link", naming},
            {"linkat", linkedAt},
            {"fsync", syncNothing},
            {"fdatasync", syncNothing}};
}

} // namespace
