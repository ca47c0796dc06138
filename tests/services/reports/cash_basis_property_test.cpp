// The cash-basis figures on random books equal those of the reading they
// replaced, kept here as the reference: each invoice's shares read when a
// receipt first names it and each bill's expense groups read once per
// payment, compared to the last bit of every (account, location) amount when
// the receipts are read from the documents, and the income to a billionth
// when they come from the kept receipt totals.
// And the direct-cash lines, as the statements read them (from the kept
// totals), equal those of the reading that asked, for every line, whether
// its entry has a cash line: the same groups, each sum the same but for the
// order its lines were added in, so every amount agrees to a billionth and
// every line and total of the statement to the cent. The reading from the
// lines themselves equals, to the last bit, one statement that sums each
// group in the order that reading keeps, under any plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

#include "db/bill_payment_totals.hpp"
#include "json/json.hpp"
#include "repositories/reports/kept_period.hpp"
#include "repositories/rows/collect.hpp"
#include "services/reports/cash_basis.hpp"
#include "services/reports/statement_amounts.hpp"
#include "support/statement_books.hpp"
#include "util/money.hpp"

using namespace qv;

namespace {

constexpr double kRefHalfCent = 0.005;

// The revenue and expense lines of direct-cash entries as read before: every
// line of the period joined to its account, each with a sub-select over its
// entry's lines for a cash or card account; drafts are off the books.
#define QV_REF_DIRECT_SOURCES                                                                        \
    "('', 'manual', 'sales_receipt', 'bank_register', 'bank_transaction', 'deposit', 'returned_check'," \
    " 'returned_received_payment', 'mileage_reimbursement')"
constexpr std::string_view kRefDirectCashLinesSql =
    "SELECT a.account_number, a.name, at.category, l.location_id,"
    " COALESCE(SUM(l.credit_amount), 0), COALESCE(SUM(l.debit_amount), 0)"
    " FROM journal_entry_lines l JOIN journal_entries je ON je.id = l.journal_entry_id"
    " JOIN accounts a ON a.id = l.account_id JOIN account_types at ON at.id = a.account_type_id"
    " WHERE je.is_posted = 1 AND (je.source_type IS NULL OR je.source_type IN " QV_REF_DIRECT_SOURCES
    " OR (je.source_type = 'reversal' AND EXISTS (SELECT 1 FROM journal_entries o WHERE o.id = je.reverses_entry_id"
    " AND (o.source_type IS NULL OR o.source_type IN " QV_REF_DIRECT_SOURCES "))))"
    " AND je.entry_date >= ?1 AND je.entry_date <= ?2 AND at.category IN ('revenue', 'expense')"
    " AND EXISTS (SELECT 1 FROM journal_entry_lines lc JOIN accounts ac ON ac.id = lc.account_id"
    " WHERE lc.journal_entry_id = je.id AND ac.account_type_id IN (1, 7))"
    " GROUP BY a.id, l.location_id ORDER BY a.account_number, l.location_id";
#undef QV_REF_DIRECT_SOURCES

Result<std::vector<repo::CashEntryLineGroup>> reference_direct_cash_lines(db::Connection& conn, std::string_view start,
                                                                          std::string_view end) {
    return rows::mapped(conn.query_all(kRefDirectCashLinesSql, repo::read_cash_entry_line_group, start, end));
}

// The same groups as one statement, each sum added in the one order the
// reading in C++ that replaced the grouped statement keeps: the entries
// without a source, then those of each listed source (by source, BINARY),
// then the reversals, each by date, then id; each entry's lines by id. A
// window sum over the whole group in that order adds the lines one by one,
// as the C++ reading does, whatever plan the planner's statistics choose,
// so the groups agree to the last bit (every row of a group carries its sum;
// DISTINCT keeps one).
#define QV_REF_DIRECT_SOURCES                                                                        \
    "('', 'manual', 'sales_receipt', 'bank_register', 'bank_transaction', 'deposit', 'returned_check'," \
    " 'returned_received_payment', 'mileage_reimbursement')"
constexpr std::string_view kGroupedDirectCashLinesSql =
    "SELECT a.account_number, a.name, at.category, g.location_id, g.credits, g.debits FROM"
    " (SELECT DISTINCT l.account_id, l.location_id, COALESCE(SUM(l.credit_amount) OVER whole, 0) AS credits,"
    " COALESCE(SUM(l.debit_amount) OVER whole, 0) AS debits"
    " FROM journal_entries je JOIN journal_entry_lines l ON l.journal_entry_id = je.id"
    " WHERE je.entry_date >= ?1 AND je.entry_date <= ?2 AND je.is_posted = 1"
    " AND (je.source_type IS NULL OR je.source_type IN " QV_REF_DIRECT_SOURCES
    " OR (je.source_type = 'reversal' AND EXISTS (SELECT 1 FROM journal_entries o WHERE o.id = je.reverses_entry_id"
    " AND (o.source_type IS NULL OR o.source_type IN " QV_REF_DIRECT_SOURCES "))))"
    " AND l.account_id IN (SELECT ai.id FROM accounts ai JOIN account_types ti ON ti.id = ai.account_type_id"
    " WHERE ti.category IN ('revenue', 'expense'))"
    " AND EXISTS (SELECT 1 FROM journal_entry_lines lc WHERE lc.journal_entry_id = je.id"
    " AND lc.account_id IN (SELECT ac.id FROM accounts ac WHERE ac.account_type_id IN (1, 7)))"
    " WINDOW whole AS (PARTITION BY l.account_id, l.location_id ORDER BY CASE WHEN je.source_type IS NULL THEN 0"
    " WHEN je.source_type = 'reversal' THEN 2 ELSE 1 END, je.source_type, je.entry_date, je.id, l.id"
    " ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)) g"
    " JOIN accounts a ON a.id = g.account_id JOIN account_types at ON at.id = a.account_type_id"
    " ORDER BY a.account_number, g.location_id";
#undef QV_REF_DIRECT_SOURCES

Result<std::vector<repo::CashEntryLineGroup>> grouped_direct_cash_lines(db::Connection& conn, std::string_view start,
                                                                        std::string_view end) {
    return rows::mapped(conn.query_all(kGroupedDirectCashLinesSql, repo::read_cash_entry_line_group, start, end));
}

// The groups as "number name category location credits debits", every bit.
std::string direct_lines_text(const std::vector<repo::CashEntryLineGroup>& groups) {
    std::string out;
    char buf[96];
    for (const auto& g : groups) {
        std::snprintf(buf, sizeof buf, " %a %a\n", g.credits, g.debits);
        out += g.account_number + " " + g.account_name + " " + g.category + " " +
               (g.location_id ? std::to_string(*g.location_id) : "-") + buf;
    }
    return out;
}

// The kept direct-cash rows of a period grouped by the statement (GROUP BY
// account, location, sorted) that the reader's own summing replaced: per
// group account id, location key and the amounts in whole cents.
std::string kept_direct_cash_grouped_cents(db::Connection& conn, std::string_view from, std::string_view to) {
    const repo::KeptPeriodParts p = repo::kept_period_parts(from, to);
    auto rows = conn.query_all(
        "SELECT account_id, location_key, SUM(dc), TOTAL(dr), SUM(cc), TOTAL(cr) FROM ("
        "SELECT account_id, location_key, debit_cents AS dc, debit_rest AS dr, credit_cents AS cc, credit_rest AS cr"
        " FROM qv_perf_cash_month_totals WHERE month >= ?3 AND month < ?4"
        " UNION ALL SELECT account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest"
        " FROM qv_perf_cash_day_totals WHERE entry_date >= ?1 AND entry_date < ?5"
        " UNION ALL SELECT account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest"
        " FROM qv_perf_cash_day_totals WHERE entry_date >= ?6 AND entry_date <= ?2)"
        " GROUP BY account_id, location_key",
        [](const db::Stmt& st) {
            return DbResult<std::string>(
                std::to_string(st.get_int64(0)) + " " + std::to_string(st.get_int64(1)) + " " +
                std::to_string(to_cents(static_cast<double>(st.get_int64(2)) / 100.0 + st.get_double(3))) + " " +
                std::to_string(to_cents(static_cast<double>(st.get_int64(4)) / 100.0 + st.get_double(5))) + "\n");
        },
        from, to, p.months_from, p.months_before, p.first_days_end, p.last_days_start);
    EXPECT_TRUE(rows);
    std::string out;
    for (const auto& r : rows ? *rows : std::vector<std::string>{}) out += r;
    return out;
}

// The same groups as the reader gives them (its accounts only), back in
// account id and location order.
std::string direct_cash_groups_cents(db::Connection& conn, const std::vector<repo::CashEntryLineGroup>& groups) {
    auto ids = repo::read_account_ids_by_number(conn);
    EXPECT_TRUE(ids);
    std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>> keyed;
    for (const auto& g : groups)
        keyed.emplace_back(ids->at(g.account_number), g.location_id.value_or(-1), to_cents(g.debits),
                           to_cents(g.credits));
    std::sort(keyed.begin(), keyed.end());
    std::string out;
    for (const auto& [account, location, debits, credits] : keyed)
        out += std::to_string(account) + " " + std::to_string(location) + " " + std::to_string(debits) + " " +
               std::to_string(credits) + "\n";
    return out;
}

// The figures as read one invoice and one bill payment at a time, the
// direct-cash lines read by `direct_lines`.
using DirectLinesReader = Result<std::vector<repo::CashEntryLineGroup>> (*)(db::Connection&, std::string_view,
                                                                             std::string_view);
Result<reports::CashBasisFigures> reference_cash_figures(db::Connection& conn, std::string_view start,
                                                         std::string_view end, DirectLinesReader direct_lines) {
    reports::CashBasisFigures f;
    if (start > end) return f;
    const auto accounts = reports::read_cash_basis_accounts(conn);
    reports::InvoiceShareCache cache;  // filled one invoice at a time
    auto receive = [&](const std::vector<repo::InvoiceAmountRow>& rows, bool count_undated, double sign) -> Status {
        for (const auto& row : rows) {
            if (count_undated && !(row.amount > kRefHalfCent && row.invoice.total > kRefHalfCent)) continue;
            if (sign < 0 && !(row.amount > kRefHalfCent)) continue;
            if (auto s = reports::allocate_invoice_receipt(conn, accounts, cache, f.income, row.invoice,
                                                           sign * row.amount);
                !s)
                return s;
            if (count_undated) ++f.undated_settlement_count;
        }
        return {};
    };
    auto bill = [&](std::int64_t id, double amount, double total) -> Status {
        if (total <= kRefHalfCent) return {};
        return purchases::apportion_bill_payment_expenses(conn, id, amount, total, f.expenses);
    };
    auto payments = repo::read_cash_invoice_payments(conn, start, end);
    if (!payments) return fail(payments.error());
    if (auto s = receive(*payments, false, 1.0); !s) return fail(s.error());
    auto unrecorded = repo::read_cash_invoice_unrecorded_paid(conn, start, end);
    if (!unrecorded) return fail(unrecorded.error());
    if (auto s = receive(*unrecorded, true, 1.0); !s) return fail(s.error());
    auto refunds = repo::read_cash_invoice_refunds(conn, start, end);
    if (!refunds) return fail(refunds.error());
    if (auto s = receive(*refunds, false, -1.0); !s) return fail(s.error());
    auto bill_payments = repo::read_cash_bill_payments(conn, start, end);
    if (!bill_payments) return fail(bill_payments.error());
    for (const auto& [id, amount, total] : *bill_payments)
        if (auto s = bill(id, amount, total); !s) return fail(s.error());
    auto prepayments = repo::read_cash_prepayment_applications(conn, start, end);
    if (!prepayments) return fail(prepayments.error());
    for (const auto& [id, amount, total] : *prepayments)
        if (auto s = bill(id, amount, total); !s) return fail(s.error());
    auto settlements = repo::read_cash_bill_settlements(conn, start, end);
    if (!settlements) return fail(settlements.error());
    for (const auto& [id, paid, total, recorded] : *settlements) {
        if (!(total > kRefHalfCent && paid - recorded > kRefHalfCent)) continue;
        if (auto s = bill(id, paid - recorded, total); !s) return fail(s.error());
        ++f.undated_settlement_count;
    }
    auto pay_runs = repo::read_cash_pay_run_totals(conn, start, end);
    if (!pay_runs) return fail(pay_runs.error());
    if (pay_runs->gross > kRefHalfCent) {
        const auto wages = repo::account_for_role_or_number(conn, "wages", "6000", "Wages Expense");
        purchases::add_to_account_location_totals(f.expenses, wages.account_number, wages.account_name, std::nullopt,
                                                  pay_runs->gross);
    }
    if (pay_runs->employer_taxes > kRefHalfCent) {
        const auto taxes = repo::account_for_role_or_number(conn, "payroll_taxes", "6100", "Payroll Tax Expense");
        purchases::add_to_account_location_totals(f.expenses, taxes.account_number, taxes.account_name, std::nullopt,
                                                  pay_runs->employer_taxes);
    }
    auto vendor_refunds = repo::read_cash_bill_refunds(conn, start, end);
    if (!vendor_refunds) return fail(vendor_refunds.error());
    for (const auto& [id, total, credited] : *vendor_refunds) {
        if (!(total > kRefHalfCent && credited > kRefHalfCent)) continue;
        if (auto s = bill(id, -credited, total); !s) return fail(s.error());
    }
    auto direct = direct_lines(conn, start, end);
    if (!direct) return fail(direct.error());
    for (const auto& g : *direct) {
        if (g.category == "revenue")
            purchases::add_to_account_location_totals(f.income, g.account_number, g.account_name, g.location_id,
                                                      g.credits - g.debits);
        else if (g.category == "expense")
            purchases::add_to_account_location_totals(f.expenses, g.account_number, g.account_name, g.location_id,
                                                      g.debits - g.credits);
    }
    return f;
}

std::string cash_figures_text(const purchases::AccountLocationTotals& t) {
    std::string out;
    char buf[64];
    for (const auto& [key, value] : t) {
        std::snprintf(buf, sizeof buf, "%a", value.amount);  // every bit
        out += key.account_number + "/" + (key.location_id ? std::to_string(*key.location_id) : "-") + " " +
               value.account_name + " " + buf + "\n";
    }
    return out;
}

// A random book of documents and entries over 2024-2025.
void fill_cash_book(test::StatementBooks& b, std::mt19937& rng) {
    b.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme')");
    b.exec("INSERT INTO vendors (id, company_name) VALUES (1, 'Supply Co')");
    b.exec("INSERT INTO locations (id, name) VALUES (1, 'North'), (2, 'South')");
    b.exec("INSERT INTO services (id, name, income_account_id) VALUES (1, 'Design', " + std::to_string(b.account("4100")) +
           "), (2, 'Orphan', NULL)");
    b.exec("INSERT INTO products (id, name, income_account_id) VALUES (1, 'Widget', " +
           std::to_string(b.account("4000")) + ")");
    b.exec("INSERT INTO vendor_credits (id, credit_number, vendor_id, credit_date, amount, is_prepayment) VALUES "
           "(1, 'VC-1', 1, '2024-01-01', 100000, 1), (2, 'VC-2', 1, '2024-01-01', 100000, 0)");
    std::uniform_int_distribution<int> cents(100, 90000), day(0, 700);
    const auto date = [&](int d) {
        char s[32];
        std::snprintf(s, sizeof s, "%04d-%02d-%02d", 2024 + d / 336, 1 + (d / 28) % 12, 1 + d % 28);
        return std::string(s);
    };
    const auto money = [](double v) { return std::to_string(v); };
    const char* const expense_accounts[] = {"6200", "6300", "1300", "6700"};
    for (int i = 1; i <= 60; ++i) {
        const int lines = static_cast<int>(rng() % 4);  // some invoices have no lines
        double subtotal = 0, tax = 0;
        std::string items;
        for (int l = 0; l < lines; ++l) {
            const double total = cents(rng) / 100.0, line_tax = rng() % 3 == 0 ? round_cents(total * 0.07) : 0.0;
            subtotal += total;
            tax += line_tax;
            const int kind = static_cast<int>(rng() % 4);
            items += std::string(items.empty() ? "" : ", ") + "(" + std::to_string(i) + ", 'line', " +
                     (kind == 0 ? "1" : kind == 1 ? "2" : "NULL") + ", " + (kind == 2 ? "1" : "NULL") + ", " +
                     std::to_string(l) + ", " + money(total) + ", " + money(line_tax) + ", " +
                     (rng() % 3 == 0 ? std::to_string(1 + rng() % 2) : "NULL") + ")";
        }
        const double discount = rng() % 4 == 0 ? round_cents(subtotal * 0.1) : 0.0;
        const double freight = rng() % 3 == 0 ? cents(rng) / 1000.0 : 0.0;
        const double late = rng() % 5 == 0 ? 7.5 : 0.0;
        const double total = round_cents(subtotal - discount + tax + freight + late);
        const int d = day(rng);
        const double paid = rng() % 3 == 0 ? total : round_cents(total * (rng() % 100) / 100.0);
        b.exec("INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, "
               "discount_amount, freight_amount, late_fee_amount, tax_amount, total, amount_paid) VALUES (" +
               std::to_string(i) + ", 'INV-" + std::to_string(i) + "', 1, '" + date(d) + "', '" + date(d) + "', '" +
               (rng() % 7 == 0 ? "void" : paid >= total ? "paid" : "partial") + "', " + money(subtotal) + ", " +
               money(discount) + ", " + money(freight) + ", " + money(late) + ", " + money(tax) + ", " + money(total) +
               ", " + money(paid) + ")");
        if (!items.empty())
            b.exec("INSERT INTO invoice_line_items (invoice_id, description, service_id, product_id, line_order, "
                   "line_total, tax_amount, location_id) VALUES " + items);
        for (int p = 0, n = static_cast<int>(rng() % 3); p < n; ++p)
            b.exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + std::to_string(i) + ", '" +
                   date(std::min(700, d + static_cast<int>(rng() % 90))) + "', " + money(round_cents(paid / (n + 1))) +
                   ")");
        if (rng() % 8 == 0)
            b.post(date(std::min(700, d + 30)), {{"1100", round_cents(paid / 3), 0}, {"1010", 0, round_cents(paid / 3)}},
                   {.source_type = "refund", .source_id = i});
    }
    for (int i = 1; i <= 40; ++i) {
        const int d = day(rng);
        const int lines = static_cast<int>(rng() % 4);
        double total = 0;
        std::vector<test::BookLine> posting;
        std::string items;
        for (int l = 0; l < lines; ++l) {
            const double amount = cents(rng) / 100.0;
            total += amount;
            const std::string account = expense_accounts[rng() % 4];
            const std::optional<std::int64_t> loc =
                rng() % 3 == 0 ? std::optional<std::int64_t>(1 + rng() % 2) : std::nullopt;
            posting.push_back({account, amount, 0, loc});
            items += std::string(items.empty() ? "" : ", ") + "(" + std::to_string(i) + ", " +
                     std::to_string(b.account(account)) + ", 'x', " + money(amount) + ", " +
                     (loc ? std::to_string(*loc) : "NULL") + ")";
        }
        total = round_cents(total);
        std::string entry = "NULL";
        if (rng() % 2 && !posting.empty()) {
            posting.push_back({"2000", 0, total});
            entry = std::to_string(b.post(date(d), posting, {.source_type = "bill", .source_id = i}));
        }
        const double paid = rng() % 2 ? total : round_cents(total * (rng() % 100) / 100.0);
        b.exec("INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, subtotal, total, "
               "amount_paid, journal_entry_id) VALUES (" + std::to_string(i) + ", 'B-" + std::to_string(i) + "', 1, '" +
               date(d) + "', '" + date(d) + "', '" + (paid >= total ? "paid" : "partial") + "', " + money(total) +
               ", " + money(total) + ", " + money(paid) + ", " + entry + ")");
        if (!items.empty())
            b.exec("INSERT INTO bill_line_items (bill_id, account_id, description, line_total, location_id) VALUES " +
                   items);
        for (int p = 0, n = static_cast<int>(rng() % 3); p < n; ++p)
            b.exec("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (" + std::to_string(i) + ", '" +
                   date(std::min(700, d + static_cast<int>(rng() % 60))) + "', " + money(round_cents(paid / (n + 1))) +
                   ")");
        if (rng() % 4 == 0)
            b.exec("INSERT INTO vendor_credit_applications (credit_id, bill_id, amount, applied_date) VALUES (" +
                   std::to_string(1 + rng() % 2) + ", " + std::to_string(i) + ", " + money(round_cents(total / 4)) +
                   ", '" + date(std::min(700, d + 10)) + "')");
        if (rng() % 8 == 0)
            b.post(date(std::min(700, d + 20)), {{"1010", round_cents(total / 5), 0}, {"2000", 0, round_cents(total / 5)}},
                   {.source_type = "refund", .source_id = i});
    }
    // Entries that move cash directly, some without cash, some reversed.
    const char* const sources[] = {"manual", "sales_receipt", "deposit", "invoice"};
    for (int i = 0; i < 50; ++i) {
        const double amount = cents(rng) / 100.0;
        const bool income = rng() % 2;
        const std::string other = income ? (rng() % 2 ? "4000" : "4100") : (rng() % 2 ? "6200" : "6300");
        const std::string cash = rng() % 4 == 0 ? "1510" : "1010";
        const std::optional<std::int64_t> loc = rng() % 3 == 0 ? std::optional<std::int64_t>(1) : std::nullopt;
        const auto id = b.post(date(day(rng)),
                               income ? std::vector<test::BookLine>{{cash, amount, 0}, {other, 0, amount, loc}}
                                      : std::vector<test::BookLine>{{other, amount, 0, loc}, {cash, 0, amount}},
                               {.source_type = rng() % 5 == 0 ? std::nullopt
                                                              : std::optional<std::string>(sources[rng() % 4])});
        if (rng() % 6 == 0)
            b.post(date(day(rng)), income ? std::vector<test::BookLine>{{other, amount, 0}, {cash, 0, amount}}
                                          : std::vector<test::BookLine>{{cash, amount, 0}, {other, 0, amount}},
                   {.source_type = "reversal", .reverses = id});
    }
    b.exec("INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status, "
           "total_gross_pay, total_employer_taxes, journal_entry_id) VALUES ('PR-1', '2024-05-01', '2024-05-31', "
           "'2024-05-31', 'processed', 1234.5, 98.76, " +
           std::to_string(b.post("2024-05-31", {{"6000", 1234.5, 0}, {"1010", 0, 1234.5}}, {.source_type = "payroll"})) +
           ")");
    // Entries touching bank and card accounts in the shapes the direct-cash
    // reading tells apart: several income and expense lines (one account and
    // location twice in an entry), contra lines, a transfer leg beside the
    // cash line, sources that are not direct cash, reversals of either kind,
    // unposted entries, amounts beyond the cent and the edges of a year.
    const char* const bank_sources[] = {"manual", "bank_register", "transfer", "bill_payment",
                                        "deposit", "mileage_reimbursement", "received_payment", "payroll"};
    const char* const bank_accounts[] = {"1010", "1020", "2100", "1000"};
    const char* const others[] = {"4000", "4200", "6200", "5000"};
    const char* const edges[] = {"2024-01-01", "2024-12-31", "2025-01-01", "2025-12-31", "2025-06-30"};
    for (int i = 0; i < 40; ++i) {
        std::vector<test::BookLine> lines;
        double net = 0;  // credits less debits of the other lines
        for (int l = 0, n = 1 + static_cast<int>(rng() % 4); l < n; ++l) {
            const double amount = cents(rng) / 100.0 + (rng() % 5 == 0 ? 0.001 : 0.0);
            const std::optional<std::int64_t> loc =
                rng() % 2 ? std::optional<std::int64_t>(1 + rng() % 2) : std::nullopt;
            const std::string other = others[rng() % 4];
            const bool contra = rng() % 4 == 0;
            lines.push_back({other, contra ? amount : 0, contra ? 0 : amount, loc});
            net += contra ? -amount : amount;
            if (rng() % 3 == 0) {
                lines.push_back({other, 0, amount / 3, loc});
                net += amount / 3;
            }
        }
        if (rng() % 5 == 0) {
            lines.push_back({"1020", 25.0, 0});
            net -= 25.0;
        }
        const test::BookLine cash{bank_accounts[rng() % 4], net > 0 ? net : 0, net > 0 ? 0 : -net};
        lines.insert(lines.begin() + static_cast<long>(rng() % (lines.size() + 1)), cash);
        const std::string when = rng() % 3 == 0 ? edges[rng() % 5] : date(day(rng));
        const auto id = b.post(when, lines,
                               {.posted = rng() % 9 != 0,
                                .source_type = rng() % 6 == 0 ? std::nullopt
                                                              : std::optional<std::string>(bank_sources[rng() % 8])});
        if (rng() % 4 == 0) {
            std::vector<test::BookLine> back;
            for (const auto& l : lines) back.push_back({l.account, l.credit, l.debit, l.location_id});
            b.post(rng() % 2 ? when : date(day(rng)), back, {.source_type = "reversal", .reverses = id});
        }
    }
    // A transfer alone touches no income or expense account.
    b.post("2024-08-08", {{"1020", 500, 0}, {"1010", 0, 500}}, {.source_type = "transfer"});
}

}  // namespace

