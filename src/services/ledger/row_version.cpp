#include "services/ledger/row_version.hpp"

#include "db/connection.hpp"
#include "json/writer.hpp"
#include "services/ledger/program_tables.hpp"

namespace qv::ledger {

std::expected<void, RowVersionRefusal> check_row_version(db::Database& db, std::string_view table,
                                                         std::int64_t record_id,
                                                         std::optional<std::int64_t> expected_version) {
    if (!expected_version) return {};
    const RowVersionRefusal gone{"not_found", "That record no longer exists.", std::nullopt};
    if (!is_program_table(table)) return std::unexpected(gone);
    auto g = db::lock_connection(db);
    auto stored = g->query_optional("SELECT row_version FROM " + std::string(table) + " WHERE id = ?1",
                                    [](db::Stmt& st) { return st.get_int64(0); }, record_id);
    if (!stored || !*stored) return std::unexpected(gone);
    if (**stored == *expected_version) return {};
    std::string details;
    json::Writer w(details);
    w.begin_object();
    w.key("table");
    w.string(table);
    w.key("id");
    w.i64(record_id);
    w.key("row_version");
    w.i64(**stored);
    w.end_object();
    return std::unexpected(RowVersionRefusal{
        "stale",
        "This record changed while you were editing — someone else saved it first. Reload to see the latest "
        "before saving again.",
        std::move(details)});
}

}  // namespace qv::ledger
