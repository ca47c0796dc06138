/*
 * Reads, lists and writes customers rows. Full records are read by column name through
 * CustomerColumns, while list rows are read by position from SQL built here. Insert and update
 * share one binder, so their placeholders ?1 to ?27 must name the same columns in the same order.
 * The list query cuts its page first and sums balances afterwards, and the tax lookup can answer
 * from the connection's run memo. Functions work on the connection they are given and neither lock
 * it nor open a transaction.
 */
#include "repositories/sales/customer_rows.hpp"

#include <utility>

#include "repositories/ledger/home_amount_sql.hpp"
#include "db/connection.hpp"
#include "db/run_lookups.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/unicode_space.hpp"

namespace qv::repo {

namespace {

// Reading order of the customer columns.
enum CustomerCol : std::size_t {
    // Each enumerator is an index into kCustomerNames, so both lists must keep the same order and
    // length. For example kBillCity is 10, and entry 10 of the names is "billing_city". A column
    // added to only one list would make the later fields read their neighbours' columns.
    kId, kNumber, kCompany, kFirst, kLast, kEmail, kPhone, kMobile,
    kBill1, kBill2, kBillCity, kBillState, kBillPostal, kBillCountry,
    kShip1, kShip2, kShipCity, kShipState, kShipPostal, kShipCountry, kShipContact,
    kSameAsBilling, kTerms, kCreditLimit, kTaxRate, kTaxExempt, kNotes, kIsActive, kCreatedAt, kUpdatedAt,
};
// These are the names looked up in the result of SELECT *, so they must match the table's column
// names, but their order is free to differ from the table's.
constexpr std::string_view kCustomerNames[] = {
    "id", "customer_number", "company_name", "first_name", "last_name", "email", "phone", "mobile",
    "billing_address_line1", "billing_address_line2", "billing_city", "billing_state", "billing_postal_code",
    "billing_country", "shipping_address_line1", "shipping_address_line2", "shipping_city", "shipping_state",
    "shipping_postal_code", "shipping_country", "shipping_contact_name", "shipping_same_as_billing",
    "payment_terms", "credit_limit", "tax_rate_id", "tax_exempt", "notes", "is_active", "created_at", "updated_at",
};

// The id and both time stamps are left out, so the table supplies them. Any other column named
// here gets exactly what is bound, NULL included.
constexpr std::string_view kInsertSql =
    "INSERT INTO customers (customer_number, company_name, first_name, last_name, email, phone, mobile, "
    "billing_address_line1, billing_address_line2, billing_city, billing_state, billing_postal_code, "
    "billing_country, shipping_address_line1, shipping_address_line2, shipping_city, shipping_state, "
    "shipping_postal_code, shipping_country, shipping_contact_name, shipping_same_as_billing, payment_terms, "
    "credit_limit, tax_rate_id, tax_exempt, notes, is_active) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, "
    "?22, ?23, ?24, ?25, ?26, ?27)";

// Placeholders ?1 to ?27 repeat the order of kInsertSql so that bind_customer_columns serves both
// statements; the row's id comes after them as ?28.
constexpr std::string_view kUpdateSql =
    "UPDATE customers SET customer_number = ?1, company_name = ?2, first_name = ?3, last_name = ?4, "
    "email = ?5, phone = ?6, mobile = ?7, billing_address_line1 = ?8, billing_address_line2 = ?9, "
    "billing_city = ?10, billing_state = ?11, billing_postal_code = ?12, billing_country = ?13, "
    "shipping_address_line1 = ?14, shipping_address_line2 = ?15, shipping_city = ?16, shipping_state = ?17, "
    "shipping_postal_code = ?18, shipping_country = ?19, shipping_contact_name = ?20, "
    "shipping_same_as_billing = ?21, payment_terms = ?22, credit_limit = ?23, tax_rate_id = ?24, "
    "tax_exempt = ?25, notes = ?26, is_active = ?27, updated_at = datetime('now') WHERE id = ?28";

// The tables that keep a customer's history, each with a customer_id column.
// A fixed list: table names never come from input.
constexpr std::string_view kHistoryCountSql =
    "SELECT (SELECT COUNT(*) FROM invoices WHERE customer_id = ?1)"
    " + (SELECT COUNT(*) FROM estimates WHERE customer_id = ?1)"
    " + (SELECT COUNT(*) FROM recurring_invoices WHERE customer_id = ?1)"
    " + (SELECT COUNT(*) FROM projects WHERE customer_id = ?1)"
    " + (SELECT COUNT(*) FROM time_entries WHERE customer_id = ?1)"
    " + (SELECT COUNT(*) FROM mileage_entries WHERE customer_id = ?1)"
    " + (SELECT COUNT(*) FROM sales_orders WHERE customer_id = ?1)"
    " + (SELECT COUNT(*) FROM sales_receipts WHERE customer_id = ?1)"
    " + (SELECT COUNT(*) FROM received_payments WHERE customer_id = ?1)"
    " + (SELECT COUNT(*) FROM customer_credits WHERE customer_id = ?1)"
    " + (SELECT COUNT(*) FROM bank_rules WHERE customer_id = ?1)"
    " + (SELECT COUNT(*) FROM journal_entries WHERE customer_id = ?1)";

// The list's customers in name order (the id after the name keeps pages
// stable where names are equal); the page is cut here, before any balance is
// summed.
constexpr std::string_view kListPageHead =
    "SELECT c.id, c.customer_number, c.company_name, c.first_name, c.last_name, c.email, c.phone, c.is_active "
    "FROM customers c WHERE 1=1";
// Used both inside the page and on the final SELECT, which works because each calls its source c.
// The key puts the last name first: a customer without a company, first name "Ann" and last name
// "Zed", sorts under "Zed Ann" although the list shows "Ann Zed".
constexpr std::string_view kListOrder =
    " ORDER BY COALESCE(NULLIF(c.company_name, ''), c.last_name || ' ' || c.first_name) COLLATE NOCASE, c.id";

// Each page customer's balance in the home currency: its posted invoices'
// balances, each at its invoice's rate, less its unapplied credits, summed
// for the page's customers only. An invoice is posted by its standing (the
// same invoices as by its status), so that the balances are read from the
// customer/standing index alone, which the overdue marks never write.
constexpr std::string_view kListBalanceSql =
    "SELECT c.id, c.customer_number, c.company_name, c.first_name, c.last_name, c.email, c.phone, c.is_active, "
    "ROUND(COALESCE((SELECT SUM(" QV_INVOICE_HOME_OPEN_SQL("i") ") FROM invoices i WHERE i.customer_id = c.id "
    "AND i.standing NOT IN ('draft', 'void')), 0) - (SELECT COALESCE(SUM(cc.amount - cc.applied_amount - "
    "COALESCE(cc.refunded_amount, 0)), 0) FROM customer_credits cc WHERE cc.customer_id = c.id "
    "AND cc.status != 'void'), 2) as balance_due FROM page c";

// A name as stored: trimmed of Unicode white space, NULL when nothing is left.
std::optional<std::string> trim_to_optional(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view t = util::trim_unicode_space(*text);
    // A name made only of blanks becomes NULL here, so SQL that tests for a missing name treats it
    // the same as one never given.
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

// Binds the 27 stored columns as ?1..?27.
DbResult<void> bind_customer_columns(db::Stmt& st, const models::Customer& c) {
    // The position in this call is the placeholder number: customer_number is ?1 and is_active is
    // ?27. Moving an argument means moving its column in both kInsertSql and kUpdateSql. Only the
    // three name fields are trimmed; the other texts are bound as they stand.
    return st.bind_all(c.customer_number, trim_to_optional(c.company_name), trim_to_optional(c.first_name),
                       trim_to_optional(c.last_name), c.email, c.phone, c.mobile, c.billing_address_line1,
                       c.billing_address_line2, c.billing_city, c.billing_state, c.billing_postal_code,
                       c.billing_country, c.shipping_address_line1, c.shipping_address_line2, c.shipping_city,
                       c.shipping_state, c.shipping_postal_code, c.shipping_country, c.shipping_contact_name,
                       c.shipping_same_as_billing, c.payment_terms, c.credit_limit, c.tax_rate_id, c.tax_exempt,
                       c.notes, c.is_active);
}

}  // namespace

// Hands over the names in enum order, which is what lets the reader index the lookup with a
// CustomerCol value.
CustomerColumns::CustomerColumns() : rows::ColumnLookup(kCustomerNames) {}

DbResult<models::Customer> read_customer_row(const db::Stmt& st, CustomerColumns& cols) {
    // Has to come before the first cols[...] below, because the column positions are found from
    // the statement itself.
    cols.resolve(st);
    rows::RowReader r(st);
    models::Customer c;
    c.id = r.integer(cols[kId]);
    c.customer_number = r.opt_text(cols[kNumber]);
    c.company_name = r.opt_text(cols[kCompany]);
    c.first_name = r.opt_text(cols[kFirst]);
    c.last_name = r.opt_text(cols[kLast]);
    c.email = r.opt_text(cols[kEmail]);
    c.phone = r.opt_text(cols[kPhone]);
    c.mobile = r.opt_text(cols[kMobile]);
    c.billing_address_line1 = r.opt_text(cols[kBill1]);
    c.billing_address_line2 = r.opt_text(cols[kBill2]);
    c.billing_city = r.opt_text(cols[kBillCity]);
    c.billing_state = r.opt_text(cols[kBillState]);
    c.billing_postal_code = r.opt_text(cols[kBillPostal]);
    c.billing_country = r.opt_text(cols[kBillCountry]);
    c.shipping_address_line1 = r.opt_text(cols[kShip1]);
    c.shipping_address_line2 = r.opt_text(cols[kShip2]);
    c.shipping_city = r.opt_text(cols[kShipCity]);
    c.shipping_state = r.opt_text(cols[kShipState]);
    c.shipping_postal_code = r.opt_text(cols[kShipPostal]);
    c.shipping_country = r.opt_text(cols[kShipCountry]);
    c.shipping_contact_name = r.opt_text(cols[kShipContact]);
    c.shipping_same_as_billing = r.int32_is_one(cols[kSameAsBilling]);
    c.payment_terms = r.opt_int32(cols[kTerms]);
    c.credit_limit = r.opt_real(cols[kCreditLimit]);
    c.tax_rate_id = r.opt_integer(cols[kTaxRate]);
    c.tax_exempt = r.int32_is_one(cols[kTaxExempt]);
    c.notes = r.opt_text(cols[kNotes]);
    c.is_active = r.int32_is_one(cols[kIsActive]);
    c.created_at = r.opt_text(cols[kCreatedAt]);
    c.updated_at = r.opt_text(cols[kUpdatedAt]);
    return r.finish(std::move(c));
}

std::string compose_customer_display_name(const std::optional<std::string>& company_name,
                                          const std::optional<std::string>& first_name,
                                          const std::optional<std::string>& last_name) {
    // An empty company name falls through to the person's name, but an empty first or last name
    // does not count as missing: first "Ann" with last "" gives "Ann " with its blank.
    if (company_name && !company_name->empty()) return *company_name;
    if (first_name && last_name) return *first_name + " " + *last_name;
    if (first_name) return *first_name;
    if (last_name) return *last_name;
    return "Unknown";
}

DbResult<models::CustomerListRow> read_customer_list_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::CustomerListRow row;
    // The three name columns are not fields of the list row; they are kept aside until the display
    // name is composed from them.
    const auto company = r.opt_text(2);
    const auto first = r.opt_text(3);
    const auto last = r.opt_text(4);
    row.id = r.integer(0);
    row.customer_number = r.opt_text(1);
    row.email = r.opt_text(5);
    row.phone = r.opt_text(6);
    row.is_active = r.int32_is_one(7);
    row.balance_due = r.real(8);
    // After a failed read the name parts may not be real values, so no name is made from them and
    // finish reports the failure.
    if (!r.failed()) row.display_name = compose_customer_display_name(company, first, last);
    return r.finish(std::move(row));
}

Result<models::Customer> load_customer(db::Connection& conn, std::int64_t id) {
    CustomerColumns cols;
    // The reader holds cols by reference, so cols must outlive the query below. The wrapper adds
    // the row version, which read_customer_row does not read itself.
    const auto read = rows::with_row_version([&](db::Stmt& st) { return read_customer_row(st, cols); });
    return rows::found_or(conn.query_optional("SELECT * FROM customers WHERE id = ?1", read, id),
                          "Customer " + std::to_string(id) + " not found");
}

Result<bool> customer_exists(db::Connection& conn, std::int64_t id) {
    // The row's content does not matter, so the reader gives a constant and only the presence of a
    // value is tested afterwards.
    auto r = conn.query_optional("SELECT 1 FROM customers WHERE id = ?1", [](db::Stmt&) { return true; }, id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return r->has_value();
}

Result<std::optional<std::int64_t>> customer_tax_rate_id(db::Connection& conn, std::int64_t id) {
    auto r = rows::mapped(conn.query_optional(
        "SELECT tax_rate_id FROM customers WHERE id = ?1",
        [](const db::Stmt& st) { return rows::read_opt_integer(st, 0); }, id));
    if (!r) return fail(r.error());
    // Two optionals are nested here, the row and its nullable column. A missing customer and a
    // customer without a rate both collapse to none, so callers that must tell them apart need
    // customer_tax_standing or customer_exists.
    return r->value_or(std::nullopt);
}

namespace {

// The question's tag for the run memo: a customer's two tax columns (text
// set: the customer was found; flag: exempt; number: its rate).
constexpr char kTaxStandingQuestion = 0;

}  // namespace

Result<std::optional<CustomerTaxStanding>> customer_tax_standing(db::Connection& conn, std::int64_t id) {
    // A bulk run saving a customer's many documents reads them once, again
    // only after a change of that customer's row.
    db::RunLookups* memo = db::run_lookups(conn);
    // The memo's key is the address of the tag, not its value, so other tags that also hold 0 do
    // not collide with it. An answer without text records that the customer was not found, and it
    // returns none without another query.
    if (memo)
        if (const db::RunLookupAnswer* known = memo->find(&kTaxStandingQuestion, id))
            return known->text ? std::optional<CustomerTaxStanding>(CustomerTaxStanding{known->flag, known->number})
                               : std::nullopt;
    auto standing = rows::mapped(conn.query_optional(
        "SELECT tax_exempt, tax_rate_id FROM customers WHERE id = ?1",
        [](const db::Stmt& st) -> DbResult<CustomerTaxStanding> {
            // Each column is checked on its own, so a NULL or unreadable flag fails the lookup
            // instead of passing for a taxable customer.
            auto exempt = rows::read_int32_is_one(st, 0);
            if (!exempt) return std::unexpected(std::move(exempt.error()));
            auto rate = rows::read_opt_integer(st, 1);
            if (!rate) return std::unexpected(std::move(rate.error()));
            return CustomerTaxStanding{*exempt, *rate};
        },
        id));
    // Only a successful read is kept; after a database error the next call asks again. A customer
    // that was not found is kept too, as an answer whose text stays unset.
    if (standing && memo) {
        db::RunLookupAnswer kept;
        if (*standing) {
            // The empty string is only a marker that the row exists; its content is never used.
            kept.text = std::string();
            kept.flag = (*standing)->tax_exempt;
            kept.number = (*standing)->tax_rate_id;
        }
        memo->remember(&kTaxStandingQuestion, id, std::move(kept), {{"customers", id}});
    }
    return standing;
}

Result<std::optional<std::int64_t>> find_customer_id_by_name(db::Connection& conn, std::string_view name) {
    // MIN over no rows would still give one row holding NULL, which read_integer is not meant for;
    // the HAVING drops it, so no match means no row. If id 7 matches by company and id 3 by
    // person, the result is 3. A customer matching both ways appears twice, which does not change
    // the minimum.
    return rows::mapped(conn.query_optional(
        // The lowest id of either match (the order a scan of the table gave),
        // each half through its own index (the person's name only where the
        // customer has both names, as its index holds them).
        "SELECT MIN(id) FROM (SELECT id FROM customers WHERE company_name = ?1 UNION ALL "
        "SELECT id FROM customers WHERE (first_name || ' ' || last_name) = ?1 AND first_name IS NOT NULL "
        "AND last_name IS NOT NULL) HAVING MIN(id) IS NOT NULL",
        [](db::Stmt& st) { return rows::read_integer(st, 0); }, name));
}

Result<std::int64_t> insert_customer(db::Connection& conn, const models::Customer& customer) {
    // Prepared, bound and run in separate steps because the shared binder needs the statement. Any
    // id in the record is ignored, as the table assigns the new one.
    auto st = conn.prepare(kInsertSql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = bind_customer_columns(*st, customer); !b) return fail(AppError::from_sqlite(b.error()));
    if (auto run = st->run(); !run) return fail(AppError::from_sqlite(run.error()));
    return conn.last_insert_rowid();
}

Status update_customer_row(db::Connection& conn, const models::Customer& customer) {
    // Checked before anything is prepared: a NULL bound to ?28 would match no row, and the update
    // would seem to have succeeded.
    if (!customer.id) return fail(AppError::validation("Customer ID required"));
    auto st = conn.prepare(kUpdateSql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = bind_customer_columns(*st, customer); !b) return fail(AppError::from_sqlite(b.error()));
    // The binder filled ?1 to ?27, so the id takes the next number.
    if (auto b = st->bind(28, *customer.id); !b) return fail(AppError::from_sqlite(b.error()));
    if (auto run = st->run(); !run) return fail(AppError::from_sqlite(run.error()));
    return {};
}

Status update_customer_payment_terms(db::Connection& conn, std::int64_t customer_id, std::int32_t days) {
    // Touches only the terms and the time stamp, unlike update_customer_row, which rewrites all
    // stored columns from its record and so needs a fully loaded one.
    return rows::written(conn.execute(
        "UPDATE customers SET payment_terms = ?1, updated_at = datetime('now') WHERE id = ?2", std::int64_t{days},
        customer_id));
}

Result<std::int64_t> count_customer_history(db::Connection& conn, std::int64_t customer_id) {
    // A sum of counts always yields exactly one row, hence query_row. The id is bound once and
    // shared by all the subqueries. Rows are added up across tables, so two invoices and one
    // journal entry that name the customer give 3.
    return rows::mapped(
        conn.query_row(kHistoryCountSql, [](db::Stmt& st) { return rows::read_integer(st, 0); }, customer_id));
}

Status delete_customer_if_unused(db::Connection& conn, std::int64_t customer_id) {
    return db::delete_row(conn, "customers", customer_id, "Customer");
}

Result<std::vector<models::CustomerListRow>> query_customer_list(db::Connection& conn,
                                                                 const models::CustomerFilter& filter) {
    // The page is a materialized CTE, so filters, order and limit are settled before the outer
    // SELECT computes balances. With 25 rows per page, at most 25 customers have their invoices
    // and credits summed, however many match.
    rows::BuiltQuery q("WITH page AS MATERIALIZED (");
    q.append(kListPageHead);
    if (filter.search) {
        // An empty search still adds the condition. Its pattern "%%" matches any text but not
        // NULL, so a customer with NULL in all four columns drops out.
        const std::string pattern = rows::contains_pattern(*filter.search);
        // Declarators are evaluated left to right, so the numbers follow the order of the columns.
        // With a search these are ?1 to ?4 and the flag below takes ?5; without one the flag takes
        // ?1.
        const int a = q.bind_next(pattern), b = q.bind_next(pattern), c = q.bind_next(pattern),
                  d = q.bind_next(pattern);
        q.append(" AND (c.company_name LIKE ?" + std::to_string(a) + " OR c.first_name LIKE ?" + std::to_string(b) +
                 " OR c.last_name LIKE ?" + std::to_string(c) + " OR c.email LIKE ?" + std::to_string(d) + ")");
    }
    if (filter.is_active) q.add(" AND c.is_active = ?", std::int64_t{*filter.is_active ? 1 : 0});
    if (filter.id) q.add(" AND c.id = ?", *filter.id);
    // The order must stand before the limit, or the page would be cut from rows in no fixed order.
    q.append(kListOrder);
    q.append(rows::pagination_clause(filter.page, filter.per_page));
    q.append(") ");
    // With 150.00 open on invoices and a credit of 50.00, of which 20.00 is applied and 10.00
    // refunded, the balance is 150.00 - 20.00 = 130.00. A customer with neither gets 0.
    q.append(kListBalanceSql);
    // Repeated because SQL does not promise that the outer SELECT keeps the order of the CTE.
    q.append(kListOrder);
    return rows::mapped(q.query_all(conn, read_customer_list_row));
}

}  // namespace qv::repo