// Each of `count` random books (built from `rng`) with each period, the
// connection locked.
template <class F>
void for_each_cash_book_period(std::mt19937& rng, int count, F&& check) {
    for (int book = 0; book < count; ++book) {
        test::StatementBooks books;
        fill_cash_book(books, rng);
        const std::pair<const char*, const char*> periods[] = {
            {"2024-01-01", "2024-12-31"}, {"2025-01-01", "2025-12-31"}, {"2024-03-01", "2025-06-30"},
            {"2024-07-01", "2024-07-31"}, {"2026-01-01", "2026-12-31"}, {"2025-02-01", "2025-01-01"},
        };
        for (const auto& [from, to] : periods) {
            SCOPED_TRACE(std::string("book ") + std::to_string(book) + " " + from + ".." + to);
            auto g = db::lock_connection(books.db());
            check(g.conn(), std::string_view(from), std::string_view(to));
        }
    }
}

// The amounts of `got` and `want` under the same keys and names, each within
// a billionth (relative above 1).
void expect_cash_amounts_close(const purchases::AccountLocationTotals& got,
                               const purchases::AccountLocationTotals& want) {
    ASSERT_EQ(got.size(), want.size()) << cash_figures_text(got) << "vs\n" << cash_figures_text(want);
    for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
        ASSERT_TRUE(g->first == w->first) << g->first.account_number << " vs " << w->first.account_number;
        EXPECT_EQ(g->second.account_name, w->second.account_name);
        EXPECT_NEAR(g->second.amount, w->second.amount, 1e-9 * std::max(1.0, std::fabs(w->second.amount)))
            << g->first.account_number;
    }
}

