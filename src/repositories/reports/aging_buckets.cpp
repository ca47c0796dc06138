/*
 * Sorts due dates into aging buckets and decides which amounts count as open. The as-of date is
 * turned into a day number once, so a due date in the stored form costs one subtraction; other
 * values go through a prepared SELECT. Both ways must keep the same limits, or equal due dates
 * would land in different buckets depending on how they are written.
 */
#include <string>

#include "db/connection.hpp"
#include "repositories/reports/aging_items.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

// The SQL form's buckets, for any value of a due date (?2).
constexpr std::string_view kBucketSql =
    "SELECT CASE WHEN julianday(?1) - julianday(?2) <= 0 THEN 0 WHEN julianday(?1) - julianday(?2) <= 30 THEN 1 "
    "WHEN julianday(?1) - julianday(?2) <= 60 THEN 2 WHEN julianday(?1) - julianday(?2) <= 90 THEN 3 "
    "WHEN julianday(?1) - julianday(?2) > 90 THEN 4 END";

std::optional<std::int64_t> stored_day(std::string_view text) {
    const auto d = dates::parse_civil_date(text);
    if (!d) return std::nullopt;
    return dates::days_since_epoch(*d);
}

// Upper limits are inclusive: 30 days gives 1, 31 gives 2, 90 gives 3 and 91 gives 4. A due date
// after the as-of date gives a negative count and bucket 0.
std::int32_t bucket_of_days(std::int64_t days) {
    if (days <= 0) return 0;
    if (days <= 30) return 1;
    if (days <= 60) return 2;
    if (days <= 90) return 3;
    return 4;
}

}  // namespace

// Keeps a reference and a view, so the connection and the as-of text must outlive this object.
AgingBuckets::AgingBuckets(db::Connection& c, std::string_view as_of)
    : c_(c), as_of_(as_of), as_of_days_(stored_day(as_of)) {}

DbResult<std::int32_t> AgingBuckets::of_text(std::string_view due) {
    // Both dates must parse; an as-of date that doesn't sends every text due date to SQLite.
    if (as_of_days_)
        if (const auto d = stored_day(due)) return bucket_of_days(*as_of_days_ - *d);
    auto st = c_.prepare(kBucketSql);
    if (!st) return std::unexpected(st.error());
    if (auto b = st->bind_all_borrowed(as_of_, due); !b) return std::unexpected(b.error());
    return by_sqlite(*st);
}

DbResult<std::int32_t> AgingBuckets::of_column(const db::Stmt& st, int col) {
    switch (st.column_type(col)) {
        case db::ColumnType::Null:
            return -1;  // julianday(NULL) is NULL: no bucket
        case db::ColumnType::Text:
            return of_text(st.text_view(col));
        default: {
            // A number is a Julian day number to julianday; a blob its text.
            auto q = c_.prepare(kBucketSql);
            if (!q) return std::unexpected(q.error());
            if (auto b = q->bind_borrowed(1, as_of_); !b) return std::unexpected(b.error());
            auto b = st.column_type(col) == db::ColumnType::Blob ? q->bind(2, st.get_text(col))
                                                                 : q->bind(2, st.get_double(col));
            if (!b) return std::unexpected(b.error());
            return by_sqlite(*q);
        }
    }
}

// The CASE has no ELSE, so a date julianday can't read makes every comparison NULL and the result
// NULL, given as -1. That is a bucket, not an error: add_document still keeps the item. The value
// is taken before the reset, which ends the row.
DbResult<std::int32_t> AgingBuckets::by_sqlite(db::Stmt& q) {
    auto has = q.step();
    if (!has) return std::unexpected(has.error());
    const std::int32_t k = *has && !q.is_null(0) ? static_cast<std::int32_t>(q.get_int64(0)) : -1;
    q.reset();
    return k;
}

std::optional<double> aging_open_cents(std::optional<double> open) {
    if (!open) return std::nullopt;
    // Rounded before the test, so what passes is at least a cent: 0.004 becomes 0 and is dropped,
    // 0.006 becomes 0.01 and stays. The sign is kept, as add_credits passes negative amounts.
    const double cents = round_cents(*open);
    if (!aging_beyond_half_cent(cents)) return std::nullopt;
    return cents;
}

}  // namespace qv::repo
