/*
 * Turns invoices into journal entries: the invoice itself, its late fee, and the refund when a
 * paid invoice is voided. build_invoice_entry writes nothing; it groups the lines' revenue,
 * spreads the net sales over the groups in invoice currency, converts each piece to cents at the
 * invoice's rate and makes the credits meet the receivable. same_invoice_posting tells whether two
 * such entries book the same thing. The late fee and refund functions build a smaller entry the
 * same way and post it at once. Working in whole cents after conversion lets debits and credits be
 * compared exactly.
 */
#include "services/sales/invoice_posting.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "db/connection.hpp"
#include "db/run_lookups.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/customer_listed_name.hpp"
#include "repositories/sales/payment_rows.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/posting.hpp"
#include "services/ledger/posting_keys.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/posting_description.hpp"

namespace qv::ledger {

namespace {

// Half a cent. Amounts below it count as nothing when optional lines are added and empty ones
// dropped, and a sum of weights below it is not used as a divisor.
constexpr double kInvoicePostingZero = 0.005;

// Positive cents become a debit, negative ones a credit: 1250 gives a debit of 12.50, -1250 a
// credit of 12.50. Callers therefore pass revenue with a minus sign, and a negative revenue piece
// lands on the debit side by itself.
models::JournalEntryLine invoice_entry_line(std::int64_t account, std::int64_t signed_debit_cents, std::string memo,
                                            std::optional<std::int64_t> class_id = std::nullopt,
                                            std::optional<std::int64_t> location_id = std::nullopt) {
    models::JournalEntryLine l;
    l.account_id = account;
    if (signed_debit_cents >= 0) l.debit_amount = from_cents(signed_debit_cents);
    else l.credit_amount = from_cents(-signed_debit_cents);
    l.description = std::move(memo);
    l.class_id = class_id;
    l.location_id = location_id;
    return l;
}

// The address of this constant is the key that sets these lookups apart from others in the same
// memo; its value isn't read.
constexpr char kProductIncomeAccount = 0;

// line_income_account of a product line inside a run: the same answer, read
// once per product (and again after the product or its account changes).
std::optional<std::int64_t> run_product_income_account(db::Connection& conn, db::RunLookups& memo,
                                                       std::int64_t product_id) {
    // The test is on the pointer, not the number, because a remembered answer may be "no account",
    // and that too saves a second read.
    if (const auto* known = memo.find(&kProductIncomeAccount, product_id)) return known->number;
    struct Read {
        std::optional<std::int64_t> account;
        bool exists = false;
    };
    // Reads the raw account id and whether that account exists separately, since the memo must
    // know which account the answer depended on even when it is missing.
    auto r = conn.query_optional(
        "SELECT p.income_account_id, EXISTS (SELECT 1 FROM accounts a WHERE a.id = p.income_account_id) "
        "FROM products p WHERE p.id = ?1",
        [](const db::Stmt& st) { return Read{st.get_optional_int64(0), st.get_int64(1) != 0}; }, product_id);
    // A failed read isn't remembered, so the next line with this product tries again.
    if (!r) return std::nullopt;
    const std::optional<std::int64_t> raw = *r ? (*r)->account : std::nullopt;
    const std::optional<std::int64_t> account = *r && (*r)->exists ? raw : std::nullopt;
    // The listed rows are those the answer depends on. The account is listed even when it doesn't
    // exist, as the answer would change once it did.
    if (raw)
        memo.remember(&kProductIncomeAccount, product_id, {account, {}}, {{"products", product_id}, {"accounts", *raw}});
    else
        memo.remember(&kProductIncomeAccount, product_id, {account, {}}, {{"products", product_id}});
    return account;
}

// The income account of a line's service or product; none when the row or
// its account is missing or the lookup fails (the caller falls back to 4000).
std::optional<std::int64_t> line_income_account(db::Connection& conn, const models::InvoiceLineItem& line) {
    // Just lines without a service use the memo, because a service takes precedence over a
    // product. Outside a run there is no memo, and the plain query below answers.
    if (!line.service_id && line.product_id)
        if (db::RunLookups* memo = db::run_lookups(conn)) return run_product_income_account(conn, *memo, *line.product_id);
    const char* sql = nullptr;
    std::int64_t id = 0;
    if (line.service_id) {
        // The inner join yields no row when the account is missing, so a dangling id gives the
        // same "none" as no account at all.
        sql = "SELECT i.income_account_id FROM services i JOIN accounts a ON a.id = i.income_account_id WHERE i.id = ?1";
        id = *line.service_id;
    } else if (line.product_id) {
        sql = "SELECT i.income_account_id FROM products i JOIN accounts a ON a.id = i.income_account_id WHERE i.id = ?1";
        id = *line.product_id;
    } else {
        return std::nullopt;
    }
    auto r = conn.query_optional(sql, [](const db::Stmt& st) { return st.get_optional_int64(0); }, id);
    if (!r || !*r) return std::nullopt;
    return **r;
}

// Lines that share account, class and location. The weight is their total before tax and before
// the invoice discount; it sets proportions and isn't posted as it stands.
struct RevenueGroup {
    std::int64_t account = 0;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
    double weight = 0;
};

// What is posted for one group, after the discount has been spread and rounded to cents.
struct RevenuePiece {
    std::int64_t account = 0;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
    double amount = 0;  // invoice currency, credit side positive
};

// The pieces of one account's share A over its groups (in group order).
void split_account_share(std::int64_t account, double share, const std::vector<RevenueGroup>& groups,
                         std::vector<RevenuePiece>& out) {
    std::vector<const RevenueGroup*> mine;
    double sum = 0;
    for (const auto& g : groups)
        if (g.account == account) {
            mine.push_back(&g);
            sum += g.weight;
        }
    // Lines that cancel out, such as 100.00 and -100.00, leave no proportions to divide by. The
    // whole share then goes to the account without class or location.
    if (mine.empty() || std::fabs(sum) < kInvoicePostingZero) {
        out.push_back({account, std::nullopt, std::nullopt, round_cents(share)});
        return;
    }
    if (mine.size() == 1) {
        out.push_back({account, mine[0]->class_id, mine[0]->location_id, round_cents(share)});
        return;
    }
    // Groups with a class or location move to the front, so an untagged group, if there is one,
    // comes last and takes the rounding remainder. The stable form keeps line order otherwise.
    std::stable_partition(mine.begin(), mine.end(),
                          [](const RevenueGroup* g) { return g->class_id || g->location_id; });
    double given = 0;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        // The last group gets what is left, so the pieces add up to the share: 100.00 over three
        // equal weights gives 33.33, 33.33 and 34.00 - 0.66 = 33.34.
        double amount = i + 1 < mine.size() ? round_cents(mine[i]->weight / sum * share) : round_cents(share - given);
        given += amount;
        out.push_back({account, mine[i]->class_id, mine[i]->location_id, amount});
    }
}

using InvoicePostingKey = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::optional<std::int64_t>,
                                     std::optional<std::int64_t>>;

// Sorted, so two entries with the same lines in another order compare equal. Keys and lines are
// paired by index, which relies on one key per line in line order.
std::vector<InvoicePostingKey> invoice_posting_keys(const models::JournalEntry& e) {
    const auto keys = posting_keys_of_lines(e.lines);
    std::vector<InvoicePostingKey> out;
    out.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        out.emplace_back(keys[i].account_id, keys[i].debit_cents, keys[i].credit_cents, keys[i].class_id,
                         e.lines[i].location_id);
    std::sort(out.begin(), out.end());
    return out;
}

// Invoice, late fee and refund entries carry the same invoice id as source id, so the source type
// is what tells them apart.
models::JournalEntry invoice_frame(std::string date, std::string memo, std::string source,
                                   std::optional<std::int64_t> id) {
    models::JournalEntry e;
    e.entry_number = new_entry_number("JE-");
    e.entry_date = std::move(date);
    e.description = std::move(memo);
    e.source_type = std::move(source);
    e.source_id = id;
    e.is_posted = true;
    return e;
}

void number_lines(models::JournalEntry& e) {
    for (std::size_t i = 0; i < e.lines.size(); ++i) e.lines[i].line_order = static_cast<std::int32_t>(i + 1);
}

}  // namespace