// The statement's lines as "number name cents", one a line.
std::string cash_statement_text(const std::vector<models::AccountBalanceRow>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l.account_number + " " + l.account_name + " " + std::to_string(to_cents(l.balance)) + "\n";
    return out;
}

// The figures read with the kept receipt and bill payment totals out of the
// file (their triggers dropped in a savepoint that is then undone): receipts
// and bill payments from the documents.
Result<reports::CashBasisFigures> figures_from_documents(db::Connection& conn, std::string_view from,
                                                         std::string_view to) {
    EXPECT_TRUE(conn.exec_batch("SAVEPOINT no_receipts; DROP TRIGGER qv_perf_receipt_on_step; "
                                "DROP TRIGGER qv_perf_billpaid_on_step"));
    auto f = reports::collect_cash_basis_figures(conn, from, to);
    EXPECT_TRUE(conn.exec_batch("ROLLBACK TO no_receipts; RELEASE no_receipts"));
    return f;
}

// The figures with the receipts and bill payments from the kept totals: the
// income and expenses to a billionth (each part is the reference's, summed
// in another order) and every statement line to the cent; from the
// documents, all to the last bit.
void expect_figures_of_reference(db::Connection& conn, std::string_view from, std::string_view to,
                                 const reports::CashBasisFigures& want) {
    auto got = reports::collect_cash_basis_figures(conn, from, to);
    ASSERT_TRUE(got) << got.error().message();
    expect_cash_amounts_close(got->income, want.income);
    expect_cash_amounts_close(got->expenses, want.expenses);
    EXPECT_EQ(cash_statement_text(reports::cash_basis_lines(got->expenses)),
              cash_statement_text(reports::cash_basis_lines(want.expenses)));
    EXPECT_EQ(got->undated_settlement_count, want.undated_settlement_count);
    auto documents = figures_from_documents(conn, from, to);
    ASSERT_TRUE(documents) << documents.error().message();
    EXPECT_EQ(cash_figures_text(documents->income), cash_figures_text(want.income));
    EXPECT_EQ(cash_figures_text(documents->expenses), cash_figures_text(want.expenses));
    EXPECT_EQ(documents->undated_settlement_count, want.undated_settlement_count);
}

