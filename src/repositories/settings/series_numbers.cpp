#include "repositories/settings/series_numbers.hpp"

#include <optional>

#include "db/connection.hpp"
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
    const std::string t(s.table), c(s.column);
    SeriesSql q;
    q.latest = "SELECT " + c + " FROM " + t + " WHERE " + c + " LIKE ?1 ESCAPE '\\' AND " + c + " GLOB '*[0-9]'";
    if (!s.retired_mark.empty()) q.latest += " AND INSTR(UPPER(" + c + "), '" + std::string(s.retired_mark) + "') = 0";
    q.latest += " ORDER BY id DESC LIMIT 1";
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

}  // namespace

Result<std::string> next_series_number(db::Connection& conn, const NumberSeries& series) {
    const SeriesSql sql = series_sql(series);
    auto latest = rows::mapped(conn.query_optional(
        sql.latest, [](const db::Stmt& st) { return rows::read_text(st, 0); },
        rows::literal_like_pattern(series.prefix, false)));
    if (!latest) return fail(latest.error());
    std::optional<util::SeriesNumber> last;
    if (*latest) last = util::split_series_number(**latest);
    if (!last || last->stem.size() < series.prefix.size())
        return util::series_number(series.prefix, series.first, series.width);
    // The stem as the series writes it: the prefix as given, then the rest as stored.
    const std::string stem = std::string(series.prefix) + last->stem.substr(series.prefix.size());
    const auto digits_at = static_cast<std::int64_t>(stem.size() + 1);
    auto top = rows::mapped(conn.query_row(
        sql.top, [](const db::Stmt& st) { return rows::read_opt_integer(st, 0); },
        rows::literal_like_pattern(stem, false), digits_at));
    if (!top) return fail(top.error());
    std::uint64_t next = last->value + 1;
    if (*top && **top >= 0 && static_cast<std::uint64_t>(**top) >= next) next = static_cast<std::uint64_t>(**top) + 1;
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
    return next_series_number(conn, document_series(kind));
}

}  // namespace qv::repo
