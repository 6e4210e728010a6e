// The update server's answers: a frame body opened (header, marker
// decompression) and its message decoded as the file list or a file piece,
// the list paths judged; and the version file, which holds a bare list.
//
// Input: a mode byte, then
//   mode % 3 == 0: the frame body as the connection cuts it;
//   mode % 3 == 1: a 2-byte type and a plain message, which the target frames
//                  as the client does (marker compression), so the fuzzed
//                  message gets past the inflation; it must come back as it was;
//   mode % 3 == 2: the bytes of a version file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "update/UpdatePaths.h"
#include "update/UpdateProtocol.h"

namespace {

using namespace client2::update;

void checkList(const std::vector<FileInfo> &list)
{
    for (const FileInfo &info : list)
        isSafeListPath(info.path);
    // What was read writes back to bytes that read the same.
    const Bytes again = encodeFileInfoList(list);
    int pos = 0;
    std::vector<FileInfo> reread;
    if (!decodeFileInfoList(again, pos, reread) || std::size_t(pos) != again.size()
        || reread.size() != list.size())
        std::abort();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (reread[i].path != list[i].path || reread[i].digest != list[i].digest
            || reread[i].size != list[i].size || reread[i].held != list[i].held)
            std::abort();
    }
}

void decodeMessage(std::uint16_t type, const Bytes &message)
{
    if (type == kFileList) {
        std::vector<FileInfo> list(1);
        std::int32_t value = -7;
        if (decodeFileList(message, list, value))
            checkList(list);
        else if (list.size() != 1 || value != -7)
            std::abort();
    } else if (type == kFilePiece) {
        FileContent piece;
        piece.path = "untouched";
        if (decodeFileContent(message, piece)) {
            const Bytes again = encodeFileContent(piece);
            if (again.size() > message.size() || !std::equal(again.begin(), again.end(), message.begin()))
                std::abort();
        } else if (piece.path != "untouched") {
            std::abort();
        }
    }
}

void openBody(const Bytes &body)
{
    std::uint16_t type = 0;
    Bytes message;
    if (openFrame(body, type, message) == FrameStatus::Ok)
        decodeMessage(type, message);
}

void wrapAndOpen(kxfuzz::FuzzInput &input)
{
    const std::uint16_t type = input.takeUint16BE();
    const Bytes plain = input.rest();
    const Bytes frame = buildFrame(type, plain);
    const Bytes body(frame.begin() + 4, frame.end());
    std::uint16_t back = 0;
    Bytes message;
    if (openFrame(body, back, message) != FrameStatus::Ok || back != type || message != plain)
        std::abort();
    decodeMessage(type, message);
}

void readVersionFile(const Bytes &bytes)
{
    int pos = 0;
    std::vector<FileInfo> list;
    if (decodeFileInfoList(bytes, pos, list))
        checkList(list);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kxfuzz::FuzzInput input(data, size);
    switch (input.takeByte() % 3) {
    case 0:
        openBody(input.rest());
        break;
    case 1:
        wrapAndOpen(input);
        break;
    default:
        readVersionFile(input.rest());
        break;
    }
    return 0;
}
