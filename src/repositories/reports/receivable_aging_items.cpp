#include <array>

#include "db/posted_lines.hpp"
#include "repositories/reports/aging_items.hpp"
#include "repositories/reports/aging_passes.hpp"

namespace qv::repo {

namespace {

// Every posted invoice dated by ?1, from the aging index in id order without
// reading an invoice row (the date test is kept off the date indexes by +,
// which would read each row by id in date order).
constexpr std::string_view kInvoicesSql =
    "SELECT id, customer_id, due_date, total, late_fee_amount, balance_due, amount_paid, exchange_rate FROM invoices "
    "WHERE standing NOT IN ('void', 'draft') AND +invoice_date <= ?1 ORDER BY id";
// Every payment of an invoice, in the order of the invoice's payment rows
// (each invoice's sums add up in that order), from an index that holds their
// dates and amounts. A payment's date is never NULL (the table requires one).
constexpr std::string_view kAgingInvoicePaymentsSql =
    "SELECT invoice_id, payment_date <= ?1, payment_date > ?1, amount FROM payments "
    "WHERE invoice_id IS NOT NULL ORDER BY invoice_id, id";
// The credit applications of each invoice that has any, summed to ?1.
constexpr std::string_view kInvoiceCreditsAppliedSql =
    "SELECT invoice_id, SUM(CASE WHEN applied_date <= ?1 THEN amount END) FROM customer_credit_applications "
    "WHERE invoice_id IS NOT NULL GROUP BY invoice_id ORDER BY invoice_id";
// The invoices with a late-fee entry (few), whatever its date.
constexpr std::string_view kLateFeeInvoicesSql =
    "SELECT DISTINCT source_id FROM journal_entries WHERE source_type = 'late_fee' AND source_id IS NOT NULL "
    "ORDER BY source_id";
// A late fee counts only as far as its receivable postings dated by ?1 carry
// it: the fee's own entries, and the entries reversing one (not themselves
// fee entries), summed apart. The fee's entries are found by (source type,
// source id) and read for their date as another row (jd, the same entry by
// id): asked of `je` itself, the date would make the index led by type and
// date the covering choice, in date order, and the sums would be sorted by
// invoice. CROSS JOIN keeps entries before their lines, which the planner
// would otherwise reach from every line on the receivables account.
constexpr std::string_view kLateFeePostedSql =
    "SELECT je.source_id, SUM(l.debit_amount - l.credit_amount) FROM journal_entries je "
    "CROSS JOIN journal_entries jd ON jd.id = je.id "
    "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = je.id CROSS JOIN accounts a ON a.id = l.account_id "
    "WHERE je.source_type = 'late_fee' AND je.source_id IS NOT NULL AND jd.entry_date <= ?1 AND "
    QV_SQL_ENTRY_POSTED(jd) " "
    "AND a.system_role = 'accounts_receivable' GROUP BY je.source_id ORDER BY je.source_id";
constexpr std::string_view kLateFeeReversedSql =
    "SELECT f.source_id, SUM(l.debit_amount - l.credit_amount) FROM journal_entries f "
    "CROSS JOIN journal_entries je ON je.reverses_entry_id = f.id "
    "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = je.id CROSS JOIN accounts a ON a.id = l.account_id "
    "WHERE f.source_type = 'late_fee' AND f.source_id IS NOT NULL AND je.entry_date <= ?1 "
    "AND je.source_type IS NOT 'late_fee' AND " QV_SQL_ENTRY_POSTED(je) " AND a.system_role = 'accounts_receivable' "
    "GROUP BY f.source_id ORDER BY f.source_id";
// Customer credits dated by ?1 and not void, in credit order, each with what
// it refunded by then; and the credit applications of each credit that has
// any, summed to ?1.
constexpr std::string_view kCustomerCreditsSql =
    "SELECT id, customer_id, amount, CASE WHEN refund_date <= ?1 THEN COALESCE(refunded_amount, 0) ELSE 0 END "
    "FROM customer_credits WHERE COALESCE(status, '') <> 'void' AND credit_date <= ?1 ORDER BY id";
constexpr std::string_view kCustomerCreditsAppliedSql =
    "SELECT credit_id, SUM(CASE WHEN applied_date <= ?1 THEN amount END) FROM customer_credit_applications "
    "WHERE credit_id IS NOT NULL GROUP BY credit_id ORDER BY credit_id";

constexpr std::array<std::string_view, 8> kReceivableStatements = {
    kInvoicesSql,      kAgingInvoicePaymentsSql, kInvoiceCreditsAppliedSql, kLateFeeInvoicesSql,
    kLateFeePostedSql, kLateFeeReversedSql, kCustomerCreditsSql,       kCustomerCreditsAppliedSql};

}  // namespace

std::span<const std::string_view> receivable_aging_document_statements() { return kReceivableStatements; }

// Only the invoices that can be open as of the date are aged: those not
// settled by payments alone as stored (a balance, or a paid amount short of
// the total, beyond half a cent), those with a credit applied or a late-fee
// entry, and those whose payment rows hold one dated after it or do not add
// up to the stored paid amount (marked paid with nothing behind it, say: they
// are aged by their rows). Any other posted invoice was paid in full by its
// payments, all dated by then and the only ones it will have by then: open 0.
DbResult<void> read_receivable_aging_documents(db::Connection& c, std::string_view as_of,
                                               std::vector<AgingItem>& items) {
    aging_pass::PaymentsAlong payments;
    if (auto r = payments.open(c, kAgingInvoicePaymentsSql, as_of); !r) return r;
    aging_pass::ById<std::optional<double>> credited, fee_posted, fee_reversed;
    if (auto r = aging_pass::read_figures(c, kInvoiceCreditsAppliedSql, as_of, credited); !r) return r;
    if (auto r = aging_pass::read_figures(c, kLateFeePostedSql, as_of, fee_posted); !r) return r;
    if (auto r = aging_pass::read_figures(c, kLateFeeReversedSql, as_of, fee_reversed); !r) return r;
    aging_pass::ById<bool> fee_invoices;
    if (auto r = aging_pass::each_row(c, kLateFeeInvoicesSql, std::nullopt,
                                      [&](const db::Stmt& st) -> DbResult<void> {
                                          fee_invoices.at_end(st.get_int64(0)) = true;
                                          return {};
                                      });
        !r)
        return r;
    AgingBuckets buckets(c, as_of);
    if (auto r = aging_pass::each_row(c, kInvoicesSql, as_of, [&](const db::Stmt& st) -> DbResult<void> {
            const std::int64_t id = st.get_int64(0);
            const auto total = aging_pass::optional_double(st, 3);
            const auto balance = aging_pass::optional_double(st, 5);
            const double paid = st.is_null(6) ? 0 : st.get_double(6);
            const double rate = aging_pass::home_rate(st, 7);
            auto found = payments.find(id, rate);
            if (!found) return std::unexpected(found.error());
            const aging_pass::Payments* pay = *found;
            const std::optional<double>* credit = credited.find(id);
            const bool fee = fee_invoices.find(id) != nullptr;
            const bool open =
                (balance && aging_beyond_half_cent(*balance)) || (total && aging_beyond_half_cent(*total - paid)) ||
                credit || fee ||
                (pay ? pay->later || aging_beyond_half_cent(paid - pay->all) : aging_beyond_half_cent(paid));
            if (!open || !total) return {};
            // The invoice's own figures are in its currency; the fee postings
            // are the ledger's, already at home.
            double left = aging_pass::home_open(*total - (st.is_null(4) ? 0 : st.get_double(4)),
                                                credit ? credit->value_or(0) : 0, pay, rate);
            if (fee) {
                const std::optional<double>* posted = fee_posted.find(id);
                const std::optional<double>* reversed = fee_reversed.find(id);
                left += posted ? posted->value_or(0) : 0;
                left += reversed ? reversed->value_or(0) : 0;
            }
            return aging_pass::add_document(items, buckets, st, 1, 2, left);
        });
        !r)
        return r;
    return aging_pass::add_credits(c, kCustomerCreditsSql, kCustomerCreditsAppliedSql, as_of, buckets, items);
}

}  // namespace qv::repo
