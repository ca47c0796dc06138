#include "db/row_ids.hpp"

#include <algorithm>
#include <string>

#include "db/connection.hpp"
#include "db/run_lookups.hpp"

namespace qv::db {

namespace {

// The question's tag for the run memo: the highest id a table has used.
constexpr char kHighestIdQuestion = 0;

DbResult<std::int64_t> read_highest_id(Connection& conn, std::string_view table) {
    const std::string sql = "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = ?1), 0), "
                            "COALESCE((SELECT MAX(id) FROM \"" + std::string(table) + "\"), 0))";
    return conn.query_row(sql, [](Stmt& st) { return st.get_int64(0); }, table);
}

}  // namespace

DbResult<std::int64_t> next_autoincrement_id(Connection& conn, std::string_view table) {
    // In a bulk run the highest id is read once and carried over the rows
    // the run adds (each reported id above it raises it); a change of an
    // older row, a rollback or another writer drops it and it is read again.
    RunLookups* memo = run_lookups(conn);
    if (memo)
        if (RunLookupGrowth* grown = memo->find_grown(&kHighestIdQuestion, table)) {
            for (const std::int64_t id : grown->since) grown->through = std::max(grown->through, id);
            grown->since.clear();
            return grown->through + 1;
        }
    auto highest = read_highest_id(conn, table);
    if (!highest) return highest;
    if (memo) memo->remember_grown(&kHighestIdQuestion, table, table, RunLookupGrowth{{}, *highest, {}});
    return *highest + 1;
}

}  // namespace qv::db
