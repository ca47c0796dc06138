#include "repositories/purchases/vendor_rows.hpp"

#include <string>
#include <utility>

#include "repositories/ledger/home_amount_sql.hpp"
#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "db/vendor_balance_totals.hpp"
#include "repositories/settings/series_numbers.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/text.hpp"

namespace qv::repo {

namespace {

enum VendorCol : std::size_t {
    kVendorColId, kVendorColNumber, kVendorColCompany, kVendorColContact, kVendorColEmail, kVendorColPhone,
    kVendorColWebsite, kVendorColAddr1, kVendorColAddr2, kVendorColCity, kVendorColState, kVendorColPostal,
    kVendorColCountry, kVendorColTaxId, kVendorCol1099, kVendorColTaxIdType, kVendorColExpense, kVendorColTerms,
    kVendorColDiscPct, kVendorColDiscDays, kVendorColNotes, kVendorColW9, kVendorColW9Date, kVendorColActive,
    kVendorColCreated, kVendorColUpdated,
};
constexpr std::string_view kVendorColNames[] = {
    "id", "vendor_number", "company_name", "contact_name", "email", "phone", "website", "address_line1",
    "address_line2", "city", "state", "postal_code", "country", "tax_id", "is_1099_eligible", "tax_id_type",
    "default_expense_account_id", "payment_terms", "discount_percent", "discount_days", "notes", "w9_received",
    "w9_received_date", "is_active", "created_at", "updated_at",
};

constexpr std::string_view kVendorInsertSql =
    "INSERT INTO vendors (vendor_number, company_name, contact_name, email, phone, website, address_line1, "
    "address_line2, city, state, postal_code, country, tax_id, is_1099_eligible, tax_id_type, "
    "default_expense_account_id, payment_terms, notes, w9_received, w9_received_date, is_active, "
    "discount_percent, discount_days) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
    "?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23)";

constexpr std::string_view kVendorUpdateSql =
    "UPDATE vendors SET company_name = ?1, contact_name = ?2, email = ?3, phone = ?4, website = ?5, "
    "address_line1 = ?6, address_line2 = ?7, city = ?8, state = ?9, postal_code = ?10, country = ?11, "
    "tax_id = ?12, is_1099_eligible = ?13, tax_id_type = ?14, default_expense_account_id = ?15, "
    "payment_terms = ?16, notes = ?17, w9_received = ?18, w9_received_date = ?19, is_active = ?20, "
    "discount_percent = ?21, discount_days = ?22, updated_at = datetime('now') WHERE id = ?23";

// A vendor `v`'s open credits: what is left of each that is not void.
#define QV_VENDOR_OPEN_CREDITS_SQL                                                                           \
    "(SELECT COALESCE(SUM(vc.amount - vc.applied_amount - COALESCE(vc.refunded_amount, 0)), 0) FROM "        \
    "vendor_credits vc WHERE vc.vendor_id = v.id AND vc.status != 'void')"

// The vendor list's columns over vendors `v` (the table, or a page of it)
// and each one's bills `b` joined after: the plain reading of a vendor's
// balance, the one the kept reading below must equal to the cent.
#define QV_VENDOR_LIST_COLUMNS                                                                                    \
    "SELECT v.id, v.vendor_number, v.company_name, v.contact_name, v.email, v.phone, v.is_active, "              \
    "ROUND(COALESCE(SUM(" QV_BILL_HOME_OPEN_SQL("b") "), 0) - " QV_VENDOR_OPEN_CREDITS_SQL ", 2) as balance_due FROM "
#define QV_VENDOR_LIST_BILLS " LEFT JOIN bills b ON b.vendor_id = v.id AND b.status != 'void'"
constexpr std::string_view kVendorListHead = QV_VENDOR_LIST_COLUMNS "vendors v" QV_VENDOR_LIST_BILLS;

// The same balance of vendor `v` from its kept sums (db/vendor_balance_totals.hpp):
// its home bills' whole cents by status (every status but void; a bill
// without one is left out, as the join above leaves it), its bills in
// another currency read one by one, less its open credits. A vendor with a
// bill whose cents do not stand for it exactly is read from its bills.
#define QV_VENDOR_KEPT_STATUSES " k.vendor_key = v.id AND k.status_key <> 0 AND k.status_key <> 'void'"
#define QV_VENDOR_KEPT_BALANCE_SQL                                                                                 \
    "ROUND(CASE WHEN EXISTS (SELECT 1 FROM qv_perf_vendbal_totals k WHERE" QV_VENDOR_KEPT_STATUSES                  \
    " AND k.odd_count > 0) THEN COALESCE((SELECT SUM(" QV_BILL_HOME_OPEN_SQL("b") ") FROM bills b WHERE "          \
    "b.vendor_id = v.id AND b.status != 'void'), 0) ELSE COALESCE((SELECT SUM(k.cents) FROM "                      \
    "qv_perf_vendbal_totals k WHERE" QV_VENDOR_KEPT_STATUSES "), 0) / 100.0 + COALESCE((SELECT SUM("               \
    QV_BILL_HOME_OPEN_SQL("b") ") FROM bills b INDEXED BY qv_perf_bills_vendor_foreign WHERE b.vendor_id = v.id "  \
    "AND b.exchange_rate > 0 AND b.exchange_rate <> 1 AND b.status != 'void'), 0) END - "                          \
    QV_VENDOR_OPEN_CREDITS_SQL ", 2)"
constexpr std::string_view kVendorKeptHead =
    "SELECT v.id, v.vendor_number, v.company_name, v.contact_name, v.email, v.phone, v.is_active, "
    QV_VENDOR_KEPT_BALANCE_SQL " as balance_due FROM vendors v WHERE 1=1";

// The vendors `filter` picks (search, active flag, id) on `q`.
void add_vendor_filter(rows::BuiltQuery& q, const models::VendorFilter& filter) {
    if (filter.search) {
        const std::string pattern = rows::contains_pattern(*filter.search);
        const int a = q.bind_next(pattern), b = q.bind_next(pattern), c = q.bind_next(pattern);
        q.append(" AND (v.company_name LIKE ?" + std::to_string(a) + " OR v.contact_name LIKE ?" +
                 std::to_string(b) + " OR v.email LIKE ?" + std::to_string(c) + ")");
    }
    if (filter.is_active) q.add(" AND v.is_active = ?", std::int64_t{*filter.is_active ? 1 : 0});
    if (filter.id) q.add(" AND v.id = ?", *filter.id);
}

// A blank tax id type is stored as "ein".
std::string stored_tax_id_type(const std::string& type) {
    return util::trim_blanks(type).empty() ? std::string("ein") : type;
}

}  // namespace

Result<models::Vendor> load_vendor(db::Connection& conn, std::int64_t id) {
    rows::ColumnLookup cols(kVendorColNames);
    auto read = [&](const db::Stmt& st) -> DbResult<models::Vendor> {
        cols.resolve(st);
        rows::RowReader r(st);
        models::Vendor v;
        v.id = r.integer(cols[kVendorColId]);
        v.vendor_number = r.opt_text(cols[kVendorColNumber]);
        v.company_name = r.text(cols[kVendorColCompany]);
        v.contact_name = r.opt_text(cols[kVendorColContact]);
        v.email = r.opt_text(cols[kVendorColEmail]);
        v.phone = r.opt_text(cols[kVendorColPhone]);
        v.website = r.opt_text(cols[kVendorColWebsite]);
        v.address_line1 = r.opt_text(cols[kVendorColAddr1]);
        v.address_line2 = r.opt_text(cols[kVendorColAddr2]);
        v.city = r.opt_text(cols[kVendorColCity]);
        v.state = r.opt_text(cols[kVendorColState]);
        v.postal_code = r.opt_text(cols[kVendorColPostal]);
        v.country = r.opt_text(cols[kVendorColCountry]);
        v.tax_id = r.opt_text(cols[kVendorColTaxId]);
        v.is_1099_eligible = r.opt_nonzero_flag(cols[kVendorCol1099]).value_or(false);
        v.tax_id_type = r.opt_text(cols[kVendorColTaxIdType]).value_or("ein");
        v.default_expense_account_id = r.opt_integer(cols[kVendorColExpense]);
        v.payment_terms = r.opt_int32(cols[kVendorColTerms]);
        v.discount_percent = r.opt_real(cols[kVendorColDiscPct]);
        v.discount_days = r.opt_int32(cols[kVendorColDiscDays]);
        v.notes = r.opt_text(cols[kVendorColNotes]);
        v.w9_received = r.opt_nonzero_flag(cols[kVendorColW9]).value_or(false);
        v.w9_received_date = r.opt_text(cols[kVendorColW9Date]);
        v.is_active = r.opt_nonzero_flag(cols[kVendorColActive]).value_or(false);
        v.created_at = r.opt_text(cols[kVendorColCreated]);
        v.updated_at = r.opt_text(cols[kVendorColUpdated]);
        return r.finish(std::move(v));
    };
    return rows::found_or(conn.query_optional("SELECT * FROM vendors WHERE id = ?1", rows::with_row_version(read), id),
                          "Vendor " + std::to_string(id) + " not found");
}

DbResult<models::VendorSummary> read_vendor_list_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::VendorSummary row;
    row.id = r.integer(0);
    row.vendor_number = r.opt_text(1);
    row.company_name = r.text(2);
    row.contact_name = r.opt_text(3);
    row.email = r.opt_text(4);
    row.phone = r.opt_text(5);
    row.is_active = r.int32_is_one(6);
    row.balance_due = r.real(7);
    return r.finish(std::move(row));
}

