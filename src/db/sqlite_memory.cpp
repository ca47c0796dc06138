#include "db/sqlite_memory.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <malloc.h>

namespace qv::db {

namespace {

// g++ defines this under -fsanitize=address.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCacheAllowed = false;
#else
constexpr bool kCacheAllowed = true;
#endif

// Size classes: every 16 bytes up to 1 KiB (64 classes), then eight to each
// doubling up to 64 KiB (48 more), so a block is at most 1/8 larger than asked.
constexpr std::size_t kSmallStep = 16;
constexpr std::size_t kSmallMax = 1024;
constexpr std::size_t kSmallClasses = kSmallMax / kSmallStep;
constexpr std::size_t kCachedMax = 65536;
constexpr std::size_t kClasses = kSmallClasses + 6 * 8;
constexpr std::uint32_t kUncached = 0xFFFFFFFFu;

constexpr std::size_t kClassBytesCap = std::size_t{1} << 20;
constexpr std::size_t kThreadBytesCap = std::size_t{8} << 20;

// In front of every block: its usable size and its class (kUncached for a
// block over kCachedMax). 16 bytes keep the block as aligned as malloc's.
struct alignas(16) BlockHead {
    std::uint64_t size;
    std::uint32_t cls;
    std::uint32_t unused;
};
static_assert(sizeof(BlockHead) == 16);

// n in 1..kCachedMax.
std::uint32_t class_of(std::size_t n) {
    if (n <= kSmallMax) return static_cast<std::uint32_t>((n + kSmallStep - 1) / kSmallStep - 1);
    const unsigned k = static_cast<unsigned>(std::bit_width(n - 1)) - 1;  // 2^k < n <= 2^(k+1), k >= 10
    const std::size_t step = std::size_t{1} << (k - 3);
    const std::size_t j = (n - (std::size_t{1} << k) + step - 1) / step;  // 1..8
    return static_cast<std::uint32_t>(kSmallClasses + (k - 10) * 8 + (j - 1));
}

std::size_t class_size(std::uint32_t cls) {
    if (cls < kSmallClasses) return (cls + 1) * kSmallStep;
    const std::size_t k = 10 + (cls - kSmallClasses) / 8;
    const std::size_t j = (cls - kSmallClasses) % 8 + 1;
    return (std::size_t{1} << k) + j * (std::size_t{1} << (k - 3));
}

// A thread's free blocks, each list linked through the blocks' first bytes.
// Trivially destructible, so it stays usable while the thread ends; the
// drain below empties it then and marks it dead (later frees go to the heap).
struct BlockCache {
    void* head[kClasses];
    std::uint32_t count[kClasses];
    std::size_t bytes;
    bool armed;
    bool dead;
};
thread_local constinit BlockCache t_cache{};

void drain(BlockCache& c) {
    for (std::size_t i = 0; i < kClasses; ++i) {
        while (void* block = c.head[i]) {
            std::memcpy(&c.head[i], block, sizeof(void*));
            std::free(static_cast<BlockHead*>(block) - 1);
        }
        c.count[i] = 0;
    }
    c.bytes = 0;
}

struct CacheDrain {
    ~CacheDrain() {
        drain(t_cache);
        t_cache.dead = true;
    }
    void arm() {}
};
thread_local CacheDrain t_drain;

void* block_of(BlockHead* h, std::uint64_t size, std::uint32_t cls) {
    h->size = size;
    h->cls = cls;
    return h + 1;
}

void* memory_malloc(int n) {
    if (n < 0) return nullptr;
    const std::size_t want = n ? static_cast<std::size_t>(n) : 1;
    if (want > kCachedMax) {
        auto* h = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + want));
        return h ? block_of(h, want, kUncached) : nullptr;
    }
    const std::uint32_t cls = class_of(want);
    const std::size_t size = class_size(cls);
    BlockCache& c = t_cache;
    if (void* block = c.head[cls]) {
        std::memcpy(&c.head[cls], block, sizeof(void*));
        --c.count[cls];
        c.bytes -= size;
        return block;
    }
    auto* h = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + size));
    return h ? block_of(h, size, cls) : nullptr;
}

void memory_free(void* p) {
    if (!p) return;
    BlockHead* h = static_cast<BlockHead*>(p) - 1;
    BlockCache& c = t_cache;
    if (h->cls == kUncached || c.dead) {
        std::free(h);
        return;
    }
    const std::size_t size = class_size(h->cls);
    if (c.bytes + size > kThreadBytesCap || (c.count[h->cls] + 1) * size > kClassBytesCap) {
        std::free(h);
        return;
    }
    if (!c.armed) {
        c.armed = true;
        t_drain.arm();  // registers the drain at this thread's end
    }
    std::memcpy(p, &c.head[h->cls], sizeof(void*));
    c.head[h->cls] = p;
    ++c.count[h->cls];
    c.bytes += size;
}

int memory_size(void* p) {
    return p ? static_cast<int>((static_cast<BlockHead*>(p) - 1)->size) : 0;
}

void* memory_realloc(void* p, int n) {
    if (!p) return memory_malloc(n);
    if (n < 0) return nullptr;
    BlockHead* h = static_cast<BlockHead*>(p) - 1;
    const std::size_t want = n ? static_cast<std::size_t>(n) : 1;
    if (h->cls == kUncached && want > kCachedMax) {
        auto* g = static_cast<BlockHead*>(std::realloc(h, sizeof(BlockHead) + want));
        return g ? block_of(g, want, kUncached) : nullptr;
    }
    if (h->cls != kUncached && want <= kCachedMax && class_of(want) == h->cls) return p;
    void* q = memory_malloc(n);
    if (!q) return nullptr;
    std::memcpy(q, p, std::min<std::size_t>(h->size, want));
    memory_free(p);
    return q;
}

int memory_roundup(int n) {
    if (n <= 0) return static_cast<int>(kSmallStep);
    const auto want = static_cast<std::size_t>(n);
    return want > kCachedMax ? n : static_cast<int>(class_size(class_of(want)));
}

int memory_init(void*) { return SQLITE_OK; }
void memory_shutdown(void*) {}

std::atomic<bool> g_installed{false};

// How the C library's heap grows and shrinks, for the process. By default
// each thread's heap grows 128 KiB at a time and gives memory back as soon
// as 128 KiB lie free at its top. Each such step changes the process's
// address space under a lock that every page fault of every thread waits
// for, so threads that open connections together (each reads the company's
// schema: some megabytes of small blocks) or fill large buffers together
// spend much of their time waiting on one another: the slowest of eight
// readers opening at once took three to nine times as long as one alone.
// So: grow 16 MiB at a time (address space only; pages are taken as
// touched), keep blocks up to 32 MiB in the heap (the largest a default heap
// would come to keep), and give back only once 64 MiB lie free.
void tune_heap_growth() {
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace

bool install_sqlite_memory() {
    static std::once_flag once;
    std::call_once(once, [] {
        tune_heap_growth();
        if (!kCacheAllowed) return;
        static const sqlite3_mem_methods methods{memory_malloc,  memory_free, memory_realloc, memory_size,
                                                 memory_roundup, memory_init, memory_shutdown, nullptr};
        if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK) g_installed = true;
    });
    return g_installed;
}

bool sqlite_memory_installed() { return g_installed; }

}  // namespace qv::db