// Splits a total by weight so that the parts add up to the rounded total. Negative weights work
// too: 150 and -50 with a total of 90.00 give 150 / 100 * 90 = 135.00 and 90.00 - 135.00 = -45.00.
std::vector<AccountWeight> allocate_rounded_total(const std::vector<AccountWeight>& weights, double total) {
    const double t = round_cents(total);
    double sum = 0;
    for (const auto& w : weights) sum += w.second;
    // With nothing to divide by, the whole total comes back under no account, and the caller
    // chooses one.
    if (weights.empty() || std::fabs(sum) < kInvoicePostingZero) return {{std::nullopt, t}};
    if (weights.size() == 1) return {{weights.front().first, t}};
    std::vector<AccountWeight> ordered = weights;
    // A weight without an account is moved to the end, where it takes the rounding remainder in
    // place of a named account.
    std::stable_partition(ordered.begin(), ordered.end(), [](const AccountWeight& w) { return w.first.has_value(); });
    std::vector<AccountWeight> out;
    double given = 0;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        double amount = i + 1 < ordered.size() ? round_cents(ordered[i].second / sum * t) : round_cents(t - given);
        given += amount;
        out.emplace_back(ordered[i].first, amount);
    }
    return out;
}

namespace {

// The customer the entry's description names, from the books (the record's
// own customer_name is only what it was read or sent with); "" when the
// customer has no name.
Result<std::string> invoice_customer_name(db::Database& db, const models::Invoice& inv) {
    if (inv.customer_id <= 0) return std::string();
    auto g = db::lock_connection(db);
    auto name = repo::customer_listed_name(g.conn(), inv.customer_id);
    if (!name) return fail(AppError::from_sqlite(name.error()));
    return *name;
}

}  // namespace

