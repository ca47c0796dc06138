/*
 * Turns a bill into a balanced journal entry in the home currency, posts it, and tells whether two
 * entries post the same thing. build_bill_entry debits the bill's lines, puts what they do not
 * cover on one extra debit line, and credits payables with the converted total. post_built_entry
 * builds and posts in one step. same_bill_posting compares entries by date and by sorted line
 * keys, so it can be used on a freshly built entry without posting it.
 */
#include "services/purchases/bill_posting.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "models/ledger/journal_entry.hpp"
#include "models/purchases/bill.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/posting.hpp"
#include "services/ledger/posting_keys.hpp"
#include "db/connection.hpp"
#include "repositories/purchases/vendor_listed_name.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"
#include "util/posting_description.hpp"

namespace qv::purchases {

namespace {

// Leaves line_order unset; build_bill_entry numbers the lines once all of them are in place.
models::JournalEntryLine bill_entry_line(std::int64_t account, double debit, double credit, std::string description,
                                         std::optional<std::int64_t> class_id,
                                         std::optional<std::int64_t> location_id) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = std::move(description);
    l.class_id = class_id;
    l.location_id = location_id;
    return l;
}

using BillPostingKey = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::optional<std::int64_t>,
                                  std::optional<std::int64_t>>;

// Pairs key i with line i for the location, so it relies on posting_keys_of_lines giving one key
// per line in line order. Sorting makes the order of lines irrelevant, while duplicates stay: two
// equal lines do not match one.
std::vector<BillPostingKey> bill_posting_keys(const models::JournalEntry& e) {
    const auto keys = ledger::posting_keys_of_lines(e.lines);
    std::vector<BillPostingKey> out;
    out.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        out.emplace_back(keys[i].account_id, keys[i].debit_cents, keys[i].credit_cents, keys[i].class_id,
                         e.lines[i].location_id);
    std::sort(out.begin(), out.end());
    return out;
}

// The bill's vendor as the entry names it: the name the bill was read with, else its vendor's row (a bill
// saved through the form carries only the vendor's id); "" when neither names one.
Result<std::string> bill_vendor_name(db::Database& db, const models::Bill& bill) {
    if (bill.vendor_name && !bill.vendor_name->empty()) return *bill.vendor_name;
    auto g = db::lock_connection(db);
    auto name = repo::vendor_listed_name(g.conn(), bill.vendor_id);
    if (!name) return fail(AppError::from_sqlite(name.error()));
    return *name;
}

}  // namespace

Result<models::JournalEntry> build_bill_entry(db::Database& db, const models::Bill& bill) {
    auto payables = ledger::account_id_for_default_number(db, "2000");
    if (!payables) return fail(payables.error());
    auto rate = ledger::require_usable_exchange_rate("Bill " + bill.bill_number, bill.exchange_rate);
    if (!rate) return fail(rate.error());
    const std::string head = "Bill " + bill.bill_number;
    auto vendor = bill_vendor_name(db, bill);
    if (!vendor) return fail(vendor.error());

    models::JournalEntry e;
    e.entry_number = ledger::new_entry_number("JE-");
    e.entry_date = bill.bill_date;
    e.description = util::posting_description({head, *vendor});
    e.source_type = "bill";
    e.source_id = bill.id;
    e.is_posted = true;

    // line_sum is in the bill's currency and debit_cents in converted cents; the first finds what
    // the lines leave out, the second what rounding leaves out.
    double line_sum = 0.0;
    std::int64_t debit_cents = 0;
    for (const auto& l : bill.line_items) {
        // Lines under half a cent are left out of line_sum as well, so whatever they add up to is
        // picked up by the extra line below. fabs keeps negative lines in.
        if (std::fabs(l.line_total) < 0.005) continue;
        line_sum += l.line_total;
        const double amount = round_cents(l.line_total * *rate);
        debit_cents += to_cents(amount);
        e.lines.push_back(bill_entry_line(l.account_id, amount, 0.0, util::posting_description({head, l.description}), l.class_id,
                                          l.location_id));
    }
    // Converted from the bill's total rather than added up from the lines, so payables carry the
    // rounded total and the debits are made to fit it.
    const double credit = round_cents(bill.total * *rate);
    std::optional<double> other;
    // The part of the total that no line explains, such as tax: lines of 100.00 and a total of
    // 108.00 give 8.00 at a rate of 1.
    if (std::fabs(bill.total - line_sum) > 0.005) {
        other = round_cents((bill.total - line_sum) * *rate);
        debit_cents += to_cents(*other);
    }
    // Absorb the cents that per-line rounding left between debits and credit.
    const std::int64_t gap = to_cents(credit) - debit_cents;
    // Three lines of 1.01 at 1.25 round to 1.26 each, 3.78 together, while the total of 3.03
    // converts to 3.79. The gap of 1 cent becomes an extra line of 0.01, or is added to the one
    // already there.
    if (gap != 0) other = from_cents(to_cents(other.value_or(0.0)) + gap);
    if (other) {
        // The extra amount goes to the account, class and location of the bill's first line, even
        // if that line was skipped above as too small. A bill without lines falls back to
        // payables.
        const models::BillLineItem* first = bill.line_items.empty() ? nullptr : &bill.line_items.front();
        e.lines.push_back(bill_entry_line(first ? first->account_id : *payables, *other, 0.0, util::posting_description({head, "tax/other"}),
                                          first ? first->class_id : std::nullopt,
                                          first ? first->location_id : std::nullopt));
    }
    e.lines.push_back(bill_entry_line(*payables, 0.0, credit, util::posting_description({head, "Accounts Payable"}), std::nullopt,
                                      std::nullopt));
    // Numbered last, from 1, because skipped lines and the optional extra line change the
    // positions.
    for (std::size_t i = 0; i < e.lines.size(); ++i) e.lines[i].line_order = static_cast<std::int32_t>(i + 1);
    return e;
}

Result<std::int64_t> post_built_entry(db::Database& db, const models::Bill& bill) {
    auto entry = build_bill_entry(db, bill);
    if (!entry) return fail(entry.error());
    return ledger::post_journal_entry(db, *entry, {.generated_number_prefix = "JE-"});
}

// Descriptions, entry numbers and line order are not compared, so a changed vendor name or bill
// number alone still counts as the same posting. Amounts are compared in cents, which avoids false
// differences from floating-point noise.
bool same_bill_posting(const models::JournalEntry& a, const models::JournalEntry& b) {
    return a.entry_date == b.entry_date && bill_posting_keys(a) == bill_posting_keys(b);
}

}  // namespace qv::purchases
