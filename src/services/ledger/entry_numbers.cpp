#include "services/ledger/entry_numbers.hpp"

#include <cctype>

#include "db/connection.hpp"
#include "util/uuid.hpp"

namespace qv::ledger {

std::string new_entry_number(std::string_view prefix) {
    const std::string uuid = new_uuid_v4();
    std::string out(prefix);
    for (std::size_t i = 0; i < 8 && i < uuid.size(); ++i)
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(uuid[i]))));
    return out;
}

Result<bool> entry_number_taken(db::Connection& conn, std::string_view number) {
    auto r = conn.query_row("SELECT EXISTS (SELECT 1 FROM journal_entries WHERE entry_number = ?1)",
                            [](db::Stmt& st) { return st.get_int64(0) != 0; }, number);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

Result<std::string> draw_free_entry_number(db::Connection& conn, std::string_view prefix) {
    constexpr int kMaxDraws = 32;
    for (int i = 0; i < kMaxDraws; ++i) {
        std::string number = new_entry_number(prefix);
        auto taken = entry_number_taken(conn, number);
        if (!taken) return fail(taken.error());
        if (!*taken) return number;
    }
    return fail(AppError::database("No free entry number could be drawn for the prefix " + std::string(prefix)));
}

}  // namespace qv::ledger
