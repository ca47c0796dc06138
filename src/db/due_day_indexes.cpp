#include "db/due_day_indexes.hpp"

#include <array>
#include <cstdio>
#include <utility>

#include "db/connection.hpp"
#include "util/dates.hpp"

namespace qv::db {

namespace {

struct DueDayIndex {
    std::string_view name;
    // The columns, "{key}" standing for the key of the day.
    std::string_view columns;
};

// Each led by the key (after the customer, in the customer index), then the
// order's columns and the id, as ties go on the pages, then the standing
// (which of the invoices keyed overdue keeps which standing). The customer
// index keeps its earlier columns after the key, so that the reads of a
// customer's invoices by its id find them as before.
constexpr std::array<DueDayIndex, 5> kIndexes = {{
    {kKeyedDatedIndex, "{key}, invoice_date, id, standing, due_date, balance_due"},
    {kKeyedRuleIndex,
     "{key}, id, standing, due_date, balance_due, late_fee_amount, late_fee_applied_at, total, amount_paid, viewed_at"},
    {kKeyedCustomerIndex,
     "customer_id, {key}, standing, balance_due, exchange_rate, total, late_fee_amount, due_date, invoice_date"},
    {kKeyedBalanceIndex, "{key}, balance_due, id, standing, due_date"},
    // (The id follows the due day, as ties go on the pages; then what the
    // key and a kept mark's lapse read, so that a walk reads no row it
    // passes over.)
    {kKeyedDueIndex, "{key}, due_date, id, standing, balance_due, late_fee_applied_at"},
}};

// The key before the day, and after it.
std::string key_head(std::string_view col) {
    const std::string c(col);
    return "(CASE WHEN " + c + "standing = 'overdue' OR (" + c + "standing IN ('sent', 'viewed', 'partial') AND " + c +
           "balance_due > 0.005 AND " + c + "due_date < '";
}
std::string key_tail(std::string_view col) { return "') THEN 'overdue' ELSE " + std::string(col) + "standing END)"; }

bool is_civil_day(std::string_view text) {
    const auto d = dates::parse_civil_date(text);
    return d && dates::format_civil_date(*d) == text;
}

// `today` is a checked civil date: the only text of the statement not fixed here.
std::string create_sql(const DueDayIndex& index, std::string_view today) {
    std::string columns(index.columns);
    columns.replace(columns.find("{key}"), 5, day_key_sql("", today));
    return "CREATE INDEX IF NOT EXISTS " + std::string(index.name) + " ON invoices(" + columns + ")";
}

const DueDayIndex* index_named(std::string_view name) {
    for (const DueDayIndex& index : kIndexes)
        if (index.name == name) return &index;
    return nullptr;
}

// The day of an index's statement as sqlite_schema keeps it; none when it
// holds no such key (the whole index an earlier build made).
std::optional<std::string> day_of(std::string_view sql) {
    const std::string head = key_head("");
    const auto at = sql.find(head);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = sql.substr(at + head.size());
    const std::string tail = key_tail("");
    if (rest.size() < 10 + tail.size() || rest.substr(10, tail.size()) != tail || !is_civil_day(rest.substr(0, 10)))
        return std::nullopt;
    return std::string(rest.substr(0, 10));
}

// The statement sqlite_schema keeps for the invoice index `name` (none when
// it is missing).
auto index_statement(Connection& conn, std::string_view name) {
    return conn.query_optional(
        "SELECT sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'invoices' AND name = ?1",
        [](Stmt& st) { return st.get_text(0); }, name);
}

// Whether the index is there as this build makes it for `today`: keyed by
// that day and with these columns (one an earlier build made for the day
// with others is made again). A schema that can't be read says no.
// Remembered while the schema stays as it was, keyed by the index's columns.
bool made_as_for(Connection& conn, const DueDayIndex& index, std::string_view today) {
    if (auto known = conn.schema_text_answer(&index.columns)) return *known == today;
    auto sql = index_statement(conn, index.name);
    if (!sql) return false;
    const std::optional<std::string> day = *sql ? day_of(**sql) : std::nullopt;
    // The schema keeps the statement without its IF NOT EXISTS.
    std::string made = day ? create_sql(index, *day) : std::string();
    if (day) made.erase(made.find("IF NOT EXISTS "), 14);
    const bool ours = day && **sql == made;
    conn.remember_schema_text_answer(&index.columns, ours ? *day : "");
    return ours && *day == today;
}

}  // namespace

std::string day_key_sql(std::string_view col, std::string_view day) {
    return key_head(col) + std::string(day) + key_tail(col);
}

std::optional<std::string> due_day_index_day(Connection& conn, std::string_view name) {
    const DueDayIndex* index = index_named(name);
    if (!index) return std::nullopt;
    // Asked by every page that may walk it: remembered while the schema stays
    // as it was (a read of the schema's every row costs about as much as
    // the page's own walk). Keyed by the index's entry.
    if (auto known = conn.schema_text_answer(index))
        return known->empty() ? std::nullopt : std::optional<std::string>(*known);
    auto sql = index_statement(conn, index->name);
    if (!sql) return std::nullopt;
    std::optional<std::string> day = *sql ? day_of(**sql) : std::nullopt;
    conn.remember_schema_text_answer(index, day.value_or(""));
    return day;
}

// The key of the answer for all of them (an address of its own: the array's
// is its first entry's, that index's own key).
constexpr char kAllIndexesAnswer = 0;

std::optional<std::string> DueDayIndexDays::of(std::string_view name) const {
    for (std::size_t k = 0; k < kIndexes.size(); ++k)
        if (kIndexes[k].name == name) return days[k];
    return std::nullopt;
}

DueDayIndexDays due_day_index_days(Connection& conn) {
    DueDayIndexDays out;
    // Remembered as their days in order, each ten characters or none, after a comma.
    if (auto known = conn.schema_text_answer(&kAllIndexesAnswer)) {
        std::size_t at = 0;
        for (auto& day : out.days) {
            const std::size_t comma = known->find(',', at);
            const std::size_t end = comma == std::string::npos ? known->size() : comma;
            if (end > at) day = known->substr(at, end - at);
            at = end + 1;
        }
        return out;
    }
    std::string text;
    for (std::size_t k = 0; k < kIndexes.size(); ++k) {
        out.days[k] = due_day_index_day(conn, kIndexes[k].name);
        text += (k ? "," : "") + out.days[k].value_or("");
    }
    conn.remember_schema_text_answer(&kAllIndexesAnswer, text);
    return out;
}

std::optional<std::string> due_day_indexes_day(Connection& conn) {
    const DueDayIndexDays all = due_day_index_days(conn);
    for (const auto& day : all.days)
        if (!day || day != all.days[0]) return std::nullopt;
    return all.days[0];
}

Result<int> refresh_next_due_day_index(Connection& conn, std::string_view today) {
    if (!is_civil_day(today)) return fail(AppError::validation("Not a date: " + std::string(today)));
    return with_transaction(conn, [&]() -> Result<int> {
        int left = 0;
        bool made = false;
        for (const DueDayIndex& index : kIndexes) {
            if (made_as_for(conn, index, today)) continue;
            if (made) {
                ++left;
                continue;
            }
            if (auto d = conn.exec_batch("DROP INDEX IF EXISTS " + std::string(index.name)); !d)
                return fail(AppError::from_sqlite(d.error()));
            if (auto c = conn.exec_batch(create_sql(index, today)); !c) return fail(AppError::from_sqlite(c.error()));
            made = true;
        }
        return left;
    });
}

bool refresh_due_day_indexes(Connection& conn, std::string_view today) {
    for (;;) {
        auto left = refresh_next_due_day_index(conn, today);
        if (!left) {
            std::fprintf(stderr, "Due-day index not made for %.*s: %s\n", static_cast<int>(today.size()),
                         today.data(), left.error().message().c_str());
            return false;
        }
        if (*left == 0) return true;
    }
}

std::span<const std::string_view> due_day_index_names() {
    static const std::array<std::string_view, kIndexes.size()> names = [] {
        std::array<std::string_view, kIndexes.size()> n{};
        for (std::size_t k = 0; k < kIndexes.size(); ++k) n[k] = kIndexes[k].name;
        return n;
    }();
    return names;
}

void create_missing_due_day_indexes(Connection& conn, std::string_view today) {
    if (!is_civil_day(today)) return;
    for (const DueDayIndex& index : kIndexes)
        if (auto r = conn.exec_batch(create_sql(index, today)); !r)
            std::fprintf(stderr, "Speed index not created (%.*s): %s\n", static_cast<int>(index.name.size()),
                         index.name.data(), r.error().message.c_str());
}

}  // namespace qv::db
