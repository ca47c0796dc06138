#include "repositories/settings/series_numbers.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "db/run_lookups.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/like_pattern.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/number_series.hpp"

namespace qv::repo {

namespace {

// The texts of one series' three statements: table and column are the
// program's own names.
struct SeriesSql {
    std::string latest;  // ?1 the prefix pattern: the latest number ending in a digit
    std::string top;     // ?1 the stem pattern, ?2 where the digits start: the largest value of the stem
    std::string taken;   // ?1 a number: whether a row has it
    // ?1 the prefix pattern, ?2 the stem pattern, ?3 where its digits start,
    // ?4 a row id: that row's number, whether it ends in a digit under the
    // prefix, its value in the stem (grown_series_state).
    std::string grown;
};

// "SELECT {what} FROM (...)" over every column of the series as one column
// `n`, the columns joined by UNION ALL.
std::string each_column(const NumberSeries& s, const std::string& what) {
    std::string out;
    const auto add = [&](std::string_view table, std::string_view column) {
        if (!out.empty()) out += " UNION ALL ";
        out += "SELECT " + std::string(column) + " AS n FROM " + std::string(table);
    };
    add(s.table, s.column);
    for (const auto& a : s.also) add(a.table, a.column);
    return "SELECT " + what + " FROM (" + out + ")";
}

SeriesSql series_sql(const NumberSeries& s) {
    const std::string t(s.table);
    // A retired number ("SO-1004-CANCELLED2") is read as the number it had
    // ("SO-1004"): it starts no series of its own, and its value stays taken
    // for the next blank number (its own text is freed for an import).
    const std::string c = s.retired_mark.empty()
                              ? std::string(s.column)
                              : "(CASE WHEN INSTR(UPPER(" + std::string(s.column) + "), '" + std::string(s.retired_mark) +
                                    "') > 0 THEN SUBSTR(" + std::string(s.column) + ", 1, INSTR(UPPER(" +
                                    std::string(s.column) + "), '" + std::string(s.retired_mark) + "') - 1) ELSE " +
                                    std::string(s.column) + " END)";
    SeriesSql q;
    q.latest = "SELECT " + c + " FROM " + t + " WHERE " + c + " LIKE ?1 ESCAPE '\\' AND " + c + " GLOB '*[0-9]'";
    q.latest += " ORDER BY id DESC LIMIT 1";
    // The tests stand in the result, not in WHERE: a LIKE of a bound pattern
    // there has SQLite prepare the statement again at every new binding.
    const std::string n(s.column);
    q.grown = "SELECT " + n + ", " + n + " LIKE ?1 ESCAPE '\\' AND " + n + " GLOB '*[0-9]', CASE WHEN " + n +
              " LIKE ?2 ESCAPE '\\' AND LENGTH(" + n + ") >= ?3 AND SUBSTR(" + n + ", ?3) NOT GLOB '*[^0-9]*' THEN " +
              "CAST(SUBSTR(" + n + ", ?3) AS INTEGER) END FROM " + t + " WHERE id = ?4";
    if (s.also.empty()) {
        q.top = "SELECT MAX(CAST(SUBSTR(" + c + ", ?2) AS INTEGER)) FROM " + t + " WHERE " + c +
                " LIKE ?1 ESCAPE '\\' AND LENGTH(" + c + ") >= ?2 AND SUBSTR(" + c + ", ?2) NOT GLOB '*[^0-9]*'";
        q.taken = "SELECT EXISTS(SELECT 1 FROM " + t + " WHERE " + c + " = ?1)";
        return q;
    }
    q.top = each_column(s, "MAX(CAST(SUBSTR(n, ?2) AS INTEGER))") +
            " WHERE n LIKE ?1 ESCAPE '\\' AND LENGTH(n) >= ?2 AND SUBSTR(n, ?2) NOT GLOB '*[^0-9]*'";
    q.taken = "SELECT EXISTS(" + each_column(s, "1") + " WHERE n = ?1)";
    return q;
}

// What the series' numbers say: the latest number ending in a digit (by
// id), and, when it opens a stem of the series, the largest value of that
// stem (none: no such number).
struct SeriesState {
    std::optional<std::string> latest;
    bool top_read = false;
    std::optional<std::int64_t> top;
};

// The stem of a latest number as the series writes it, or none when it
// starts no stem of the series.
std::optional<std::string> series_stem(const NumberSeries& series, const std::optional<std::string>& latest,
                                       std::optional<util::SeriesNumber>* split = nullptr) {
    if (!latest) return std::nullopt;
    auto last = util::split_series_number(*latest);
    if (!last || last->stem.size() < series.prefix.size()) return std::nullopt;
    if (split) *split = last;
    return std::string(series.prefix) + last->stem.substr(series.prefix.size());
}

Result<std::optional<std::int64_t>> read_series_top(db::Connection& conn, const SeriesSql& sql,
                                                    const std::string& stem) {
    const auto digits_at = static_cast<std::int64_t>(stem.size() + 1);
    return rows::mapped(conn.query_row(
        sql.top, [](const db::Stmt& st) { return rows::read_opt_integer(st, 0); },
        rows::literal_like_pattern(stem, false), digits_at));
}

// Both read from every row.
Result<SeriesState> read_series_state(db::Connection& conn, const NumberSeries& series, const SeriesSql& sql) {
    SeriesState out;
    auto latest = rows::mapped(conn.query_optional(
        sql.latest, [](const db::Stmt& st) { return rows::read_text(st, 0); },
        rows::literal_like_pattern(series.prefix, false)));
    if (!latest) return fail(latest.error());
    out.latest = std::move(*latest);
    if (auto stem = series_stem(series, out.latest)) {
        auto top = read_series_top(conn, sql, *stem);
        if (!top) return fail(top.error());
        out.top_read = true;
        out.top = *top;
    }
    return out;
}

std::string ascii_lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The state a bulk run remembered, brought over the rows it added since
// (each read by its id, with the same tests as the whole read); none when
// a row it adds opens another stem (then every row is read again).
Result<std::optional<SeriesState>> grown_series_state(db::Connection& conn, const NumberSeries& series,
                                                      const SeriesSql& sql, db::RunLookupGrowth& grown) {
    using Out = std::optional<SeriesState>;
    SeriesState state{grown.answer.text, grown.answer.flag, grown.answer.number};
    std::vector<std::int64_t> rows = std::move(grown.since);
    grown.since.clear();
    if (rows.empty()) return Out(std::move(state));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const auto before = series_stem(series, state.latest);
    // One statement a row (sql.grown): its number, whether it ends in a digit
    // under the prefix, and its value in the stem the state had before (the
    // only stem whose values are used: a row opening another stem has every
    // row read again below).
    const std::string prefix_pattern = rows::literal_like_pattern(series.prefix, false);
    // No stem before: the values are not used; an empty stem's pattern and
    // position stand in.
    const std::string stem_pattern = rows::literal_like_pattern(before.value_or(std::string()), false);
    const auto digits_at = static_cast<std::int64_t>(before.value_or(std::string()).size() + 1);
    std::optional<std::int64_t> top = state.top;
    for (const auto id : rows) {
        auto row = rows::mapped(conn.query_optional(
            sql.grown,
            [](const db::Stmt& st) {
                // A CAST to INTEGER: an integer or NULL.
                return std::tuple(st.get_text(0), st.get_int64(1),
                                  st.is_null(2) ? std::optional<std::int64_t>() : std::optional(st.get_int64(2)));
            },
            prefix_pattern, stem_pattern, digits_at, id));
        if (!row) return fail(row.error());
        if (!*row) continue;
        const auto& [number, ends_in_digit, value] = **row;
        if (ends_in_digit != 0) state.latest = number;
        if (value && (!top || *value > *top)) top = *value;
    }
    const auto after = series_stem(series, state.latest);
    if (after && (!before || !state.top_read || ascii_lowered(*before) != ascii_lowered(*after))) return Out{};
    // The stems agree but for ASCII case, which neither LIKE nor the values see.
    if (after) state.top = top;
    grown.through = std::max(grown.through, rows.back());
    grown.answer = db::RunLookupAnswer{state.top, state.latest, state.top_read};
    return Out(std::move(state));
}

// The question's tag for the run memo.
constexpr char kSeriesQuestion = 0;

// The series' state: in a bulk run, what the run read before and the rows
// it added since (a run that numbers thousands of documents reads the
// series whole once, not once a document); else read whole.
Result<SeriesState> series_state(db::Connection& conn, const NumberSeries& series, const SeriesSql& sql) {
    db::RunLookups* memo = db::run_lookups(conn);
    // The memo follows the rows of the series' own table only: a series that
    // also counts another table's numbers, or that skips renamed ones, is
    // read whole.
    if (!memo || !series.also.empty() || !series.retired_mark.empty()) return read_series_state(conn, series, sql);
    const std::string key = std::string(series.table) + "." + std::string(series.column) + "." + std::string(series.prefix);
    if (db::RunLookupGrowth* grown = memo->find_grown(&kSeriesQuestion, key)) {
        auto state = grown_series_state(conn, series, sql, *grown);
        if (!state) return fail(state.error());
        if (*state) return std::move(**state);
    }
    auto through = rows::mapped(conn.query_row("SELECT COALESCE(MAX(id), 0) FROM " + std::string(series.table),
                                               [](const db::Stmt& st) { return rows::read_integer(st, 0); }));
    if (!through) return fail(through.error());
    auto state = read_series_state(conn, series, sql);
    if (!state) return fail(state.error());
    memo->remember_grown(&kSeriesQuestion, key, series.table,
                         db::RunLookupGrowth{db::RunLookupAnswer{state->top, state->latest, state->top_read}, *through,
                                             {}});
    return state;
}

// The next number of `series`, whose statements are `sql`.
Result<std::string> next_number(db::Connection& conn, const NumberSeries& series, const SeriesSql& sql) {
    auto state = series_state(conn, series, sql);
    if (!state) return fail(state.error());
    std::optional<util::SeriesNumber> last;
    const auto stem_of = series_stem(series, state->latest, &last);
    if (!stem_of) return util::series_number(series.prefix, series.first, series.width);
    // The stem as the series writes it: the prefix as given, then the rest as stored.
    const std::string& stem = *stem_of;
    std::uint64_t next = last->value + 1;
    const auto& top = state->top;
    if (top && *top >= 0 && static_cast<std::uint64_t>(*top) >= next) next = static_cast<std::uint64_t>(*top) + 1;
    // A number written in another case or width may hold the next one: the
    // first free one is offered.
    for (;;) {
        std::string candidate = util::series_number(stem, next, last->width);
        auto taken = rows::mapped(
            conn.query_row(sql.taken, [](const db::Stmt& st) { return rows::read_integer(st, 0); }, candidate));
        if (!taken) return fail(taken.error());
        if (*taken == 0) return candidate;
        ++next;
    }
}

}  // namespace

Result<std::string> next_series_number(db::Connection& conn, const NumberSeries& series) {
    return next_number(conn, series, series_sql(series));
}

const NumberSeries& document_series(DocumentSeries kind) {
    static constexpr SeriesColumn kPaymentCredits[] = {{"customer_credits", "credit_number"}};
    static const NumberSeries kPurchaseOrder{"purchase_orders", "po_number", "PO-"};
    static const NumberSeries kBill{"bills", "bill_number", "BILL-"};
    static const NumberSeries kVendor{"vendors", "vendor_number", "V-"};
    static const NumberSeries kBillPayment{"vendor_payments", "payment_number", "BP-", 0, 1000};
    static const NumberSeries kSalesReceipt{"sales_receipts", "receipt_number", "SR-", 0, 1000};
    static const NumberSeries kReceivedPayment{"received_payments", "receipt_number", "PMT-", 0, 1000, kPaymentCredits};
    static const NumberSeries kDeposit{"deposits", "deposit_number", "DEP-", 0, 1000};
    static const NumberSeries kSalesOrder{"sales_orders", "order_number", "SO-", 4, 1001, {}, "-CANCELLED"};
    static const NumberSeries kCreditMemo{"customer_credits", "credit_number", "CC-", 0, 1001};
    static const NumberSeries kVendorCredit{"vendor_credits", "credit_number", "VC-", 0, 1001};
    static const NumberSeries kVendorPrepayment{"vendor_credits", "credit_number", "PRE-", 0, 1001};
    switch (kind) {
        case DocumentSeries::PurchaseOrder: return kPurchaseOrder;
        case DocumentSeries::Bill: return kBill;
        case DocumentSeries::Vendor: return kVendor;
        case DocumentSeries::BillPayment: return kBillPayment;
        case DocumentSeries::SalesReceipt: return kSalesReceipt;
        case DocumentSeries::ReceivedPayment: return kReceivedPayment;
        case DocumentSeries::Deposit: return kDeposit;
        case DocumentSeries::SalesOrder: return kSalesOrder;
        case DocumentSeries::CreditMemo: return kCreditMemo;
        case DocumentSeries::VendorCredit: return kVendorCredit;
        case DocumentSeries::VendorPrepayment: return kVendorPrepayment;
    }
    return kPurchaseOrder;
}

Result<std::string> next_series_number(db::Connection& conn, DocumentSeries kind) {
    // Each kind's statement texts, made once (a run numbers thousands of documents).
    static const auto texts = [] {
        std::vector<SeriesSql> out;
        for (const DocumentSeries k : kEveryDocumentSeries) out.push_back(series_sql(document_series(k)));
        return out;
    }();
    const auto at = static_cast<std::size_t>(
        std::find(std::begin(kEveryDocumentSeries), std::end(kEveryDocumentSeries), kind) -
        std::begin(kEveryDocumentSeries));
    if (at >= texts.size()) return next_series_number(conn, document_series(kind));
    return next_number(conn, document_series(kind), texts[at]);
}

}  // namespace qv::repo
