// The host's payroll tax figures worked from processed payroll: the tax
// liability summary of a year by quarter, what is still owed of other
// withholdings for a period, and the annual employer return (Forms 944 and
// 943). Reads only; nothing is announced.
#include <cstdint>

#include "boundary/remote_command_table.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/payroll/payroll_args.hpp"
#include "models/payroll/tax_liability.hpp"
#include "models/payroll/withholdings.hpp"
#include "services/payroll/tax_liability.hpp"
#include "services/payroll/withholdings_owed.hpp"

namespace qv::boundary {

namespace {

template <class T>
RemoteResult tax_figure_record(Result<T> r) {
    auto v = remote(std::move(r));
    if (!v) return std::unexpected(std::move(v.error()));
    return record_result(*v);
}

RemoteResult remote_get_tax_liability_summary(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::YearArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return tax_figure_record(payroll::compute_tax_liability_summary(db, a->year));
}

RemoteResult remote_get_withholdings_owed(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PeriodArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return tax_figure_record(payroll::withholdings_owed(db, a->start_date, a->end_date));
}

// The annual figures: quarter 0, no adjustments, no Schedule B.
RemoteResult remote_get_form_94x(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::YearArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return tax_figure_record(payroll::compute_form_94x(db, a->year));
}

}  // namespace

void register_tax_figure_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_tax_liability_summary", &remote_get_tax_liability_summary);
    binder.bind("get_withholdings_owed", &remote_get_withholdings_owed);
    binder.bind("get_form_94x", &remote_get_form_94x);
}

}  // namespace qv::boundary
