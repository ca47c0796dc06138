/*
 * Turns journal lines into comparable keys, matches edited lines to stored ones by id, and builds
 * the swapped line of a void. The three key builders share one loop and differ only in whether
 * class and location are filled in; one left out is absent from every key, so it can't make two
 * postings differ. Comparisons use whole cents, so 10.004 and 10.00 count as equal.
 */
#include "services/ledger/posting_keys.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "models/ledger/journal_entry.hpp"
#include "util/money.hpp"

namespace qv::ledger {

std::int64_t amount_in_cents(double amount) { return to_cents(amount); }

namespace {

std::vector<PostingKey> keys_of(std::span<const models::JournalEntryLine> lines, bool with_class,
                                bool with_location) {
    std::vector<PostingKey> out;
    out.reserve(lines.size());
    for (const auto& l : lines)
        out.push_back({l.account_id, amount_in_cents(l.debit_amount), amount_in_cents(l.credit_amount),
                       with_class ? l.class_id : std::nullopt, with_location ? l.location_id : std::nullopt});
    return out;
}

}  // namespace

std::vector<PostingKey> posting_keys_of_lines(std::span<const models::JournalEntryLine> lines) {
    return keys_of(lines, true, false);
}

std::vector<PostingKey> posting_keys_without_class(std::span<const models::JournalEntryLine> lines) {
    return keys_of(lines, false, false);
}

std::vector<PostingKey> posting_keys_with_tracking(std::span<const models::JournalEntryLine> lines) {
    return keys_of(lines, true, true);
}

bool lines_kept_by_id(std::span<const models::JournalEntryLine> stored,
                      std::span<const models::JournalEntryLine> wanted) {
    if (stored.size() != wanted.size()) return false;
    // Equal sizes and `used` make the match one to one, since each wanted line must claim a
    // different stored line. With stored ids 7 and 8, wanted ids 7 and 7 fail: the second 7 finds
    // its line already taken.
    std::vector<bool> used(stored.size(), false);
    for (const auto& w : wanted) {
        if (!w.id) return false;
        bool found = false;
        for (std::size_t i = 0; i < stored.size() && !found; ++i) {
            const auto& s = stored[i];
            if (used[i] || s.id != w.id) continue;
            if (s.account_id != w.account_id || amount_in_cents(s.debit_amount) != amount_in_cents(w.debit_amount) ||
                amount_in_cents(s.credit_amount) != amount_in_cents(w.credit_amount))
                return false;
            used[i] = found = true;
        }
        if (!found) return false;
    }
    return true;
}

void sort_posting_keys(std::vector<PostingKey>& keys) {
    std::sort(keys.begin(), keys.end(), [](const PostingKey& a, const PostingKey& b) {
        return std::tie(a.account_id, a.debit_cents, a.credit_cents, a.class_id, a.location_id) <
               std::tie(b.account_id, b.debit_cents, b.credit_cents, b.class_id, b.location_id);
    });
}

bool same_posting(std::vector<PostingKey> a, std::vector<PostingKey> b) {
    if (a.size() != b.size()) return false;
    // Both lists are copies, so the caller's order is untouched; repeated keys still count, as
    // each position must match.
    sort_posting_keys(a);
    sort_posting_keys(b);
    return a == b;
}

models::JournalEntryLine void_reversal_line(const models::JournalEntryLine& line, std::string_view suffix) {
    models::JournalEntryLine out;
    out.account_id = line.account_id;
    out.class_id = line.class_id;
    out.location_id = line.location_id;
    out.line_order = line.line_order;
    // A debit of 50.00 becomes a credit of 50.00, so the original and its mirror together leave
    // the account unchanged.
    out.debit_amount = line.credit_amount;
    out.credit_amount = line.debit_amount;
    out.description = "Void: " + line.description.value_or("") + std::string(suffix);
    return out;
}

}  // namespace qv::ledger
