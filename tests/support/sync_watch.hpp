// A watch on the write-ahead log's trips to the disk, unprivileged: a VFS over
// the default one that numbers every write to a log file (SQLite opens it with
// SQLITE_OPEN_WAL) and notes, at each sync of a log, the number of the last
// write made before it. A write is on the disk (it survives a power cut) once
// a sync after it has returned. Installed as the default VFS while a
// SyncWatch lives, so every connection opened meanwhile goes through it;
// connections opened before keep the VFS they were opened with.
//
// SQLite writes a commit's log frames on the thread that commits, holding the
// log's write lock, and syncs them there too (at FULL); so the last log write
// a thread made is its last commit's, and `mine_on_disk()` right after a
// commit returns tells whether that commit was synced before it returned.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <gtest/gtest.h>

namespace qv::test {

namespace sync_watch_detail {

inline std::atomic<std::uint64_t>& writes() {
    static std::atomic<std::uint64_t> n{0};
    return n;
}
inline std::atomic<std::uint64_t>& synced() {
    static std::atomic<std::uint64_t> n{0};
    return n;
}
inline std::atomic<std::uint64_t>& syncs() {
    static std::atomic<std::uint64_t> n{0};
    return n;
}
inline std::uint64_t& my_last_write() {
    thread_local std::uint64_t n = 0;
    return n;
}
inline sqlite3_vfs*& real_vfs() {
    static sqlite3_vfs* vfs = nullptr;
    return vfs;
}

struct File {
    sqlite3_file base;
    bool log;
    sqlite3_file* real;  // placed right after this struct
};

inline File* file_of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
inline sqlite3_file* real_of(sqlite3_file* f) { return file_of(f)->real; }

inline int x_close(sqlite3_file* f) {
    sqlite3_file* r = real_of(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
inline int x_read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real_of(f)->pMethods->xRead(real_of(f), b, n, o); }
inline int x_write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    const int rc = real_of(f)->pMethods->xWrite(real_of(f), b, n, o);
    if (rc == SQLITE_OK && file_of(f)->log) my_last_write() = ++writes();
    return rc;
}
inline int x_truncate(sqlite3_file* f, sqlite3_int64 s) { return real_of(f)->pMethods->xTruncate(real_of(f), s); }
inline int x_sync(sqlite3_file* f, int flags) {
    const std::uint64_t before = writes().load();
    const int rc = real_of(f)->pMethods->xSync(real_of(f), flags);
    if (rc == SQLITE_OK && file_of(f)->log) {
        ++syncs();
        std::uint64_t was = synced().load();
        while (was < before && !synced().compare_exchange_weak(was, before)) {
        }
    }
    return rc;
}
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

inline int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    auto* file = file_of(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->log = (flags & SQLITE_OPEN_WAL) != 0;
    file->base.pMethods = nullptr;
    const int rc = real_vfs()->xOpen(real_vfs(), name, file->real, flags, out_flags);
    if (rc == SQLITE_OK) file->base.pMethods = &kMethods;
    return rc;
}

}  // namespace sync_watch_detail

class SyncWatch {
public:
    SyncWatch() {
        namespace d = sync_watch_detail;
        d::real_vfs() = sqlite3_vfs_find(nullptr);
        vfs_ = *d::real_vfs();
        vfs_.zName = "qv_sync_watch";
        vfs_.szOsFile = static_cast<int>(sizeof(d::File)) + d::real_vfs()->szOsFile;
        vfs_.xOpen = d::x_open;
        EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
    }
    ~SyncWatch() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(sync_watch_detail::real_vfs(), 1);
    }
    SyncWatch(const SyncWatch&) = delete;
    SyncWatch& operator=(const SyncWatch&) = delete;

    // The number of this thread's last write to a log (0: none yet).
    static std::uint64_t my_last_write() { return sync_watch_detail::my_last_write(); }
    // True when every log write this thread has made is on the disk.
    static bool mine_on_disk() { return sync_watch_detail::synced().load() >= my_last_write(); }
    // Log writes made so far by any thread, and syncs of a log.
    static std::uint64_t writes() { return sync_watch_detail::writes().load(); }
    static std::uint64_t syncs() { return sync_watch_detail::syncs().load(); }

private:
    sqlite3_vfs vfs_{};
};

}  // namespace qv::test
