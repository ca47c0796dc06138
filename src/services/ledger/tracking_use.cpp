#include "services/ledger/tracking_use.hpp"

#include <string>

#include "db/connection.hpp"

namespace qv::ledger {

namespace {
constexpr int kForeignKeyFailure = 787;  // SQLITE_CONSTRAINT_FOREIGNKEY
}

Status delete_tracking_row(db::Connection& c, std::string_view delete_sql, std::int64_t id,
                           std::string_view in_use_message) {
    auto del = c.execute(delete_sql, id);
    if (del) return {};
    if (del.error().code == kForeignKeyFailure) return fail(AppError::validation(std::string(in_use_message)));
    return fail(AppError::from_sqlite(del.error()));
}

}  // namespace qv::ledger
