// Damage made on purpose in a closed company file, for the health check and
// rebuild tests: the leaf pages of a table are found with the dbstat virtual
// table and read straight from the file; junk is then written over the rows'
// contents (the page stays walkable, so only those rows fail to read) or over
// a whole page.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv::test {

struct LeafPage {
    std::int64_t pageno = 0;
    std::vector<std::int64_t> rowids;  // in the page's cell order
};

namespace page_damage_detail {

inline std::uint64_t read_varint(const std::vector<unsigned char>& b, std::size_t& at) {
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        const unsigned char c = b[at++];
        if (i == 8) return (v << 8) | c;
        v = (v << 7) | (c & 0x7f);
        if (!(c & 0x80)) return v;
    }
    return v;
}

inline std::size_t page_size_of(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    unsigned char h[100] = {};
    if (f) {
        (void)std::fread(h, 1, sizeof h, f);
        std::fclose(f);
    }
    const std::size_t s = (static_cast<std::size_t>(h[16]) << 8) | h[17];
    return s == 1 ? 65536 : s;
}

inline std::vector<unsigned char> read_page(const std::filesystem::path& file, std::int64_t pageno, std::size_t size) {
    std::vector<unsigned char> b(size);
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return {};
    std::fseek(f, static_cast<long>((pageno - 1) * static_cast<std::int64_t>(size)), SEEK_SET);
    const std::size_t got = std::fread(b.data(), 1, size, f);
    std::fclose(f);
    if (got != size) b.clear();
    return b;
}

inline void write_page(const std::filesystem::path& file, std::int64_t pageno, const std::vector<unsigned char>& b) {
    std::FILE* f = std::fopen(file.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, static_cast<long>((pageno - 1) * static_cast<std::int64_t>(b.size())), SEEK_SET);
    ASSERT_EQ(std::fwrite(b.data(), 1, b.size(), f), b.size());
    std::fclose(f);
}

}  // namespace page_damage_detail

// The leaf pages of `table` with the row ids each holds, in the b-tree's
// order. The file must be closed by every other connection (no "-wal").
inline std::vector<LeafPage> table_leaf_pages(const std::filesystem::path& file, const std::string& table) {
    using namespace page_damage_detail;
    std::vector<LeafPage> pages;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return pages;
    }
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' ORDER BY path";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) pages.push_back({sqlite3_column_int64(st, 0), {}});
    sqlite3_finalize(st);
    sqlite3_close(db);
    const std::size_t size = page_size_of(file);
    for (auto& p : pages) {
        const auto b = read_page(file, p.pageno, size);
        const std::size_t hdr = p.pageno == 1 ? 100 : 0;
        if (b.empty() || b[hdr] != 0x0D) continue;
        const std::size_t cells = (static_cast<std::size_t>(b[hdr + 3]) << 8) | b[hdr + 4];
        for (std::size_t i = 0; i < cells; ++i) {
            std::size_t at = (static_cast<std::size_t>(b[hdr + 8 + 2 * i]) << 8) | b[hdr + 9 + 2 * i];
            (void)read_varint(b, at);
            p.rowids.push_back(static_cast<std::int64_t>(read_varint(b, at)));
        }
    }
    return pages;
}

// The leaf page of `table` holding `rowid`.
inline LeafPage leaf_page_holding(const std::filesystem::path& file, const std::string& table, std::int64_t rowid) {
    for (auto& p : table_leaf_pages(file, table)) {
        for (auto r : p.rowids) {
            if (r == rowid) return p;
        }
    }
    ADD_FAILURE() << "no leaf page of " << table << " holds row " << rowid;
    return {};
}

// Writes 0xFF over the record of every cell on a leaf page: the cells' sizes
// and row ids stay, so the page can be walked, but reading any of its rows
// reports a malformed file. Rows must not spill to overflow pages.
inline void junk_row_contents(const std::filesystem::path& file, std::int64_t pageno) {
    using namespace page_damage_detail;
    const std::size_t size = page_size_of(file);
    auto b = read_page(file, pageno, size);
    ASSERT_FALSE(b.empty());
    const std::size_t hdr = pageno == 1 ? 100 : 0;
    ASSERT_EQ(b[hdr], 0x0D) << "page " << pageno << " is no table leaf";
    const std::size_t cells = (static_cast<std::size_t>(b[hdr + 3]) << 8) | b[hdr + 4];
    for (std::size_t i = 0; i < cells; ++i) {
        std::size_t at = (static_cast<std::size_t>(b[hdr + 8 + 2 * i]) << 8) | b[hdr + 9 + 2 * i];
        const auto payload = static_cast<std::size_t>(read_varint(b, at));
        (void)read_varint(b, at);
        ASSERT_LE(at + payload, size) << "row spills to an overflow page";
        for (std::size_t k = 0; k < payload; ++k) b[at + k] = 0xFF;
    }
    write_page(file, pageno, b);
}

// Writes junk over a whole page, header included.
inline void junk_whole_page(const std::filesystem::path& file, std::int64_t pageno) {
    using namespace page_damage_detail;
    std::vector<unsigned char> b(page_size_of(file), 0xA5);
    write_page(file, pageno, b);
}

}  // namespace qv::test
