// Posting keys: what of a journal line counts when a service asks whether the
// lines it is about to post differ in substance from those already posted.
// Amounts count in whole cents (the money rounding, halves away from zero);
// description and line order never count; class and location count in the
// forms that name them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qv::models {
struct JournalEntryLine;
}

namespace qv::ledger {

struct PostingKey {
    std::int64_t account_id = 0;
    std::int64_t debit_cents = 0;
    std::int64_t credit_cents = 0;
    std::optional<std::int64_t> class_id;     // absent in the short form, and for a line without class
    std::optional<std::int64_t> location_id;  // only in the tracking form
    bool operator==(const PostingKey&) const = default;
};

// An amount in whole cents: rounded to cents as money is, halves away from
// zero (10.004 -> 1000, 0.125 -> 13, -0.125 -> -13); beyond the 64-bit range
// the largest or smallest value; NaN 0.
std::int64_t amount_in_cents(double amount);

// The full key (account, cents, class) of each line, in line order: bills and invoices.
std::vector<PostingKey> posting_keys_of_lines(std::span<const models::JournalEntryLine> lines);
// The short key without class: what moves balances.
std::vector<PostingKey> posting_keys_without_class(std::span<const models::JournalEntryLine> lines);
// The key with class and location: everything a manual entry's form shows of
// a line but its description.
std::vector<PostingKey> posting_keys_with_tracking(std::span<const models::JournalEntryLine> lines);

// Whether `wanted` names each line of `stored` by id, once each, with the
// same account and amounts (in cents): a change of the lines' other fields
// can then be written on the stored lines in place.
bool lines_kept_by_id(std::span<const models::JournalEntryLine> stored,
                      std::span<const models::JournalEntryLine> wanted);

// Sorts by account, debit cents, credit cents, class, then location (absent first).
void sort_posting_keys(std::vector<PostingKey>& keys);

// Same posting: equal length and equal keys position by position once both
// lists are sorted.
bool same_posting(std::vector<PostingKey> a, std::vector<PostingKey> b);

// The mirror line a void writes: no ids, no account number or name; account,
// class, location and line order copied; debit and credit swapped; the
// description "Void: " + the original's description (nothing when none) +
// `suffix`.
models::JournalEntryLine void_reversal_line(const models::JournalEntryLine& line, std::string_view suffix);

}  // namespace qv::ledger
