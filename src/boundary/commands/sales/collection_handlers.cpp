// The host's remote commands of late fees: the waiver of one invoice's fees
// and the late-fee run. They call the services of the local commands (which
// write the invoices' audit rows) and announce the invoices they changed.
#include <string>

#include "boundary/news_log.hpp"
#include "boundary/bookkeeping.hpp"
#include "boundary/remote_command_table.hpp"
#include "boundary/leases.hpp"
#include "json/record.hpp"
#include "models/sales/collection_runs.hpp"
#include "models/sales/payment_args.hpp"
#include "services/sales/late_fee_run.hpp"
#include "services/sales/late_fee_waiver.hpp"
#include "services/audit/row_audit.hpp"

namespace qv::boundary {

namespace {

constexpr std::string_view kCollectionInvoices = "invoices";

// waive_invoice_late_fees: refused while another session edits the invoice;
// no date waives as of the host's local today.
RemoteResult remote_waive_invoice_late_fees(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::WaiveArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, std::string(kCollectionInvoices), a->invoice_id))
        return std::unexpected(std::move(*held));
    auto w = remote(sales::waive_late_fees(db, a->invoice_id, a->date.value_or(sales::today_string())));
    if (!w) return std::unexpected(std::move(w.error()));
    record_remote_update(actor, db, kCollectionInvoices, a->invoice_id);
    return with_stored_row_version(db, kCollectionInvoices, a->invoice_id, record_result(*w));
}

// process_pending_late_fees: null args, no as_of or a null one run as of the
// host's today; the reply is the run with the date it ran as of (`as_of`).
RemoteResult remote_process_pending_late_fees(const SessionActor&, db::Database& db, json::Value args) {
    models::LateFeeArgs a;
    if (!args.is_null()) {
        auto read = read_remote_args<models::LateFeeArgs>(args);
        if (!read) return std::unexpected(std::move(read.error()));
        a = std::move(*read);
    }
    const std::string as_of = a.as_of.value_or(sales::today_string());
    auto run = remote(sales::apply_due_late_fees(db, as_of));
    if (!run) return std::unexpected(std::move(run.error()));
    for (const auto& charge : run->results) announce_row_change(db, kCollectionInvoices, charge.invoice_id);
    json::Value out = record_result(*run);
    out.set("as_of", json::Value(as_of));
    return out;
}

}  // namespace

void register_collection_handlers(RemoteHandlerBinder& binder) {
    binder.bind("waive_invoice_late_fees", &remote_waive_invoice_late_fees);
    binder.bind("process_pending_late_fees", &remote_process_pending_late_fees);
}

}  // namespace qv::boundary
