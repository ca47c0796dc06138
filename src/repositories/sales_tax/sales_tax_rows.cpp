/*
 * Turns sales tax tables into model objects and builds the SQL for it: jurisdictions, filings,
 * collected tax, report totals, rates and filings coming due. Each query pairs a SELECT with a
 * reader that takes columns by position, so the two must be edited together. Stored words go
 * through small tables that serve both directions, from text to enumeration and back. Optional
 * filters are appended to a base query along with their values, in the order they are numbered. No
 * state is held between calls.
 */
#include "repositories/sales_tax/sales_tax_rows.hpp"

#include <array>
#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/text_case.hpp"

namespace qv::repo {

namespace {

using models::FilingFrequency;
using models::JurisdictionType;
using models::SalesTaxFilingStatus;

// In this table and the two below, the first entry doubles as the fallback for unknown text, so
// the order matters: with County first, an unreadable type would become a county.
constexpr std::array<std::pair<JurisdictionType, std::string_view>, 4> kTypes{{
    {JurisdictionType::State, "state"},
    {JurisdictionType::County, "county"},
    {JurisdictionType::City, "city"},
    {JurisdictionType::Special, "special"},
}};
constexpr std::array<std::pair<FilingFrequency, std::string_view>, 3> kFrequencies{{
    {FilingFrequency::Monthly, "monthly"},
    {FilingFrequency::Quarterly, "quarterly"},
    {FilingFrequency::Annual, "annual"},
}};
constexpr std::array<std::pair<SalesTaxFilingStatus, std::string_view>, 3> kStatuses{{
    {SalesTaxFilingStatus::Draft, "draft"},
    {SalesTaxFilingStatus::Filed, "filed"},
    {SalesTaxFilingStatus::Paid, "paid"},
}};

// The value whose word equals the lower-cased text; the table's first value
// otherwise.
template <class E, std::size_t N>
E parse_word(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view text) {
    // Only the input is lower-cased, so the words in the tables must be written in lower case or
    // they would never match.
    const std::string lowered = util::to_lower_utf8(text);
    for (const auto& [value, word] : table)
        if (lowered == word) return value;
    return table.front().first;
}

// The reverse lookup. The fallback is reached only by a value with no entry, so an enumerator
// added without a table line would be given the first word of the table.
template <class E, std::size_t N>
std::string_view word_of(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    for (const auto& [v, word] : table)
        if (v == value) return word;
    return table.front().second;
}

// The text ends with a comma because both jurisdiction queries append their own further columns.
// Positions 0 to 7 are therefore the same in both readers, and they differ from 8 on.
constexpr std::string_view kJurisdictionColumns =
    "SELECT id, name, jurisdiction_type, state_code, tax_rate, is_active, filing_frequency, next_filing_date, ";

DbResult<models::SalesTaxFiling> read_filing_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::SalesTaxFiling f;
    // Columns are fetched by position, so the calls need not follow the order of the SELECT; the
    // status sits at 10.
    f.status = parse_filing_status(r.text(10));
    f.id = r.integer(0);
    f.jurisdiction_id = r.integer(1);
    f.period_start = r.text(2);
    f.period_end = r.text(3);
    f.gross_sales = r.real(4);
    f.taxable_sales = r.real(5);
    f.exempt_sales = r.real(6);
    f.tax_collected = r.real(7);
    f.tax_due = r.real(8);
    f.adjustments = r.real(9);
    f.filed_at = r.opt_text(11);
    f.paid_at = r.opt_text(12);
    f.confirmation_number = r.opt_text(13);
    f.notes = r.opt_text(14);
    f.created_at = r.opt_text(15);
    f.jurisdiction_name = r.opt_text(16);
    return r.finish(std::move(f));
}

// The list SELECT leaves out exempt sales and adjustments and has the jurisdiction name at 2
// instead of 16, so the positions of the full filing reader do not apply here.
DbResult<models::SalesTaxFilingRow> read_filing_list_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::SalesTaxFilingRow f;
    f.status = parse_filing_status(r.text(9));
    f.id = r.integer(0);
    f.jurisdiction_id = r.integer(1);
    f.jurisdiction_name = r.text(2);
    f.period_start = r.text(3);
    f.period_end = r.text(4);
    f.gross_sales = r.real(5);
    f.taxable_sales = r.real(6);
    f.tax_collected = r.real(7);
    f.tax_due = r.real(8);
    f.filed_at = r.opt_text(10);
    f.paid_at = r.opt_text(11);
    return r.finish(std::move(f));
}

