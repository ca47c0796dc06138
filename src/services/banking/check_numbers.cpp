/*
 * Works out check numbers for a bank account from the texts stored with its payments. One path
 * gathers the used numbers with four queries, cuts each down to the part that counts, picks the
 * greatest by value and then width, and writes the number after it at that width. The other path
 * asks in a single statement whether a given number is already taken. Both only read under the
 * connection lock, so a proposed number is not reserved and can be taken before its caller stores
 * it.
 */
#include "services/banking/check_numbers.hpp"

#include <limits>
#include <string>

#include "db/connection.hpp"
#include "util/number_series.hpp"
#include "util/text.hpp"

namespace qv::banking {

namespace {

// The value of "+?[0-9]+" within 64 bits; none for anything else.
std::optional<std::uint64_t> unsigned_check_value(std::string_view text) {
    // Only one plus sign is dropped: "+7" reads as 7, while "++7" fails at the second sign in the
    // loop and "+" alone is left empty.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t v = 0;
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap silently. With v =
        // 1844674407370955161 the digit 5 still fits and gives the 64-bit maximum; the digit 6
        // lowers the bound to 1844674407370955160, so the text is refused.
        if (v > (kMax - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace

std::optional<HighestCheckNumber> highest_check_number(const std::vector<std::string>& numbers) {
    std::optional<HighestCheckNumber> best;
    for (const auto& n : numbers) {
        const auto v = unsigned_check_value(n);
        if (!v) continue;
        // The width is the length of the whole text, plus sign included: "+0099" gives value 99
        // and width 5, so the next number is "00100".
        const HighestCheckNumber h{*v, n.size()};
        if (!best || h.value > best->value || (h.value == best->value && h.width > best->width)) best = h;
    }
    return best;
}

std::string next_padded_number(std::uint64_t value, std::size_t width) {
    // A check number is a series without a stem: the same rule as every document's.
    if (value == std::numeric_limits<std::uint64_t>::max()) {
        // Adding 1 to the maximum would wrap to 0, so the result, which no longer fits in 64 bits,
        // is spelled out as text. It has 20 digits; zeros go in front only for a greater width.
        std::string digits = "18446744073709551616";
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        return digits;
    }
    return util::series_number("", value + 1, width);
}

Result<std::optional<std::string>> next_check_number(db::Database& db, std::int64_t bank_account_id) {
    auto g = db::lock_connection(db);
    const auto read_text = [](db::Stmt& st) { return st.get_text(0); };
    // The register's checks add the digits right after "Check #" (its first
    // seven characters); LIKE ignores ASCII case as the description reader does.
    static constexpr std::string_view kUsedCheckNumberSql[] = {
        "SELECT check_number FROM payroll_items WHERE check_number IS NOT NULL AND check_bank_account_id = ?1",
        "SELECT old_check_number FROM paycheck_reissues WHERE bank_account_id = ?1",
        "SELECT reference_number FROM bill_payments WHERE reference_number IS NOT NULL AND bank_account_id = ?1 "
        "AND payment_method = 'check'",
        "SELECT substr(description, 8) FROM journal_entries WHERE source_type = 'bank_register' AND "
        "source_id = ?1 AND description LIKE 'Check #%'",
    };
    std::vector<std::string> used;
    // The position in the array chooses the clean-up below: index 2 is trimmed and the last one is
    // cut to its leading digits. Reordering or adding queries means changing those tests too.
    for (std::size_t i = 0; i < std::size(kUsedCheckNumberSql); ++i) {
        auto rows = g->query_all(kUsedCheckNumberSql[i], read_text, bank_account_id);
        if (!rows) return fail(AppError::from_sqlite(rows.error()));
        for (auto& t : *rows) {
            if (i == 2) t = std::string(util::trim_blanks(t));  // bill payments' references are typed text
            if (i + 1 == std::size(kUsedCheckNumberSql)) {
                // A description "Check #0042 to Smith" arrives as "0042 to Smith" and is cut to
                // "0042", keeping the zeros that set the width. Text without a leading digit is
                // skipped.
                std::size_t n = 0;
                while (n < t.size() && t[n] >= '0' && t[n] <= '9') ++n;
                if (n == 0) continue;
                t.resize(n);
            }
            used.push_back(std::move(t));
        }
    }
    const auto best = highest_check_number(used);
    // No usable number is a success holding an empty optional, so the caller can tell a fresh
    // account from a database error.
    if (!best) return std::optional<std::string>{};
    return std::optional<std::string>(next_padded_number(best->value, best->width));
}

Result<bool> check_number_in_use(db::Database& db, std::int64_t bank_account_id, std::string_view number,
                                 std::int64_t journal_entry_id) {
    const std::string trimmed(util::trim_blanks(number));
    auto g = db::lock_connection(db);
    // The five counts are added in one statement, and any sum above zero means taken. Rows without
    // a number do not count, since a NULL never equals the text. Only the register part leaves out
    // the given entry, which lets an entry keep its own number.
    auto r = g->query_row(
        "SELECT (SELECT COUNT(*) FROM payroll_items WHERE check_bank_account_id = ?1 AND check_number = ?2) + "
        "(SELECT COUNT(*) FROM paycheck_reissues WHERE bank_account_id = ?1 AND old_check_number = ?2) + "
        "(SELECT COUNT(*) FROM bill_payments WHERE bank_account_id = ?1 AND payment_method = 'check' "
        "AND TRIM(reference_number) = ?2) + "
        "(SELECT COUNT(*) FROM vendor_payments WHERE bank_account_id = ?1 AND TRIM(check_number) = ?2) + "
        "(SELECT COUNT(*) FROM bank_register_details WHERE bank_account_id = ?1 AND TRIM(check_number) = ?2 "
        "AND journal_entry_id <> ?3)",
        [](db::Stmt& st) { return st.get_int64(0) > 0; }, bank_account_id, trimmed, journal_entry_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

}  // namespace qv::banking
