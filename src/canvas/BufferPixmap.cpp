#include "canvas/BufferPixmap.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

#include <QImage>

namespace canvas {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Smaller buffers are few faults anyway, and would waste most of a huge page.
constexpr std::size_t kSmallestMapped = std::size_t(1) << 20;

struct Mapping
{
    void *address = nullptr;
    std::size_t length = 0;
};

void unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

// Zeroed memory of whole huge pages, aligned to one, that the kernel is
// asked to back with huge pages; null when there is none to be had.
Mapping *mapHugePages(std::size_t bytes)
{
    const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void *raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1);
    // Only the aligned pages stay mapped.
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::size_t tail = start + length + kHugePage - (aligned + length);
    if (tail > 0)
        munmap(reinterpret_cast<void *>(aligned + length), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
#endif
    return new Mapping {reinterpret_cast<void *>(aligned), length};
}

} // namespace

QPixmap newBufferPixmap(const QSize &size, bool transparent)
{
    const std::size_t bytes = size.isEmpty() ? 0 : std::size_t(size.width()) * 4 * std::size_t(size.height());
    Mapping *mapping = bytes >= kSmallestMapped ? mapHugePages(bytes) : nullptr;
    if (!mapping) {
        QPixmap pixmap(size);
        if (transparent && !pixmap.isNull())
            pixmap.fill(Qt::transparent);
        return pixmap;
    }
    // Zeroed memory is transparent in the premultiplied format and black in
    // the opaque one.
    QImage image(static_cast<uchar *>(mapping->address), size.width(), size.height(), size.width() * 4,
                 transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32, unmap, mapping);
    // Taken over as it is: the pixmap paints into the mapped pixels.
    return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}

} // namespace canvas