TEST(CashBasisProperty, FiguresEqualTheOneDocumentAtATimeReading) {
    std::mt19937 rng(115);
    for_each_cash_book_period(rng, 4, [](db::Connection& conn, std::string_view from, std::string_view to) {
        auto want = reference_cash_figures(conn, from, to, &repo::read_direct_cash_entry_lines);
        ASSERT_TRUE(want) << want.error().message();
        expect_figures_of_reference(conn, from, to, *want);
        EXPECT_FALSE(want->income.empty() && want->expenses.empty() && from < "2026" && from <= to);
    });
}

TEST(CashBasisProperty, DirectCashLinesAndStatementEqualTheLineByLineReading) {
    std::mt19937 rng(1150);
    for_each_cash_book_period(rng, 2, [](db::Connection& conn, std::string_view from, std::string_view to) {
        auto want_lines = reference_direct_cash_lines(conn, from, to);
        ASSERT_TRUE(want_lines) << want_lines.error().message();
        auto got_lines = repo::read_direct_cash_entry_lines(conn, from, to);
        ASSERT_TRUE(got_lines) << got_lines.error().message();
        auto from_lines = repo::read_direct_cash_entry_lines_from_lines(conn, from, to);
        ASSERT_TRUE(from_lines) << from_lines.error().message();
        auto grouped = grouped_direct_cash_lines(conn, from, to);
        ASSERT_TRUE(grouped) << grouped.error().message();
        EXPECT_EQ(direct_lines_text(*from_lines), direct_lines_text(*grouped));
        // Every kept row of the period is of a revenue or expense account,
        // so the reader's groups are all the grouped statement's, to the cent.
        EXPECT_EQ(direct_cash_groups_cents(conn, *got_lines), kept_direct_cash_grouped_cents(conn, from, to));
        ASSERT_EQ(got_lines->size(), want_lines->size());
        for (std::size_t i = 0; i < got_lines->size(); ++i) {
            const auto& g = (*got_lines)[i];
            const auto& w = (*want_lines)[i];
            SCOPED_TRACE(w.account_number);
            EXPECT_EQ(g.account_number + " " + g.account_name + " " + g.category,
                      w.account_number + " " + w.account_name + " " + w.category);
            EXPECT_EQ(g.location_id, w.location_id);
            EXPECT_NEAR(g.credits, w.credits, 1e-9 * std::max(1.0, std::fabs(w.credits)));
            EXPECT_NEAR(g.debits, w.debits, 1e-9 * std::max(1.0, std::fabs(w.debits)));
        }
        auto want = reference_cash_figures(conn, from, to, &reference_direct_cash_lines);
        ASSERT_TRUE(want) << want.error().message();
        auto got = reports::collect_cash_basis_figures(conn, from, to);
        ASSERT_TRUE(got) << got.error().message();
        expect_cash_amounts_close(got->income, want->income);
        expect_cash_amounts_close(got->expenses, want->expenses);
        const auto revenue = reports::cash_basis_lines(got->income), expenses = reports::cash_basis_lines(got->expenses);
        const auto want_revenue = reports::cash_basis_lines(want->income);
        const auto want_expenses = reports::cash_basis_lines(want->expenses);
        EXPECT_EQ(cash_statement_text(revenue), cash_statement_text(want_revenue));
        EXPECT_EQ(cash_statement_text(expenses), cash_statement_text(want_expenses));
        EXPECT_EQ(to_cents(reports::statement_lines_total(revenue)),
                  to_cents(reports::statement_lines_total(want_revenue)));
        EXPECT_EQ(to_cents(reports::statement_lines_total(expenses)),
                  to_cents(reports::statement_lines_total(want_expenses)));
        EXPECT_FALSE(want_lines->empty() && from < "2026" && from <= to);
    });
}

