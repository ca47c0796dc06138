// The host's dashboard command: the same figures as the desktop dashboard,
// on the host's local calendar day. Only `basis` exactly "cash" selects the
// cash basis; any other text, or none, the accrual basis.
#include "boundary/remote_command_table.hpp"
#include "models/ledger/dashboard.hpp"
#include "models/ledger/ledger_args.hpp"
#include "services/ledger/dashboard.hpp"
#include "services/reports/profit_loss.hpp"
#include "util/dates.hpp"

namespace qv::boundary {

namespace {

RemoteResult remote_get_dashboard_data(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BasisArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return record_result(ledger::load_dashboard_data(db, reports::is_cash_basis(a->basis), dates::local_today()));
}

}  // namespace

void register_dashboard_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_dashboard_data", &remote_get_dashboard_data);
}

}  // namespace qv::boundary
