/*
 * Keeps the company's direct-deposit settings in a single database row and decides whether they
 * are complete enough to make a file. Storing checks and normalizes the input, encrypts the offset
 * account number, writes row 1 and answers by loading it again. Loading fills empty fields from
 * the company settings and then runs the problem list to set `complete`. Storing is stricter about
 * malformed values but lets some missing ones through, so settings can be saved while still
 * incomplete. The full offset account number goes in but doesn't come back out; loaded settings
 * carry just its last four digits.
 */
#include "services/payroll_tax/direct_deposit_settings.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/session_key.hpp"
#include "util/field_checks.hpp"
#include "util/text.hpp"
#include "util/text_case.hpp"

namespace qv::payroll_tax {

namespace {

// The first `count` characters (UTF-8 code points) of `text`.
std::string first_characters(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a character already counted, so they don't add to
        // `seen`.
        if ((byte & 0xC0) == 0x80) continue;
        // Cuts where the next character starts, so a multi-byte character is not split. For "Zoë
        // Co" and a count of 3, the space at byte 4 is reached with `seen` at 3, and the result is
        // the four bytes of "Zoë".
        if (seen == count) return std::string(text.substr(0, i));
        ++seen;
    }
    return std::string(text);
}

// True when the text can't serve as a required field: blank once trimmed, or over the limit. The
// length is counted in bytes, not characters.
bool trimmed_empty_or_longer(std::string_view text, std::size_t limit) {
    const auto t = util::trim_blanks(text);
    return t.empty() || t.size() > limit;
}

// Row 1 as stored, or none.
Result<std::optional<models::DirectDepositSettings>> read_settings_row(db::Database& db) {
    auto g = db::lock_connection(db);
    // The reader below takes columns by position, so the order here and the indexes there must
    // change together. The offset_account column is left out on purpose of this read: only its
    // last four digits leave the table.
    auto row = g->query_optional(
        "SELECT bank_account_id, odfi_routing, odfi_name, company_name, company_identification, immediate_origin, "
        "immediate_origin_name, entry_description, balanced, offset_routing, offset_account_last_four, "
        "offset_account_type FROM direct_deposit_settings WHERE id = 1",
        [](const db::Stmt& st) -> DbResult<models::DirectDepositSettings> {
            rows::RowReader r(st);
            models::DirectDepositSettings s;
            s.bank_account_id = r.opt_integer(0);
            // NULL and empty text both become an empty string, which is what the loader tests for
            // when it fills in defaults.
            s.odfi_routing = r.opt_text(1).value_or("");
            s.odfi_name = r.opt_text(2).value_or("");
            s.company_name = r.opt_text(3).value_or("");
            s.company_identification = r.opt_text(4).value_or("");
            s.immediate_origin = r.opt_text(5).value_or("");
            s.immediate_origin_name = r.opt_text(6).value_or("");
            s.entry_description = r.text(7);
            s.balanced = r.integer(8) == 1;
            s.offset_routing = r.opt_text(9);
            s.offset_account_last_four = r.opt_text(10);
            s.offset_account_type = r.text(11);
            return r.finish(std::move(s));
        });
    if (!row) return fail(AppError::from_sqlite(row.error()));
    return std::move(*row);
}

// A bank account number has at most this many digits (the ACH entry field).
constexpr std::size_t kAccountMaxDigits = 17;

// The texts as the file will carry them: no control characters, no absurd
// length; the immediate origin is the 10-digit company number ("1" and the
// EIN) or the bank's 9-digit routing number; the offset account is a
// checking or a savings account (ASCII case and blanks aside).
Status check_settings_texts(const models::DirectDepositSettings& s) {
    for (const auto& [text, label] : {std::pair{&s.odfi_name, "The bank name"}, {&s.company_name, "The company name"},
                                      {&s.company_identification, "The company identification"},
                                      {&s.immediate_origin, "The immediate origin"},
                                      {&s.immediate_origin_name, "The immediate origin name"},
                                      {&s.entry_description, "The entry description"}})
        if (auto r = require_plain_text(*text, kNameMaxChars, label); !r) return r;
    const std::string_view origin = util::trim_blanks(s.immediate_origin);
    const bool digits = origin.find_first_not_of("0123456789") == std::string_view::npos;
    // An empty origin passes, since loading replaces it with the company identification. Otherwise
    // only 9 or 10 digits do: "12345678" is refused for its length and "12-3456789" for its dash.
    if (!origin.empty() && (!digits || origin.size() < 9 || origin.size() > 10))
        return fail(AppError::validation("The immediate origin is 10 digits (1 and your EIN) or your bank's 9-digit "
                                         "routing number, as your bank's ACH details give it."));
    // The value is compared in lower case and without outer blanks, the same form that is stored,
    // so " Savings" passes and is kept as "savings".
    return require_one_of(util::ascii_lower(util::trim_blanks(s.offset_account_type)), {"checking", "savings"},
                          "The offset account type");
}

constexpr const char* kOffsetKeyLockedText =
    "The encryption key for the offset account number isn't unlocked, so it can't be stored. Enter the encryption "
    "password (Settings \u2192 Encryption), then save again.";

}  // namespace

