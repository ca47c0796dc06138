// The host's payroll tax figures and returns: the tax liability summary of a
// year by quarter, what is still owed of other withholdings for a period,
// Forms 941 (with Schedule B), 940 and the annual 944/943 as figures and as
// PDF drafts, the stored 941 adjustments of a quarter, and the tax payments
// recorded in the payroll area. Nothing here announces a change or checks a
// row version.
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/payroll/payroll_args.hpp"
#include "models/payroll/tax_liability.hpp"
#include "models/payroll/payroll_host_args.hpp"
#include "models/payroll/withholdings.hpp"
#include "models/payroll_tax/tax_returns.hpp"
#include "repositories/payroll_tax/tax_payment_rows.hpp"
#include "services/documents/tax_form_pdfs.hpp"
#include "services/payroll/tax_liability.hpp"
#include "services/payroll/withholdings_owed.hpp"
#include "services/payroll_tax/form_940.hpp"
#include "services/payroll_tax/form_941.hpp"
#include "services/payroll_tax/form_941_adjustments.hpp"
#include "services/payroll_tax/tax_payments.hpp"

namespace qv::boundary {

// render_form_94x_pdf: "943" is the agricultural employers' return, any
// other form name the annual return.
struct RemoteFormNameArgs {
    std::int32_t year = 0;  // required
    std::string form_name;  // required
};
QV_JSON_RECORD_DECLARE(RemoteFormNameArgs);
// Neither field is marked `defaulted`, so the rule that any other name means the annual return
// applies only to a name that was sent. A request without form_name is refused.
QV_JSON_RECORD_NAMED(RemoteFormNameArgs, "FormNameArgs", field("year", &Self::year),
                     field("form_name", &Self::form_name));

// One quarter's adjustments, sent as a set. Both amounts are required, so a client that wants to
// change only tips_gtl has to send the present sick_pay along with it; leaving it out is an error
// and does not mean "keep the old value".
struct RemoteAdjustmentsArgs {
    std::int32_t year = 0;     // required
    std::int32_t quarter = 0;  // required; the service refuses one outside 1 to 4
    double sick_pay = 0;       // required
    double tips_gtl = 0;       // required
    // Without a note this stays empty and is passed to the service that way, so the service can
    // tell "no note" from an empty text.
    std::optional<std::string> note;
};
QV_JSON_RECORD_DECLARE(RemoteAdjustmentsArgs);
QV_JSON_RECORD_NAMED(RemoteAdjustmentsArgs, "AdjustmentsArgs", field("year", &Self::year),
                     field("quarter", &Self::quarter), field("sick_pay", &Self::sick_pay),
                     field("tips_gtl", &Self::tips_gtl), field("note", &Self::note, defaulted));

// The filter sits one level down, under its own key, so a request can leave it out and still be a
// valid record.
struct RemoteTaxPaymentListArgs {
    std::optional<models::TaxPaymentFilter> filter;  // absent or null: every payment
};
QV_JSON_RECORD_DECLARE(RemoteTaxPaymentListArgs);
QV_JSON_RECORD_NAMED(RemoteTaxPaymentListArgs, "TaxPaymentListArgs", field("filter", &Self::filter, defaulted));

namespace {

// The year is the only input; the split into quarters is made in the service. remote_record turns
// either outcome, figures or error, into the answer, so the handler has no check after the call.
RemoteResult remote_get_tax_liability_summary(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::YearArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll::compute_tax_liability_summary(db, a->year));
}

RemoteResult remote_get_withholdings_owed(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PeriodArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Start and end are passed as they were read. Both come from the client, and no default period
    // is filled in here.
    return remote_record(payroll::withholdings_owed(db, a->start_date, a->end_date));
}

// The annual figures: quarter 0, no adjustments, no Schedule B.
RemoteResult remote_get_form_94x(const SessionActor&, db::Database& db, json::Value args) {
    // No form name is taken, because the figures depend on the year alone. The name matters only
    // to the PDF command for the same return.
    auto a = read_remote_args<models::YearArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll::compute_form_94x(db, a->year));
}

