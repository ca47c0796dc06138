// What a power cut would leave of the books: a VFS over the default one that
// remembers, for every database and write-ahead log file, its bytes as of the
// last sync of that file (xSync) — the writes made since are held aside
// until the next sync makes them durable. power_cut_copy writes those durable
// images of a database and its log to a new place, where they can be opened
// as the books a machine that lost power at that moment would start with.
//
// Installed as the default VFS while a PowerCutVfs lives, so every connection
// opened meanwhile goes through it; open the books after it. A file's image
// starts as the file's bytes when it is first opened. Memory-mapped reads are
// turned off (every page goes through xRead).
//
//   test::PowerCutVfs vfs;
//   ... open the books, save ...
//   vfs.power_cut_copy(db_path, copy_path);   // copy_path and copy_path-wal
#pragma once

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <system_error>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qv::test {

namespace power_cut_detail {

// One file's durable bytes and the changes made since its last sync, in order.
struct Image {
    std::string durable;
    struct Change {
        bool truncate = false;
        sqlite3_int64 offset = 0;  // truncate: the new size
        std::string bytes;
    };
    std::vector<Change> pending;
};

struct State {
    std::mutex mutex;
    std::map<std::string, Image> images;  // by the file's full path
    sqlite3_vfs* real = nullptr;
};
inline State& state() {
    static State s;
    return s;
}

inline void apply_change(std::string& to, const Image::Change& c) {
    if (c.truncate) {
        to.resize(static_cast<std::size_t>(c.offset));
        return;
    }
    const auto end = static_cast<std::size_t>(c.offset) + c.bytes.size();
    if (to.size() < end) to.resize(end, '\0');
    std::copy(c.bytes.begin(), c.bytes.end(), to.begin() + static_cast<std::ptrdiff_t>(c.offset));
}

struct File {
    sqlite3_file base;
    std::string* path;        // owned; null: a file not followed (temporary files)
    sqlite3_file* real;       // placed right after this struct
};
inline File* file_of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
inline sqlite3_file* real_of(sqlite3_file* f) { return file_of(f)->real; }

inline int x_close(sqlite3_file* f) {
    sqlite3_file* r = real_of(f);
    delete file_of(f)->path;
    file_of(f)->path = nullptr;
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
inline int x_read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return real_of(f)->pMethods->xRead(real_of(f), b, n, o);
}
inline int x_write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    const int rc = real_of(f)->pMethods->xWrite(real_of(f), b, n, o);
    if (rc == SQLITE_OK && file_of(f)->path) {
        std::lock_guard lock(state().mutex);
        Image::Change c;
        c.offset = o;
        c.bytes.assign(static_cast<const char*>(b), static_cast<std::size_t>(n));
        state().images[*file_of(f)->path].pending.push_back(std::move(c));
    }
    return rc;
}
inline int x_truncate(sqlite3_file* f, sqlite3_int64 s) {
    const int rc = real_of(f)->pMethods->xTruncate(real_of(f), s);
    if (rc == SQLITE_OK && file_of(f)->path) {
        std::lock_guard lock(state().mutex);
        Image::Change c;
        c.truncate = true;
        c.offset = s;
        state().images[*file_of(f)->path].pending.push_back(std::move(c));
    }
    return rc;
}
inline int x_sync(sqlite3_file* f, int flags) {
    // The changes made before the sync began are durable once it returned.
    std::size_t before = 0;
    if (file_of(f)->path) {
        std::lock_guard lock(state().mutex);
        before = state().images[*file_of(f)->path].pending.size();
    }
    const int rc = real_of(f)->pMethods->xSync(real_of(f), flags);
    if (rc == SQLITE_OK && file_of(f)->path) {
        std::lock_guard lock(state().mutex);
        Image& image = state().images[*file_of(f)->path];
        before = std::min(before, image.pending.size());
        for (std::size_t i = 0; i < before; ++i) apply_change(image.durable, image.pending[i]);
        image.pending.erase(image.pending.begin(), image.pending.begin() + static_cast<std::ptrdiff_t>(before));
    }
    return rc;
}
inline int x_file_size(sqlite3_file* f, sqlite3_int64* s) { return real_of(f)->pMethods->xFileSize(real_of(f), s); }
inline int x_lock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); }
inline int x_unlock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); }
inline int x_check_lock(sqlite3_file* f, int* out) {
    return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}
