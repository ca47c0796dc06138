/*
 * Sorts the transactions of an IIF file into the kinds of record they become, and derives the
 * preview row, import key and dates for them. The functions share no state: each works from the
 * block or row it is given. classify_iif_transaction chooses the kind, whose text then goes into
 * the preview row, and iif_block_label names a transaction from that finished row. Type names pass
 * through iif_trns_type throughout, so classification, keys and labels agree on the upper-case
 * form.
 */
#include "services/import/iif_blocks.hpp"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <unordered_map>

#include "util/dates.hpp"
#include "util/text_case.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

using IifBlocksKind = IifTransactionKind;

// A whole number with an optional leading "+" (and "-" when allowed).
std::optional<long long> iif_blocks_whole(std::string_view text, bool may_be_negative) {
    text = util::trim_unicode_space(text);
    // from_chars does not accept a leading plus, so it is taken off by hand.
    if (text.starts_with('+')) text.remove_prefix(1);
    else if (text.starts_with('-') && !may_be_negative) return std::nullopt;
    if (text.empty() || text.front() == '+' || (text.front() == '-' && text.size() == 1)) return std::nullopt;
    long long n = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The number must use up the whole text: "12a" stops at the letter and gives none, as does a
    // value too large for long long.
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return n;
}

bool iif_blocks_digits(std::string_view t) {
    for (const char c : t)
        if (c < '0' || c > '9') return false;
    return !t.empty();
}

}  // namespace

std::string_view iif_kind_text(IifTransactionKind kind) {
    switch (kind) {
        case IifBlocksKind::Invoice: return "invoice";
        case IifBlocksKind::Bill: return "bill";
        case IifBlocksKind::VendorCredit: return "vendor_credit";
        case IifBlocksKind::CustomerCredit: return "customer_credit";
        case IifBlocksKind::PurchaseOrder: return "purchase_order";
        case IifBlocksKind::SalesOrder: return "sales_order";
        case IifBlocksKind::JournalEntry: return "journal_entry";
        case IifBlocksKind::Skip: return "skip";
    }
    return "skip";
}

// A skipped transaction has no table, so the result is empty and must not be put into a statement.
std::string_view iif_kind_table(IifTransactionKind kind) {
    switch (kind) {
        case IifBlocksKind::Invoice: return "invoices";
        case IifBlocksKind::Bill: return "bills";
        case IifBlocksKind::VendorCredit: return "vendor_credits";
        case IifBlocksKind::CustomerCredit: return "customer_credits";
        case IifBlocksKind::PurchaseOrder: return "purchase_orders";
        case IifBlocksKind::SalesOrder: return "sales_orders";
        case IifBlocksKind::JournalEntry: return "journal_entries";
        case IifBlocksKind::Skip: return "";
    }
    return "";
}

bool iif_customer_kind(IifTransactionKind kind) {
    return kind == IifBlocksKind::Invoice || kind == IifBlocksKind::CustomerCredit || kind == IifBlocksKind::SalesOrder;
}

// Journal entries and skipped transactions are neither customer nor vendor kinds, so a false here
// does not mean the other test is true.
bool iif_vendor_kind(IifTransactionKind kind) {
    return kind == IifBlocksKind::Bill || kind == IifBlocksKind::VendorCredit || kind == IifBlocksKind::PurchaseOrder;
}

std::string iif_trns_type(const IifRow& trns) {
    const auto t = iif_field(trns, "TRNSTYPE");
    return t ? util::to_upper_utf8(*t) : std::string();
}

// The reason is filled only for Skip. A missing type arrives as an empty text, matches no name and
// ends in the last return.
IifClassified classify_iif_transaction(const IifTransactionBlock& block) {
    const std::string t = iif_trns_type(block.trns.row);
    if (t == "INVOICE") return {IifBlocksKind::Invoice, {}};
    if (t == "BILL") {
        // The sign tells a bill from a credit: -250.00 is a bill, 250.00 a vendor credit. A zero,
        // missing or unreadable amount stays a bill.
        const auto amount = parse_iif_amount(iif_field(block.trns.row, "AMOUNT"));
        return {amount && *amount > 0 ? IifBlocksKind::VendorCredit : IifBlocksKind::Bill, {}};
    }
    if (t == "BILL CRD" || t == "BILL CREDIT" || t == "VENDOR CREDIT") return {IifBlocksKind::VendorCredit, {}};
    if (t == "CREDIT MEMO") return {IifBlocksKind::CustomerCredit, {}};
    if (t == "PURCHORDER" || t == "PURCHASE ORDER") return {IifBlocksKind::PurchaseOrder, {}};
    if (t == "SALESORDER" || t == "SALES ORDER") return {IifBlocksKind::SalesOrder, {}};
    for (const char* je : {"CHECK", "DEPOSIT", "TRANSFER", "CASH SALE", "CREDIT CARD", "CASH REFUND", "CCARD REFUND",
                           "GENERAL JOURNAL"})
        if (t == je) return {IifBlocksKind::JournalEntry, {}};
    for (const char* pay : {"PAYMENT", "BILLPMT", "BILL PMT", "BILLPMT-CHECK", "BILLPMT-CCARD"})
        if (t == pay)
            return {IifBlocksKind::Skip,
                    "A payment belongs to the invoice or bill it settles, which IIF doesn't say. Record it on the "
                    "invoice or bill here."};
    if (t == "ESTIMATE") return {IifBlocksKind::Skip, "Estimates aren't imported."};
    return {IifBlocksKind::Skip, "Not a transaction type this importer reads."};
}

