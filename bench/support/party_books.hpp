// A company of receivables and payables for the party reports: customers with
// five years of invoices of every status (below), their payments, customer
// credits with applications and late fees posted to receivables; vendors
// with bills, bill payments and other expense entries from the bank
// register. Built with plain SQL in one transaction, in its own folder.
//
// The plain books' invoices are a third paid, a sixth partly paid and the
// rest sent, dated over the five years and nearly all fallen due; their bills
// two in three paid, the rest unpaid. With `every_status` (the status pages'
// books), the statuses are set shares of the invoices, the same at every
// size, so that a page of each status holds the same rows at a tenth as at
// the whole (300 and more of each at 20,000 invoices). Of every hundred
// invoices:
// - 11 are recent, dated in the five years' last 30 days and so due on or
//   after the day after the last (terms of 30 days): 2 drafts, 3 sent, 2
//   viewed, 2 partly paid and 2 void;
// - 89 are dated over the five years: a third paid, a sixth partly paid and
//   the rest sent, nearly all of them fallen due by the last day (a book
//   whose old invoices were left owing: overdue once marked, the load of
//   the overdue marks and the agings).
// Of the bills, 2 in 100 are partly paid and 2 void; two in three of the
// others are paid, the rest unpaid. The plain books stay as they were built
// before these shares, so that the benchmarks on them keep their figures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "util/dates.hpp"
#include "bench_statistics.hpp"