// The accounts, rate and customer name are settled first, so a missing one fails before any line
// is built. The result is marked posted but isn't stored; storing it is the caller's step.
Result<models::JournalEntry> build_invoice_entry(db::Database& db, const models::Invoice& inv) {
    auto receivable = account_id_for_default_number(db, "1100");
    if (!receivable) return fail(receivable.error());
    auto income = account_id_for_default_number(db, "4000");
    if (!income) return fail(income.error());
    auto rate = require_usable_exchange_rate("Invoice " + inv.invoice_number, inv.exchange_rate);
    if (!rate) return fail(rate.error());
    const double r = *rate;
    const std::string memo = "Invoice " + inv.invoice_number;
    auto customer = invoice_customer_name(db, inv);
    if (!customer) return fail(customer.error());

    // The discount comes off the whole and is spread by weight. Lines of 100.00 and 50.00 on two
    // accounts with 15.00 off leave 135.00, shared as 90.00 and 45.00.
    const double net_sales = round_cents(inv.subtotal - inv.discount_amount);
    std::vector<RevenueGroup> groups;
    {
        auto g = db::lock_connection(db);
        for (const auto& line : inv.line_items) {
            // Tax sits inside the line total and is posted on its own line, so it must not count
            // as revenue here.
            const double net = line.line_total - line.tax_amount;
            const std::int64_t account = line_income_account(g.conn(), line).value_or(*income);
            // Two empty classes or locations compare equal, so untagged lines of one account fall
            // into one group.
            auto it = std::find_if(groups.begin(), groups.end(), [&](const RevenueGroup& x) {
                return x.account == account && x.class_id == line.class_id && x.location_id == line.location_id;
            });
            if (it == groups.end()) groups.push_back({account, line.class_id, line.location_id, net});
            else it->weight += net;
        }
    }
    std::vector<RevenuePiece> pieces;
    if (inv.line_items.empty()) {
        pieces.push_back({*income, std::nullopt, std::nullopt, net_sales});
    } else {
        std::vector<AccountWeight> weights;
        // Groups are first added up per account, and each account's share is then split over its
        // classes and locations. That way the rounding between accounts doesn't depend on how
        // lines are tagged.
        for (const auto& g : groups) {
            auto it = std::find_if(weights.begin(), weights.end(),
                                   [&](const AccountWeight& w) { return w.first == g.account; });
            if (it == weights.end()) weights.emplace_back(g.account, g.weight);
            else it->second += g.weight;
        }
        // The default income account stands in when the weights cancelled out and the share came
        // back without an account.
        for (const auto& [account, share] : allocate_rounded_total(weights, net_sales))
            split_account_share(account.value_or(*income), share, groups, pieces);
    }

    models::JournalEntry e = invoice_frame(inv.invoice_date, util::posting_description({memo, *customer}), "invoice", inv.id);
    // The late fee is left out because post_late_fee_entry debits the receivable for it in an
    // entry of its own; counted here, it would be booked twice.
    const std::int64_t receivable_cents = to_cents((inv.total - inv.late_fee_amount) * r);
    e.lines.push_back(invoice_entry_line(*receivable, receivable_cents, memo));
    std::int64_t credit_cents = 0;
    const std::size_t first_piece = e.lines.size();
    for (const auto& p : pieces) {
        // Each piece is converted and rounded alone, so the running sum is kept in order to
        // measure the difference from the receivable later.
        const std::int64_t c = to_cents(p.amount * r);
        credit_cents += c;
        e.lines.push_back(invoice_entry_line(p.account, -c, memo, p.class_id, p.location_id));
    }
    // Taken before freight and tax are added, so the correction below lands on a revenue line and
    // leaves those two as calculated.
    const std::size_t last_piece = e.lines.size() - 1;
    if (std::fabs(inv.freight_amount) > kInvoicePostingZero) {
        // This lookup just asks whether 4300 can be found. If it can't, freight joins the default
        // income account; if it can, the stricter lookup decides, and its error stops the build
        // instead of moving freight to income.
        auto freight = find_default_account_id(db, "4300");
        std::int64_t freight_account = 0;
        if (freight) {
            auto active = account_id_for_default_number(db, "4300");
            if (!active) return fail(active.error());
            freight_account = *active;
        } else {
            freight_account = *income;
        }
        const std::int64_t c = to_cents(inv.freight_amount * r);
        credit_cents += c;
        e.lines.push_back(invoice_entry_line(freight_account, -c, memo + " freight"));
    }
    // The size is tested, not the sign, so a negative tax is posted as well, as a debit. Unlike
    // freight, tax has no substitute account: a missing 2200 is an error.
    if (std::fabs(inv.tax_amount) > kInvoicePostingZero) {
        auto tax = account_id_for_default_number(db, "2200");
        if (!tax) return fail(tax.error());
        const std::int64_t c = to_cents(inv.tax_amount * r);
        credit_cents += c;
        e.lines.push_back(invoice_entry_line(*tax, -c, memo + " tax"));
    }
    // Per-line conversion can leave the credits a cent or more away from the
    // receivable: the last revenue line takes the difference.
    if (const std::int64_t gap = receivable_cents - credit_cents; gap != 0 && last_piece >= first_piece) {
        auto& l = e.lines[last_piece];
        // Receivable 100.00 against credits of 99.99 leaves a gap of 1 cent; a last revenue credit
        // of 33.33 becomes 0 - 3333 - 1 = -3334, a credit of 33.34. Both sides are set again
        // because the correction can turn a small line from credit to debit.
        const std::int64_t signed_debit = to_cents(l.debit_amount) - to_cents(l.credit_amount) - gap;
        l.debit_amount = signed_debit > 0 ? from_cents(signed_debit) : 0.0;
        l.credit_amount = signed_debit < 0 ? from_cents(-signed_debit) : 0.0;
    }
    number_lines(e);
    // Done after the correction, which may itself bring a line to zero or lift one off it.
    // Numbering came earlier, so line_order can have gaps.
    std::erase_if(e.lines, [](const models::JournalEntryLine& l) {
        return std::fabs(l.debit_amount) < kInvoicePostingZero && std::fabs(l.credit_amount) < kInvoicePostingZero;
    });
    return e;
}