// The keys stand in the order of the blocks, one for each. A transaction with a number is keyed by
// type and number alone, so two of the same type and number share a key. The others are keyed by
// their contents plus a count.
std::vector<std::string> iif_import_keys(const std::vector<IifTransactionBlock>& blocks) {
    std::vector<std::string> out;
    out.reserve(blocks.size());
    std::unordered_map<std::string, std::uint64_t> seen;
    for (const auto& b : blocks) {
        const IifRow& r = b.trns.row;
        const std::string t = iif_trns_type(r);
        if (auto doc = iif_field(r, "DOCNUM")) {
            out.push_back(std::string(kIifImportKeyStart) + t + ":" + *doc);
            continue;
        }
        const double amount = parse_iif_amount(iif_field(r, "AMOUNT")).value_or(0.0);
        // The date goes in as the file writes it, so the same day written another way makes
        // another key. The amount is fixed to two decimals, so 40 and 40.00 make the same one.
        std::string base = std::string(kIifImportKeyStart) + t + ":" + iif_field(r, "DATE").value_or("") + ":" +
                           iif_field(r, "NAME").value_or("") + ":" + fmt::format("{:.2f}", amount);
        // Tells apart transactions that look the same: the first ends in ":1", the second in ":2".
        // The count follows file order, so reading the same file again gives the same keys.
        const std::uint64_t n = ++seen[base];
        out.push_back(std::move(base) + ":" + std::to_string(n));
    }
    return out;
}

models::IifTransactionPreview build_iif_preview_row(const IifTransactionBlock& block, std::uint64_t position,
                                                    IifTransactionKind kind) {
    const IifRow& r = block.trns.row;
    models::IifTransactionPreview p;
    p.index = position;
    p.trns_type = iif_trns_type(r);
    if (p.trns_type.empty()) p.trns_type = "?";
    p.becomes = std::string(iif_kind_text(kind));
    const auto date_text = iif_field(r, "DATE");
    // A date that cannot be read is shown as the file has it, so the user can see what is wrong
    // with it.
    p.date = read_iif_date(date_text).value_or(date_text.value_or(""));
    p.number = iif_field(r, "DOCNUM");
    p.name = iif_field(r, "NAME");
    const auto amount = parse_iif_amount(iif_field(r, "AMOUNT"));
    // The preview shows sizes without signs; a missing, unreadable or infinite amount shows as 0.
    p.amount = amount && std::isfinite(*amount) ? std::fabs(*amount) : 0.0;
    p.lines = block.splits.size();
    return p;
}

std::string iif_block_label(const models::IifTransactionPreview& row) {
    // A bill numbered 1042 is labelled "BILL 1042"; one without a number at position 3 becomes
    // "BILL #3".
    return row.trns_type + " " + (row.number ? *row.number : "#" + std::to_string(row.index));
}

std::optional<std::string> read_iif_date(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view t = util::trim_unicode_space(*text);
    // ISO only as "YYYY-MM-DD" with four, two and two digits.
    if (t.size() == 10 && t[4] == '-' && t[7] == '-' && iif_blocks_digits(t.substr(0, 4)) &&
        iif_blocks_digits(t.substr(5, 2)) && iif_blocks_digits(t.substr(8, 2))) {
        // A text of this shape that is no real day falls through and is refused below, where its
        // four-digit year would have to pass as a month.
        if (auto d = dates::parse_civil_date(t)) return dates::format_civil_date(*d);
    }
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the final part is closed too:
    // "1/5/24" gives "1", "5" and "24", read as month, day, year.
    for (std::size_t i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == '/' || t[i] == '-' || t[i] == '.') {
            // A "-" right after a separator signs the year; it is not a separator.
            if (i < t.size() && t[i] == '-' && parts.size() == 2 && i == start) continue;
            parts.push_back(t.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 3) return std::nullopt;
    const auto month = iif_blocks_whole(parts[0], false);
    const auto day = iif_blocks_whole(parts[1], false);
    auto year = iif_blocks_whole(parts[2], true);
    if (!month || !day || !year) return std::nullopt;
    // The length of the text decides, not its value: "05" is given a century, while "0005" stays
    // the year 5.
    if (util::trim_unicode_space(parts[2]).size() < 3) *year = dates::year_of_two_digits(static_cast<int>(*year));
    // The ranges are checked before the casts to int, which could cut a long value down to a
    // plausible one, and before days_in_month, which needs a real month.
    if (*year < 0 || *year > 9999 || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
    const dates::CivilDate d{static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day)};
    // Refuses days the month does not have, such as 2/29/2023.
    if (*day > dates::days_in_month(d.year, d.month)) return std::nullopt;
    return dates::format_civil_date(d);
}

std::optional<std::string> add_days_to_date(std::string_view date, std::int64_t days) {
    const auto d = dates::parse_civil_date(date);
    if (!d) return std::nullopt;
    const auto later = dates::add_days(*d, days);
    if (!later) return std::nullopt;
    return dates::format_civil_date(*later);
}

std::optional<std::string> iif_expected_date(const IifRow& trns) {
    // The ship date is used when the due date cannot be read, not only when it is missing.
    if (auto d = read_iif_date(iif_field(trns, "DUEDATE"))) return d;
    return read_iif_date(iif_field(trns, "SHIPDATE"));
}

}  // namespace qv::imports