// The query uses inner joins, so an absent jurisdiction name or invoice number here means a NULL
// column in a row that exists.
DbResult<models::SalesTaxCollected> read_collected_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::SalesTaxCollected c;
    c.id = r.integer(0);
    c.invoice_id = r.integer(1);
    c.jurisdiction_id = r.integer(2);
    c.taxable_amount = r.real(3);
    c.tax_amount = r.real(4);
    c.invoice_date = r.text(5);
    c.collected_at = r.opt_text(6);
    c.jurisdiction_name = r.opt_text(7);
    c.invoice_number = r.opt_text(8);
    return r.finish(std::move(c));
}

DbResult<models::SalesTaxReportLine> read_report_line(const db::Stmt& st) {
    rows::RowReader r(st);
    models::SalesTaxReportLine l;
    l.jurisdiction_type = parse_jurisdiction_type(r.text(2));
    const double taxable = r.real(5);
    l.zero_rate = r.nonzero_flag(8);
    l.jurisdiction_id = r.integer(0);
    l.jurisdiction_name = r.text(1);
    l.state_code = r.opt_text(3);
    l.tax_rate = r.real(4);
    l.total_tax_collected = r.real(6);
    l.invoice_count = r.integer(7);
    l.receipt_count = r.integer(9);
    // The summed amount goes to one of the two fields and the other gets 0: a sum of 500 gives 0
    // taxable and 500 untaxed for a zero-rate jurisdiction, and 500 taxable and 0 untaxed for the
    // others.
    l.total_taxable_sales = l.zero_rate ? 0.0 : taxable;
    l.total_untaxed_sales = l.zero_rate ? taxable : 0.0;
    return r.finish(std::move(l));
}

DbResult<models::UpcomingSalesTaxFiling> read_upcoming_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::UpcomingSalesTaxFiling u;
    u.filing_frequency = parse_filing_frequency(r.text(2));
    u.jurisdiction_id = r.integer(0);
    u.jurisdiction_name = r.text(1);
    u.next_filing_date = r.text(3);
    // The SQL yields NULL here when the due date cannot be read as a date, and a required integer
    // then fails the row. Overdue filings give negative numbers.
    u.days_until_due = r.integer(4);
    u.estimated_tax_due = r.real(5);
    return r.finish(std::move(u));
}

}  // namespace

JurisdictionType parse_jurisdiction_type(std::string_view text) { return parse_word(kTypes, text); }
FilingFrequency parse_filing_frequency(std::string_view text) { return parse_word(kFrequencies, text); }
SalesTaxFilingStatus parse_filing_status(std::string_view text) { return parse_word(kStatuses, text); }

// These use the same tables as the parsers, so a word given out here parses back to the value it
// came from.
std::string_view jurisdiction_type_word(JurisdictionType t) { return word_of(kTypes, t); }
std::string_view filing_frequency_word(FilingFrequency f) { return word_of(kFrequencies, f); }
std::string_view filing_status_word(SalesTaxFilingStatus s) { return word_of(kStatuses, s); }

DbResult<models::TaxJurisdictionRow> read_tax_jurisdiction_list_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::TaxJurisdictionRow j;
    j.jurisdiction_type = parse_jurisdiction_type(r.text(2));
    j.filing_frequency = parse_filing_frequency(r.text(6));
    j.id = r.integer(0);
    j.name = r.text(1);
    j.state_code = r.opt_text(3);
    j.tax_rate = r.real(4);
    j.is_active = r.int32_is_one(5);
    j.next_filing_date = r.opt_text(7);
    j.rate_updated_at = r.opt_text(8);
    // The queries turn a NULL freight_taxable into 0, so a jurisdiction where it was never set
    // reads as not taxing freight.
    j.freight_taxable = r.int32_is_one(9);
    j.row_version = r.integer(10);
    return r.finish(std::move(j));
}

