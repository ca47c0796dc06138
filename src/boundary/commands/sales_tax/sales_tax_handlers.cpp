// The host's sales tax commands: jurisdictions, tax rates, the tax collected,
// the report and the filings with their filing and payment. Each calls the
// desktop command's service. Those services refuse a paid filing ("This
// filing is already marked paid.", read inside their transaction, so of two
// payments at once one posts), refuse deleting a filed or paid filing, and
// keep a payment out of the closed period. Jurisdictions and rates are
// stamped with their author; the other tables (no author columns) are
// audited and announced.
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales_tax/sales_tax_filing.hpp"
#include "models/sales_tax/tax_jurisdiction.hpp"
#include "services/sales_tax/filing_payment.hpp"
#include "services/sales_tax/filings.hpp"
#include "services/sales_tax/jurisdictions.hpp"
#include "services/sales_tax/liability.hpp"
#include "services/sales_tax/tax_rates.hpp"
#include "util/dates.hpp"
#include "util/text.hpp"

namespace qv::boundary {

// The record and the edit version the client read (absent: unchecked).
struct RemoteJurisdictionArgs {
    // The version sits beside the record, not in it, so the jurisdiction can be handed to the
    // service as it is. Create reads this same record and ignores the version.
    models::TaxJurisdiction jurisdiction;
    std::optional<std::int64_t> expected_row_version;
};
QV_JSON_RECORD_DECLARE(RemoteJurisdictionArgs);
// The version is marked defaulted so that a client may leave it out; the jurisdiction is not, as
// there is nothing to save without it.
QV_JSON_RECORD(RemoteJurisdictionArgs, field("jurisdiction", &Self::jurisdiction),
               field("expected_row_version", &Self::expected_row_version, defaulted));

// Same shape as the jurisdiction's arguments, with the record under "rate". Both create and update
// read it; the version matters to the update alone.
struct RemoteTaxRateArgs {
    models::TaxRate rate;
    std::optional<std::int64_t> expected_row_version;
};
QV_JSON_RECORD_DECLARE(RemoteTaxRateArgs);
QV_JSON_RECORD(RemoteTaxRateArgs, field("rate", &Self::rate),
               field("expected_row_version", &Self::expected_row_version, defaulted));

// A wrapper with one field, so the record arrives under the key "collected" and not as the bare
// argument object.
struct RemoteTaxCollectedArgs {
    models::SalesTaxCollected collected;
};
QV_JSON_RECORD_DECLARE(RemoteTaxCollectedArgs);
QV_JSON_RECORD(RemoteTaxCollectedArgs, field("collected", &Self::collected));

struct RemoteFilingListArgs {
    std::optional<models::SalesTaxFilingFilter> filter;  // absent or null: every filing
};
QV_JSON_RECORD_DECLARE(RemoteFilingListArgs);
// Defaulted, so an empty object is a valid call; the list handler relies on this when it turns
// null arguments into one.
QV_JSON_RECORD(RemoteFilingListArgs, field("filter", &Self::filter, defaulted));

// Used by create and update alike. It has no expected version, so a filing update is not compared
// with the row the client read.
struct RemoteFilingArgs {
    models::SalesTaxFiling filing;
};
QV_JSON_RECORD_DECLARE(RemoteFilingArgs);
QV_JSON_RECORD(RemoteFilingArgs, field("filing", &Self::filing));

// The confirmation number is optional: a filing can be marked as filed without one, and the
// service then receives an empty optional instead of an empty text.
struct RemoteFiledArgs {
    std::int64_t id = 0;
    std::optional<std::string> confirmation_number;
};
QV_JSON_RECORD_DECLARE(RemoteFiledArgs);
QV_JSON_RECORD(RemoteFiledArgs, field("id", &Self::id), field("confirmation_number", &Self::confirmation_number, defaulted));

// mark_sales_tax_filing_paid: without a date the host's today, without an
// amount the filing's tax due.
struct RemotePaidArgs {
    std::int64_t id = 0;
    std::optional<std::int64_t> bank_account_id;
    std::optional<std::string> payment_date;
    // Optional so that a missing amount differs from a given one: an amount of 0 is passed on as 0
    // and is not replaced by the tax due.
    std::optional<double> amount;
};
QV_JSON_RECORD_DECLARE(RemotePaidArgs);
// Id alone is required; the other three may be left out. The handler fills in the date and the
// amount, while a missing bank account goes to the service as it is.
QV_JSON_RECORD(RemotePaidArgs, field("id", &Self::id), field("bank_account_id", &Self::bank_account_id, defaulted),
               field("payment_date", &Self::payment_date, defaulted), field("amount", &Self::amount, defaulted));

namespace {

// Table names for the bookkeeping calls; the first two also key the row version checks, so they
// must match the tables the services write.
constexpr const char* kJurisdictionsTable = "tax_jurisdictions";
constexpr const char* kTaxRatesTable = "tax_rates";
constexpr const char* kTaxCollectedTable = "sales_tax_collected";
constexpr const char* kFilingsTable = "sales_tax_filings";
// Days looked ahead when the client sends no number. It replaces a missing value only, so a client
// that sends 0 gets 0.
constexpr std::int64_t kUpcomingDaysDefault = 30;

RemoteResult remote_get_tax_jurisdiction(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales_tax::load_tax_jurisdiction(db, a->id));
}

// The service returns just the new id, so the answer is that integer and not the whole record; a
// client wanting the stored row has to fetch it. Booking needs the id and so follows the insert.
RemoteResult remote_create_tax_jurisdiction(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteJurisdictionArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(sales_tax::insert_tax_jurisdiction(db, a->jurisdiction));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kJurisdictionsTable, *id);
    return integer_result(*id);
}