namespace {

// One random change to the book's journal, written as another program could
// write it: a line's amount (now and then to NULL), account, location or
// entry changed, a line added or deleted, an entry's date, source or
// reversed entry changed, an entry deleted, now and then an account's type
// changed. A refused change
// (a reversal still names the entry) changes nothing. Or a change to what
// an invoice's income goes to, written with the file's reference checks off
// as a damaged or foreign file could hold it: an invoice line's service or
// product (both, either, or one that no row has), a service's or product's
// income account (none, or one that no row has).
void edit_cash_book(test::StatementBooks& b, std::mt19937& rng, const std::vector<std::int64_t>& accounts) {
    auto g = db::lock_connection(b.db());
    auto& c = g.conn();
    const auto pick_id = [&](const char* table) {
        auto id = c.query_row(std::string("SELECT COALESCE((SELECT id FROM ") + table +
                                  " ORDER BY id LIMIT 1 OFFSET abs(?1) % MAX(1, (SELECT COUNT(*) FROM " + table +
                                  "))), 0)",
                              [](db::Stmt& s) { return s.get_int64(0); }, static_cast<std::int64_t>(rng() % 100000));
        return id ? *id : 0;
    };
    const std::int64_t line = pick_id("journal_entry_lines"), entry = pick_id("journal_entries");
    const std::int64_t account = accounts[rng() % accounts.size()];
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2024 + static_cast<int>(rng() % 2),
                  1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
    const char* const sources[] = {"manual", "deposit", "invoice", "reversal", "bank_register", "payroll"};
    const std::optional<std::int64_t> location =
        rng() % 3 == 0 ? std::nullopt : std::optional<std::int64_t>(1 + rng() % 2);
    const double amount = static_cast<double>(1 + rng() % 50000) / 100.0 + (rng() % 4 == 0 ? 0.004 : 0.0);
    const auto ref = [&](std::int64_t missing) -> std::optional<std::int64_t> {
        const int k = static_cast<int>(rng() % 4);
        if (k == 0) return std::nullopt;
        if (k == 1) return missing;
        return 1 + static_cast<std::int64_t>(rng() % 2);
    };
    const unsigned kind = rng() % 15;
    switch (kind) {
        case 0:
            (void)c.execute("UPDATE journal_entry_lines SET debit_amount = ?2 WHERE id = ?1", line,
                            rng() % 5 ? std::optional<double>(amount) : std::nullopt);
            break;
        case 1: (void)c.execute("UPDATE journal_entry_lines SET credit_amount = ?2 WHERE id = ?1", line, amount); break;
        case 2: (void)c.execute("UPDATE journal_entry_lines SET account_id = ?2 WHERE id = ?1", line, account); break;
        case 3: (void)c.execute("UPDATE journal_entry_lines SET location_id = ?2 WHERE id = ?1", line, location); break;
        case 4: (void)c.execute("DELETE FROM journal_entry_lines WHERE id = ?1", line); break;
        case 5:
            (void)c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                            "credit_amount, location_id) VALUES (?1, ?2, ?3, ?4, ?5)",
                            entry, account, rng() % 2 ? amount : 0.0, rng() % 2 ? amount : 0.0, location);
            break;
        case 6: (void)c.execute("UPDATE journal_entry_lines SET journal_entry_id = ?2 WHERE id = ?1", line, entry); break;
        case 7: (void)c.execute("UPDATE journal_entries SET entry_date = ?2 WHERE id = ?1", entry, std::string(date)); break;
        case 8: {
            const std::optional<std::string> source =
                rng() % 5 == 0 ? std::nullopt : std::optional<std::string>(sources[rng() % 6]);
            (void)c.execute("UPDATE journal_entries SET source_type = ?2 WHERE id = ?1", entry, source);
            break;
        }
        case 9:
            (void)c.execute("UPDATE journal_entries SET source_type = 'reversal', reverses_entry_id = ?2 WHERE id = ?1",
                            entry, pick_id("journal_entries"));
            break;
        case 10: (void)c.execute("DELETE FROM journal_entries WHERE id = ?1", entry); break;
        case 11:
            if (rng() % 4 == 0) {
                const std::int64_t types[] = {1, 7, 12, 14, 15, 2};
                (void)c.execute("UPDATE accounts SET account_type_id = ?2 WHERE id = ?1", account, types[rng() % 6]);
            }
            break;
        case 12:
        case 13:
        case 14: {
            (void)c.exec_batch("PRAGMA foreign_keys = OFF");
            const std::int64_t item = pick_id("invoice_line_items");
            if (kind == 12)
                (void)c.execute("UPDATE invoice_line_items SET service_id = ?2, product_id = ?3 WHERE id = ?1", item,
                                ref(77), ref(88));
            else if (kind == 13)
                (void)c.execute("UPDATE services SET income_account_id = ?2 WHERE id = ?1", 1 + rng() % 2,
                                rng() % 3 ? std::optional<std::int64_t>(account) : ref(99999));
            else
                (void)c.execute("UPDATE products SET income_account_id = ?2 WHERE id = 1",
                                rng() % 3 ? std::optional<std::int64_t>(account) : ref(99999));
            (void)c.exec_batch("PRAGMA foreign_keys = ON");
            break;
        }
    }
}

}  // namespace

