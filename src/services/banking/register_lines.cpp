// Building a register entry's journal entry: the checks of the form, the
// description and the other-side lines (shared with categorizing).
#include <cmath>
#include <string>

#include "models/banking/bank_register.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/banking/register_entries.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::banking {

namespace {

constexpr std::string_view kRegisterDash = " \xE2\x80\x94 ";  // " — "

AppError register_invalid(std::string m) { return AppError::validation(std::move(m)); }

std::string two_decimals(double amount) { return format_cents(to_cents(amount)); }

// How one entry type behaves. The direction is seen from the bank account: In debits its line and
// Out credits it, with the other side in the opposite column. The two messages are shown to the
// user as they stand.
struct RegisterTypeRule {
    std::string_view type;
    std::string_view label;
    MoneyDirection direction;
    bool transfer;
    std::string_view missing;  // the other side is missing
    std::string_view same;     // a transfer to or from itself
};

// The last text is empty for the types that aren't transfers, since only the transfer branch of
// build_register_journal_entry reads it.
constexpr RegisterTypeRule kRegisterTypes[] = {
    {"check", "Check", MoneyDirection::Out, false, "Choose an expense/category account for this check", ""},
    {"withdrawal", "Withdrawal", MoneyDirection::Out, false, "Choose an expense/category account for this withdrawal",
     ""},
    {"deposit", "Deposit", MoneyDirection::In, false, "Choose an account to deposit into (the source of the funds)",
     ""},
    {"transfer", "Transfer out", MoneyDirection::Out, true, "Choose the account to transfer to",
     "The transfer destination must be a different account"},
    {"transfer_in", "Transfer in", MoneyDirection::In, true, "Choose the account the money came from",
     "The transfer source must be a different account"},
};

// The pointer leads into the static table, so it stays valid. Null means an unknown type, which
// the entry builder refuses but register_entry_description accepts.
const RegisterTypeRule* register_type_rule(std::string_view type) {
    for (const auto& r : kRegisterTypes)
        if (r.type == type) return &r;
    return nullptr;
}

bool present_text(const std::optional<std::string>& s) { return s && !s->empty(); }

// Puts a signed amount on the line: `to_debit` says which column a positive
// amount goes to; a negative one goes to the other column as its size.
void place_amount(models::JournalEntryLine& line, double amount, bool to_debit) {
    // The two tests agree for a positive amount meant for debit or a negative one meant for
    // credit: -30 with to_debit true gives false == true, so 30 goes to credit. Zero counts as
    // positive.
    const bool debit = (amount >= 0.0) == to_debit;
    (debit ? line.debit_amount : line.credit_amount) = std::fabs(amount);
}

}  // namespace

// Splits win over the category when both are given. The amount should already be in whole cents,
// as the entry builder passes it: a single line takes it unchanged, and the splits' total is
// checked against it.
Result<std::vector<models::JournalEntryLine>> build_category_lines(MoneyDirection direction,
                                                                   std::int64_t bank_ledger_account_id,
                                                                   const std::optional<CategoryChoice>& category,
                                                                   const std::vector<models::CategorySplit>& splits,
                                                                   double amount, std::string_view description) {
    // The other side takes the column opposite the bank line.
    const bool other_debited = direction == MoneyDirection::Out;
    std::vector<models::JournalEntryLine> lines;
    if (splits.size() == 1) return fail(register_invalid("A split needs at least two lines."));
    if (splits.empty()) {
        if (!category) return fail(register_invalid("Choose the account this goes to."));
        models::JournalEntryLine l;
        l.account_id = category->account_id;
        l.class_id = category->class_id;
        l.location_id = category->location_id;
        l.description = std::string(description);
        // The bank line holds order 1, so the other side starts at 2.
        l.line_order = 2;
        place_amount(l, amount, other_debited);
        lines.push_back(std::move(l));
        return lines;
    }
    double total = 0.0;
    double raw_sum = 0.0;
    for (std::size_t i = 0; i < splits.size(); ++i) {
        const auto& s = splits[i];
        const std::string n = std::to_string(i + 1);
        // The test is on the rounded size, so 0.004 is refused as well as 0, while a negative
        // split is allowed. NaN and infinity are caught first, before they can reach the total.
        if (!std::isfinite(s.amount) || std::fabs(round_cents(s.amount)) < 0.005)
            return fail(register_invalid("Split line " + n + " needs an amount."));
        const double rounded = round_cents(s.amount);
        // Zero stands for no account chosen.
        if (s.account_id == 0) return fail(register_invalid("Split line " + n + " needs an account."));
        if (s.account_id == bank_ledger_account_id)
            return fail(register_invalid("Split line " + n +
                                         " is the bank account itself; choose the account the money went to or "
                                         "came from."));
        models::JournalEntryLine l;
        l.account_id = s.account_id;
        l.class_id = s.class_id;
        l.location_id = s.location_id;
        const auto memo = s.memo ? util::trim_blanks(*s.memo) : std::string_view{};
        // A memo of blanks alone counts as none, so no dash is left hanging after the description.
        l.description = memo.empty() ? std::string(description)
                                     : std::string(description) + std::string(kRegisterDash) + std::string(memo);
        l.line_order = static_cast<std::int32_t>(i + 2);
        // A negative split lands in the bank line's own column, and the entry still balances: a
        // withdrawal of 100 split as 120 and -20 debits 120 and credits 20, beside the bank's
        // credit of 100.
        place_amount(l, rounded, other_debited);
        lines.push_back(std::move(l));
        total += rounded;
        raw_sum += s.amount;
    }
    // Adding doubles leaves small binary remainders even when each term is rounded; this removes
    // them before the comparison.
    total = round_cents(total);
    // Half a cent of tolerance ignores what doubles can't hold exactly, yet catches a difference
    // of one cent. Splits of 60 and 30 against 100 report 10.00 still to go.
    if (std::fabs(total - amount) > 0.005) {
        const std::string head = "The split lines add up to " + two_decimals(total) + ", not the " +
                                 two_decimals(amount) + " of the whole" + std::string(kRegisterDash) +
                                 two_decimals(std::fabs(amount - total));
        return fail(register_invalid(amount > raw_sum ? head + " still to go." : head + " too much."));
    }
    return lines;
}