namespace qv::bench {

struct PartyBookSize {
    int customers = 20'000;
    int invoices = 100'000;
    int payments = 70'000;
    int credits = 5'000;
    int late_fees = 2'000;
    int vendors = 5'000;
    int bills = 30'000;
    int bill_payments = 20'000;
    int vendor_entries = 10'000;
    bool every_status = false;  // the shares of every status (above)
};

// The books the growth benchmarks compare at two sizes: a customer per five
// invoices, payments on seven in ten, credits on one in twenty, late fees on
// 2 %, 0.3 bills per invoice (two in three paid, a vendor per six bills) and
// a register entry per ten invoices.
inline PartyBookSize growth_party_book_size(int invoices) {
    PartyBookSize n;
    n.invoices = invoices;
    n.customers = invoices / 5 > 1 ? invoices / 5 : 1;
    n.payments = invoices / 10 * 7;
    n.credits = invoices / 20;
    n.late_fees = invoices / 50;
    n.bills = invoices / 10 * 3;
    n.bill_payments = n.bills / 3 * 2;
    n.vendors = n.bills / 6 > 1 ? n.bills / 6 : 1;
    n.vendor_entries = invoices / 10;
    return n;
}

struct PartyBooks {
    std::filesystem::path dir;
    lib::AppState state;
    std::string first_day;  // of the five years
    std::string last_day;
    // QV_BENCH_KEEP=1 keeps the company file for looking at query plans.
    ~PartyBooks() {
        state.database.reset();
        if (std::getenv("QV_BENCH_KEEP")) {
            std::fprintf(stderr, "party books kept in %s\n", dir.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// A failed step leaves nothing worth measuring: says which and stops.
inline void party_check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "party books: %s failed\n", what);
        std::abort();
    }
}

// Day `n` of the five years from 2022-01-01.
inline std::string party_day(std::int64_t n) {
    static const auto start = *dates::parse_civil_date("2022-01-01");
    return dates::format_civil_date(*dates::add_days(start, n));
}

// What invoice `i` (from 0) is, by the shares above: its stored status,
// whether it is recent (dated in the last 30 days), and the share of its
// total paid.
struct PartyInvoiceKind {
    std::string_view status;
    bool recent = false;
    double paid_share = 0;
};
inline PartyInvoiceKind party_invoice_kind(int i, bool every_status) {
    if (every_status) switch (i % 100) {
        case 0: case 1: return {"draft", true, 0};
        case 2: case 3: case 4: return {"sent", true, 0};
        case 5: case 6: return {"viewed", true, 0};
        case 7: case 8: return {"partial", true, 0.5};
        case 9: case 10: return {"void", true, 0};
        default: break;
    }
    const int kind = i % 6;  // 0, 1: paid; 2: partly paid; else open
    if (kind < 2) return {"paid", false, 1};
    if (kind == 2) return {"partial", false, 0.5};
    return {"sent", false, 0};
}

inline std::unique_ptr<PartyBooks> build_party_books(const PartyBookSize& n, const std::string& tag) {
    constexpr std::int64_t kDays = 5 * 365;
    auto fx = std::make_unique<PartyBooks>();
    fx->dir = std::filesystem::temp_directory_path() / ("quorvane-party-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fx->dir);
    fx->first_day = party_day(0);
    fx->last_day = party_day(kDays - 1);
    auto db = db::open_company_database((fx->dir / "accounting.db").string());
    party_check(db.has_value(), "open");
    fx->state.database = *db;
    auto g = db::lock_connection(**db);
    auto& c = g.conn();
    auto ok = [](auto r, const char* what) { party_check(r.has_value(), what); };
    ok(c.exec_batch("BEGIN"), "begin");
    std::mt19937 rng(74);
    auto pick = [&](int count) { return 1 + static_cast<std::int64_t>(rng() % static_cast<unsigned>(count)); };
    auto day = [&] { return static_cast<std::int64_t>(rng() % kDays); };
    auto money = [&](int cents) { return 10.0 + static_cast<double>(rng() % static_cast<unsigned>(cents)) / 100.0; };

    for (int i = 0; i < n.customers; ++i)
        ok(c.execute("INSERT INTO customers (company_name) VALUES (?1)", "Customer " + std::to_string(i)), "customer");
    // The open invoices of the five years fallen due by the last day with
    // ten days to spare: the late fees' invoices.
    std::vector<std::int64_t> fallen_due;
    for (int i = 0; i < n.invoices; ++i) {
        const PartyInvoiceKind k = party_invoice_kind(i, n.every_status);
        const std::int64_t d = k.recent ? kDays - 1 - static_cast<std::int64_t>(rng() % 30) : day();
        const double total = money(200000);
        const double paid = k.paid_share * total;
        const double owed = k.status == std::string_view("void") ? 0.0 : total - paid;
        ok(c.execute("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, total,"
                     " amount_paid, balance_due, viewed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8, ?9)",
                     "INV-" + std::to_string(i + 1), pick(n.customers), party_day(d), party_day(d + 30),
                     std::string(k.status), total, paid, owed,
                     k.status == std::string_view("viewed") ? std::optional<std::string>(party_day(d + 1) + " 09:00:00")
                                                            : std::nullopt),
           "invoice");
        if (!k.recent && k.status == std::string_view("sent") && d + 30 + 10 < kDays)
            fallen_due.push_back(c.last_insert_rowid());
    }
    // Payments on the paid and partly paid invoices, dated after their
    // invoice (with every status, never after the last day).
    ok(c.execute(n.every_status
                     ? "INSERT INTO payments (invoice_id, payment_date, amount, payment_method) "
                       "SELECT id, MIN(date(invoice_date, '+' || (id % 60) || ' days'), ?2), amount_paid, 'check' "
                       "FROM invoices WHERE amount_paid > 0 ORDER BY id LIMIT ?1"
                     : "INSERT INTO payments (invoice_id, payment_date, amount, payment_method) "
                       "SELECT id, date(invoice_date, '+' || (id % 60) || ' days'), amount_paid, 'check' "
                       "FROM invoices WHERE amount_paid > 0 AND ?2 IS NOT NULL ORDER BY id LIMIT ?1",
                 static_cast<std::int64_t>(n.payments), fx->last_day),
       "payments");
    for (int i = 0; i < n.credits; ++i) {
        const std::int64_t customer = pick(n.customers);
        const double amount = money(10000);
        ok(c.execute("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount)"
                     " VALUES (?1, ?2, ?3, ?4, ?5)",
                     "CM-" + std::to_string(i + 1), customer, party_day(day()), amount, amount / 2),
           "credit");
        const std::int64_t credit = c.last_insert_rowid();
        ok(c.execute("INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) "
                     "SELECT ?1, id, ?2, invoice_date FROM invoices WHERE customer_id = ?3 "
                     "AND status NOT IN ('draft', 'void') LIMIT 1",
                     credit, amount / 2, customer),
           "application");
    }
    // The seeded chart's ids: 1100, 4200, 1010 and 6400.
    const std::int64_t ar = 4, other_income = 19, checking = 2, expense = 28;
    if (n.every_status)
        party_check(fallen_due.size() >= static_cast<std::size_t>(n.late_fees), "late fees' invoices");
    for (int i = 0; i < n.late_fees; ++i) {
        const std::int64_t invoice = n.every_status ? fallen_due[static_cast<std::size_t>(i)]
                                                    : 3 + 6 * static_cast<std::int64_t>(i);
        ok(c.execute("UPDATE invoices SET late_fee_amount = 15, total = total + 15 WHERE id = ?1", invoice), "fee");
        ok(c.execute("INSERT INTO journal_entries (entry_number, entry_date, source_type, source_id, is_posted) "
                     "SELECT 'LF-' || id, date(due_date, '+10 days'), 'late_fee', id, 1 FROM invoices WHERE id = ?1",
                     invoice),
           "fee entry");
        const std::int64_t entry = c.last_insert_rowid();
        ok(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, "
                     "line_order) VALUES (?1, ?2, 15, 0, 0), (?1, ?3, 0, 15, 1)",
                     entry, ar, other_income),
           "fee lines");
    }

    for (int i = 0; i < n.vendors; ++i)
        ok(c.execute("INSERT INTO vendors (company_name) VALUES (?1)", "Vendor " + std::to_string(i)), "vendor");
    for (int i = 0; i < n.bills; ++i) {
        const std::int64_t d = day();
        const double total = money(300000);
        // Vendor 1 is the largest: every tenth bill.
        const std::int64_t vendor = i % 10 == 0 ? 1 : pick(n.vendors);
        // With every status, of every 50 bills the second is partly paid and
        // the third void.
        const bool partial = n.every_status && i % 50 == 1, voided = n.every_status && i % 50 == 2;
        const bool paid = !partial && !voided && i < n.bill_payments;
        const double settled = paid ? total : partial ? total / 2 : 0.0;
        ok(c.execute("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total,"
                     " amount_paid, balance_due) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8)",
                     "B-" + std::to_string(i + 1), vendor, party_day(d), party_day(d + 30),
                     paid ? "paid" : partial ? "partial" : voided ? "void" : "unpaid", total, settled,
                     voided ? 0.0 : total - settled),
           "bill");
        const std::int64_t bill = c.last_insert_rowid();
        ok(c.execute("INSERT INTO bill_line_items (bill_id, account_id, description, quantity, unit_price, line_total)"
                     " VALUES (?1, ?2, 'Supplies', 1, ?3, ?3)",
                     bill, expense, total),
           "bill line");
        if (paid || partial)
            ok(c.execute("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (?1, ?2, ?3)", bill,
                         party_day(d + 20), settled),
               "bill payment");
    }
    ok(c.execute("INSERT INTO bank_accounts (id, name, ledger_account_id) VALUES (1, 'Operating', ?1)", checking),
       "bank");
    for (int i = 0; i < n.vendor_entries; ++i) {
        const double amount = money(50000);
        ok(c.execute("INSERT INTO journal_entries (entry_number, entry_date, source_type, is_posted, vendor_id) "
                     "VALUES (?1, ?2, 'bank_register', 1, ?3)",
                     "CHK-" + std::to_string(i + 1), party_day(day()), i % 10 == 0 ? 1 : pick(n.vendors)),
           "entry");
        const std::int64_t entry = c.last_insert_rowid();
        ok(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, "
                     "line_order) VALUES (?1, ?2, ?4, 0, 0), (?1, ?3, 0, ?4, 1)",
                     entry, expense, checking, amount),
           "entry lines");
        ok(c.execute("INSERT INTO bank_register_details (journal_entry_id, bank_account_id, entry_type, check_number) "
                     "VALUES (?1, 1, 'check', ?2)",
                     entry, std::to_string(1000 + i)),
           "register detail");
    }
    ok(c.exec_batch("COMMIT"), "commit");
    ok(c.exec_batch("PRAGMA wal_checkpoint(TRUNCATE)"), "checkpoint");
    statistics_if_asked(**db);
    return fx;
}

}  // namespace qv::bench