// Books edited entry by entry after they were written (amounts, accounts,
// locations, lines moved between entries, dates, sources, reversals, deleted
// entries, accounts changing type): the whole statement, every line and
// total, equals the old computation's to the cent, for every period, and the
// direct-cash groups equal the old reading's (each amount to a billionth).
TEST(CashBasisProperty, EditedBooksGiveTheOldStatement) {
    std::mt19937 rng(1160);
    for (int book = 0; book < 3; ++book) {
        test::StatementBooks b;
        fill_cash_book(b, rng);
        // An income account with an id far beyond the others (as an import
        // could give it), so the accounts are found by hash rather than table.
        b.exec("INSERT INTO accounts (id, account_number, name, account_type_id) VALUES (5000000000, '4990', "
               "'Far income', 12)");
        std::vector<std::int64_t> accounts;
        for (const char* n : {"1010", "1020", "2100", "1000", "1100", "2000", "4000", "4100", "4200", "5000", "6200",
                              "6300", "4990"})
            accounts.push_back(b.account(n));
        const std::pair<const char*, const char*> periods[] = {
            {"2024-01-01", "2024-12-31"}, {"2024-03-15", "2025-06-30"}, {"2025-02-01", "2025-02-28"},
            {"2024-07", "2025-01-10"},    {"2023-12-01", "2026-01-31"},
        };
        for (int step = 0; step < 120; ++step) {
            edit_cash_book(b, rng, accounts);
            if (step % 12 != 11) continue;
            for (const auto& [from, to] : periods) {
                SCOPED_TRACE(std::string("book ") + std::to_string(book) + " step " + std::to_string(step) + " " +
                             from + ".." + to);
                auto g = db::lock_connection(b.db());
                auto& conn = g.conn();
                auto want_lines = reference_direct_cash_lines(conn, from, to);
                ASSERT_TRUE(want_lines) << want_lines.error().message();
                auto got_lines = repo::read_direct_cash_entry_lines(conn, from, to);
                ASSERT_TRUE(got_lines) << got_lines.error().message();
                auto from_lines = repo::read_direct_cash_entry_lines_from_lines(conn, from, to);
                ASSERT_TRUE(from_lines) << from_lines.error().message();
                auto grouped = grouped_direct_cash_lines(conn, from, to);
                ASSERT_TRUE(grouped) << grouped.error().message();
                EXPECT_EQ(direct_lines_text(*from_lines), direct_lines_text(*grouped));
                ASSERT_EQ(got_lines->size(), want_lines->size());
                for (std::size_t i = 0; i < got_lines->size(); ++i) {
                    const auto& gl = (*got_lines)[i];
                    const auto& wl = (*want_lines)[i];
                    EXPECT_EQ(gl.account_number + " " + gl.category, wl.account_number + " " + wl.category);
                    EXPECT_EQ(gl.location_id, wl.location_id) << wl.account_number;
                    EXPECT_NEAR(gl.credits, wl.credits, 1e-9 * std::max(1.0, std::fabs(wl.credits)));
                    EXPECT_NEAR(gl.debits, wl.debits, 1e-9 * std::max(1.0, std::fabs(wl.debits)));
                }
                auto want = reference_cash_figures(conn, from, to, &reference_direct_cash_lines);
                ASSERT_TRUE(want) << want.error().message();
                auto got = reports::collect_cash_basis_figures(conn, from, to);
                ASSERT_TRUE(got) << got.error().message();
                // The rest of the figures over the same direct-cash groups.
                auto exact = reference_cash_figures(conn, from, to, &repo::read_direct_cash_entry_lines);
                ASSERT_TRUE(exact) << exact.error().message();
                expect_figures_of_reference(conn, from, to, *exact);
                const auto revenue = reports::cash_basis_lines(got->income);
                const auto expenses = reports::cash_basis_lines(got->expenses);
                const auto want_revenue = reports::cash_basis_lines(want->income);
                const auto want_expenses = reports::cash_basis_lines(want->expenses);
                EXPECT_EQ(cash_statement_text(revenue), cash_statement_text(want_revenue));
                EXPECT_EQ(cash_statement_text(expenses), cash_statement_text(want_expenses));
                EXPECT_EQ(to_cents(reports::statement_lines_total(revenue)),
                          to_cents(reports::statement_lines_total(want_revenue)));
                EXPECT_EQ(to_cents(reports::statement_lines_total(expenses)),
                          to_cents(reports::statement_lines_total(want_expenses)));
                EXPECT_EQ(got->undated_settlement_count, want->undated_settlement_count);
                if (HasFatalFailure()) return;
            }
        }
    }
}