// A check with reference 1042, payee City Water and memo March reads "Check #1042 — City Water
// (March)". Absent or empty parts are left out with their punctuation, and an unknown type shows
// its raw text.
std::string register_entry_description(const models::BankRegisterEntry& entry) {
    const auto* rule = register_type_rule(entry.entry_type);
    std::string out = rule ? std::string(rule->label) : entry.entry_type;
    if (present_text(entry.reference)) out += " #" + *entry.reference;
    if (present_text(entry.payee)) out += std::string(kRegisterDash) + *entry.payee;
    if (present_text(entry.memo)) out += " (" + *entry.memo + ")";
    return out;
}

// Returns the finished entry without saving it; the first check that fails decides the error.
Result<models::JournalEntry> build_register_journal_entry(db::Database& db, const models::BankRegisterEntry& entry) {
    // A real calendar day: a date like "2024/01/01" would sort past the
    // closed-period guard when compared as text.
    if (!parse_calendar_date_field(entry.date, "Date")) return fail(register_invalid("A valid date is required"));
    // An amount that rounds to nothing would post an entry without value.
    if (!std::isfinite(entry.amount) || !(entry.amount > 0.0) || round_cents(entry.amount) < 0.005)
        return fail(register_invalid("Amount must be greater than zero"));
    auto bank_ledger = bank_ledger_account_id(db, entry.bank_account_id);
    if (!bank_ledger) return fail(bank_ledger.error());
    // The bank line and the other side both work from this rounded amount, so they can't differ by
    // a fraction of a cent.
    const double amount = round_cents(entry.amount);

    const auto* rule = register_type_rule(entry.entry_type);
    if (!rule) return fail(register_invalid("Unknown register entry type '" + entry.entry_type + "'"));
    std::optional<CategoryChoice> category;
    if (!rule->transfer) {
        // Splits alone are enough; a category is needed only without them.
        if (!entry.category_account_id && entry.splits.empty()) return fail(register_invalid(std::string(rule->missing)));
        if (entry.category_account_id)
            category = CategoryChoice{*entry.category_account_id, entry.class_id, entry.location_id};
    } else {
        if (!entry.transfer_to_bank_account_id) return fail(register_invalid(std::string(rule->missing)));
        if (*entry.transfer_to_bank_account_id == entry.bank_account_id)
            return fail(register_invalid(std::string(rule->same)));
        if (!entry.splits.empty()) return fail(register_invalid("A transfer can't be split."));
        auto other = bank_ledger_account_id(db, *entry.transfer_to_bank_account_id);
        if (!other) return fail(other.error());
        // The other side of a transfer is the other bank account's ledger account, and it carries
        // no class or location.
        category = CategoryChoice{*other, std::nullopt, std::nullopt};
    }

    const std::string description = register_entry_description(entry);
    models::JournalEntry je;
    je.entry_number = ledger::new_entry_number("BR-");
    je.entry_date = entry.date;
    je.description = description;
    // read_register_range attaches payee, memo and the other register details only to entries with
    // exactly this source type.
    je.source_type = "bank_register";
    // This is the bank account's own id, whereas the lines carry ledger account ids.
    je.source_id = entry.bank_account_id;
    // The register's reads take posted entries alone, so a draft would not show there.
    je.is_posted = true;

    models::JournalEntryLine bank;
    bank.account_id = *bank_ledger;
    (rule->direction == MoneyDirection::In ? bank.debit_amount : bank.credit_amount) = amount;
    bank.description = description;
    bank.line_order = 1;
    je.lines.push_back(std::move(bank));

    auto others = build_category_lines(rule->direction, *bank_ledger, category, entry.splits, amount, description);
    if (!others) return fail(others.error());
    for (auto& l : *others) je.lines.push_back(std::move(l));
    return je;
}

}  // namespace qv::banking
