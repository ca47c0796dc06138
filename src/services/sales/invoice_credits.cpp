/*
 * Moves customer credit onto invoices by raising the credit's applied amount, writing an
 * application row, and letting refresh_invoice_balance bring the invoice up to date. The list form
 * calls the single form once per use and adds tests the single form leaves out: same customer, not
 * a write-off, invoice neither draft nor void. The single form opens no transaction, so a direct
 * caller must supply one; otherwise a failure after the first write leaves the credit changed
 * without its application.
 */
#include "services/sales/invoice_credits.hpp"

#include <string>
#include <tuple>

#include "db/connection.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_lines.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/sales/invoice_balance.hpp"
#include "util/money.hpp"
#include "util/word_list.hpp"

namespace qv::sales {

namespace {

// The refusal of an amount beyond a credit's remaining balance. A credit used
// in full on invoices (an application sent again) names them, oldest first.
Status refuse_beyond_credit(db::Connection& c, std::int64_t credit_id, const std::string& number, double remaining,
                            double refunded) {
    const std::string plain = "Amount exceeds the credit's remaining balance";
    // A credit with something left, or partly refunded, gets the plain text, because "already
    // fully applied" would not be true of it.
    if (remaining > 0.005 || refunded > 0.005) return fail(AppError::validation(plain));
    // Grouping by invoice names an invoice once even when the credit was applied to it several
    // times.
    auto invoices = c.query_all(
        "SELECT i.invoice_number FROM customer_credit_applications a JOIN invoices i ON i.id = a.invoice_id "
        "WHERE a.credit_id = ?1 GROUP BY i.id ORDER BY MIN(a.applied_date), MIN(a.id)",
        [](db::Stmt& st) { return st.get_text(0); }, credit_id);
    if (!invoices) return fail(AppError::from_sqlite(invoices.error()));
    if (invoices->empty()) return fail(AppError::validation(plain));
    return fail(AppError::validation("Credit " + number + " is already fully applied on " +
                                     util::word_list(*invoices) + "."));
}

}  // namespace

Status apply_customer_credit_to_invoice(db::Database& db, std::int64_t credit_id, std::int64_t invoice_id,
                                        double amount) {
    // Written as a negated test so that NaN, which fails any comparison, is refused along with
    // zero and negative amounts.
    if (!(amount > 0)) return fail(AppError::validation("Apply amount must be positive"));
    {
        auto g = db::lock_connection(db);
        auto credit = rows::found_or(
            g->query_optional("SELECT amount, applied_amount, COALESCE(refunded_amount, 0), COALESCE(status, ''), "
                              "credit_number FROM customer_credits WHERE id = ?1",
                              [](const db::Stmt& st) {
                                  return std::tuple{st.get_double(0), st.get_double(1), st.get_double(2),
                                                    st.get_text(3), st.get_text(4)};
                              },
                              credit_id),
            "Customer credit " + std::to_string(credit_id) + " not found");
        if (!credit) return fail(credit.error());
        const auto& [total, applied, refunded, status, credit_number] = *credit;
        // A credit with status "applied" passes here and is stopped by the remaining-amount test
        // below, whose message can name the invoices.
        if (status == "void") return fail(AppError::validation("That credit has been voided."));
        auto invoice = rows::found_or(
            g->query_optional("SELECT balance_due, invoice_number, COALESCE(currency_code, '') FROM invoices WHERE id = ?1",
                              [](const db::Stmt& st) {
                                  return std::tuple{st.get_double(0), st.get_text(1), st.get_text(2)};
                              },
                              invoice_id),
            "Invoice " + std::to_string(invoice_id) + " not found");
        if (!invoice) return fail(invoice.error());
        const auto& [balance_due, number, currency] = *invoice;
        // A credit is in the home currency; taken off an invoice in another
        // one it would lower the invoice by a figure receivables never moved.
        if (const std::string home = settings::home_currency_code(db); settings::is_foreign_currency(currency, home))
            return fail(AppError::validation("Invoice " + number + " is in " + currency + " and the credit in " + home +
                                             ": a credit can only be applied to an invoice in " + home +
                                             ". Receive the invoice's payment in its own currency instead."));
        // A credit of 100.00 with 60.00 applied and 10.00 refunded has 30.00 left: 30.00 passes,
        // 30.01 is refused. The half cent absorbs floating-point error in the subtraction.
        if (amount > total - applied - refunded + 0.005)
            return refuse_beyond_credit(g.conn(), credit_id, credit_number, total - applied - refunded, refunded);
        if (amount > balance_due + 0.005) return fail(AppError::validation("Amount exceeds the invoice's balance"));
        const double now_applied = applied + amount;
        // The status follows the new sums. With the same credit, applying 30.00 leaves 0 and gives
        // "applied"; applying 20.00 leaves 10.00 and stays "open".
        const char* new_status = total - now_applied - refunded <= 0.005 ? "applied" : "open";
        if (auto u = rows::written(g->execute("UPDATE customer_credits SET applied_amount = ?1, status = ?2, "
                                              "updated_at = datetime('now') WHERE id = ?3",
                                              now_applied, std::string_view(new_status), credit_id));
            !u)
            return u;
        // MAX with two arguments is SQLite's scalar form. It compares the dates as text, which
        // orders YYYY-MM-DD correctly, and gives NULL if either one is NULL.
        if (auto i = rows::written(g->execute(
                "INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) VALUES "
                "(?1, ?2, ?3, MAX((SELECT credit_date FROM customer_credits WHERE id = ?1), "
                "(SELECT invoice_date FROM invoices WHERE id = ?2)))",
                credit_id, invoice_id, amount));
            !i)
            return i;
    }
    // Runs after both writes, so the balance is worked out with the new application in place. The
    // refreshed invoice itself isn't needed here.
    auto fresh = refresh_invoice_balance(db, invoice_id);
    if (!fresh) return fail(fresh.error());
    return {};
}

Status apply_customer_credits_tx(db::Database& db, std::span<const models::CreditUse> uses, std::int64_t customer_id) {
    // Uses are applied one after another, so a later one meets the amounts left by the earlier
    // ones: two uses of 60.00 from one 100.00 credit fail on the second, with 40.00 left, and the
    // first is undone too.
    return db::with_transaction(db, [&]() -> Status {
        for (const auto& use : uses) {
            // The test is on the size, so -5.00 isn't skipped; it goes on and is refused as not
            // positive.
            if (std::abs(use.amount) < 0.005) continue;
            std::tuple<std::int64_t, std::string, bool> credit;
            {
                auto g = db::lock_connection(db);
                auto r = g->query_optional(
                    "SELECT customer_id, credit_number, COALESCE(is_write_off, 0) = 1 FROM customer_credits WHERE id = ?1",
                    [](const db::Stmt& st) {
                        return std::tuple{st.get_int64(0), st.get_text(1), st.get_int64(2) != 0};
                    },
                    use.credit_id);
                if (!r || !*r) return fail(AppError::not_found("One of the credits no longer exists."));
                credit = **r;
            }
            const auto& [credit_customer, number, write_off] = credit;
            auto inv = repo::load_invoice(db, use.invoice_id);
            if (!inv) return fail(inv.error());
            // Comparing both documents with the given customer also proves that they belong to
            // each other.
            if (customer_id != credit_customer || customer_id != inv->customer_id)
                return fail(AppError::validation("Credit " + number + " and invoice " + inv->invoice_number +
                                                 " aren't the same customer's."));
            if (write_off) return fail(AppError::validation(number + " is a write-off, not a credit."));
            if (inv->status == models::InvoiceStatus::Draft || inv->status == models::InvoiceStatus::Void)
                return fail(AppError::validation("Invoice " + inv->invoice_number + " isn't open to take a credit."));
            // Rounded to cents first, so the limits are tested on the same figure that is stored.
            auto applied = apply_customer_credit_to_invoice(db, use.credit_id, use.invoice_id, round_cents(use.amount));
            if (!applied) {
                // Validation refusals gain the credit and invoice as a prefix, so the user can
                // tell which use of the list failed. Other kinds pass through unchanged, so the
                // caller still sees a missing record or database error as such.
                if (applied.error().kind() == AppError::Kind::Validation)
                    return fail(AppError::validation(number + " on invoice " + inv->invoice_number + ": " +
                                                     applied.error().message()));
                return applied;
            }
        }
        return Status{};
    });
}

}  // namespace qv::sales