// The created_at column at 8 pushes what follows one place on from the list reader: row_version is
// at 11 here and at 10 there.
DbResult<models::TaxJurisdiction> read_tax_jurisdiction_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::TaxJurisdiction j;
    j.jurisdiction_type = parse_jurisdiction_type(r.text(2));
    j.filing_frequency = parse_filing_frequency(r.text(6));
    j.id = r.integer(0);
    j.name = r.text(1);
    j.state_code = r.opt_text(3);
    j.tax_rate = r.real(4);
    j.is_active = r.int32_is_one(5);
    j.next_filing_date = r.opt_text(7);
    j.created_at = r.opt_text(8);
    j.rate_updated_at = r.opt_text(9);
    j.freight_taxable = r.int32_is_one(10);
    j.row_version = r.integer(11);
    return r.finish(std::move(j));
}

Result<std::vector<models::TaxJurisdictionRow>> query_tax_jurisdictions(db::Connection& conn,
                                                                       const models::TaxJurisdictionFilter& filter) {
    // The always-true 1=1 lets each filter be added with the same leading AND, whichever of them
    // are present.
    rows::BuiltQuery b(std::string(kJurisdictionColumns) +
                       "rate_updated_at, COALESCE(freight_taxable, 0) AS freight_taxable, row_version "
                       "FROM tax_jurisdictions WHERE 1=1");
    // The flag is compared with exactly 1 or 0. A stored 2 reads as inactive but is matched by
    // neither setting of the filter.
    if (filter.is_active) b.add(" AND is_active = ?", std::int64_t{*filter.is_active ? 1 : 0});
    // The filter text is compared with the stored word in SQL and does not pass through the
    // lenient parser, so an unknown type is not taken for a state here.
    if (filter.jurisdiction_type) b.add(" AND jurisdiction_type = ?", *filter.jurisdiction_type);
    if (filter.state_code) b.add(" AND state_code = ?", *filter.state_code);
    b.append(" ORDER BY name ASC");
    return rows::mapped(b.query_all(conn, read_tax_jurisdiction_list_row));
}

Result<models::TaxJurisdiction> query_tax_jurisdiction(db::Connection& conn, std::int64_t id) {
    const std::string sql = std::string(kJurisdictionColumns) +
                            "created_at, rate_updated_at, COALESCE(freight_taxable, 0) AS freight_taxable, row_version "
                            "FROM tax_jurisdictions WHERE id = ?1";
    return rows::found_or(conn.query_optional(sql, read_tax_jurisdiction_row, id),
                          "Tax jurisdiction " + std::to_string(id) + " not found");
}

Result<std::vector<models::SalesTaxFilingRow>> query_sales_tax_filings(db::Connection& conn,
                                                                      const models::SalesTaxFilingFilter& filter) {
    rows::BuiltQuery b(
        "SELECT stf.id, stf.jurisdiction_id, tj.name, stf.period_start, stf.period_end, stf.gross_sales, "
        "stf.taxable_sales, stf.tax_collected, stf.tax_due, stf.status, stf.filed_at, stf.paid_at "
        "FROM sales_tax_filings stf JOIN tax_jurisdictions tj ON tj.id = stf.jurisdiction_id WHERE 1=1");
    if (filter.jurisdiction_id) b.add(" AND stf.jurisdiction_id = ?", *filter.jurisdiction_id);
    if (filter.status) b.add(" AND stf.status = ?", *filter.status);
    // Both bounds together select filings that lie wholly inside the range, not those that merely
    // overlap it. With bounds from February to March, a quarter from January to March is left out
    // because it starts too early.
    if (filter.period_start) b.add(" AND stf.period_start >= ?", *filter.period_start);
    if (filter.period_end) b.add(" AND stf.period_end <= ?", *filter.period_end);
    b.append(" ORDER BY stf.period_end DESC, tj.name ASC");
    return rows::mapped(b.query_all(conn, read_filing_list_row));
}

