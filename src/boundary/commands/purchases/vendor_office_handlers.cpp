// The host's purchasing commands of the office table: a prepayment to a
// vendor recorded and voided, the subcontractor summary of a year, and the
// e-file mandate status of a tax year. They call the services of the local
// commands; the void is refused while another session holds the credit.
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/handler.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/payroll_tax/efile_mandate.hpp"
#include "models/purchases/form_1099.hpp"
#include "models/purchases/vendor.hpp"
#include "models/purchases/vendor_payment.hpp"
#include "models/sales/customer_credit.hpp"
#include "services/payroll_tax/efile_mandate.hpp"
#include "services/purchases/vendor_credits.hpp"
#include "services/purchases/vendors.hpp"
#include "util/dates.hpp"

namespace qv::boundary {

// Remote get_subcontractor_summary: without a year, the year of today's
// local date.
struct RemoteSubcontractorArgs {
    std::optional<std::int32_t> year;
};
QV_JSON_RECORD_DECLARE(RemoteSubcontractorArgs);
QV_JSON_RECORD_NAMED(RemoteSubcontractorArgs, "SubcontractorArgs", field("year", &Self::year));

namespace {

constexpr const char* kVendorCreditsTable = "vendor_credits";

RemoteResult remote_record_vendor_prepayment(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PrepaymentArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(purchases::record_prepayment(db, a->prepayment));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kVendorCreditsTable, *id);
    announce_row_change(db, "bank_accounts", a->prepayment.bank_account_id);
    return integer_result(*id);
}

RemoteResult remote_void_vendor_prepayment(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CreditIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, kVendorCreditsTable, a->credit_id))
        return std::unexpected(std::move(*held));
    if (auto r = remote(purchases::void_prepayment(db, a->credit_id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_update(actor, db, kVendorCreditsTable, a->credit_id);
    return json::Value();
}

RemoteResult remote_get_subcontractor_summary(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteSubcontractorArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    const std::int32_t year = a->year.value_or(std::stoi(dates::local_today().substr(0, 4)));
    auto rows = remote(purchases::collect_subcontractor_summary(db, year));
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

// Open to every signed-in user at the grant check, then its own: the host's
// own caller, or read access to purchasing or payroll (W-2 and 1099 counts).
// The administrator flag alone does not pass.
RemoteResult remote_get_efile_mandate_status(const SessionActor& actor, db::Database& db, json::Value args) {
    if (!actor.is_local && !has_area(actor.read_areas, Area::Purchasing) && !has_area(actor.read_areas, Area::Payroll))
        return std::unexpected(no_access_error("Payroll or Purchasing"));
    auto a = read_remote_args<models::TaxYearArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto status = remote(payroll_tax::efile_mandate_status(db, a->tax_year));
    if (!status) return std::unexpected(std::move(status.error()));
    return record_result(*status);
}

}  // namespace

void register_vendor_office_handlers(RemoteHandlerBinder& binder) {
    binder.bind("record_vendor_prepayment", &remote_record_vendor_prepayment);
    binder.bind("void_vendor_prepayment", &remote_void_vendor_prepayment);
    binder.bind("get_subcontractor_summary", &remote_get_subcontractor_summary);
    binder.bind("get_efile_mandate_status", &remote_get_efile_mandate_status);
}

}  // namespace qv::boundary
