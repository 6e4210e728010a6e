/*
 * Checks the pixmaps that newBufferPixmap makes, both as Qt sees them and as the kernel does. The
 * first test compares format, depth and clearness with an ordinary pixmap over a table of sizes.
 * The other two take the address of the pixels from toImage and ask the kernel about it: msync
 * tells whether the page is still there, and /proc/self/smaps tells where its mapping begins and
 * ends and how much of it is resident. This relies on toImage sharing the pixmap's pixels instead
 * of copying them.
 */
#include "canvas/BufferPixmap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

using canvas::newBufferPixmap;

// Whether the page holding the address is still mapped.
bool mapped(const void *address)
{
    // msync takes only page-aligned addresses, so the low twelve bits are cleared: 0x12345 becomes
    // 0x12000.
    const auto page = reinterpret_cast<std::uintptr_t>(address) & ~std::uintptr_t(4095);
    // ENOMEM is how msync reports an unmapped range; a failure for another reason still counts as
    // mapped.
    return msync(reinterpret_cast<void *>(page), 4096, MS_ASYNC) == 0 || errno != ENOMEM;
}

// The kernel's account of the mapping holding an address (/proc/self/smaps).
struct Mapped
{
    bool found = false;
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::size_t residentBytes = 0;
    bool hugePagesAdvised = false;
};

// Reads smaps in order: a header line gives a mapping's range, and the field lines below it belong
// to that mapping until the next header. If no range holds the address, the result keeps found
// false and zero sizes.
Mapped mappingOf(const void *address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    Mapped mapped;
    std::string line;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        // A header looks like "7f00-7f80 rw-p ... 08:01 ...", with a space before its first colon.
        // A field such as "Rss:  12 kB" has the colon first and does not parse as two hex numbers
        // around a dash.
        if (range >> std::hex >> start >> dash >> end && dash == '-' && line.find(':') > line.find(' ')) {
            // The next header ends the fields of the mapping that was found.
            if (mapped.found)
                break;
            // The end address is the first one past the mapping, so it does not belong to it.
            if (at >= start && at < end) {
                mapped.found = true;
                mapped.start = start;
                mapped.end = end;
            }
            continue;
        }
        if (!mapped.found)
            continue;
        // Rss is given in kB, hence the factor 1024. The flag hg in VmFlags marks a mapping
        // advised to use huge pages.
        if (line.rfind("Rss:", 0) == 0)
            mapped.residentBytes = std::stoull(line.substr(4)) * 1024;
        else if (line.rfind("VmFlags:", 0) == 0)
            mapped.hugePagesAdvised = line.find(" hg") != std::string::npos;
    }
    return mapped;
}

struct Case
{
    const char *name;
    QSize size;
};

// Below, at and above the size a buffer starts to take whole huge pages, and
// odd widths.
const Case kCases[] = {
    {"small", QSize(10, 7)},
    {"just below a megabyte", QSize(511, 512)},
    {"a chart pane", QSize(1208, 275)},
    {"two megabytes exactly", QSize(1024, 512)},
    {"a page", QSize(1220, 702)},
    {"a window", QSize(1280, 800)},
    {"full HD, odd width", QSize(1919, 1080)},
};

TEST(BufferPixmap, TransparentIsClearAndOpaqueHasTheFormatOfANewPixmap)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const QPixmap transparent = newBufferPixmap(c.size, true, 1.0);
        ASSERT_EQ(transparent.size(), c.size);
        EXPECT_TRUE(transparent.hasAlphaChannel());
        const QImage clear = transparent.toImage();
        EXPECT_EQ(clear.format(), QImage::Format_ARGB32_Premultiplied);
        // The first and last pixels and one in between show that clearing covers the whole buffer,
        // not just its start.
        for (const QPoint &p : {QPoint(0, 0), QPoint(c.size.width() - 1, c.size.height() - 1),
                                QPoint(c.size.width() / 2, c.size.height() / 3)})
            EXPECT_EQ(clear.pixel(p), 0u) << p.x() << "," << p.y();

        // A plain pixmap of the same size supplies the expected format and depth, so the test does
        // not fix which format the platform uses.
        QPixmap reference(c.size);
        const QPixmap opaque = newBufferPixmap(c.size, false, 1.0);
        ASSERT_EQ(opaque.size(), c.size);
        EXPECT_FALSE(opaque.hasAlphaChannel());
        EXPECT_EQ(opaque.toImage().format(), reference.toImage().format());
        EXPECT_EQ(opaque.depth(), reference.depth());
    }
    EXPECT_TRUE(newBufferPixmap(QSize(), true, 1.0).isNull());
    EXPECT_TRUE(newBufferPixmap(QSize(0, 5), false, 1.0).isNull());
}