inline int x_file_control(sqlite3_file* f, int op, void* arg) {
    return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
inline int x_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
inline int x_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
inline int x_shm_map(sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
    return real_of(f)->pMethods->xShmMap(real_of(f), pg, sz, ext, p);
}
inline int x_shm_lock(sqlite3_file* f, int off, int n, int flags) {
    return real_of(f)->pMethods->xShmLock(real_of(f), off, n, flags);
}
inline void x_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
inline int x_shm_unmap(sqlite3_file* f, int del) { return real_of(f)->pMethods->xShmUnmap(real_of(f), del); }
inline int x_fetch(sqlite3_file*, sqlite3_int64, int, void** p) {
    *p = nullptr;
    return SQLITE_OK;
}
inline int x_unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

inline const sqlite3_io_methods kMethods = {
    3,          x_close,       x_read,       x_write,        x_truncate,    x_sync,   x_file_size,
    x_lock,     x_unlock,      x_check_lock, x_file_control, x_sector_size, x_device, x_shm_map,
    x_shm_lock, x_shm_barrier, x_shm_unmap,  x_fetch,        x_unfetch,
};

inline std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    auto* file = file_of(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->path = nullptr;
    file->base.pMethods = nullptr;
    State& s = state();
    const int rc = s.real->xOpen(s.real, name, file->real, flags, out_flags);
    if (rc != SQLITE_OK) return rc;
    file->base.pMethods = &kMethods;
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) != 0) {
        std::lock_guard lock(s.mutex);
        auto [it, fresh] = s.images.try_emplace(std::string(name));
        if (fresh) it->second.durable = read_whole(it->first);
        file->path = new std::string(it->first);
    }
    return rc;
}

// A deleted file leaves no image (its removal is taken as durable).
inline int x_delete(sqlite3_vfs*, const char* name, int sync_dir) {
    State& s = state();
    const int rc = s.real->xDelete(s.real, name, sync_dir);
    if (rc == SQLITE_OK || rc == SQLITE_IOERR_DELETE_NOENT) {
        std::lock_guard lock(s.mutex);
        s.images.erase(name);
    }
    return rc;
}

}  // namespace power_cut_detail

class PowerCutVfs {
public:
    PowerCutVfs() {
        namespace d = power_cut_detail;
        d::state().real = sqlite3_vfs_find(nullptr);
        vfs_ = *d::state().real;
        vfs_.zName = "qv_power_cut";
        vfs_.szOsFile = static_cast<int>(sizeof(d::File)) + d::state().real->szOsFile;
        vfs_.xOpen = d::x_open;
        vfs_.xDelete = d::x_delete;
        EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
    }
    ~PowerCutVfs() {
        namespace d = power_cut_detail;
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(d::state().real, 1);
        std::lock_guard lock(d::state().mutex);
        d::state().images.clear();
    }
    PowerCutVfs(const PowerCutVfs&) = delete;
    PowerCutVfs& operator=(const PowerCutVfs&) = delete;

    // Writes the durable images of `db` and `db`-wal (as both stood at one
    // moment) to `to` and `to`-wal; a log never opened is left out. False
    // when `db` was never opened through this VFS or a file cannot be written.
    static bool power_cut_copy(const std::filesystem::path& db, const std::filesystem::path& to) {
        namespace d = power_cut_detail;
        std::error_code ec;
        const std::string name = std::filesystem::weakly_canonical(db, ec).string();
        std::map<std::string, std::string> copies;
        {
            std::lock_guard lock(d::state().mutex);
            const auto main = d::state().images.find(name);
            if (main == d::state().images.end()) return false;
            copies[to.string()] = main->second.durable;
            const auto wal = d::state().images.find(name + "-wal");
            if (wal != d::state().images.end()) copies[to.string() + "-wal"] = wal->second.durable;
        }
        for (const auto& [path, bytes] : copies) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out) return false;
        }
        return true;
    }

private:
    sqlite3_vfs vfs_{};
};

}  // namespace qv::test