// A location that is not an integer (a foreign file's text) on an income
// line: the reading fails as the grouped statement did when the line's entry
// moves cash, and passes over it, as that statement did, when it does not.
TEST(CashBasisProperty, TextLocationFailsOnlyInAnEntryThatMovesCash) {
    test::StatementBooks b;
    b.exec("INSERT INTO locations (id, name) VALUES (1, 'North')");
    const auto cash_entry = b.post("2024-03-01", {{"1010", 100, 0}, {"4000", 0, 100, 1}}, {.source_type = "manual"});
    const auto other_entry = b.post("2024-03-02", {{"1100", 50, 0}, {"4000", 0, 50, 1}}, {.source_type = "manual"});
    const auto set_text_location = [&](std::int64_t entry) {
        b.exec("PRAGMA foreign_keys = OFF");
        b.exec("UPDATE journal_entry_lines SET location_id = 'north' WHERE journal_entry_id = " + std::to_string(entry) +
               " AND account_id = " + std::to_string(b.account("4000")));
        b.exec("PRAGMA foreign_keys = ON");
    };
    set_text_location(other_entry);
    {
        auto g = db::lock_connection(b.db());
        auto got = repo::read_direct_cash_entry_lines(g.conn(), "2024-01-01", "2024-12-31");
        auto want = grouped_direct_cash_lines(g.conn(), "2024-01-01", "2024-12-31");
        ASSERT_TRUE(got) << got.error().message();
        ASSERT_TRUE(want) << want.error().message();
        EXPECT_EQ(direct_lines_text(*got), direct_lines_text(*want));
        EXPECT_EQ(direct_lines_text(*got), "4000 Sales Revenue revenue 1 0x1.9p+6 0x0p+0\n");
    }
    set_text_location(cash_entry);
    auto g = db::lock_connection(b.db());
    EXPECT_FALSE(repo::read_direct_cash_entry_lines(g.conn(), "2024-01-01", "2024-12-31"));
    EXPECT_FALSE(grouped_direct_cash_lines(g.conn(), "2024-01-01", "2024-12-31"));
}

namespace {

// One random change to the book's bills, written as another program could
// write it (each in its own transaction, now and then undone): a payment
// added, voided (a negative row naming it), deleted, or its amount, date or
// bill changed; a bill's total, amount_paid, status, date or posting
// changed, a bill deleted with its rows or a new one written; a bill line
// added, deleted or changed; a prepayment or credit applied, unapplied or
// moved, a credit becoming or ceasing to be a prepayment, or deleted; a line
// of a bill's posting changed, added or deleted; an expense account's type
// changed.
void edit_bill_book(test::StatementBooks& b, std::mt19937& rng, const std::vector<std::int64_t>& accounts) {
    auto g = db::lock_connection(b.db());
    auto& c = g.conn();
    const auto pick_id = [&](const std::string& from) {
        auto id = c.query_row("SELECT COALESCE((SELECT id FROM " + from +
                                  " ORDER BY id LIMIT 1 OFFSET abs(?1) % MAX(1, (SELECT COUNT(*) FROM " + from +
                                  "))), 0)",
                              [](db::Stmt& s) { return s.get_int64(0); }, static_cast<std::int64_t>(rng() % 100000));
        return id ? *id : 0;
    };
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2024 + static_cast<int>(rng() % 2),
                  1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
    const std::string day(date);
    const double amount = static_cast<double>(1 + rng() % 50000) / 100.0 + (rng() % 4 == 0 ? 0.004 : 0.0);
    const std::int64_t bill = pick_id("bills"), payment = pick_id("bill_payments");
    const std::int64_t account = accounts[rng() % accounts.size()];
    const std::optional<std::int64_t> location =
        rng() % 3 == 0 ? std::nullopt : std::optional<std::int64_t>(1 + rng() % 2);
    const bool undo = rng() % 8 == 0;
    EXPECT_TRUE(c.exec_batch("BEGIN"));
    switch (rng() % 24) {
        case 0:
            (void)c.execute("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (?1, ?2, ?3)", bill, day,
                            amount);
            break;
        case 1:
            (void)c.execute("INSERT INTO bill_payments (bill_id, payment_date, amount, voids_payment_id) SELECT "
                            "bill_id, ?2, -amount, id FROM bill_payments WHERE id = ?1",
                            payment, day);
            break;
        case 2: (void)c.execute("DELETE FROM bill_payments WHERE id = ?1", payment); break;
        case 3: (void)c.execute("UPDATE bill_payments SET amount = ?2 WHERE id = ?1", payment, amount); break;
        case 4: (void)c.execute("UPDATE bill_payments SET payment_date = ?2 WHERE id = ?1", payment, day); break;
        case 5: (void)c.execute("UPDATE bill_payments SET bill_id = ?2 WHERE id = ?1", payment, bill); break;
        case 6: (void)c.execute("UPDATE bills SET total = ?2 WHERE id = ?1", bill, rng() % 6 ? amount : 0.0); break;
        case 7:
            (void)c.execute("UPDATE bills SET amount_paid = ?2, status = ?3 WHERE id = ?1", bill, amount,
                            std::string(rng() % 3 == 0 ? "open" : rng() % 2 ? "paid" : "partial"));
            break;
        case 8: (void)c.execute("UPDATE bills SET bill_date = ?2 WHERE id = ?1", bill, day); break;
        case 9:
            (void)c.execute("UPDATE bills SET journal_entry_id = ?2 WHERE id = ?1", bill,
                            rng() % 2 ? std::optional<std::int64_t>(pick_id("journal_entries")) : std::nullopt);
            break;
        case 10:
            (void)c.execute("DELETE FROM bill_payments WHERE bill_id = ?1", bill);
            (void)c.execute("DELETE FROM vendor_credit_applications WHERE bill_id = ?1", bill);
            (void)c.execute("DELETE FROM bills WHERE id = ?1", bill);
            break;
        case 11: {
            (void)c.execute("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, "
                            "amount_paid) VALUES ('NB-' || (SELECT COUNT(*) + 1000 FROM bills), 1, ?1, ?1, 'partial', "
                            "?2, ?2, ?3)",
                            day, amount, amount / 3);
            const auto id = c.last_insert_rowid();
            (void)c.execute("INSERT INTO bill_line_items (bill_id, account_id, description, line_total, location_id) "
                            "VALUES (?1, ?2, 'n', ?3, ?4), (?1, ?5, 'n', ?6, NULL)",
                            id, b.account("6200"), amount / 2, location, b.account("6300"), amount / 2);
            (void)c.execute("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (?1, ?2, ?3)", id, day,
                            amount / 5);
            break;
        }
        case 12:
            (void)c.execute("INSERT INTO bill_line_items (bill_id, account_id, description, line_total, location_id) "
                            "VALUES (?1, ?2, 'x', ?3, ?4)",
                            bill, account, amount, location);
            break;
        case 13: (void)c.execute("DELETE FROM bill_line_items WHERE id = ?1", pick_id("bill_line_items")); break;
        case 14:
            (void)c.execute("UPDATE bill_line_items SET line_total = ?2, location_id = ?3, account_id = ?4 WHERE id = ?1",
                            pick_id("bill_line_items"), amount, location, account);
            break;
        case 15:
            if (rng() % 2)
                (void)c.execute("INSERT INTO vendor_credit_applications (credit_id, bill_id, amount, applied_date) "
                                "VALUES (?1, ?2, ?3, ?4)",
                                static_cast<std::int64_t>(1 + rng() % 2), bill, amount / 4, day);
            else
                (void)c.execute("UPDATE vendor_credit_applications SET applied_date = ?2, bill_id = ?3 WHERE id = ?1",
                                pick_id("vendor_credit_applications"), day, bill);
            break;
        case 16:
            if (rng() % 4)
                (void)c.execute("UPDATE vendor_credits SET is_prepayment = 1 - is_prepayment WHERE id = ?1",
                                static_cast<std::int64_t>(1 + rng() % 2));
            else
                (void)c.execute("DELETE FROM vendor_credits WHERE id = ?1", static_cast<std::int64_t>(1 + rng() % 2));
            break;
        case 17: {
            const std::string posted = "journal_entry_lines WHERE journal_entry_id IN (SELECT journal_entry_id FROM bills)";
            const std::int64_t line = pick_id(posted);
            if (rng() % 3 == 0) (void)c.execute("DELETE FROM journal_entry_lines WHERE id = ?1", line);
            else
                (void)c.execute("UPDATE journal_entry_lines SET debit_amount = ?2, location_id = ?3 WHERE id = ?1",
                                line, amount, location);
            break;
        }
        case 18:
            (void)c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                            "credit_amount, location_id) SELECT journal_entry_id, ?2, ?3, 0, ?4 FROM bills WHERE id = "
                            "?1 AND journal_entry_id IS NOT NULL",
                            bill, account, amount, location);
            break;
        case 19:
            if (rng() % 3 == 0)
                (void)c.execute("UPDATE accounts SET account_type_id = ?2 WHERE id = ?1", b.account("6300"),
                                static_cast<std::int64_t>(rng() % 2 ? 2 : 15));
            break;
        case 20:  // under an id taken already (left out), or a new one
            if (rng() % 3)
                (void)c.execute("INSERT OR IGNORE INTO bill_payments (id, bill_id, payment_date, amount) VALUES "
                                "(?1, ?2, ?3, ?4)",
                                payment, bill, day, amount);
            else
                (void)c.execute("INSERT OR IGNORE INTO bill_line_items (id, bill_id, account_id, description, "
                                "line_total) VALUES (?1, ?2, ?3, 'again', ?4)",
                                pick_id("bill_line_items"), bill, account, amount);
            break;
        case 21:  // a payment recorded with its bill's amount_paid and status
            (void)c.execute("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (?1, ?2, ?3)", bill, day,
                            amount);
            (void)c.execute("UPDATE bills SET amount_paid = COALESCE(amount_paid, 0) + ?2, status = CASE WHEN "
                            "COALESCE(amount_paid, 0) + ?2 >= total - 0.005 THEN 'paid' ELSE 'partial' END WHERE id = ?1",
                            bill, amount);
            break;
        case 22:  // every column a payment's part reads at once
            (void)c.execute("UPDATE bill_payments SET amount = ?2, payment_date = ?3, bill_id = ?4 WHERE id = ?1",
                            payment, amount, day, bill);
            break;
        case 23:  // posted from its lines (an entry of the same shares), or its entry cleared as a void clears it
            if (rng() % 2) {
                (void)c.execute("INSERT INTO journal_entries (entry_number, entry_date, is_posted) VALUES ('JB-' || ?1 "
                                "|| '-' || (SELECT COUNT(*) FROM journal_entries), ?2, 1)",
                                bill, day);
                const auto entry = c.last_insert_rowid();
                (void)c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                                "credit_amount, location_id) SELECT ?1, account_id, line_total, 0, location_id FROM "
                                "bill_line_items WHERE bill_id = ?2",
                                entry, bill);
                (void)c.execute("UPDATE bills SET journal_entry_id = ?2 WHERE id = ?1", bill, entry);
            } else {
                (void)c.execute("UPDATE bills SET journal_entry_id = NULL WHERE id = ?1", bill);
            }
            break;
    }
    EXPECT_TRUE(c.exec_batch(undo ? "ROLLBACK" : "COMMIT"));
}

