// A small disk for SQLite, unprivileged: a VFS over the default one that
// lets the files it opens grow by at most a given number of bytes in all, and
// then answers a growing write the way a full disk does (SQLITE_FULL), while
// overwrites within a file's length still succeed. Installed as the default
// VFS while a SmallDisk lives, so every connection opened meanwhile (the
// company's, VACUUM INTO's target) writes to it; connections opened before
// keep the VFS they were opened with.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace qv::test {

namespace small_disk_detail {

inline std::atomic<std::int64_t>& room() {
    static std::atomic<std::int64_t> bytes{std::numeric_limits<std::int64_t>::max()};
    return bytes;
}
inline sqlite3_vfs*& real_vfs() {
    static sqlite3_vfs* vfs = nullptr;
    return vfs;
}

struct File {
    sqlite3_file base;
    sqlite3_file* real;  // placed right after this struct
};

inline sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

inline int x_close(sqlite3_file* f) {
    sqlite3_file* r = real_of(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    return rc;
}
inline int x_read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real_of(f)->pMethods->xRead(real_of(f), b, n, o); }
inline int x_write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    sqlite3_file* r = real_of(f);
    sqlite3_int64 size = 0;
    if (int rc = r->pMethods->xFileSize(r, &size); rc != SQLITE_OK) return rc;
    const std::int64_t growth = o + n > size ? o + n - size : 0;
    if (growth > 0) {
        std::int64_t left = room().load();
        do {
            if (left < growth) return SQLITE_FULL;
        } while (!room().compare_exchange_weak(left, left - growth));
    }
    return r->pMethods->xWrite(r, b, n, o);
}
inline int x_truncate(sqlite3_file* f, sqlite3_int64 s) { return real_of(f)->pMethods->xTruncate(real_of(f), s); }
inline int x_sync(sqlite3_file* f, int flags) { return real_of(f)->pMethods->xSync(real_of(f), flags); }
inline int x_file_size(sqlite3_file* f, sqlite3_int64* s) { return real_of(f)->pMethods->xFileSize(real_of(f), s); }
inline int x_lock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); }
inline int x_unlock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); }
inline int x_check_lock(sqlite3_file* f, int* out) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out); }
inline int x_file_control(sqlite3_file* f, int op, void* arg) { return real_of(f)->pMethods->xFileControl(real_of(f), op, arg); }
inline int x_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
inline int x_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
inline int x_shm_map(sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
    return real_of(f)->pMethods->xShmMap(real_of(f), pg, sz, ext, p);
}
inline int x_shm_lock(sqlite3_file* f, int off, int n, int flags) { return real_of(f)->pMethods->xShmLock(real_of(f), off, n, flags); }
inline void x_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
inline int x_shm_unmap(sqlite3_file* f, int del) { return real_of(f)->pMethods->xShmUnmap(real_of(f), del); }
inline int x_fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    *p = nullptr;  // no memory-mapped reads: every page goes through xRead
    (void)f, (void)o, (void)n;
    return SQLITE_OK;
}
inline int x_unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

inline const sqlite3_io_methods kMethods = {
    3,           x_close,     x_read,        x_write,   x_truncate,     x_sync,       x_file_size,
    x_lock,      x_unlock,    x_check_lock,  x_file_control, x_sector_size, x_device, x_shm_map,
    x_shm_lock,  x_shm_barrier, x_shm_unmap, x_fetch,   x_unfetch,
};

inline int x_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    (void)vfs;
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->base.pMethods = nullptr;
    const int rc = real_vfs()->xOpen(real_vfs(), name, file->real, flags, out_flags);
    if (rc == SQLITE_OK) file->base.pMethods = &kMethods;
    return rc;
}

}  // namespace small_disk_detail

class SmallDisk {
public:
    SmallDisk() {
        namespace d = small_disk_detail;
        d::real_vfs() = sqlite3_vfs_find(nullptr);
        vfs_ = *d::real_vfs();
        vfs_.zName = "qv_small_disk";
        vfs_.szOsFile = static_cast<int>(sizeof(d::File)) + d::real_vfs()->szOsFile;
        vfs_.xOpen = d::x_open;
        d::room() = std::numeric_limits<std::int64_t>::max();
        EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
    }
    ~SmallDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(small_disk_detail::real_vfs(), 1);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // From now on the files may grow by `bytes` more in all.
    void fill_leaving(std::int64_t bytes) { small_disk_detail::room() = bytes; }
    // Space again, as when the user freed some.
    void free_space() { small_disk_detail::room() = std::numeric_limits<std::int64_t>::max(); }

private:
    sqlite3_vfs vfs_{};
};

}  // namespace qv::test
