#include "services/sales/late_fee_run.hpp"

#include <mutex>
#include <optional>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "json/value.hpp"
#include "models/sales/collection_runs.hpp"
#include "models/sales/invoice.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/bulk_audit.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::sales {

namespace {

// What charging a late fee writes: the invoice's fee and totals, and the fee's entry.
constexpr std::string_view kChargedTables[] = {"invoices", "journal_entries"};

// One late-fee run or single charge at a time in the process, so a run
// never charges invoices it selected while another run charges the same
// ones (they would come back to it as refusals). Held for a whole run; the
// connection lock is taken per invoice.
std::mutex& late_fee_run_mutex() {
    static std::mutex m;
    return m;
}

// The invoice's late fees as stored (0 when none or unreadable).
double stored_late_fee_amount(db::Database& db, std::int64_t invoice_id) {
    auto g = db::lock_connection(db);
    auto r = g->query_optional("SELECT COALESCE(late_fee_amount, 0) FROM invoices WHERE id = ?1",
                               [](const db::Stmt& st) { return st.get_double(0); }, invoice_id);
    return r && *r ? **r : 0.0;
}

struct ChargeWithBefore {
    double before = 0;  // the invoice's late fees before this charge
    models::LateFeeResult charge;
};

// The charge and, once it has committed, its audit row; the caller holds
// late_fee_run_mutex(). The fees before are read in the charge's transaction,
// so the audit row's old value is the one the charge added to.
Result<models::LateFeeResult> charge_with_audit(db::Database& db, std::int64_t invoice_id, std::string_view date) {
    auto charged = db::with_transaction(db, [&]() -> Result<ChargeWithBefore> {
        const double before = stored_late_fee_amount(db, invoice_id);
        auto charge = apply_late_fee(db, invoice_id, date);
        if (!charge) return fail(charge.error());
        return ChargeWithBefore{before, std::move(*charge)};
    });
    if (!charged) return fail(charged.error());
    const double before = charged->before;
    (void)ledger::write_audit_log(db, "invoices", invoice_id, ledger::kAuditUpdate, late_fee_audit_values(before),
                                  late_fee_audit_values(round_cents(before + charged->charge.late_fee_amount)));
    return std::move(charged->charge);
}

}  // namespace

std::string today_string() { return dates::local_today(); }

std::string late_fee_audit_values(double amount) {
    json::Value v = json::Value::object();
    v.set("late_fee_amount", json::Value(amount));
    return json::write(v);
}

Result<std::vector<models::Invoice>> invoices_due_for_late_fee(db::Database& db, std::string_view as_of) {
    auto day = parse_iso_date(as_of);
    if (!day) return fail(day.error());
    auto settings = settings::load_company_settings(db);
    if (!settings) return fail(settings.error());
    const std::int64_t repeat = settings->late_fee_repeat_days < 1 ? 0 : settings->late_fee_repeat_days;
    Result<std::vector<models::Invoice>> found = [&] {
        auto g = db::lock_connection(db);
        return repo::fetch_late_fee_candidates(g.conn(), *day, settings->late_fee_grace_days, repeat);
    }();
    if (!found) return found;
    // Without a repeat interval an invoice carries one fee at most.
    if (repeat == 0) std::erase_if(*found, [](const models::Invoice& inv) { return inv.late_fee_applied_at.has_value(); });
    return found;
}

Result<models::LateFeeResult> charge_invoice_late_fee(db::Database& db, std::int64_t invoice_id,
                                                      std::string_view date) {
    std::lock_guard one(late_fee_run_mutex());
    const ledger::BulkAudit audit(db, ledger::kSourceLateFeeRun, kChargedTables);
    if (!audit.ok()) return fail(audit.ok().error());
    return charge_with_audit(db, invoice_id, date);
}

Result<models::LateFeeRunResult> apply_due_late_fees(db::Database& db, std::string_view as_of) {
    std::lock_guard run(late_fee_run_mutex());
    const ledger::BulkAudit audit(db, ledger::kSourceLateFeeRun, kChargedTables);
    if (!audit.ok()) return fail(audit.ok().error());
    auto settings = settings::load_company_settings(db);
    if (!settings) return fail(settings.error());
    models::LateFeeRunResult out;
    if (!settings->late_fee_enabled) return out;
    auto day = parse_iso_date(as_of);
    if (!day) return fail(day.error());
    auto due = invoices_due_for_late_fee(db, *day);
    if (!due) return fail(due.error());
    double total = 0;
    for (const models::Invoice& inv : *due) {
        auto charged = charge_with_audit(db, inv.id.value_or(0), *day);
        if (!charged) {
            out.skipped.push_back(inv.invoice_number + ": " + format_app_error(charged.error()));
            continue;
        }
        total += charged->late_fee_amount;
        out.results.push_back(std::move(*charged));
    }
    out.processed = due->size();
    out.applied = out.results.size();
    out.total_fees_applied = round_cents(total);
    return out;
}

Result<models::LateFeeRunResult> run_pending_late_fees(db::Database& db) {
    return apply_due_late_fees(db, today_string());
}

}  // namespace qv::sales