// Each kept table's rows as "key cents count" lines (rests beside them).
std::vector<std::pair<std::string, double>> kept_bill_rows(db::Connection& c, const char* table, const char* key) {
    auto rows = c.query_all(std::string("SELECT ") + key + ", account_id, location_key, amount_cents, part_count, "
                                "amount_rest FROM " + table + " ORDER BY 1, 2, 3",
                            [](db::Stmt& s) {
                                return std::pair<std::string, double>(
                                    s.get_text(0) + " " + std::to_string(s.get_int64(1)) + " " +
                                        std::to_string(s.get_int64(2)) + " " + std::to_string(s.get_int64(3)) + " " +
                                        std::to_string(s.get_int64(4)),
                                    s.get_double(5));
                            });
    EXPECT_TRUE(rows) << table;
    return rows ? *rows : std::vector<std::pair<std::string, double>>{};
}

// The kept bill tables equal a fresh fill of them (made in a savepoint that
// is then undone): every key, cent sum and count exactly, each rest to a
// billionth of a cent.
void expect_kept_bills_fresh(db::Connection& c) {
    const std::pair<const char*, const char*> tables[] = {{"qv_perf_billpaid_day_totals", "paid_date"},
                                                          {"qv_perf_billpaid_month_totals", "month"}};
    std::vector<std::vector<std::pair<std::string, double>>> kept, fresh;
    for (const auto& [t, k] : tables) kept.push_back(kept_bill_rows(c, t, k));
    ASSERT_TRUE(c.exec_batch("SAVEPOINT fresh"));
    EXPECT_TRUE(db::rebuild_bill_paid_totals(c));
    for (const auto& [t, k] : tables) fresh.push_back(kept_bill_rows(c, t, k));
    ASSERT_TRUE(c.exec_batch("ROLLBACK TO fresh; RELEASE fresh"));
    for (std::size_t t = 0; t < kept.size(); ++t) {
        ASSERT_EQ(kept[t].size(), fresh[t].size()) << tables[t].first;
        for (std::size_t i = 0; i < kept[t].size(); ++i) {
            EXPECT_EQ(kept[t][i].first, fresh[t][i].first) << tables[t].first;
            EXPECT_NEAR(kept[t][i].second, fresh[t][i].second, 1e-11) << kept[t][i].first;
        }
    }
}

}  // namespace

// Books whose bills, payments, credits and postings are edited row by row:
// the kept bill payment totals stay those of a fresh fill, and the figures
// (kept, and read from the documents) those of the one-payment-at-a-time
// reading: each amount to a billionth, every statement line to the cent,
// the settlements' count exactly.
TEST(CashBasisProperty, EditedBillsGiveTheOldFigures) {
    std::mt19937 rng(1170);
    for (int book = 0; book < 3; ++book) {
        test::StatementBooks b;
        fill_cash_book(b, rng);
        std::vector<std::int64_t> accounts;
        for (const char* n : {"6200", "6300", "6700", "1300", "5000", "2000"}) accounts.push_back(b.account(n));
        const std::pair<const char*, const char*> periods[] = {
            {"2024-01-01", "2024-12-31"}, {"2024-03-15", "2025-06-30"}, {"2025-02-01", "2025-02-28"},
            {"2023-12-01", "2026-01-31"},
        };
        for (int step = 0; step < 160; ++step) {
            edit_bill_book(b, rng, accounts);
            if (step % 16 != 15) continue;
            auto g = db::lock_connection(b.db());
            auto& conn = g.conn();
            SCOPED_TRACE("book " + std::to_string(book) + " step " + std::to_string(step));
            expect_kept_bills_fresh(conn);
            for (const auto& [from, to] : periods) {
                SCOPED_TRACE(std::string(from) + ".." + to);
                auto want = reference_cash_figures(conn, from, to, &repo::read_direct_cash_entry_lines);
                ASSERT_TRUE(want) << want.error().message();
                expect_figures_of_reference(conn, from, to, *want);
                if (HasFatalFailure()) return;
            }
        }
    }
}