RemoteResult remote_get_form_941(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::QuarterArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The quarter goes to the service as sent; this handler makes no range check of its own.
    return remote_record(payroll_tax::compute_form_941(db, a->year, a->quarter));
}

RemoteResult remote_get_form_940(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::YearArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll_tax::compute_form_940(db, a->year));
}

RemoteResult remote_render_form_941_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::QuarterArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The draft is built from the database by year and quarter, not from figures the client
    // already holds. If payroll changes between get_form_941 and this command, the PDF can differ
    // from the figures on screen.
    return remote_pdf(documents::build_form_941_pdf(db, a->year, a->quarter));
}

RemoteResult remote_render_form_940_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::YearArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_pdf(documents::build_form_940_pdf(db, a->year));
}

RemoteResult remote_render_form_94x_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteFormNameArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The name is passed on exactly as sent: "943" selects the agricultural return, while "944"
    // and a mistyped "934" both give the annual one, with no error for the second.
    return remote_pdf(documents::build_form_94x_pdf(db, a->year, a->form_name));
}

RemoteResult remote_set_941_adjustments(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteAdjustmentsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The order of arguments matters: year and quarter share one type, as do sick_pay and
    // tips_gtl, so a swapped pair would still compile and be stored under the wrong heading. A
    // quarter of 5 comes back here as the service's error.
    if (auto r = remote(payroll_tax::store_941_adjustments(db, a->year, a->quarter, a->sick_pay, a->tips_gtl, a->note));
        !r)
        return std::unexpected(std::move(r.error()));
    return json::Value();
}

RemoteResult remote_list_tax_payments(const SessionActor&, db::Database& db, json::Value args) {
    // Null arguments are replaced by an empty object so that the reader has a record whose one
    // field can default. Null, {} and {"filter": null} therefore all end with an empty filter.
    auto a = read_remote_args<RemoteTaxPaymentListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // An empty filter becomes a default-built one, which sets no condition, so the repository has
    // a single path for both filtered and full lists.
    return remote_record(repo::find_tax_payments(db, a->filter.value_or(models::TaxPaymentFilter{})));
}

// The payment and its posting in one transaction of the service.
RemoteResult remote_create_tax_payment(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TaxPaymentArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // An id comes back only when both the payment and its posting were stored. On an error neither
    // remains, so the client can correct the request and send it again without making a second
    // payment.
    auto id = remote(payroll_tax::create_tax_payment_checked(db, a->payment));
    if (!id) return std::unexpected(std::move(id.error()));
    return integer_result(*id);
}

RemoteResult remote_delete_tax_payment(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The removal is asked of the service that created the payment with its posting, not of the
    // repository that lists the rows. Success is answered with null.
    if (auto r = remote(payroll_tax::remove_tax_payment(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    return json::Value();
}

}  // namespace

// Of the commands bound here, set_941_adjustments, create_tax_payment and delete_tax_payment ask
// for a change; the others answer figures, PDF drafts or a list. Each name must stay paired with
// its own handler: all have the same signature, so a wrong pairing would compile.
void register_tax_figure_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_tax_liability_summary", &remote_get_tax_liability_summary);
    binder.bind("get_withholdings_owed", &remote_get_withholdings_owed);
    binder.bind("get_form_94x", &remote_get_form_94x);
    binder.bind("get_form_941", &remote_get_form_941);
    binder.bind("get_form_940", &remote_get_form_940);
    binder.bind("render_form_941_pdf", &remote_render_form_941_pdf);
    binder.bind("render_form_940_pdf", &remote_render_form_940_pdf);
    binder.bind("render_form_94x_pdf", &remote_render_form_94x_pdf);
    binder.bind("set_941_adjustments", &remote_set_941_adjustments);
    binder.bind("list_tax_payments", &remote_list_tax_payments);
    binder.bind("create_tax_payment", &remote_create_tax_payment);
    binder.bind("delete_tax_payment", &remote_delete_tax_payment);
}

}  // namespace qv::boundary