DbResult<models::SubcontractorSummaryRow> read_subcontractor_summary_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::SubcontractorSummaryRow row;
    row.vendor_id = r.integer(0);
    row.company_name = r.text(1);
    row.contact_name = r.opt_text(2);
    row.email = r.opt_text(3);
    row.phone = r.opt_text(4);
    row.tax_id_type = r.opt_text(5).value_or("ein");
    row.has_tax_id = r.int32_is_one(6);
    row.w9_received = r.int32_is_one(7);
    row.ytd_payments = r.real(8);
    row.total_bills = r.integer(9);
    row.unpaid_balance = r.real(10);
    row.amount_1099 = 0.0;
    return r.finish(std::move(row));
}

std::optional<std::int64_t> find_vendor_id_by_name(db::Connection& conn, std::string_view company_name) {
    auto r = conn.query_optional("SELECT id FROM vendors WHERE company_name = ?1 LIMIT 1",
                                 [](const db::Stmt& st) { return rows::read_integer(st, 0); }, company_name);
    if (!r || !*r) return std::nullopt;
    return **r;
}

Result<std::vector<models::VendorSummary>> list_vendor_summaries(db::Connection& conn,
                                                                 const models::VendorFilter& filter,
                                                                 VendorBalanceWay way) {
    const bool paged = filter.page || filter.per_page;
    if (way == VendorBalanceWay::Kept && db::vendor_balance_totals_ready(conn)) {
        // Each vendor's balance from its own few kept rows, so a page reads
        // its vendors alone, however many bills any of them has.
        rows::BuiltQuery q(kVendorKeptHead);
        add_vendor_filter(q, filter);
        q.append(" ORDER BY v.company_name, v.id");
        if (paged) q.append(rows::pagination_clause(filter.page, filter.per_page));
        return rows::mapped(q.query_all(conn, read_vendor_list_row));
    }
    // A page is cut from the vendors in name order (the name index's walk)
    // before their bills are summed, so it sums its own vendors' bills
    // alone; the whole list sums every vendor's.
    rows::BuiltQuery q(paged ? QV_VENDOR_LIST_COLUMNS "(SELECT * FROM vendors v WHERE 1=1" : kVendorListHead);
    if (!paged) q.append(" WHERE 1=1");
    add_vendor_filter(q, filter);
    if (paged)
        q.append(" ORDER BY v.company_name, v.id" + rows::pagination_clause(filter.page, filter.per_page) +
                 ") v" QV_VENDOR_LIST_BILLS);
    q.append(" GROUP BY v.id ORDER BY v.company_name, v.id");
    return rows::mapped(q.query_all(conn, read_vendor_list_row));
}

