// Stock, sector and indicator names come from the server as GBK bytes: their
// initials strings and the quick search's match of a typed text in them.
// Byte 0 is the length of the typed text, which follows; the rest is a name.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "canvas/manager/PinyinInitials.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool silenced = (kxfuzz::silenceLogging(), true);
    (void)silenced;
    kxfuzz::FuzzInput input(data, size);
    const std::vector<unsigned char> typed = input.takeBytes(input.takeByte() % 16);
    const std::vector<unsigned char> rest = input.rest();
    const std::string needle(typed.begin(), typed.end());
    const std::string name(rest.begin(), rest.end());

    std::vector<std::string> keys = canvas::manager::pinyinInitials(name);
    if (keys.size() > canvas::manager::kMaxInitialsStrings)
        std::abort();
    for (const std::string &key : keys) {
        if (key.empty() || key.size() > name.size())
            std::abort();
        for (char c : key) {
            // Letters, digits and "*", and the ASCII forms of full-width "0" to "y".
            if (c < '*' || c > 'Z' + 6)
                std::abort();
        }
    }
    keys.push_back(name);
    const int position = canvas::manager::findInKeys(keys, needle);
    if (position < -1)
        std::abort();
    if (position >= 0) {
        bool inSomeKey = false;
        for (const std::string &key : keys)
            inSomeKey = inSomeKey
                || (key.size() >= std::size_t(position) + needle.size()
                    && key.compare(std::size_t(position), needle.size(), needle) == 0);
        if (!inSomeKey)
            std::abort();
    }
    return 0;
}