// Entry number, description and line memos are left out of the comparison, so a change of wording
// alone counts as the same posting.
bool same_invoice_posting(const models::JournalEntry& a, const models::JournalEntry& b) {
    return a.entry_date == b.entry_date && invoice_posting_keys(a) == invoice_posting_keys(b);
}

Result<std::int64_t> post_late_fee_entry(db::Database& db, const models::Invoice& inv, std::string_view date,
                                         double amount) {
    auto receivable = account_id_for_default_number(db, "1100");
    if (!receivable) return fail(receivable.error());
    const std::string memo = "Late fee - Invoice " + inv.invoice_number;
    auto other = account_id_for_default_number(db, "4200");
    if (!other) return fail(other.error());
    auto rate = require_usable_exchange_rate("Invoice " + inv.invoice_number, inv.exchange_rate);
    if (!rate) return fail(rate.error());
    // Converted once and used on both lines with opposite signs, so the entry balances whatever
    // the rounding: 25.00 at 1.10 debits 1100 and credits 4200 with 27.50 each.
    const std::int64_t cents = to_cents(amount * *rate);
    models::JournalEntry e = invoice_frame(std::string(date), memo, "late_fee", inv.id);
    e.lines.push_back(invoice_entry_line(*receivable, cents, memo));
    e.lines.push_back(invoice_entry_line(*other, -cents, memo));
    number_lines(e);
    return post_journal_entry(db, e, {.generated_number_prefix = "JE-"});
}