Result<std::vector<models::VendorSummary>> list_1099_vendor_summaries(db::Connection& conn, VendorBalanceWay way) {
    if (way == VendorBalanceWay::Kept && db::vendor_balance_totals_ready(conn))
        return rows::mapped(conn.query_all(std::string(kVendorKeptHead) +
                                               " AND v.is_1099_eligible = 1 ORDER BY v.company_name, v.id",
                                           read_vendor_list_row));
    std::string sql(kVendorListHead);
    sql += " WHERE v.is_1099_eligible = 1 GROUP BY v.id ORDER BY v.company_name, v.id";
    return rows::mapped(conn.query_all(sql, read_vendor_list_row));
}

Result<std::vector<models::SubcontractorSummaryRow>> list_subcontractor_rows(db::Connection& conn) {
    return rows::mapped(conn.query_all(
        "SELECT v.id, v.company_name, v.contact_name, v.email, v.phone, v.tax_id_type, "
        "CASE WHEN v.tax_id IS NOT NULL AND v.tax_id != '' THEN 1 ELSE 0 END as has_tax_id, "
        "COALESCE(v.w9_received, 0) as w9_received, 0 as ytd_payments, COUNT(b.id) as total_bills, "
        "COALESCE(SUM(" QV_BILL_HOME_OPEN_SQL("b") "), 0) as unpaid_balance FROM vendors v "
        "LEFT JOIN bills b ON b.vendor_id = v.id AND b.status != 'void' "
        "WHERE v.is_1099_eligible = 1 AND v.is_active = 1 GROUP BY v.id ORDER BY v.id",
        read_subcontractor_summary_row));
}

