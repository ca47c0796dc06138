/*
 * Builds the texts a statement shows about a customer and a payment: name, address lines, e-mail,
 * payment method wording. Text that is blank after Unicode trimming counts as absent throughout,
 * so callers get either something printable or nothing. One row reader serves both address reads;
 * the single read takes the connection lock itself, while the bulk read works on a connection its
 * caller passes in.
 */
#include "services/sales/statement_texts.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/dates.hpp"
#include "util/unicode_space.hpp"

namespace qv::sales {

namespace {

std::string trimmed_text(const std::optional<std::string>& s) {
    return s ? std::string(util::trim_unicode_space(*s)) : std::string();
}

}  // namespace

// Blank only decides between none and a value: an address that is kept comes back as stored, with
// any surrounding spaces.
std::optional<std::string> non_blank_email(std::optional<std::string> email) {
    if (!email || util::trim_unicode_space(*email).empty()) return std::nullopt;
    return email;
}

namespace {

// Every column the address reader reads, then the id; a WHERE may follow.
constexpr std::string_view kCustomerAddressSql =
    "SELECT company_name, first_name, last_name, email, billing_address_line1, billing_address_line2, "
    "billing_city, billing_state, billing_postal_code, id FROM customers";

// Reads by position, so the column order of kCustomerAddressSql must stay in step with the indexes
// here.
DbResult<CustomerAddress> customer_address_row(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::string company = trimmed_text(r.opt_text(0));
    const std::string first = r.opt_text(1).value_or("");
    const std::string last = r.opt_text(2).value_or("");
    CustomerAddress a;
    // The company name wins over the person's. Trimming the joined name drops the space left by a
    // missing half: no first name and "Lee" gives "Lee", and neither gives an empty name.
    a.name = !company.empty() ? company : std::string(util::trim_unicode_space(first + " " + last));
    a.email = non_blank_email(r.opt_text(3));
    for (int c = 4; c <= 5; ++c) {
        std::string line = trimmed_text(r.opt_text(c));
        if (!line.empty()) a.lines.push_back(std::move(line));
    }
    const std::string city = trimmed_text(r.opt_text(6));
    const std::string state = trimmed_text(r.opt_text(7));
    const std::string postal = trimmed_text(r.opt_text(8));
    // Separators go in only after something already present: "Salem", "OR", "97301" gives "Salem,
    // OR 97301", and without the city "OR 97301".
    std::string place = city;
    if (!state.empty()) place += (place.empty() ? "" : ", ") + state;
    if (!postal.empty()) place += (place.empty() ? "" : " ") + postal;
    if (!place.empty()) a.lines.push_back(std::move(place));
    return r.finish(std::move(a));
}

}  // namespace

AppError customer_not_found(std::int64_t id) {
    return AppError::not_found("Customer " + std::to_string(id) + " not found");
}

Result<CustomerAddress> customer_address_lines(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    auto row = rows::mapped(
        g.conn().query_optional(std::string(kCustomerAddressSql) + " WHERE id = ?1", &customer_address_row, id));
    if (!row) return fail(row.error());
    // The outer result carries a failed query, the inner optional a missing row, hence two tests.
    if (!*row) return fail(customer_not_found(id));
    return std::move(**row);
}

Result<std::unordered_map<std::int64_t, CustomerAddress>> all_customer_addresses(db::Connection& conn) {
    using ById = std::unordered_map<std::int64_t, CustomerAddress>;
    return rows::mapped(rows::query_fold(conn, kCustomerAddressSql, ById{},
                                         [](ById& by, db::Stmt& st) -> DbResult<void> {
                                             // The id sits just past the columns
                                             // customer_address_row reads; a column added before
                                             // it shifts this index.
                                             auto id = rows::read_integer(st, 9);
                                             if (!id) return std::unexpected(id.error());
                                             auto a = customer_address_row(st);
                                             if (!a) return std::unexpected(a.error());
                                             by.emplace(*id, std::move(*a));
                                             return {};
                                         }));
}

// An unrecognised method word is dropped, leaving the reference alone: "check" with "1042" gives
// "Check 1042", an unknown word with "1042" gives "Ref 1042".
std::optional<std::string> payment_method_text(const std::optional<std::string>& method,
                                               const std::optional<std::string>& reference) {
    std::string label;
    if (method) {
        if (*method == "cash") label = "Cash";
        else if (*method == "check") label = "Check";
        else if (*method == "credit_card") label = "Card";
        else if (*method == "bank_transfer") label = "Transfer";
    }
    const std::string ref = trimmed_text(reference);
    if (!ref.empty()) return label.empty() ? "Ref " + ref : label + " " + ref;
    if (!label.empty()) return label;
    return std::nullopt;
}

std::optional<std::string> paid_back_text(const std::optional<std::string>& method_text) {
    if (!method_text) return std::nullopt;
    return "Paid back: " + *method_text;
}

Status check_giving_period(std::string_view start, std::string_view end) {
    // Start and end are compared as text, which matches date order for zero-padded, year-first
    // dates. Equal dates pass as a one-day period.
    if (!dates::parse_civil_date(start) || !dates::parse_civil_date(end) || start > end)
        return fail(AppError::validation("Choose a period with a start and an end, start first"));
    return {};
}

}  // namespace qv::sales
