// An SQLite file system, "qv_write_counting", that passes everything to the
// default one and counts, per thread, the writes to main database files
// (not to their logs or journals). A connection opened on
// "file:<path>?vfs=qv_write_counting" is counted; a write that reached the
// books' file itself on a thread (a checkpoint) shows in that thread's count.
#pragma once

#include <sqlite3.h>

#include <cstdint>

#include "db/connection.hpp"

namespace qv::test {

inline constexpr const char* kWriteCountingVfs = "qv_write_counting";

namespace write_counting {

// Being per thread, the count needs no lock. It is never reset, so a test compares its values
// before and after a step.
inline thread_local std::int64_t t_main_file_writes = 0;

// SQLite allocates this with room behind it for the default file system's own file object, which
// real points to. base must stay the first member, because SQLite's sqlite3_file pointer is cast
// to this struct.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool main_db;
};

// Set during registration, before SQLite can call a function here; the forwarders use it without a
// null check.
inline sqlite3_vfs*& real_vfs() {
    static sqlite3_vfs* v = nullptr;
    return v;
}
inline sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

inline int x_close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
inline int x_read(sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), b, n, at); }
// The count goes up before the write is tried, so a write that fails is counted too.
inline int x_write(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
    if (reinterpret_cast<File*>(f)->main_db) ++t_main_file_writes;
    return real(f)->pMethods->xWrite(real(f), b, n, at);
}
inline int x_truncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
inline int x_sync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
inline int x_file_size(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
inline int x_lock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
inline int x_unlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
inline int x_check_reserved(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
inline int x_file_control(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
inline int x_sector_size(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
inline int x_device(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
inline int x_shm_map(sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
    return real(f)->pMethods->xShmMap(real(f), pg, sz, extend, p);
}
inline int x_shm_lock(sqlite3_file* f, int off, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), off, n, flags); }
inline void x_shm_barrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
inline int x_shm_unmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
inline int x_fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) { return real(f)->pMethods->xFetch(real(f), at, n, p); }
inline int x_unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); }

// Version 3 tells SQLite that the shared-memory and fetch methods exist. The forwarders call them
// unchecked, so the default file system's files must have them too. The initialiser goes by
// position and must keep the struct's order.
inline const sqlite3_io_methods kMethods = {3,           x_close,       x_read,           x_write,       x_truncate,
                                            x_sync,      x_file_size,   x_lock,           x_unlock,      x_check_reserved,
                                            x_file_control, x_sector_size, x_device,      x_shm_map,     x_shm_lock,
                                            x_shm_barrier, x_shm_unmap, x_fetch,          x_unfetch};

inline int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
    // SQLite opens logs and journals with flags of their own, so their writes stay out of the
    // count.
    file->main_db = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = real_vfs()->xOpen(real_vfs(), name, file->real, flags, out_flags);
    // SQLite calls xClose after a failed open too if pMethods is set. Going by the inner file's
    // methods instead of rc passes that close on when the inner file needs it, and skips it when
    // there is nothing to close.
    if (file->real->pMethods) file->base.pMethods = &kMethods;
    return rc;
}
// This and the functions below pass real_vfs() on in place of their own first argument, because a
// file system may keep private data in its own sqlite3_vfs, and the one registered here has none.
inline int x_delete(sqlite3_vfs*, const char* n, int sync) { return real_vfs()->xDelete(real_vfs(), n, sync); }
inline int x_access(sqlite3_vfs*, const char* n, int flags, int* out) { return real_vfs()->xAccess(real_vfs(), n, flags, out); }
inline int x_full_pathname(sqlite3_vfs*, const char* n, int size, char* out) {
    return real_vfs()->xFullPathname(real_vfs(), n, size, out);
}
inline void* x_dl_open(sqlite3_vfs*, const char* n) { return real_vfs()->xDlOpen(real_vfs(), n); }
inline void x_dl_error(sqlite3_vfs*, int n, char* out) { real_vfs()->xDlError(real_vfs(), n, out); }
inline void (*x_dl_sym(sqlite3_vfs*, void* h, const char* s))(void) { return real_vfs()->xDlSym(real_vfs(), h, s); }
inline void x_dl_close(sqlite3_vfs*, void* h) { real_vfs()->xDlClose(real_vfs(), h); }
inline int x_randomness(sqlite3_vfs*, int n, char* out) { return real_vfs()->xRandomness(real_vfs(), n, out); }
inline int x_sleep(sqlite3_vfs*, int us) { return real_vfs()->xSleep(real_vfs(), us); }
inline int x_current_time(sqlite3_vfs*, double* t) { return real_vfs()->xCurrentTime(real_vfs(), t); }
inline int x_last_error(sqlite3_vfs*, int n, char* out) { return real_vfs()->xGetLastError(real_vfs(), n, out); }
inline int x_current_time64(sqlite3_vfs*, sqlite3_int64* t) { return real_vfs()->xCurrentTimeInt64(real_vfs(), t); }

}  // namespace write_counting

// Registers the file system once (after the program's own SQLite set-up).
inline void register_write_counting_vfs() {
    // A static local runs this once, even when threads race to it. The connection is opened first
    // because sqlite3_vfs_find initialises SQLite, after which sqlite3_config is refused.
    static const bool registered = [] {
        (void)db::Connection::open(":memory:", db::Connection::default_flags());
        using namespace write_counting;
        real_vfs() = sqlite3_vfs_find(nullptr);
        // SQLite keeps the pointer it is given, so this must outlive the function.
        static sqlite3_vfs vfs{};
        // Version 2 covers the fields up to xCurrentTimeInt64, the last one filled in below.
        vfs.iVersion = 2;
        // Room for both file objects in one allocation; x_open places the inner one directly
        // behind File.
        vfs.szOsFile = static_cast<int>(sizeof(File)) + real_vfs()->szOsFile;
        vfs.mxPathname = real_vfs()->mxPathname;
        vfs.zName = kWriteCountingVfs;
        vfs.xOpen = x_open;
        vfs.xDelete = x_delete;
        vfs.xAccess = x_access;
        vfs.xFullPathname = x_full_pathname;
        vfs.xDlOpen = x_dl_open;
        vfs.xDlError = x_dl_error;
        vfs.xDlSym = x_dl_sym;
        vfs.xDlClose = x_dl_close;
        vfs.xRandomness = x_randomness;
        vfs.xSleep = x_sleep;
        vfs.xCurrentTime = x_current_time;
        vfs.xGetLastError = x_last_error;
        vfs.xCurrentTimeInt64 = x_current_time64;
        // The 0 leaves the default file system in place, so only connections that name this one
        // are counted.
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    (void)registered;
}

// Writes to main database files made by the calling thread so far.
inline std::int64_t main_file_writes_by_this_thread() { return write_counting::t_main_file_writes; }

}  // namespace qv::test