// The join is an inner one, so a filing whose jurisdiction row is gone also ends as not found.
Result<models::SalesTaxFiling> query_sales_tax_filing(db::Connection& conn, std::int64_t id) {
    return rows::found_or(
        conn.query_optional(
            "SELECT stf.id, stf.jurisdiction_id, stf.period_start, stf.period_end, stf.gross_sales, "
            "stf.taxable_sales, stf.exempt_sales, stf.tax_collected, stf.tax_due, stf.adjustments, stf.status, "
            "stf.filed_at, stf.paid_at, stf.confirmation_number, stf.notes, stf.created_at, tj.name "
            "FROM sales_tax_filings stf JOIN tax_jurisdictions tj ON tj.id = stf.jurisdiction_id WHERE stf.id = ?1",
            read_filing_row, id),
        "Sales tax filing " + std::to_string(id) + " not found");
}

Result<std::vector<models::SalesTaxCollected>> query_sales_tax_collected(db::Connection& conn,
                                                                        std::string_view start,
                                                                        std::string_view end,
                                                                        std::optional<std::int64_t> jurisdiction_id) {
    rows::BuiltQuery b(
        "SELECT stc.id, stc.invoice_id, stc.jurisdiction_id, stc.taxable_amount, stc.tax_amount, stc.invoice_date, "
        "stc.collected_at, tj.name as jurisdiction_name, i.invoice_number FROM sales_tax_collected stc "
        "JOIN tax_jurisdictions tj ON tj.id = stc.jurisdiction_id JOIN invoices i ON i.id = stc.invoice_id "
        "WHERE stc.invoice_date >= ?1 AND stc.invoice_date <= ?2");
    // The SELECT already names ?1 and ?2, so the two dates have to be bound before the optional
    // jurisdiction, which takes the third place.
    b.bind_next(std::string(start));
    b.bind_next(std::string(end));
    if (jurisdiction_id) b.add(" AND stc.jurisdiction_id = ?", *jurisdiction_id);
    // Rows of the same invoice date have no set order among themselves.
    b.append(" ORDER BY stc.invoice_date DESC");
    return rows::mapped(b.query_all(conn, read_collected_row));
}

Result<std::vector<models::SalesTaxReportLine>> query_sales_tax_report_lines(db::Connection& conn,
                                                                            std::string_view start,
                                                                            std::string_view end) {
    // The date limits stand in the ON clause so that an active jurisdiction without activity still
    // gives a line with sums of 0; in the WHERE they would drop it. A jurisdiction is zero-rate
    // when it has tax rates and none is above 0: rates 0 and 0 qualify, 0 and 5 do not, and
    // neither does having no rates. The distinct counts skip NULLs, so a row without an invoice id
    // adds nothing to the invoice count, and several tax rows of one invoice count once.
    return rows::mapped(conn.query_all(
        "SELECT tj.id, tj.name, tj.jurisdiction_type, tj.state_code, tj.tax_rate, "
        "COALESCE(SUM(stc.taxable_amount), 0) as total_taxable, COALESCE(SUM(stc.tax_amount), 0) as total_tax, "
        "COUNT(DISTINCT stc.invoice_id) as invoice_count, "
        "(EXISTS (SELECT 1 FROM tax_rates tr WHERE tr.jurisdiction_id = tj.id) "
        "AND NOT EXISTS (SELECT 1 FROM tax_rates tr WHERE tr.jurisdiction_id = tj.id AND tr.rate > 0)) as zero_rate, "
        "COUNT(DISTINCT stc.sales_receipt_id) as receipt_count "
        "FROM tax_jurisdictions tj "
        "LEFT JOIN sales_tax_activity stc ON stc.jurisdiction_id = tj.id "
        "AND stc.sale_date >= ?1 AND stc.sale_date <= ?2 "
        "WHERE tj.is_active = 1 GROUP BY tj.id ORDER BY tj.name",
        read_report_line, start, end));
}

