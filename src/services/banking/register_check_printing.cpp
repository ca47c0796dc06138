/*
 * Prints a batch of register checks in two phases: every chosen entry is loaded and vetted first,
 * then one transaction gives running numbers to the unnumbered ones and stamps each as printed.
 * The running number is a string passed by reference through the loop, so number_register_check
 * moves it on after each use. The two print functions run that work and the PDF layout inside
 * documents::run_check_print, and a failure at any step goes back through it as an error. The
 * layout comes after the numbering because it is built from the updated entries.
 */
#include "services/banking/register_check_printing.hpp"

#include <fmt/format.h>

#include "db/connection.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/check_printing.hpp"
#include "services/banking/check_numbers.hpp"
#include "services/banking/register_entries.hpp"
#include "services/documents/check_documents.hpp"
#include "services/documents/check_print_record.hpp"
#include "services/documents/pdf_files.hpp"
#include "util/text.hpp"

namespace qv::banking {

namespace {

// Text and not an integer, because its length sets the width that the following numbers are padded
// to.
constexpr std::string_view kFirstRegisterCheckNumber = "1001";

bool has_check_number(const models::BankRegisterEntry& e) {
    // A reference made only of blanks counts as no number, so such a check is numbered like one
    // without a reference.
    return e.reference && !util::trim_blanks(*e.reference).empty();
}

std::string register_check_label(const models::BankRegisterEntry& e) {
    return has_check_number(e) ? fmt::format("Check #{}", *e.reference) : std::string("A check");
}

// The value of "+?[0-9]+" within 64 bits.
std::optional<std::uint64_t> count_on_value(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently. With v =
        // 1844674407370955161 a digit 5 still fits and gives UINT64_MAX, while a 6 lowers the
        // bound to 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

Result<models::RegisterEntryDetail> load_printable_check(db::Database& db, std::int64_t id,
                                                         std::int64_t bank_account_id) {
    auto d = load_register_entry(db, id);
    if (!d) return d;
    const auto label = register_check_label(d->entry);
    if (d->entry.entry_type != "check") {
        return fail(AppError::validation("Only checks print; this entry isn't a check."));
    }
    if (d->voided) return fail(AppError::validation(fmt::format("{} was voided, so it can't be printed.", label)));
    // Numbers are looked up and handed out under the request's one bank account, so a check of
    // another account would be numbered in the wrong series.
    if (d->entry.bank_account_id != bank_account_id) {
        return fail(AppError::validation(fmt::format("{} was written on another account.", label)));
    }
    if (!documents::check_amount_printable(d->entry.amount)) {
        return fail(AppError::validation(
            fmt::format("{} must be for more than zero and less than one trillion dollars.", label)));
    }
    return d;
}

Result<std::string> first_running_number(db::Database& db, const models::PrintRegisterChecks& request) {
    if (request.first_number) {
        // A first_number of blanks falls through to the account's next number. Other text is
        // accepted as it stands here; whether it can be counted on is tested only when a check
        // takes it.
        const auto t = util::trim_blanks(*request.first_number);
        if (!t.empty()) return std::string(t);
    }
    auto next = next_check_number(db, request.bank_account_id);
    if (!next) return fail(next.error());
    // The error case is handled above, so an empty value here means there is no number to continue
    // from.
    return next->value_or(std::string(kFirstRegisterCheckNumber));
}

// Gives `d` the running number and moves the number on.
Status number_register_check(db::Database& db, std::int64_t bank_account_id, models::RegisterEntryDetail& d,
                             std::string& running) {
    const std::string number(util::trim_blanks(running));
    // The entry's own id is passed as the exception. A number already taken stops the whole batch;
    // the code doesn't skip ahead to a free one.
    auto used = check_number_in_use(db, bank_account_id, number, d.journal_entry_id);
    if (!used) return fail(used.error());
    if (*used) {
        return fail(AppError::validation(fmt::format(
            "Check #{} has already been written on this account. Start from a different number.", running)));
    }
    const auto value = count_on_value(number);
    if (!value) return fail(AppError::validation(fmt::format("{} isn't a number to count on from.", running)));
    // The entry is changed first because update_register_entry takes it whole: it rebuilds the
    // journal entry from it and repeats its own checks, and a refusal there ends the batch.
    d.entry.reference = number;
    d.entry.to_print = false;
    if (auto u = update_register_entry(db, d.journal_entry_id, d.entry); !u) return u;
    // The width has to come from the text, since the value has lost its leading zeros: "0998" is
    // value 998 with width 4, so the next number is "0999".
    running = next_padded_number(*value, number.size());
    return {};
}

Status mark_register_check_printed(db::Connection& c, models::RegisterEntryDetail& d) {
    auto w = c.execute(
        "UPDATE bank_register_details SET printed_at = datetime('now'), to_print = 0 WHERE journal_entry_id = ?1",
        d.journal_entry_id);
    if (!w) return fail(AppError::from_sqlite(w.error()));
    // The database computes the time, so it is read back to give the caller the stored text.
    auto at = c.query_optional("SELECT printed_at FROM bank_register_details WHERE journal_entry_id = ?1",
                               [](db::Stmt& st) { return st.get_optional_text(0); }, d.journal_entry_id);
    if (!at) return fail(AppError::from_sqlite(at.error()));
    // The outer optional is empty when there is no row and the inner one when the column is NULL;
    // value_or folds both into an empty printed_at.
    d.printed_at = at->value_or(std::nullopt);
    d.entry.to_print = false;
    return {};
}

}  // namespace

Result<std::vector<models::RegisterEntryDetail>> render_register_checks(db::Database& db,
                                                                        const models::PrintRegisterChecks& request) {
    if (request.journal_entry_ids.empty()) return fail(AppError::validation("Choose the checks to print."));
    std::vector<models::RegisterEntryDetail> checks;
    checks.reserve(request.journal_entry_ids.size());
    for (const auto id : request.journal_entry_ids) {
        auto d = load_printable_check(db, id, request.bank_account_id);
        if (!d) return fail(d.error());
        checks.push_back(std::move(*d));
    }
    // Worked out even when every check already has a number; its value then goes unused, but an
    // error in finding it still ends the print.
    auto running = first_running_number(db, request);
    if (!running) return fail(running.error());
    auto done = db::with_transaction(db, [&](db::Connection& c) -> Status {
        for (auto& d : checks) {
            // A check with its own number neither takes nor advances the running one: starting at
            // "0998", checks numbered (none), "2050", (none) end up as 0998, 2050, 0999.
            if (!has_check_number(d.entry)) {
                if (auto s = number_register_check(db, request.bank_account_id, d, *running); !s) return s;
            }
            // Runs for already numbered checks too, so printing a check again replaces its
            // printed_at with the current time.
            if (auto s = mark_register_check_printed(c, d); !s) return s;
        }
        return {};
    });
    if (!done) return fail(done.error());
    return checks;
}

namespace {

using RegisterChecksOut = std::pair<std::vector<models::PrintedRegisterCheck>, std::vector<std::uint8_t>>;

// Numbered, marked and laid out, in the caller's transaction.
Result<RegisterChecksOut> rendered_register_checks(db::Database& db, const models::PrintRegisterChecks& request) {
    auto checks = render_register_checks(db, request);
    if (!checks) return fail(checks.error());
    auto bytes = documents::build_register_checks_pdf(db, *checks);
    if (!bytes) return fail(bytes.error());
    RegisterChecksOut out;
    out.first.reserve(checks->size());
    for (const auto& d : *checks) out.first.push_back({d.journal_entry_id, d.entry.reference.value_or("")});
    out.second = std::move(*bytes);
    return out;
}

}  // namespace

Result<RegisterChecksOut> print_register_checks(db::Database& db, const models::PrintRegisterChecks& request,
                                                bool record) {
    return documents::run_check_print(db, record, [&] { return rendered_register_checks(db, request); });
}

Result<std::vector<models::PrintedRegisterCheck>> print_register_checks_to_file(
    db::Database& db, const models::PrintRegisterChecks& request, const std::string& file_path, bool record) {
    return documents::run_check_print(db, record, [&]() -> Result<std::vector<models::PrintedRegisterCheck>> {
        auto out = rendered_register_checks(db, request);
        if (!out) return fail(out.error());
        // Written inside the callback, so that a failed save reaches run_check_print as a failure
        // of the print itself.
        if (auto w = documents::write_file_replacing(file_path, out->second); !w) {
            return fail(AppError::validation(fmt::format("Failed to save PDF: {}", w.error())));
        }
        // The explicit move is needed because a member of `out` is not moved on return by itself;
        // without it the list would be copied.
        return std::move(out->first);
    });
}

}  // namespace qv::banking
