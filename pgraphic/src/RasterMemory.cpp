// Memory for image rasters: a block of huge pages for those of moderate size, one large freed raster
// kept for reuse.
#include "src/RasterMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pg {
namespace {

// Rasters from this size on are laid out for huge pages of their own.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugePageMinimum = 2 * kHugePage;
// Smaller ones from kReuseThreshold on share a block of this size.
constexpr std::size_t kBlockSize = 2 * kHugePage;
// Below this size the system allocator is fast enough on its own.
constexpr std::size_t kReuseThreshold = std::size_t(256) << 10;
// A freed raster above this size goes back to the system: keeping it would hold that much memory
// for an image that may never come.
constexpr std::size_t kLargestSpare = std::size_t(128) << 20;

std::size_t PageSize() {
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t PageRounded(std::size_t bytes) {
    return (bytes + PageSize() - 1) / PageSize() * PageSize();
}

// `length` bytes on a 2 MiB boundary, to be backed by huge pages where the system offers them: one
// page then stands for 512, and mapping, charging and freeing the memory cost that much less.
std::uint8_t* MapForHugePages(std::size_t length) {
    void* p = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* const mapped = static_cast<std::uint8_t*>(p);
    const auto address = reinterpret_cast<std::uintptr_t>(mapped);
    auto* const start = mapped + ((kHugePage - address % kHugePage) % kHugePage);
    if (start > mapped) ::munmap(mapped, std::size_t(start - mapped));
    if (auto* end = start + length; end < mapped + length + kHugePage)
        ::munmap(end, std::size_t(mapped + length + kHugePage - end));
    ::madvise(start, length, MADV_HUGEPAGE);
    return start;
}

// Large rasters come straight from the system. Those below a few megabytes have their pages mapped
// in one go, which costs far less than taking a fault on every page when the pixels are first
// written. Larger ones lie in huge pages and are charged only as the pixels are written, one fault
// per 2 MiB: a tiny file that declares a huge picture then costs only the rows it really holds.
std::uint8_t* MapLarge(std::size_t bytes) {
    const std::size_t length = PageRounded(bytes);
    if (length < kHugePageMinimum) {
        void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                         -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
    }
    return MapForHugePages(length);
}

// Zeroes a raster for reuse. The pages the last raster wrote are cleared in place; those it never
// wrote (a reading that failed early) or that the system took back are dropped instead, which
// leaves them zero without charging them now.
void ZeroForReuse(std::uint8_t* raster, std::size_t bytes) {
    const std::size_t page = PageSize();
    std::vector<unsigned char> resident(PageRounded(bytes) / page);
    if (::mincore(raster, PageRounded(bytes), resident.data()) != 0) {
        std::memset(raster, 0, bytes);
        return;
    }
    for (std::size_t first = 0; first < resident.size();) {
        const bool inMemory = resident[first] & 1;
        std::size_t end = first;
        while (end < resident.size() && bool(resident[end] & 1) == inMemory) ++end;
        if (inMemory)
            std::memset(raster + first * page, 0, std::min(end * page, bytes) - first * page);
        else
            ::madvise(raster + first * page, (end - first) * page, MADV_DONTNEED);
        first = end;
    }
}

void UnmapLarge(std::uint8_t* raster, std::size_t bytes) {
    if (raster) ::munmap(raster, PageRounded(bytes));
}

struct TSpare {
    std::mutex Lock;
    std::uint8_t* Raster = nullptr;
    std::size_t Bytes = 0;
    ~TSpare() { UnmapLarge(Raster, Bytes); }
};

TSpare& Spare() {
    static TSpare spare;
    return spare;
}

// Rasters of moderate size (a screen of pixels, a logo and its copies) are laid one after another in
// a block of huge pages: a program that makes a few of them pays for two huge pages instead of a
// fault and a charge for every 4 KiB. Room is handed out from the block's start again only once
// every raster in it has been freed, so the block never holds more than its own size; a raster
// that does not fit goes the usual way. The block stays for the life of the process.
struct TBlock {
    std::mutex Lock;
    std::uint8_t* Start = nullptr;
    std::size_t Used = 0;    // handed out since the block was last empty
    std::size_t Touched = 0; // handed out ever: the rest is as the system gave it, zero
    std::size_t Live = 0;    // rasters in the block now
};

TBlock& Block() {
    static TBlock* block = new TBlock; // never destroyed: rasters may outlive static destructors
    return *block;
}

std::uint8_t* AllocateInBlock(std::size_t bytes) {
    TBlock& block = Block();
    const std::size_t length = PageRounded(bytes);
    std::uint8_t* raster = nullptr;
    std::size_t written = 0; // bytes of the raster that earlier rasters wrote
    {
        std::lock_guard lock(block.Lock);
        if (!block.Start) block.Start = MapForHugePages(kBlockSize);
        if (!block.Start || kBlockSize - block.Used < length) return nullptr;
        raster = block.Start + block.Used;
        written = std::min(length, block.Touched - std::min(block.Touched, block.Used));
        block.Used += length;
        block.Touched = std::max(block.Touched, block.Used);
        ++block.Live;
    }
    std::memset(raster, 0, std::min(written, bytes));
    if (written < length) ::madvise(raster + written, length - written, MADV_POPULATE_WRITE);
    return raster;
}

// False when the raster is not the block's.
bool FreeInBlock(std::uint8_t* raster) {
    TBlock& block = Block();
    std::lock_guard lock(block.Lock);
    if (!block.Start || raster < block.Start || raster >= block.Start + kBlockSize) return false;
    if (--block.Live == 0) block.Used = 0;
    return true;
}

} // namespace

std::uint8_t* AllocateRaster(std::size_t bytes) {
    if (bytes >= kReuseThreshold && bytes < kHugePageMinimum)
        if (std::uint8_t* raster = AllocateInBlock(bytes)) return raster;
    if (bytes >= kReuseThreshold) {
        TSpare& spare = Spare();
        std::uint8_t* reused = nullptr;
        {
            std::lock_guard lock(spare.Lock);
            // Reuse only a block that the new raster fills at least half of.
            if (spare.Raster && spare.Bytes >= bytes && spare.Bytes / 2 <= bytes) {
                reused = spare.Raster;
                // The raster is freed with its own size later: the pages past it go back now.
                const std::size_t kept = PageRounded(bytes);
                if (PageRounded(spare.Bytes) > kept) ::munmap(reused + kept, PageRounded(spare.Bytes) - kept);
                spare.Raster = nullptr;
                spare.Bytes = 0;
            }
        }
        if (reused) {
            ZeroForReuse(reused, bytes);
            return reused;
        }
    }
    if (bytes >= kReuseThreshold) return MapLarge(bytes);
    return static_cast<std::uint8_t*>(std::calloc(bytes, 1));
}

void FreeRaster(std::uint8_t* raster, std::size_t bytes) {
    if (!raster) return;
    if (bytes < kReuseThreshold) {
        std::free(raster);
        return;
    }
    if (bytes < kHugePageMinimum && FreeInBlock(raster)) return;
    if (bytes > kLargestSpare) {
        UnmapLarge(raster, bytes);
        return;
    }
    TSpare& spare = Spare();
    std::uint8_t* old = nullptr;
    std::size_t oldBytes = 0;
    {
        std::lock_guard lock(spare.Lock);
        old = std::exchange(spare.Raster, raster);
        oldBytes = std::exchange(spare.Bytes, bytes);
    }
    UnmapLarge(old, oldBytes);
}

} // namespace pg
