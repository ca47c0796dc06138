// The A4 account documents: a customer's statement, a donor's statement of
// giving or gift receipt, and batches of either with one party from a new
// page. The figures come from the receivables services (build_customer_
// statement, build_giving_statement); these only lay them out. Signed money
// (balances, aging) is written "-" and the money of the magnitude below
// −0.005, so the sign comes before the currency symbol.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "services/documents/layout.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct CompanySettings;
struct CustomerStatement;
struct GivingLabels;
struct GivingStatement;
}  // namespace qv::models

namespace qv::documents {

using StatementPdfBytes = std::vector<std::uint8_t>;

// "-{money of |amount|}" below −0.005, else the money of |amount|.
std::string signed_money(const util::CurrencyForm& money, double amount);

// "Statement — {name}" with page footers from two pages on.
Result<StatementPdfBytes> build_statement_pdf(db::Database& db, const models::CustomerStatement& statement);
// How the statement's money is written: its own currency's form from the
// currencies table (the company's currency for a statement that names none).
util::CurrencyForm statement_money_form(db::Database& db, const models::CompanySettings& company,
                                        const models::CustomerStatement& statement);
// The statement from the layout's cursor: company header, title and period,
// addressee and the amount due or in credit, the note of its currencies when
// it has one, the activity table (its header repeated after each page
// break), the totals and the aging row (only when the buckets add up to more
// than 0.005); money in `money`.
void draw_statement_body(PdfLayout& layout, const models::CompanySettings& company,
                         const models::CustomerStatement& statement, const util::CurrencyForm& money);
void draw_statement_activity_header(PdfLayout& layout);

// "{Title Case label} — {donor}": the statement of giving, or the receipt of
// one gift when `receipt`, worded by the company's giving labels.
Result<StatementPdfBytes> build_giving_pdf(db::Database& db, const models::GivingStatement& document, bool receipt);
void draw_giving_body(PdfLayout& layout, const models::CompanySettings& company, const models::GivingLabels& labels,
                      const models::GivingStatement& document, bool receipt);
// Both texts at least 10 bytes and the start not after the end (byte order);
// else Validation "Choose a period with a start and an end, start first".
Status validate_period(std::string_view start, std::string_view end);

// "Statements {start} to {end}": each customer's statement for the period
// from a new page (cursor 270 mm), no page footers. Validation "No customers
// to print statements for." for an empty list; the first failing statement
// fails the batch.
Result<StatementPdfBytes> build_customer_statements_pdf(db::Database& db, const std::vector<std::int64_t>& ids,
                                                        std::string_view start_date, std::string_view end_date);

struct GivingBatch {
    StatementPdfBytes pdf;
    std::size_t count = 0;  // donors printed
};
// "Statements of giving {start} to {end}": every donor of the period (as
// list_giving_donors orders them) from a new page, no page footers.
// Validation "Nobody gave between {start} and {end}." (the days as the screens
// write them) when nobody did.
Result<GivingBatch> build_giving_statements_pdf(db::Database& db, std::string_view start_date,
                                                std::string_view end_date);

}  // namespace qv::documents
