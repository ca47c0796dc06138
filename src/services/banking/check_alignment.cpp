/*
 * Keeps the check printing offsets and the label switch in a single settings row. Saving validates
 * both offsets, rounds them, writes the row and returns what was stored; loading falls back to
 * defaults while no row exists.
 */
#include "services/banking/check_alignment.hpp"

#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "util/money.hpp"

namespace qv::banking {

namespace {

// An inch either way, with room for the binary form of 1.0 typed by hand.
constexpr double kMaxAlignmentInches = 1.0;
constexpr double kAlignmentSlack = 1e-9;

// The sign gives the direction, so -1.0 and 1.0 both pass while 1.01 is refused. NaN and
// infinities are refused as well.
Status check_alignment_offset_range(double inches, std::string_view side) {
    if (std::isfinite(inches) && std::fabs(inches) <= kMaxAlignmentInches + kAlignmentSlack) return {};
    return fail(AppError::validation(
        fmt::format("Move the printing {} by at most {:.2f} inch either way.", side, kMaxAlignmentInches)));
}

}  // namespace

Result<models::CheckAlignment> load_check_alignment(db::Database& db) {
    auto g = db::lock_connection(db);
    auto row = g->query_optional(
        "SELECT offset_right, offset_down, print_labels FROM check_print_settings WHERE id = 1", [](db::Stmt& st) {
            models::CheckAlignment a;
            a.offset_right = st.get_double(0);
            a.offset_down = st.get_double(1);
            a.print_labels = st.get_int64(2) != 0;
            return a;
        });
    if (!row) return fail(AppError::from_sqlite(row.error()));
    // No row means nothing has been saved yet, which is not an error.
    return row->value_or(models::CheckAlignment{});
}

Result<models::CheckAlignment> store_check_alignment(db::Database& db, const models::CheckAlignment& alignment) {
    // The range is tested on the values as given, before rounding, so 1.004 is refused. With both
    // offsets out of range only the first is reported.
    if (auto s = check_alignment_offset_range(alignment.offset_right, "right"); !s) return fail(s.error());
    if (auto s = check_alignment_offset_range(alignment.offset_down, "down"); !s) return fail(s.error());
    models::CheckAlignment stored = alignment;
    stored.offset_right = round_cents(alignment.offset_right);
    stored.offset_down = round_cents(alignment.offset_down);
    auto g = db::lock_connection(db);
    // The id is fixed at 1, so the first save inserts the row and later ones overwrite it.
    auto w = g->execute(
        "INSERT INTO check_print_settings (id, offset_right, offset_down, print_labels, updated_at) "
        "VALUES (1, ?1, ?2, ?3, datetime('now')) ON CONFLICT(id) DO UPDATE SET offset_right = ?1, "
        "offset_down = ?2, print_labels = ?3, updated_at = datetime('now')",
        stored.offset_right, stored.offset_down, static_cast<std::int64_t>(stored.print_labels ? 1 : 0));
    if (!w) return fail(AppError::from_sqlite(w.error()));
    return stored;
}

std::string check_alignment_json(const models::CheckAlignment& alignment) { return json::write(alignment); }

}  // namespace qv::banking