RemoteResult remote_update_tax_jurisdiction(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteJurisdictionArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Storing and booking are kept together in one lambda so that both paths below run the same
    // steps, and a refused store returns before anything is booked.
    const auto save = [&]() -> RemoteResult {
        if (auto u = remote(sales_tax::store_tax_jurisdiction_changes(db, a->jurisdiction)); !u)
            return std::unexpected(u.error());
        record_remote_update(actor, db, kJurisdictionsTable, *a->jurisdiction.id);
        return json::Value();
    };
    // Without an id there is no row whose version could be compared, so the save runs directly and
    // an expected version sent along is ignored. With an id, the save goes through the version
    // check.
    if (!a->jurisdiction.id) return save();
    return remote_at_row_version(db, kJurisdictionsTable, *a->jurisdiction.id, a->expected_row_version, save);
}

RemoteResult remote_delete_tax_jurisdiction(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The service decides whether the jurisdiction may go; its refusal returns here and no removal
    // is audited or announced.
    if (auto d = remote(sales_tax::remove_tax_jurisdiction(db, a->id)); !d) return std::unexpected(d.error());
    record_remote_change(actor, db, kJurisdictionsTable, a->id);
    return json::Value();
}

// One save can create two rows: the rate and, when the service had to make one, its jurisdiction.
// The result carries both ids so that each can be booked.
RemoteResult remote_create_tax_rate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteTaxRateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto saved = remote(sales::save_new_tax_rate(db, a->rate));
    if (!saved) return std::unexpected(std::move(saved.error()));
    // Booked before the rate, so the jurisdiction is made known ahead of the rate that came with
    // it. When no jurisdiction was made the optional is empty and the rate alone is booked.
    if (saved->made_jurisdiction_id) record_remote_create(actor, db, kJurisdictionsTable, *saved->made_jurisdiction_id);
    record_remote_create(actor, db, kTaxRatesTable, saved->id);
    return integer_result(saved->id);
}

