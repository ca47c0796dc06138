#include "repositories/sales/party_choices.hpp"

#include <algorithm>
#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "util/text.hpp"

namespace qv::repo {

namespace {

// A name starts with the prefix P when it sorts at or after P and before P
// followed by the byte 0xFF (which no UTF-8 text holds), under the same
// folding of ASCII letters as the index's (NOCASE, lower()).
constexpr char kChoicePrefixEnd = '\xFF';

// `text` without the blanks around it (as TRIM() takes them off the names).
std::string choice_prefix(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::int32_t choice_limit(std::int32_t limit) { return std::clamp(limit, 1, kPartyChoiceMaxLimit); }

DbResult<models::PartyChoice> read_party_choice(const db::Stmt& st) {
    rows::RowReader r(st);
    models::PartyChoice c;
    c.id = r.integer(0);
    c.name = r.text(1);
    c.is_active = r.integer(2) != 0;
    return r.finish(std::move(c));
}

// The listed name under the index's collation.
#define QV_CHOICE_CUSTOMER_NAME "COALESCE(NULLIF(TRIM(c.company_name), ''), " \
    "NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || COALESCE(c.last_name, '')), ''), '') COLLATE NOCASE"

// The choice's columns and the name's range; the scope's test follows.
#define QV_CHOICE_CUSTOMER_HEAD                                                                  \
    "SELECT c.id, " QV_CHOICE_CUSTOMER_NAME ", COALESCE(c.is_active = 1, 0) FROM customers c " \
    "WHERE " QV_CHOICE_CUSTOMER_NAME " >= ?1 AND " QV_CHOICE_CUSTOMER_NAME " < ?2 AND "
#define QV_CHOICE_CUSTOMER_ORDER " ORDER BY " QV_CHOICE_CUSTOMER_NAME ", c.id LIMIT ?3"

constexpr std::string_view kCustomerChoicesSql =
    QV_CHOICE_CUSTOMER_HEAD "+c.is_active = 1" QV_CHOICE_CUSTOMER_ORDER;

// The retired customer's open invoices are found by customer in its index.
constexpr std::string_view kOwingCustomerChoicesSql =
    QV_CHOICE_CUSTOMER_HEAD "(+c.is_active = 1 OR EXISTS (SELECT 1 FROM invoices i WHERE i.customer_id = c.id AND "
    QV_INVOICE_OPEN_FOR_PAYMENT_SQL("i") "))" QV_CHOICE_CUSTOMER_ORDER;

#undef QV_CHOICE_CUSTOMER_ORDER
#undef QV_CHOICE_CUSTOMER_HEAD
#undef QV_CHOICE_CUSTOMER_NAME

constexpr std::string_view kVendorChoicesSql =
    "SELECT v.id, TRIM(v.company_name), COALESCE(v.is_active = 1, 0) FROM vendors v WHERE "
    "LOWER(TRIM(v.company_name)) >= ?1 AND LOWER(TRIM(v.company_name)) < ?2 AND +v.is_active = 1 ORDER BY LOWER(TRIM(v.company_name)), v.id LIMIT ?3";

}  // namespace

Result<std::vector<models::PartyChoice>> search_customer_choices(db::Connection& conn, std::string_view text,
                                                                 std::int32_t limit, CustomerChoiceScope scope) {
    const std::string from = choice_prefix(text);
    const std::string_view sql =
        scope == CustomerChoiceScope::ActiveOrOwing ? kOwingCustomerChoicesSql : kCustomerChoicesSql;
    return rows::mapped(conn.query_all(sql, read_party_choice, from, from + kChoicePrefixEnd, choice_limit(limit)));
}

Result<std::vector<models::PartyChoice>> search_vendor_choices(db::Connection& conn, std::string_view text,
                                                               std::int32_t limit) {
    const std::string from = util::ascii_lower(choice_prefix(text));
    return rows::mapped(conn.query_all(kVendorChoicesSql, read_party_choice, from, from + kChoicePrefixEnd,
                                       choice_limit(limit)));
}

Result<std::vector<models::PartyChoice>> customer_choice_of(db::Connection& conn, std::int64_t id) {
    return rows::mapped(conn.query_all("SELECT c.id, " + std::string(kCustomerListedNameSql) +
                                           ", COALESCE(c.is_active = 1, 0) FROM customers c WHERE c.id = ?1",
                                       read_party_choice, id));
}

Result<std::vector<models::PartyChoice>> vendor_choice_of(db::Connection& conn, std::int64_t id) {
    return rows::mapped(conn.query_all(
        "SELECT v.id, COALESCE(TRIM(v.company_name), ''), COALESCE(v.is_active = 1, 0) FROM vendors v WHERE v.id = ?1",
        read_party_choice, id));
}

}  // namespace qv::repo