Result<std::map<std::int64_t, JurisdictionRates>> query_jurisdiction_rates(db::Connection& conn) {
    // One row for each pair of jurisdiction and percentage, after the grouping in the SQL.
    struct RateRow {
        std::int64_t jurisdiction = 0;
        double rate = 0;
        bool active = false;
    };
    // Several tax rates may share a percentage; MAX makes it active when at least one of them is.
    // The ordering by rate is what leaves the active list ascending, as the loop below only
    // appends.
    auto rates = rows::mapped(conn.query_all(
        "SELECT jurisdiction_id, rate, MAX(COALESCE(is_active, 0) = 1) FROM tax_rates "
        "WHERE jurisdiction_id IS NOT NULL GROUP BY jurisdiction_id, rate ORDER BY jurisdiction_id, rate",
        [](const db::Stmt& st) -> DbResult<RateRow> {
            rows::RowReader r(st);
            RateRow row{r.integer(0), r.real(1), r.nonzero_flag(2)};
            return r.finish(std::move(row));
        }));
    if (!rates) return fail(rates.error());
    std::map<std::int64_t, JurisdictionRates> out;
    for (const auto& row : *rates) {
        // Indexing creates the entry on first sight. An inactive percentage still sets any, so
        // rates of 5 active, 5 inactive and 7 inactive give any true and an active list of just 5.
        auto& j = out[row.jurisdiction];
        j.any = true;
        if (row.active) j.active.push_back(row.rate);
    }
    auto filed = rows::mapped(conn.query_all(
        "SELECT DISTINCT jurisdiction_id FROM sales_tax_filings WHERE jurisdiction_id IS NOT NULL",
        [](const db::Stmt& st) -> DbResult<std::int64_t> { return st.get_int64(0); }));
    if (!filed) return fail(filed.error());
    // A jurisdiction with filings but no tax rates gets its entry here, with any false and an
    // empty active list.
    for (const auto id : *filed) out[id].filed = true;
    return out;
}

std::string jurisdiction_tax_sum(std::string_view jurisdiction, std::string_view from, std::string_view before_or_to,
                                 std::string_view to, std::string_view column) {
    // Each table's sum falls back to 0 by itself, because one NULL would make the whole expression
    // NULL: 80 from invoices, 20 from receipts and no credits give 100. The lower bound is
    // inclusive; the upper one follows the operator passed in, and "<" lets periods that follow
    // each other share a boundary day without counting it twice.
    const auto part = [&](std::string_view table, std::string_view date) {
        return "COALESCE((SELECT SUM(" + std::string(column) + ") FROM " + std::string(table) +
               " WHERE jurisdiction_id = " + std::string(jurisdiction) + " AND " + std::string(date) +
               " >= " + std::string(from) + " AND " + std::string(date) + " " + std::string(before_or_to) + " " +
               std::string(to) + "), 0)";
    };
    // The text is returned without outer parentheses, so a caller that puts it inside a larger
    // expression has to add them. Credits are subtracted, and the result can fall below 0.
    return part("sales_tax_collected", "invoice_date") + " + " + part("sales_receipt_tax", "receipt_date") + " - " +
           part("customer_credit_tax", "credit_date");
}

Result<std::vector<models::UpcomingSalesTaxFiling>> query_upcoming_filings(db::Connection& conn,
                                                                          std::int64_t days_ahead,
                                                                          std::string_view today) {
    // Builds an SQLite date modifier. A negative number brings its own minus sign, so only the
    // others need a plus: 30 gives "+30 days", 0 gives "+0 days" and -5 gives "-5 days".
    const std::string window = (days_ahead < 0 ? "" : "+") + std::to_string(days_ahead) + " days";
    // The window is ?1 and today is ?2, which is used both for the day count and for the cut-off
    // date. The estimate sums the tax of the month before the due date, leaving out the due date
    // itself, whatever the filing frequency. Rows without a due date are dropped first, as the
    // reader needs one.
    return rows::mapped(conn.query_all(
        "SELECT tj.id, tj.name, tj.filing_frequency, tj.next_filing_date, "
        "CAST(julianday(tj.next_filing_date) - julianday(?2) AS INTEGER) as days_until, "
        "(" + jurisdiction_tax_sum("tj.id", "date(tj.next_filing_date, '-1 month')", "<", "tj.next_filing_date") +
            ") as estimated_tax "
        "FROM tax_jurisdictions tj WHERE tj.is_active = 1 AND tj.next_filing_date IS NOT NULL "
        "AND tj.next_filing_date <= date(?2, ?1) ORDER BY tj.next_filing_date ASC",
        read_upcoming_row, window, today));
}

}  // namespace qv::repo