// Drops everything but ASCII digits without reporting it, so "12-345" becomes "12345" and a text
// without digits becomes empty.
std::string digits_only(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out.push_back(c);
    return out;
}

// Expects exactly nine digits with no blanks or dashes, so callers have to strip the text
// beforehand.
bool is_valid_routing_number(std::string_view text) {
    if (text.size() != 9) return false;
    int d[9];
    for (int i = 0; i < 9; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        d[i] = text[i] - '0';
    }
    // The digits are weighted 3, 7, 1 in turn and the sum must be a multiple of 10. For 123456780
    // that is 3 * 12 + 7 * 15 + 9 = 150, which passes; with a last digit of 1 the sum is 151 and
    // it fails.
    const int sum = 3 * (d[0] + d[3] + d[6]) + 7 * (d[1] + d[4] + d[7]) + (d[2] + d[5] + d[8]);
    return sum % 10 == 0;
}

// Collects every problem instead of stopping at the first, so a user can see them all at once. An
// empty list is what marks the settings complete.
std::vector<std::string> direct_deposit_settings_problems(const models::DirectDepositSettings& s) {
    std::vector<std::string> out;
    if (!is_valid_routing_number(s.odfi_routing))
        out.emplace_back("Enter your bank's 9-digit routing number (it fails the routing check digit).");
    if (trimmed_empty_or_longer(s.company_identification, 10))
        out.emplace_back(
            "Enter the company identification your bank gave you (up to 10 characters, usually 1 and your EIN).");
    if (trimmed_empty_or_longer(s.immediate_origin, 10))
        out.emplace_back(
            "Enter the immediate origin (up to 10 characters; usually the same as the company identification).");
    if (util::trim_blanks(s.company_name).empty())
        out.emplace_back("Enter the company name employees will see (16 characters).");
    if (util::trim_blanks(s.entry_description).empty())
        out.emplace_back("Enter an entry description, such as PAYROLL.");
    // The offset fields matter only for a balanced file; an unbalanced one is complete without
    // them.
    if (s.balanced && (!s.offset_routing || !is_valid_routing_number(*s.offset_routing)))
        out.emplace_back("A balanced file needs the routing number of the account the offset comes from.");
    // Either the last four digits of a stored number or a newly typed number satisfies this.
    // Loaded settings carry only the former, so without that test a balanced setup would look
    // incomplete after each load.
    if (s.balanced && !s.offset_account_last_four && (!s.offset_account || digits_only(*s.offset_account).empty()))
        out.emplace_back("A balanced file needs the account number the offset comes from.");
    return out;
}

// Answers settings even when nothing was saved yet. The defaults are filled into the result only;
// the row isn't written here.
Result<models::DirectDepositSettings> load_direct_deposit_settings(db::Database& db) {
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    const std::string tax_digits = company->tax_id ? digits_only(*company->tax_id) : std::string();
    // Needs a tax id of exactly nine digits: "12-3456789" gives "1123456789". With any other count
    // the default stays empty and the problem list asks for the identification.
    const std::string default_identification = tax_digits.size() == 9 ? "1" + tax_digits : std::string();

    auto row = read_settings_row(db);
    if (!row) return fail(row.error());
    models::DirectDepositSettings s;
    if (*row) {
        s = std::move(**row);
    } else {
        // These two defaults apply only when there is no row. A stored row keeps its own values,
        // so a blank entry description is reported as a problem and not replaced.
        s.entry_description = "PAYROLL";
        s.offset_account_type = "checking";
    }
    // An empty stored name follows the company settings on each load, cut to 16 characters here
    // and to 23 for the origin name.
    if (s.company_name.empty()) s.company_name = first_characters(company->company_name, 16);
    if (s.immediate_origin_name.empty()) s.immediate_origin_name = first_characters(company->company_name, 23);
    if (s.company_identification.empty()) s.company_identification = default_identification;
    // Must come after the identification's own default, because it copies the result: with nothing
    // stored, both end up as "1" and the tax id.
    if (s.immediate_origin.empty()) s.immediate_origin = s.company_identification;
    s.offset_account.reset();
    // Judged after the defaults are in, so values derived from the company settings count as
    // filled.
    s.complete = direct_deposit_settings_problems(s).empty();
    return s;
}

