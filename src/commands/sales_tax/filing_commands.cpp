// Commands on collected sales tax, the sales tax report and filings. Marking a
// filing paid goes through the filing-payment service (posting and status in
// one transaction); a blank or missing payment date is today's local date and
// a missing amount the filing's tax due.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/sales_tax/register.hpp"
#include "json/raw_json.hpp"
#include "lib/command_binding.hpp"
#include "models/sales_tax/sales_tax_filing.hpp"
#include "services/sales_tax/filing_payment.hpp"
#include "services/sales_tax/filings.hpp"
#include "services/sales_tax/liability.hpp"
#include "util/dates.hpp"
#include "util/text.hpp"

namespace qv::commands::sales_tax_detail {

namespace {

// The look-ahead in days that get_upcoming_sales_tax_filings uses when the caller gives none.
constexpr std::int64_t kDefaultDaysAhead = 30;

// Stores one collected-tax record and answers with a number from the service, not with the stored
// record.
Result<std::int64_t> record_sales_tax_collected(db::Database& db,
                                                lib::Arg<"collected", models::SalesTaxCollected> collected) {
    return sales_tax::insert_sales_tax_collected(db, *collected);
}

// Both period dates are required and passed on as text without being parsed here. The jurisdiction
// may be missing and then reaches the service as an empty optional, not as 0.
Result<std::vector<models::SalesTaxCollected>> get_sales_tax_collected_by_period(
    db::Database& db, lib::Arg<"periodStart", std::string> start, lib::Arg<"periodEnd", std::string> end,
    lib::Arg<"jurisdictionId", std::optional<std::int64_t>> jurisdiction_id) {
    return sales_tax::list_sales_tax_collected(db, *start, *end, *jurisdiction_id);
}

Result<std::vector<models::SalesTaxFilingRow>> get_sales_tax_filings(
    db::Database& db, lib::Arg<"filter", models::SalesTaxFilingFilter> filter) {
    return sales_tax::list_sales_tax_filings(db, *filter);
}

Result<models::SalesTaxFiling> get_sales_tax_filing(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales_tax::load_sales_tax_filing(db, *id);
}

// Creation answers with a number, while update and delete answer with a Status only; a caller that
// needs the stored filing reads it with get_sales_tax_filing.
Result<std::int64_t> create_sales_tax_filing(db::Database& db, lib::Arg<"filing", models::SalesTaxFiling> filing) {
    return sales_tax::insert_sales_tax_filing(db, *filing);
}

Status update_sales_tax_filing(db::Database& db, lib::Arg<"filing", models::SalesTaxFiling> filing) {
    return sales_tax::store_sales_tax_filing_changes(db, *filing);
}

Status delete_sales_tax_filing(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales_tax::remove_sales_tax_filing(db, *id);
}

// Sets the filed state only; payment is a separate step through mark_sales_tax_filing_paid. The
// confirmation number may be missing, which does not stop the filing from being marked.
Status mark_sales_tax_filing_filed(db::Database& db, lib::Arg<"id", std::int64_t> id,
                                   lib::Arg<"confirmationNumber", std::optional<std::string>> confirmation) {
    return sales_tax::set_sales_tax_filing_filed(db, *id, *confirmation);
}

Status mark_sales_tax_filing_paid(db::Database& db, lib::Arg<"id", std::int64_t> id,
                                  lib::Arg<"bankAccountId", std::optional<std::int64_t>> bank_account_id,
                                  lib::Arg<"paymentDate", std::optional<std::string>> payment_date,
                                  lib::Arg<"amount", std::optional<double>> amount) {
    // The filing is loaded for its tax due, the default amount. An unknown id therefore ends here
    // with the load's error, before the payment service is called.
    auto filing = sales_tax::load_sales_tax_filing(db, *id);
    if (!filing) return fail(filing.error());
    // The presence test must come first, because the second star is valid only when a date was
    // sent. A missing date, "" and a text of blanks such as "   " all give today's local date; any
    // other text is used as sent.
    const std::string date = payment_date->has_value() && !util::trim_blanks(**payment_date).empty()
                                 ? **payment_date
                                 : dates::local_today();
    // Only a missing amount is replaced. With a tax due of 412.50, no amount pays 412.50, 400 pays
    // 400, and an explicit 0 is passed on as 0. A missing bank account goes on as an empty
    // optional, so the service decides what that means.
    return sales_tax::record_filing_payment(db, *id, *bank_account_id, date, amount->value_or(filing->tax_due));
}

// Answers with the same model that create_sales_tax_filing accepts, so a caller can show the
// figures for the period and send them back as a filing.
Result<models::SalesTaxFiling> generate_sales_tax_filing_report(db::Database& db,
                                                                lib::Arg<"jurisdictionId", std::int64_t> jurisdiction_id,
                                                                lib::Arg<"periodStart", std::string> start,
                                                                lib::Arg<"periodEnd", std::string> end) {
    return sales_tax::draft_sales_tax_filing(db, *jurisdiction_id, *start, *end);
}

// The report with its optional last key "unreported_tax".
Result<json::RawJson> get_sales_tax_report(db::Database& db, lib::Arg<"periodStart", std::string> start,
                                           lib::Arg<"periodEnd", std::string> end) {
    auto report = sales_tax::build_sales_tax_report(db, *start, *end);
    if (!report) return fail(report.error());
    // The report has already been written as JSON text, so it is wrapped in RawJson. Returned as a
    // plain string it would reach the caller as one quoted string and not as an object.
    return json::RawJson{models::sales_tax_report_text(*report)};
}

Result<std::vector<models::UpcomingSalesTaxFiling>> get_upcoming_sales_tax_filings(
    db::Database& db, lib::Arg<"daysAhead", std::optional<std::int64_t>> days_ahead) {
    // Only a missing value becomes 30; 7 stays 7 and 0 stays 0. The local day is passed in as the
    // start, matching the default payment date above.
    return sales_tax::list_upcoming_sales_tax_filings(db, days_ahead->value_or(kDefaultDaysAhead),
                                                      dates::local_today());
}

}  // namespace

// Each string is the name the front end calls, paired with the function whose argument types
// decide which keys are read. Changing either side alone breaks existing callers.
void register_filing_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "record_sales_tax_collected", &record_sales_tax_collected);
    lib::add_command(r, "get_sales_tax_collected_by_period", &get_sales_tax_collected_by_period);
    lib::add_command(r, "get_sales_tax_filings", &get_sales_tax_filings);
    lib::add_command(r, "get_sales_tax_filing", &get_sales_tax_filing);
    lib::add_command(r, "create_sales_tax_filing", &create_sales_tax_filing);
    lib::add_command(r, "update_sales_tax_filing", &update_sales_tax_filing);
    lib::add_command(r, "delete_sales_tax_filing", &delete_sales_tax_filing);
    lib::add_command(r, "mark_sales_tax_filing_filed", &mark_sales_tax_filing_filed);
    lib::add_command(r, "mark_sales_tax_filing_paid", &mark_sales_tax_filing_paid);
    lib::add_command(r, "generate_sales_tax_filing_report", &generate_sales_tax_filing_report);
    lib::add_command(r, "get_sales_tax_report", &get_sales_tax_report);
    lib::add_command(r, "get_upcoming_sales_tax_filings", &get_upcoming_sales_tax_filings);
}

}  // namespace qv::commands::sales_tax_detail
