// A program that runs until it is ended, standing in for the client program
// in the process-layer and updater tests. With KX_DUMMY_IGNORE_TERM=1 (or
// the argument --ignore-term) it ignores SIGTERM. With KX_DUMMY_LOG set it
// appends "started <pid> <tag>" to that file, the tag being the last three
// bytes of its own executable (tests append a version mark to copies of it).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

void ownTag(char tag[4])
{
    std::strcpy(tag, "---");
    std::FILE *self = std::fopen("/proc/self/exe", "rb");
    if (!self)
        return;
    if (std::fseek(self, -3, SEEK_END) == 0 && std::fread(tag, 1, 3, self) == 3)
        tag[3] = '\0';
    std::fclose(self);
}

} // namespace

int main(int argc, char **argv)
{
    const char *ignore = std::getenv("KX_DUMMY_IGNORE_TERM");
    if ((ignore && std::strcmp(ignore, "1") == 0) || (argc > 1 && std::strcmp(argv[1], "--ignore-term") == 0))
        std::signal(SIGTERM, SIG_IGN);
    if (const char *log = std::getenv("KX_DUMMY_LOG")) {
        char tag[4];
        ownTag(tag);
        if (std::FILE *file = std::fopen(log, "a")) {
            std::fprintf(file, "started %ld %s\n", static_cast<long>(getpid()), tag);
            std::fclose(file);
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        pause();
}