// An update can also bring a new jurisdiction into being, which is booked as created while the
// rate itself is booked as updated. The id is not returned, since the client already sent it.
RemoteResult remote_update_tax_rate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteTaxRateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    const auto save = [&]() -> RemoteResult {
        auto saved = remote(sales::save_tax_rate(db, a->rate));
        if (!saved) return std::unexpected(std::move(saved.error()));
        if (saved->made_jurisdiction_id)
            record_remote_create(actor, db, kJurisdictionsTable, *saved->made_jurisdiction_id);
        record_remote_update(actor, db, kTaxRatesTable, saved->id);
        return json::Value();
    };
    // The same choice as for jurisdictions: no id, no version to compare. The version checked is
    // the rate's; a jurisdiction made along the way is new and has none to compare.
    if (!a->rate.id) return save();
    return remote_at_row_version(db, kTaxRatesTable, *a->rate.id, a->expected_row_version, save);
}

// Takes no arguments: the parameter is unnamed, so whatever a client sends is ignored and not
// refused.
RemoteResult remote_get_unreported_tax_rates(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(sales::list_unreported_tax_rates(db));
}

// Reads the same period record as the collected list below but uses just the two dates; a
// jurisdiction sent along has no effect on the report. The json is built by the model's own
// function, not by remote_record.
RemoteResult remote_get_sales_tax_report(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::sales_tax::PeriodArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto report = remote(sales_tax::build_sales_tax_report(db, a->period_start, a->period_end));
    if (!report) return std::unexpected(std::move(report.error()));
    return models::sales_tax_report_value(*report);
}

// The jurisdiction is passed to the service together with the period, so this list can be narrowed
// where the report above cannot.
RemoteResult remote_get_sales_tax_collected_by_period(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::sales_tax::PeriodArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(
        sales_tax::list_sales_tax_collected(db, a->period_start, a->period_end, a->jurisdiction_id));
}

RemoteResult remote_record_sales_tax_collected(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteTaxCollectedArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(sales_tax::insert_sales_tax_collected(db, a->collected));
    if (!id) return std::unexpected(std::move(id.error()));
    // Booked as a change although the row is new, because the create call would stamp an author
    // and this table has no column for one. The filing handlers do the same.
    record_remote_change(actor, db, kTaxCollectedTable, *id);
    return integer_result(*id);
}

// Three calls give the same list: null arguments, an empty object and a null filter each end in a
// default SalesTaxFilingFilter.
RemoteResult remote_get_sales_tax_filings(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteFilingListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales_tax::list_sales_tax_filings(db, a->filter.value_or(models::SalesTaxFilingFilter{})));
}

RemoteResult remote_get_sales_tax_filing(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales_tax::load_sales_tax_filing(db, a->id));
}

RemoteResult remote_get_upcoming_sales_tax_filings(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::DaysArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Today is taken from the host's local date, so clients with other clocks or time zones get
    // the same list. With no arguments the call looks 30 days ahead; with days_ahead 7 it looks 7.
    return remote_record(sales_tax::list_upcoming_sales_tax_filings(
        db, a->days_ahead.value_or(kUpcomingDaysDefault), dates::local_today()));
}

// Returns a draft for the jurisdiction and period and books nothing. To keep it, the client sends
// the filing on through create_sales_tax_filing.
RemoteResult remote_generate_sales_tax_filing_report(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::FilingReportArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(
        sales_tax::draft_sales_tax_filing(db, a->jurisdiction_id, a->period_start, a->period_end));
}

RemoteResult remote_create_sales_tax_filing(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteFilingArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(sales_tax::insert_sales_tax_filing(db, a->filing));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_change(actor, db, kFilingsTable, *id);
    return integer_result(*id);
}

// The filing is stored first and booked after, so a refusal by the service, such as for a paid
// filing, leaves no audit row or notice behind.
RemoteResult remote_update_sales_tax_filing(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteFilingArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto u = remote(sales_tax::store_sales_tax_filing_changes(db, a->filing)); !u)
        return std::unexpected(u.error());
    record_remote_change(actor, db, kFilingsTable, *a->filing.id);
    return json::Value();
}