namespace {

// A deposited payment's money is in the bank account the deposit was made to, which is found
// through the deposit and not through the payment's own fields.
Result<std::int64_t> deposit_ledger_account(db::Database& db, std::int64_t deposit_id) {
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_row(
        "SELECT ba.ledger_account_id FROM deposits d JOIN bank_accounts ba ON ba.id = d.bank_account_id WHERE d.id = ?1",
        [](const db::Stmt& st) { return st.get_int64(0); }, deposit_id));
}

}  // namespace

// Takes the money back out of the accounts where the payments now sit and debits the receivable
// for it. `refund_amount` is in invoice currency, like the payments.
Result<std::int64_t> post_voided_invoice_refund(db::Database& db, const models::Invoice& inv, double refund_amount) {
    if (!inv.id) return fail(AppError::validation("Invoice ID required"));
    auto fallback = account_id_for_default_number(db, "1010");
    if (!fallback) return fail(fallback.error());
    std::vector<models::Payment> payments;
    {
        auto g = db::lock_connection(db);
        auto p = repo::fetch_invoice_payments(g.conn(), *inv.id);
        if (!p) return fail(p.error());
        payments = std::move(*p);
    }
    // A list instead of a map keeps the accounts in the order the payments first reach them, and
    // several payments into one account become one line.
    std::vector<std::pair<std::int64_t, double>> totals;
    auto add = [&](std::int64_t account, double amount) {
        auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == account; });
        if (it == totals.end()) totals.emplace_back(account, amount);
        else it->second += amount;
    };
    double paid = 0;
    for (const auto& p : payments) {
        if (p.voided_at) continue;  // refunded by an earlier void, or otherwise settled
        std::int64_t account = *fallback;
        // The deposit is tested before the undeposited flag. A payment that has both has already
        // left 1050, and crediting 1050 would take the money from the wrong account.
        if (p.deposit_id) {
            auto a = deposit_ledger_account(db, *p.deposit_id);
            if (!a) return fail(a.error());
            account = *a;
        } else if (p.to_undeposited_funds) {
            auto a = account_id_for_default_number(db, "1050");
            if (!a) return fail(a.error());
            account = *a;
        } else if (p.bank_account_id) {
            auto a = banking::bank_ledger_account_id(db, *p.bank_account_id);
            if (!a) return fail(a.error());
            account = *a;
        }
        add(account, p.amount);
        paid += p.amount;
    }
    // The part of the refund that the payments don't explain goes to 1010: a refund of 120.00 with
    // payments of 100.00 adds 20.00 there. If the payments exceed the refund, the rest is negative
    // and reduces the 1010 credit or becomes a debit.
    if (const double rest = round_cents(refund_amount - paid); std::fabs(rest) > kInvoicePostingZero)
        add(*fallback, rest);
    // Reached when no live payment was found and the refund is too small to count as a rest, so
    // that the entry still has a credit side.
    if (totals.empty()) totals.emplace_back(*fallback, refund_amount);

    const std::string memo = "Refund for voided Invoice " + inv.invoice_number;
    auto receivable = account_id_for_default_number(db, "1100");
    if (!receivable) return fail(receivable.error());
    // At the invoice's rate, as its payments relieved the receivable (1.0 at home).
    auto rate = require_usable_exchange_rate("Invoice " + inv.invoice_number, inv.exchange_rate);
    if (!rate) return fail(rate.error());
    // Dated on the day of the refund, not on the invoice's date.
    models::JournalEntry e = invoice_frame(dates::local_today(), memo, "refund", inv.id);
    std::int64_t credited = 0;
    std::vector<std::int64_t> credits;
    for (const auto& t : totals) {
        // Rounded per account: 10.04 from each of two accounts at 1.10 gives 11.04 twice, 22.08
        // together, while converting 20.08 at once would give 22.09. The receivable therefore
        // takes the sum of the rounded credits.
        credits.push_back(to_cents(t.second * *rate));
        credited += credits.back();
    }
    // The receivable side equals the credits, so rounding per account never unbalances the entry.
    e.lines.push_back(invoice_entry_line(*receivable, credited, memo));
    for (std::size_t i = 0; i < totals.size(); ++i)
        e.lines.push_back(invoice_entry_line(totals[i].first, -credits[i], memo));
    number_lines(e);
    std::erase_if(e.lines, [](const models::JournalEntryLine& l) {
        return std::fabs(l.debit_amount) < kInvoicePostingZero && std::fabs(l.credit_amount) < kInvoicePostingZero;
    });
    return post_journal_entry(db, e, {.generated_number_prefix = "JE-"});
}

}  // namespace qv::ledger