// Checks everything before the single write, so a refused value leaves the stored row as it was.
// `s` is taken by value because the routing numbers are normalized in place.
Result<models::DirectDepositSettings> store_direct_deposit_settings(db::Database& db, const crypto::SessionKey& key,
                                                                    models::DirectDepositSettings s) {
    if (auto r = check_settings_texts(s); !r) return fail(r.error());
    auto routing = digits_of_number(s.odfi_routing, "The routing number");
    if (!routing) return fail(routing.error());
    s.odfi_routing = std::move(*routing);
    if (s.offset_routing) {
        auto offset = digits_of_number(*s.offset_routing, "The offset routing number");
        if (!offset) return fail(offset.error());
        s.offset_routing = std::move(*offset);
        // An offset routing number without digits is stored as NULL, which clears the old one. The
        // offset account behaves differently: leaving it empty keeps the stored number.
        if (s.offset_routing->empty()) s.offset_routing.reset();
    }
    // Every file the settings make names the sending bank by this number.
    if (s.odfi_routing.empty())
        return fail(AppError::validation("Enter your bank's 9-digit routing number, as your bank's ACH details give "
                                         "it."));
    if (!is_valid_routing_number(s.odfi_routing))
        return fail(AppError::validation(s.odfi_routing +
                                         " isn't a valid routing number \u2014 check it against your bank's ACH "
                                         "details."));
    if (s.offset_routing && !is_valid_routing_number(*s.offset_routing))
        return fail(AppError::validation(*s.offset_routing + " isn't a valid routing number for the offset account."));
    const std::string description = std::string(util::trim_blanks(s.entry_description));
    // Measured in bytes after trimming, so outer blanks don't count against the limit.
    if (description.size() > 10) return fail(AppError::validation("The entry description is at most 10 characters."));

    // Both stay empty unless a number with digits was typed, and both are set together; the update
    // relies on this to keep or replace the pair as a whole.
    std::optional<std::string> stored_account;
    std::optional<std::string> last_four;
    if (s.offset_account) {
        auto typed = digits_of_number(*s.offset_account, "The offset account number");
        if (!typed) return fail(typed.error());
        const std::string digits = std::move(*typed);
        if (digits.size() > kAccountMaxDigits)
            return fail(AppError::validation("The offset account number is at most 17 digits."));
        if (!digits.empty()) {
            // A full account number is never stored in clear while the
            // company keeps its numbers encrypted.
            if (crypto::load_encryption_settings(db).is_on() && !key.has_value())
                return fail(AppError::validation(kOffsetKeyLockedText));
            auto sealed = crypto::encrypt_field(db, key, digits);
            if (!sealed) return fail(sealed.error());
            stored_account = std::move(*sealed);
            // Kept beside the sealed number so that loading can show which account it is without
            // decrypting: "123456789" leaves "6789".
            last_four = digits.size() > 4 ? digits.substr(digits.size() - 4) : digits;
        }
    }
    {
        auto g = db::lock_connection(db);
        // Checked under the same hold of the connection as the write, so the bank account can't be
        // removed through this connection in between.
        if (auto r = db::require_row(g.conn(), "bank_accounts", s.bank_account_id, "Bank account"); !r) return fail(r.error());
        // The id is fixed at 1, so the first save inserts the row and later ones update it.
        // COALESCE keeps the stored account and its last four digits when the new ones are NULL,
        // so saving another field doesn't require typing the account number again. The other
        // columns are overwritten, also with empty values.
        auto w = g->execute(
            "INSERT INTO direct_deposit_settings (id, bank_account_id, odfi_routing, odfi_name, company_name, "
            "company_identification, immediate_origin, immediate_origin_name, entry_description, balanced, "
            "offset_routing, offset_account, offset_account_last_four, offset_account_type, updated_at) "
            "VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, datetime('now')) "
            "ON CONFLICT(id) DO UPDATE SET bank_account_id = ?1, odfi_routing = ?2, odfi_name = ?3, "
            "company_name = ?4, company_identification = ?5, immediate_origin = ?6, immediate_origin_name = ?7, "
            "entry_description = ?8, balanced = ?9, offset_routing = ?10, "
            "offset_account = COALESCE(?11, offset_account), "
            "offset_account_last_four = COALESCE(?12, offset_account_last_four), offset_account_type = ?13, "
            "updated_at = datetime('now')",
            s.bank_account_id, s.odfi_routing, std::string(util::trim_blanks(s.odfi_name)),
            std::string(util::trim_blanks(s.company_name)), std::string(util::trim_blanks(s.company_identification)),
            std::string(util::trim_blanks(s.immediate_origin)), std::string(util::trim_blanks(s.immediate_origin_name)),
            util::to_upper_utf8(description), s.balanced ? 1 : 0, s.offset_routing, stored_account, last_four,
            util::ascii_lower(util::trim_blanks(s.offset_account_type)));
        if (!w) return fail(AppError::from_sqlite(w.error()));
    }
    // Loads again so that the caller sees the trimmed and upper-cased values, the defaults and a
    // fresh `complete`, without the typed account number.
    return load_direct_deposit_settings(db);
}

}  // namespace qv::payroll_tax