RemoteResult remote_delete_sales_tax_filing(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A filed or paid filing is refused by the service, and its error is returned before the
    // booking.
    if (auto d = remote(sales_tax::remove_sales_tax_filing(db, a->id)); !d) return std::unexpected(d.error());
    record_remote_change(actor, db, kFilingsTable, a->id);
    return json::Value();
}

RemoteResult remote_mark_sales_tax_filing_filed(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteFiledArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(sales_tax::set_sales_tax_filing_filed(db, a->id, a->confirmation_number)); !r)
        return std::unexpected(r.error());
    record_remote_change(actor, db, kFilingsTable, a->id);
    return json::Value();
}

// Loads the filing, settles the date and amount, then posts. The load serves to supply the default
// amount and to end the call early when the filing cannot be read; whether it is already paid is
// judged later by the payment service.
RemoteResult remote_mark_sales_tax_filing_paid(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemotePaidArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto filing = remote(sales_tax::load_sales_tax_filing(db, a->id));
    if (!filing) return std::unexpected(std::move(filing.error()));
    // The trimmed copy is used for the test alone. A missing date, "" and "   " all become the
    // host's today, while a date with other characters is passed on exactly as sent, for the
    // service to judge.
    const std::string date = a->payment_date && !util::trim_blanks(*a->payment_date).empty() ? *a->payment_date
                                                                                              : dates::local_today();
    // With tax due of 120.50 and no amount sent, 120.50 is paid; with 100 sent, 100 is passed on.
    // The booking below names the filing and runs only after the payment has been recorded.
    if (auto r = remote(sales_tax::record_filing_payment(db, a->id, a->bank_account_id, date,
                                                         a->amount.value_or(filing->tax_due)));
        !r)
        return std::unexpected(r.error());
    record_remote_change(actor, db, kFilingsTable, a->id);
    return json::Value();
}

}  // namespace

// Connects the command names to the handlers above, which cannot be named from outside because of
// the unnamed namespace. A new handler stays out of clients' reach until it has a line here, and
// its string must match what they send.
void register_sales_tax_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_tax_jurisdiction", &remote_get_tax_jurisdiction);
    binder.bind("create_tax_jurisdiction", &remote_create_tax_jurisdiction);
    binder.bind("update_tax_jurisdiction", &remote_update_tax_jurisdiction);
    binder.bind("delete_tax_jurisdiction", &remote_delete_tax_jurisdiction);
    binder.bind("create_tax_rate", &remote_create_tax_rate);
    binder.bind("update_tax_rate", &remote_update_tax_rate);
    binder.bind("get_unreported_tax_rates", &remote_get_unreported_tax_rates);
    binder.bind("get_sales_tax_report", &remote_get_sales_tax_report);
    binder.bind("get_sales_tax_collected_by_period", &remote_get_sales_tax_collected_by_period);
    binder.bind("record_sales_tax_collected", &remote_record_sales_tax_collected);
    binder.bind("get_sales_tax_filings", &remote_get_sales_tax_filings);
    binder.bind("get_sales_tax_filing", &remote_get_sales_tax_filing);
    binder.bind("get_upcoming_sales_tax_filings", &remote_get_upcoming_sales_tax_filings);
    binder.bind("generate_sales_tax_filing_report", &remote_generate_sales_tax_filing_report);
    binder.bind("create_sales_tax_filing", &remote_create_sales_tax_filing);
    binder.bind("update_sales_tax_filing", &remote_update_sales_tax_filing);
    binder.bind("delete_sales_tax_filing", &remote_delete_sales_tax_filing);
    binder.bind("mark_sales_tax_filing_filed", &remote_mark_sales_tax_filing_filed);
    binder.bind("mark_sales_tax_filing_paid", &remote_mark_sales_tax_filing_paid);
}

}  // namespace qv::boundary
