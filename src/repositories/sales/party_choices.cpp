#include "repositories/sales/party_choices.hpp"

#include <algorithm>
#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/like_pattern.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"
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

// The names whose later word starts with the text (?4: the word's pattern,
// literal_like_pattern of " text"; ?5 the same after a hyphen, ?6 after "(" and
// ?7 after "/"), the names starting with it left out, walked in the name
// index's order.
#define QV_CHOICE_CUSTOMER_WORD_HEAD                                                              \
    "SELECT c.id, " QV_CHOICE_CUSTOMER_NAME ", COALESCE(c.is_active = 1, 0) FROM customers c "   \
    "WHERE NOT (" QV_CHOICE_CUSTOMER_NAME " >= ?1 AND " QV_CHOICE_CUSTOMER_NAME " < ?2) AND ("     \
    QV_CHOICE_CUSTOMER_NAME " LIKE ?4 ESCAPE '\\' OR " QV_CHOICE_CUSTOMER_NAME " LIKE ?5 ESCAPE '\\' OR " \
    QV_CHOICE_CUSTOMER_NAME " LIKE ?6 ESCAPE '\\' OR " QV_CHOICE_CUSTOMER_NAME " LIKE ?7 ESCAPE '\\') AND "

#define QV_CHOICE_ACTIVE_SQL "+c.is_active = 1"
// The retired customer's open invoices are found by customer in the
// customer/standing index alone: an invoice open for a payment
// (QV_INVOICE_OPEN_FOR_PAYMENT_SQL) said of its standing, which selects the
// same invoices (the only standing other than its status that the test
// tells apart, paid for a marked invoice settled, owes nothing).
#define QV_CHOICE_ACTIVE_OR_OWING_SQL                                                                           \
    "(+c.is_active = 1 OR EXISTS (SELECT 1 FROM invoices i WHERE i.customer_id = c.id AND "                     \
    "i.standing NOT IN ('paid', 'void', 'draft') AND i.balance_due > 0.005))"

constexpr std::string_view kCustomerChoicesSql = QV_CHOICE_CUSTOMER_HEAD QV_CHOICE_ACTIVE_SQL QV_CHOICE_CUSTOMER_ORDER;
constexpr std::string_view kOwingCustomerChoicesSql =
    QV_CHOICE_CUSTOMER_HEAD QV_CHOICE_ACTIVE_OR_OWING_SQL QV_CHOICE_CUSTOMER_ORDER;
constexpr std::string_view kCustomerWordChoicesSql =
    QV_CHOICE_CUSTOMER_WORD_HEAD QV_CHOICE_ACTIVE_SQL QV_CHOICE_CUSTOMER_ORDER;
constexpr std::string_view kOwingCustomerWordChoicesSql =
    QV_CHOICE_CUSTOMER_WORD_HEAD QV_CHOICE_ACTIVE_OR_OWING_SQL QV_CHOICE_CUSTOMER_ORDER;

#undef QV_CHOICE_ACTIVE_OR_OWING_SQL
#undef QV_CHOICE_ACTIVE_SQL
#undef QV_CHOICE_CUSTOMER_WORD_HEAD
#undef QV_CHOICE_CUSTOMER_ORDER
#undef QV_CHOICE_CUSTOMER_HEAD
#undef QV_CHOICE_CUSTOMER_NAME

constexpr std::string_view kVendorChoicesSql =
    "SELECT v.id, TRIM(v.company_name), COALESCE(v.is_active = 1, 0) FROM vendors v WHERE "
    "LOWER(TRIM(v.company_name)) >= ?1 AND LOWER(TRIM(v.company_name)) < ?2 AND +v.is_active = 1 ORDER BY LOWER(TRIM(v.company_name)), v.id LIMIT ?3";
constexpr std::string_view kVendorWordChoicesSql =
    "SELECT v.id, TRIM(v.company_name), COALESCE(v.is_active = 1, 0) FROM vendors v WHERE "
    "NOT (LOWER(TRIM(v.company_name)) >= ?1 AND LOWER(TRIM(v.company_name)) < ?2) AND "
    "(TRIM(v.company_name) LIKE ?4 ESCAPE '\\' OR TRIM(v.company_name) LIKE ?5 ESCAPE '\\' OR "
    "TRIM(v.company_name) LIKE ?6 ESCAPE '\\' OR TRIM(v.company_name) LIKE ?7 ESCAPE '\\') AND +v.is_active = 1 "
    "ORDER BY LOWER(TRIM(v.company_name)), v.id LIMIT ?3";

// The characters after which a word of a name starts (besides the name's own
// start), each with the LIKE pattern of a word starting with `text`.
struct WordPatterns {
    std::string space, hyphen, paren, slash;
};
WordPatterns word_patterns(std::string_view text) {
    const auto after = [&](char sep) {
        std::string head(1, sep);
        head += text;
        return rows::literal_like_pattern(head, true);
    };
    return {after(' '), after('-'), after('('), after('/')};
}

// The page of a choice: the names starting with `from` (read by `prefix_sql`
// from the name index's range), then, while the page has room, the names
// with a later word starting with it (`word_sql`), each part in name order.
// An empty `from` asks only the first part (it holds every name).
Result<std::vector<models::PartyChoice>> choice_page(db::Connection& conn, std::string_view prefix_sql,
                                                     std::string_view word_sql, const std::string& from,
                                                     const std::string& typed, std::int32_t limit) {
    const std::string to = from + kChoicePrefixEnd;
    auto first = rows::mapped(conn.query_all(prefix_sql, read_party_choice, from, to, limit));
    if (!first || from.empty() || static_cast<std::int32_t>(first->size()) >= limit) return first;
    const WordPatterns w = word_patterns(typed);
    auto rest = rows::mapped(conn.query_all(word_sql, read_party_choice, from, to,
                                            limit - static_cast<std::int32_t>(first->size()), w.space, w.hyphen,
                                            w.paren, w.slash));
    if (!rest) return rest;
    first->insert(first->end(), std::make_move_iterator(rest->begin()), std::make_move_iterator(rest->end()));
    return first;
}

}  // namespace

Result<std::vector<models::PartyChoice>> search_customer_choices(db::Connection& conn, std::string_view text,
                                                                 std::int32_t limit, CustomerChoiceScope scope) {
    const std::string from = choice_prefix(text);
    const bool owing = scope == CustomerChoiceScope::ActiveOrOwing;
    return choice_page(conn, owing ? kOwingCustomerChoicesSql : kCustomerChoicesSql,
                       owing ? kOwingCustomerWordChoicesSql : kCustomerWordChoicesSql, from, from, choice_limit(limit));
}

Result<std::vector<models::PartyChoice>> search_vendor_choices(db::Connection& conn, std::string_view text,
                                                               std::int32_t limit) {
    const std::string typed = choice_prefix(text);
    return choice_page(conn, kVendorChoicesSql, kVendorWordChoicesSql, util::ascii_lower(typed), typed,
                       choice_limit(limit));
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
