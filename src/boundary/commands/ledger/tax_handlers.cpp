// The LAN host's tax commands: the return definitions, the account-to-line
// assignments and the tax summary. They call the services of the local
// commands and write neither audit rows nor change notices.
#include "boundary/handler.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/ledger/remote_books_args.hpp"
#include "models/reports/tax_form.hpp"
#include "services/ledger/tax_forms.hpp"
#include "services/ledger/tax_line_mappings.hpp"
#include "services/ledger/tax_summary.hpp"

namespace qv::boundary {

namespace {

// Arguments that are not an object (none, null) name no return.
RemoteResult remote_get_tax_form(const SessionActor&, db::Database& db, json::Value args) {
    // The default record leaves form empty, and that state leads to the default form below. Only
    // an object is parsed, so only an object with unreadable fields can make this command fail on
    // its arguments.
    models::TaxFormArgs a;
    if (args.is_object()) {
        auto read = read_remote_args<models::TaxFormArgs>(args);
        if (!read) return std::unexpected(std::move(read.error()));
        a = std::move(*read);
    }
    // default_tax_form is asked only when the client named no form. A form that is present goes to
    // the service as sent, even an empty string.
    return remote_record(ledger::tax_form_definition(a.form ? *a.form : ledger::default_tax_form(db)));
}

RemoteResult remote_get_tax_line_mappings(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::FormArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::list_tax_line_mappings(db, a->form));
}

RemoteResult remote_set_account_tax_line(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::SetTaxLineArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The service call yields only success or an error, so the success reply is a default JSON
    // value with no content.
    if (auto r = remote(ledger::save_account_tax_line(db, a->account_id, a->form, a->line)); !r)
        return std::unexpected(std::move(r.error()));
    return json::Value();
}

RemoteResult remote_accept_tax_line_suggestions(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::FormArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto stored = remote(ledger::apply_tax_line_suggestions(db, a->form));
    if (!stored) return std::unexpected(std::move(stored.error()));
    // The reply is the integer the service returned for this form, passed on unchanged.
    return integer_result(*stored);
}

RemoteResult remote_get_tax_summary(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::TaxSummaryArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The basis default is applied here, not in the service: a request without a basis is computed
    // as "accrual", while one that sends "cash" keeps it.
    return remote_record(
        ledger::compute_tax_summary(db, a->form, a->start_date, a->end_date, a->basis.value_or("accrual")));
}

}  // namespace

// The handlers sit in the unnamed namespace, so these bindings are what makes them reachable from
// outside. Each string is the command name a client sends.
void register_tax_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_tax_form", &remote_get_tax_form);
    binder.bind("get_tax_line_mappings", &remote_get_tax_line_mappings);
    binder.bind("set_account_tax_line", &remote_set_account_tax_line);
    binder.bind("accept_tax_line_suggestions", &remote_accept_tax_line_suggestions);
    binder.bind("get_tax_summary", &remote_get_tax_summary);
}

}  // namespace qv::boundary
