#include "repositories/purchases/vendor_listed_name.hpp"

#include "db/connection.hpp"
#include "db/run_lookups.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {
// Inside a bulk run (db/run_lookups.hpp) each name is read once, again
// after its row changes.
constexpr char kVendorListedName = 0;
}  // namespace

DbResult<std::string> vendor_listed_name(db::Connection& conn, std::int64_t vendor_id) {
    db::RunLookups* memo = db::run_lookups(conn);
    if (memo)
        if (const auto* known = memo->find(&kVendorListedName, vendor_id); known && known->text) return *known->text;
    auto name = conn.query_optional("SELECT company_name FROM vendors WHERE id = ?1",
                                    [](const db::Stmt& st) { return rows::read_opt_text(st, 0); }, vendor_id);
    if (!name) return std::unexpected(name.error());
    std::string text = *name && **name ? ***name : std::string();
    if (memo) memo->remember(&kVendorListedName, vendor_id, {{}, text}, {{"vendors", vendor_id}});
    return text;
}

}  // namespace qv::repo
