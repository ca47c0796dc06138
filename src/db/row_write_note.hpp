// The rows one thread writes on the books' connection while a note of it is
// open: what the LAN host tells its clients a desktop command changed.
//
// Only the noting thread's writes count; a LAN session or a background step
// on another thread is a writer of its own. Every row SQLite changes in the
// main file counts (a trigger's rows included), committed or not, so a caller
// reads the note only after its work succeeded. One note per thread: a note
// opened while another is open notes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::db {

class Database;

class RowWriteNote {
public:
    using Row = std::pair<std::string, std::int64_t>;
    // Orders rows by table then id, and finds one by a (table, id) whose
    // table is only a view, so a row already noted costs no allocation.
    struct RowOrder {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const std::string_view at(a.first), bt(b.first);
            return at != bt ? at < bt : a.second < b.second;
        }
    };

    // Rows kept each by their id; past them only their tables are kept.
    static constexpr std::size_t kMaxRows = 200;

    // Begins noting the calling thread's writes on `db`'s connection. Takes
    // the connection lock once, the first time any note is made on `db`.
    explicit RowWriteNote(Database& db);
    ~RowWriteNote();
    RowWriteNote(const RowWriteNote&) = delete;
    RowWriteNote& operator=(const RowWriteNote&) = delete;

    // (table, row id) of each row written, each once, in table order.
    const std::set<Row, RowOrder>& rows() const { return rows_; }
    // The tables written past the first kMaxRows rows (empty until then).
    const std::set<std::string, std::less<>>& tables_past_rows() const { return past_rows_; }

    // From the connection's hook: a row of `table` with id `id` was written.
    void noted(const char* table, std::int64_t id);

private:
    bool active_ = false;
    std::set<Row, RowOrder> rows_;
    std::set<std::string, std::less<>> past_rows_;
};

}  // namespace qv::db