// A buffer is painted where it lives, copies share it until one is painted,
// and its memory goes with the last pixmap holding it.
TEST(BufferPixmap, PaintsInPlaceAndIsReleasedWithItsLastPixmap)
{
    const QSize size(1280, 800);
    const void *pixels = nullptr;
    {
        QPixmap buffer = newBufferPixmap(size, true, 1.0);
        // The temporary image is gone after this statement; if it were kept, it would share the
        // pixels and the painter below would have to copy them first.
        pixels = buffer.toImage().constBits();
        {
            QPainter painter(&buffer);
            painter.fillRect(QRect(100, 200, 30, 40), QColor(10, 20, 30));
        }
        EXPECT_EQ(buffer.toImage().constBits(), pixels);
        EXPECT_EQ(buffer.toImage().pixel(110, 210), QColor(10, 20, 30).rgb());
        // The filled rectangle starts at x 100, so 99 is the nearest column that must stay clear.
        EXPECT_EQ(buffer.toImage().pixel(99, 210), 0u);

        QPixmap copy = buffer;
        {
            // Painting on the copy detaches it, so the white square must not appear in the buffer.
            QPainter painter(&copy);
            painter.fillRect(QRect(0, 0, 5, 5), Qt::white);
        }
        EXPECT_EQ(buffer.toImage().pixel(1, 1), 0u);
        EXPECT_EQ(copy.toImage().pixel(1, 1), QColor(Qt::white).rgb());
        EXPECT_EQ(copy.toImage().pixel(110, 210), QColor(10, 20, 30).rgb());
        buffer = QPixmap();
        EXPECT_EQ(copy.toImage().pixel(110, 210), QColor(10, 20, 30).rgb());
        // Detaching may have given the copy other memory, so the old address has to be mapped only
        // while the copy still uses it.
        EXPECT_TRUE(mapped(pixels) || copy.toImage().constBits() != pixels);
    }
    EXPECT_FALSE(mapped(pixels));
}

// A buffer of a megabyte or more starts on a huge page, and once every pixel
// is painted its memory is its own pixels' pages, however far its end lies
// from a whole huge page: nothing past its last byte is mapped or resident.
TEST(BufferPixmap, ABufferMappedForHugePagesHoldsNoMemoryPastItsPixels)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    for (const Case &c : kCases) {
        const std::size_t bytes = std::size_t(c.size.width()) * 4 * std::size_t(c.size.height());
        // Leaves out the first two sizes: 511 x 512 x 4 is 1046528 bytes, just under 1048576.
        if (bytes < (std::size_t(1) << 20))
            continue;
        for (const bool transparent : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (transparent ? ", transparent" : ", opaque"));
            QPixmap buffer = newBufferPixmap(c.size, transparent, 1.0);
            {
                QPainter painter(&buffer);
                // Writing every pixel touches every page, so the resident size read afterwards is
                // that of a fully used buffer.
                painter.fillRect(QRect(QPoint(0, 0), c.size), QColor(10, 20, 30));
            }
            const QImage image = buffer.toImage();
            ASSERT_EQ(image.pixel(c.size.width() - 1, c.size.height() - 1), QColor(10, 20, 30).rgb());
            const Mapped mapped = mappingOf(image.constBits());
            ASSERT_TRUE(mapped.found);
            // Skipping ends the whole test here, with the remaining sizes not tried.
            if (!mapped.hugePagesAdvised)
                GTEST_SKIP() << "the kernel takes no advice on huge pages";
            // Rounds up to whole pages. With 4096-byte pages, 1208 x 275 x 4 = 1328800 bytes take
            // 325 pages, or 1331200 bytes.
            const std::size_t own = (bytes + page - 1) / page * page;
            const auto pixels = reinterpret_cast<std::uintptr_t>(image.constBits());
            EXPECT_EQ(pixels % hugePage, 0u);
            EXPECT_EQ(mapped.start, pixels);
            EXPECT_EQ(mapped.end - mapped.start, own);
            EXPECT_LE(mapped.residentBytes, own);
        }
    }
}

} // namespace
