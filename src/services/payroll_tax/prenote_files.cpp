// Employees' bank details for an entry, and prenote files.
#include <set>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/payroll_tax/direct_deposit_files.hpp"
#include "services/payroll_tax/direct_deposit_recording.hpp"
#include "services/payroll_tax/direct_deposit_settings.hpp"
#include "util/letter_fold.hpp"
#include "util/sha256.hpp"
#include "util/text.hpp"

namespace qv::payroll_tax {

namespace {

// Holds the columns as stored, possibly encrypted, so that they can be opened and checked after
// the connection lock is released.
struct StoredBankRow {
    std::string name;
    std::optional<std::string> routing, account, type, last_four, employee_number;
};

// A stored number as text to use: "ENC:" values opened with the held key;
// none when it stays sealed.
std::optional<std::string> reveal_bank_number(db::Database& db, const crypto::SessionKey& key,
                                              const std::string& stored) {
    // A value without the prefix is plain text already and is returned unchanged.
    if (!stored.starts_with("ENC:")) return stored;
    std::string open = crypto::decrypt_field(db, key, stored);
    // A result that still carries the prefix was not opened. Returning none lets the caller ask
    // for an unlock instead of treating the sealed text as a bank number.
    if (open.starts_with("ENC:")) return std::nullopt;
    return open;
}

std::optional<std::string> non_blank(const std::optional<std::string>& text) {
    if (!text || util::trim_blanks(*text).empty()) return std::nullopt;
    return text;
}

}  // namespace

// Reads one employee's row, opens the two numbers and checks each part an entry needs. The first
// problem found ends the call with a message naming the employee, so the caller gets either
// complete details or an error.
Result<models::EmployeeBankDetails> load_employee_bank_details(db::Database& db, const crypto::SessionKey& key,
                                                               std::int64_t employee_id) {
    StoredBankRow row;
    {
        // The lock covers only this block. Opening the numbers further down is given db again and
        // runs after the lock is released.
        auto g = db::lock_connection(db);
        auto r = g->query_row(
            "SELECT first_name || ' ' || last_name, bank_routing_number, bank_account_number, bank_account_type, "
            "bank_account_last_four, employee_number FROM employees WHERE id = ?1",
            [](const db::Stmt& st) -> DbResult<StoredBankRow> {
                rows::RowReader r(st);
                StoredBankRow out;
                // In SQL, joining text with NULL gives NULL, so if either name part is NULL the
                // whole name arrives as NULL and becomes empty here.
                out.name = r.opt_text(0).value_or("");
                out.routing = r.opt_text(1);
                out.account = r.opt_text(2);
                out.type = r.opt_text(3);
                out.last_four = r.opt_text(4);
                out.employee_number = r.opt_text(5);
                return r.finish(std::move(out));
            },
            employee_id);
        if (!r) return fail(db::not_found_or_error(r.error(), "Employee", employee_id));
        row = std::move(*r);
    }
    // Tested before opening anything, so that a number that was never entered is reported as
    // absent rather than as encrypted.
    if (!row.routing || row.routing->empty() || !row.account || row.account->empty())
        return fail(AppError::validation(row.name +
                                         " has no bank account on file. Add their routing and account numbers on the "
                                         "employee's page."));
    auto routing = reveal_bank_number(db, key, *row.routing);
    // The account number is opened only if the routing number was, as one sealed value is enough
    // to stop.
    auto account = routing ? reveal_bank_number(db, key, *row.account) : std::nullopt;
    if (!routing || !account)
        return fail(AppError::validation(row.name +
                                         "'s bank details are encrypted. Unlock the app with your master password to "
                                         "make the file."));
    models::EmployeeBankDetails d;
    d.name = row.name;
    // The checks below run on the cleaned text, which is also what goes into the entry, so what
    // was checked is what gets written.
    d.routing_number = digits_only(*routing);
    d.account_number = digits_only(*account);
    if (!is_valid_routing_number(d.routing_number))
        return fail(AppError::validation(row.name +
                                         "'s routing number on file isn't valid. Re-enter it on the employee's page."));
    if (d.account_number.empty() || d.account_number.size() > 17)
        return fail(AppError::validation(row.name +
                                         "'s account number on file isn't valid. Re-enter it on the employee's page."));
    if (!util::name_folds_to_latin(row.name))
        return fail(AppError::validation(row.name + "'s name can't go into a bank file: the Individual Name of an "
                                                    "ACH entry takes Latin letters only. Enter the name in Latin "
                                                    "letters on the employee's page, or pay this employee by check."));
    const auto kind = models::read_deposit_account_type(row.type);
    if (!kind)
        return fail(AppError::validation(row.name + "'s bank account type on file is \"" + row.type.value_or("") +
                                         "\", which is neither Checking nor Savings. Choose one on the employee's "
                                         "page."));
    d.account_kind = *kind;
    // The text is derived from the recognised kind rather than copied from the row, so the
    // recorded account type follows one spelling.
    d.account_type = std::string(models::deposit_account_type_text(*kind));
    const auto number = non_blank(row.employee_number);
    // Falls back to the row id when the employee number is absent or blank: employee 42 without a
    // number is identified as "42".
    d.receiver_identification = number ? *number : std::to_string(employee_id);
    d.account_last_four = row.last_four;
    return d;
}

// Loads and checks all the chosen employees before the file is built or its rows are inserted, so
// one employee with unusable details stops the whole file. The built text is then recorded
// together with a file row and an entry row per employee.
Result<MadeAchFile> write_prenote_file(db::Database& db, const crypto::SessionKey& key,
                                       const std::vector<std::int64_t>& employee_ids, const std::string& effective_date,
                                       const std::optional<std::string>& file_path) {
    auto settings = load_direct_deposit_settings(db);
    if (!settings) return fail(settings.error());
    auto effective = check_effective_date(effective_date);
    if (!effective) return fail(effective.error());
    std::vector<std::pair<std::int64_t, models::EmployeeBankDetails>> chosen;
    std::set<std::int64_t> seen;
    for (const auto id : employee_ids) {
        // An id given twice makes one entry, and the first appearance sets its place in the file.
        if (!seen.insert(id).second) continue;
        auto details = load_employee_bank_details(db, key, id);
        if (!details) return fail(details.error());
        chosen.emplace_back(id, std::move(*details));
    }
    if (chosen.empty()) return fail(AppError::validation("Choose at least one employee to prenote."));
    char descriptive[16];
    // Gives year, month and day as two digits each, so 5 March 2026 becomes "260305". The
    // remainder by 100 keeps the year to two digits.
    std::snprintf(descriptive, sizeof descriptive, "%02d%02d%02d", effective->year % 100, effective->month,
                  effective->day);
    auto file = begin_ach_file(db, *settings, *effective, descriptive);
    if (!file) return fail(file.error());
    // Entries carry amount 0 and a code chosen by account kind. They follow the order of chosen,
    // which the trace numbers below depend on.
    for (const auto& [id, d] : chosen)
        file->entries.push_back({d.routing_number, d.account_number, d.receiver_identification, d.name, 0,
                                 ach_prenote_code(d.account_kind)});
    std::string text = ach_file_text(*file);

    // The callback inserts the database rows once it is handed the final text, and returns the
    // file row's id, which the listing below needs.
    auto file_id = record_ach_file(db, *file, text, file_path, [&](const std::string& final_text) -> Result<std::int64_t> {
        auto g = db::lock_connection(db);
        // The hash is taken of the text passed to the callback, not of the local copy. The entry
        // count is that of chosen, after repeated ids were dropped.
        auto ins = g->execute(
            "INSERT INTO direct_deposit_files (pay_run_id, kind, file_name, file_sha256, effective_date, entry_count, "
            "total_amount) VALUES (NULL, 'prenote', ?1, ?2, ?3, ?4, 0)",
            file_path, util::sha256_hex(final_text), effective_date, static_cast<std::int64_t>(chosen.size()));
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
        // Must be read before the entry inserts, since each of them changes the last row id, and
        // under the same lock, so that no other user of the connection can insert in between.
        const std::int64_t id = g->last_insert_rowid();
        std::int64_t n = 0;
        // Walks chosen in the order used to fill the file, so the counter, starting at 1, gives
        // each row the trace number of its own entry.
        for (const auto& [employee, d] : chosen) {
            auto e = g->execute(
                "INSERT INTO direct_deposit_entries (file_id, employee_id, amount, account_last_four, account_type, "
                "trace_number) VALUES (?1, ?2, 0, ?3, ?4, ?5)",
                id, employee, d.account_last_four, d.account_type, ach_trace_number(*file, ++n));
            if (!e) return fail(AppError::from_sqlite(e.error()));
        }
        return id;
    });
    if (!file_id) return fail(file_id.error());
    // The row is read back from the database by its id, so the caller receives it as stored.
    auto row = listed_file_row(db, std::nullopt, *file_id, "prenote file");
    if (!row) return fail(row.error());
    return MadeAchFile{std::move(*row), std::move(text)};
}

}  // namespace qv::payroll_tax
