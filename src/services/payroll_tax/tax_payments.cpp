/*
 * Checks a payroll tax payment, stores its row and, when a bank account is given, posts a ledger
 * entry and links it to the row. The checks that need no database run first; the payee check and
 * the writes then share one transaction. The source text together with the row id identifies the
 * posting, so storing and removal must use the same pair. One table of kinds decides both which
 * payments are accepted and how their memos begin.
 */
#include "services/payroll_tax/tax_payments.hpp"

#include <array>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/payroll_tax/state_code.hpp"
#include "repositories/payroll_tax/tax_payment_rows.hpp"
#include "services/ledger/posting.hpp"
#include "services/payroll/payroll_figures.hpp"
#include "services/payroll/payroll_journal.hpp"
#include "services/sales_tax/tax_payment.hpp"
#include "util/dates.hpp"
#include "util/field_checks.hpp"
#include "util/text.hpp"

namespace qv::payroll_tax {

namespace {

// Posting and removal both pass this text; changing it would keep remove_tax_payment from matching
// entries stored under the old one.
constexpr std::string_view kTaxPaymentSource = "tax_payment";

// Each pair is the stored code and its label. The size must equal the number of pairs: a larger
// one would leave an empty pair that matches an empty tax type. The refusal text in
// check_kind_and_period lists the codes by hand and has to be kept in step.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kTaxPaymentKinds{{
    {"federal_941", "Federal 941 deposit"},
    {"futa_940", "FUTA 940 deposit"},
    {"state_withholding", "State withholding payment"},
    {"suta", "State unemployment (SUTA) payment"},
    {"local_tax", "Local tax payment"},
    {"retirement_plan", "Retirement plan payment"},
    {"health_insurance", "Health insurance premium payment"},
    {"hsa", "HSA contribution payment"},
    {"garnishment", "Garnishment payment"},
    {"other_deduction", "Withholding payment"},
}};

// "{label} — {start} to {end}" (the dates as the screens write them), plus " (#{ref})" for a reference with more
// than white space.
std::string posting_memo(const models::TaxPayment& p) {
    // Falls back to the raw kind, because store_tax_payment can be called without the check that
    // the kind is known.
    std::string memo(tax_payment_label(p.tax_type).value_or(p.tax_type));
    if (p.state_code) memo += " " + *p.state_code;
    memo += " — " + dates::display_date(p.period_start) + " to " + dates::display_date(p.period_end);
    if (p.reference_number) {
        const auto ref = util::trim_blanks(*p.reference_number);
        if (!ref.empty()) memo += " (#" + std::string(ref) + ")";
    }
    return memo;
}

// Whom a payment names: a state (checked, upper-cased) only for state
// withholding and SUTA, an existing local tax only for, and always for, a
// local tax payment. The payment as stored.
Result<models::TaxPayment> check_payee(db::Database& db, models::TaxPayment p) {
    // Only these two kinds may carry a state, but neither is required to: a SUTA payment without
    // one passes.
    const bool state_kind = p.tax_type == "state_withholding" || p.tax_type == "suta";
    // Blank text is dropped before the kind is tested, so an empty state field does not get a
    // federal payment refused.
    if (p.state_code && util::trim_blanks(*p.state_code).empty()) p.state_code.reset();
    if (p.state_code) {
        if (!state_kind)
            return fail(AppError::validation("Only a state withholding or SUTA payment is paid to a state."));
        auto code = repo::checked_state_code(*p.state_code);
        if (!code) return fail(code.error());
        p.state_code = *code;
    }
    // The other kinds finish here without a query; only a local tax payment needs the lookup
    // below.
    if (p.tax_type != "local_tax") {
        if (p.local_tax_id) return fail(AppError::validation("Only a local tax payment names a local tax."));
        return p;
    }
    if (!p.local_tax_id) return fail(AppError::validation("Choose the local tax this payment is for."));
    auto guard = db::lock_connection(db);
    // The selected 1 merely marks that a row exists. The outer result carries a database failure,
    // the inner optional a missing row, and the two get different refusals.
    auto found = guard->query_optional("SELECT 1 FROM local_tax_definitions WHERE id = ?1",
                                       [](const db::Stmt&) -> DbResult<int> { return 1; }, *p.local_tax_id);
    if (!found) return fail(AppError::from_sqlite(found.error()));
    if (!*found)
        return fail(AppError::validation("That local tax no longer exists: choose the local tax this payment is for."));
    return p;
}

// The kind and the period of a payment, after its date and amount passed.
Status check_kind_and_period(const models::TaxPayment& p) {
    if (!tax_payment_label(p.tax_type))
        return fail(AppError::validation(
            "Choose the kind of tax payment: federal_941, futa_940, state_withholding, suta, local_tax, "
            "retirement_plan, health_insurance, hsa, garnishment or other_deduction."));
    // Both days must parse before their order is compared.
    if (!dates::parse_civil_date(p.period_start) || !dates::parse_civil_date(p.period_end))
        return fail(AppError::validation("Enter the first and last day of the period the payment covers."));
    return require_dates_in_order(p.period_start, p.period_end, "The tax period");
}

}  // namespace

// The returned view points into the constant table's literals, so it stays valid for the whole
// run.
std::optional<std::string_view> tax_payment_label(std::string_view tax_type) {
    for (const auto& [kind, label] : kTaxPaymentKinds)
        if (kind == tax_type) return label;
    return std::nullopt;
}

// The row goes in first because its new id is the source id of the ledger entry; the link comes
// last because it needs the entry's id.
Result<std::int64_t> store_tax_payment(db::Database& db, const models::TaxPayment& p) {
    auto id = repo::insert_tax_payment_row(db, p);
    if (!id) return id;
    // Without a bank account the payment is only recorded: no ledger entry and no link.
    if (!p.bank_account_id) return id;
    auto liability = payroll::payroll_liabilities_account(db);
    if (!liability) return fail(liability.error());
    auto entry = ledger::post_tax_payment_entry(db, kTaxPaymentSource, *id, p.payment_date, p.amount, *liability,
                                                *p.bank_account_id, posting_memo(p));
    if (!entry) return fail(entry.error());
    if (auto linked = repo::link_tax_payment_posting(db, *id, *p.bank_account_id, *entry); !linked)
        return fail(linked.error());
    return id;
}

// The amount that validation returns, not the one passed in, is what gets stored and posted, so
// row and ledger entry agree to the cent.
Result<std::int64_t> create_tax_payment_checked(db::Database& db, const models::TaxPayment& payment) {
    auto amount = ledger::validate_tax_payment(payment.payment_date, payment.amount);
    if (!amount) return fail(amount.error());
    if (auto checked = check_kind_and_period(payment); !checked) return fail(checked.error());
    models::TaxPayment p = payment;
    p.amount = *amount;
    // The payee is checked inside the transaction so that the local tax found there is still
    // present when the row is written.
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto stored = check_payee(db, p);
        if (!stored) return fail(stored.error());
        return store_tax_payment(db, *stored);
    });
}

Status remove_tax_payment(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Comes first so that an unknown id is reported as not found before any delete is tried.
        if (auto r = db::require_row(c, "tax_payments", id, "Tax payment"); !r) return r;
        // The posting goes before the row: when the ledger refuses, the function returns early and
        // the payment stays with its entry.
        if (auto posted = ledger::delete_source_entries(db, kTaxPaymentSource, id); !posted) return posted;
        return repo::delete_tax_payment_row(db, id);
    });
}

}  // namespace qv::payroll_tax