Result<std::string> compute_next_vendor_number(db::Connection& conn) {
    return next_series_number(conn, DocumentSeries::Vendor);
}

Result<std::int64_t> insert_vendor(db::Connection& conn, const models::Vendor& v) {
    std::string number;
    if (v.vendor_number && !v.vendor_number->empty()) {
        number = *v.vendor_number;
    } else {
        auto next = compute_next_vendor_number(conn);
        if (!next) return fail(next.error());
        number = std::move(*next);
    }
    auto st = conn.prepare(kVendorInsertSql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(number, v.company_name, v.contact_name, v.email, v.phone, v.website, v.address_line1,
                              v.address_line2, v.city, v.state, v.postal_code, v.country, v.tax_id,
                              v.is_1099_eligible, stored_tax_id_type(v.tax_id_type), v.default_expense_account_id,
                              v.payment_terms, v.notes, v.w9_received, v.w9_received_date, v.is_active,
                              v.discount_percent, v.discount_days);
        !b)
        return fail(AppError::from_sqlite(b.error()));
    if (auto run = st->run(); !run) return fail(AppError::from_sqlite(run.error()));
    return conn.last_insert_rowid();
}

Status update_vendor_row(db::Connection& conn, const models::Vendor& v) {
    if (!v.id) return fail(AppError::validation("Vendor ID required"));
    return rows::written(conn.execute(kVendorUpdateSql, v.company_name, v.contact_name, v.email, v.phone, v.website,
                                      v.address_line1, v.address_line2, v.city, v.state, v.postal_code, v.country,
                                      v.tax_id, v.is_1099_eligible, stored_tax_id_type(v.tax_id_type),
                                      v.default_expense_account_id, v.payment_terms, v.notes, v.w9_received,
                                      v.w9_received_date, v.is_active, v.discount_percent, v.discount_days, *v.id));
}

Status delete_vendor_row(db::Connection& conn, std::int64_t vendor_id) {
    return db::delete_row(conn, "vendors", vendor_id, "Vendor");
}

}  // namespace qv::repo
