// Numbering and marking printed the paychecks of one print.
#include <set>
#include <string>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/audit/audit_log.hpp"
#include "services/banking/bank_reconciliation.hpp"
#include "services/ledger/net_pay_split.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/payroll/paycheck_service.hpp"
#include "models/payroll/pay_run.hpp"

namespace qv::payroll {

namespace {

// What the numbering needs of a bank account that numbering_bank has accepted: the ledger account
// its check lines are posted to, and the name shown in refusals. The zero is only a default, since
// numbering_bank fills the id from a column it has found not null.
struct NumberingBank {
    std::int64_t ledger_account_id = 0;
    std::string name;
};

struct PrintChoice {
    // Points into the items of the run loaded by assign_paycheck_numbers, so that run must outlive
    // the choices and its item list must not change while they are in use.
    const models::PayrollItem* item = nullptr;
    // True for a paycheck without a number and, when renumbering was asked for, for all of them.
    // False means a reprint, which leaves number, bank account and posting as they are.
    bool numbered_now = false;
    std::string number;  // the number the paycheck carries after the print
};

std::string numbering_name_or_default(const models::PayrollItem& item) {
    const auto& n = item.employee_name;
    // An empty name counts as missing, so a refusal doesn't open with a blank.
    return n && !n->empty() ? *n : std::string("An employee");
}

// A paycheck that went into a direct-deposit file has no check to print; the
// print's own marks are conditional, so a file made meanwhile is caught too.
std::unexpected<AppError> numbering_paid_by_deposit(const models::PayrollItem& item) {
    return fail(AppError::validation(numbering_name_or_default(item) +
                                     " was paid by direct deposit on this run, so there's no check to print. Print "
                                     "their deposit advice instead."));
}

Result<NumberingBank> numbering_bank(db::Database& db, std::int64_t bank_account_id) {
    struct Row {
        std::optional<std::int64_t> ledger;
        std::string name;
        std::string type;
    };
    auto g = db::lock_connection(db);
    // An account with no type stored is read as a checking account and so passes the type test
    // below.
    auto row = g->query_optional(
        "SELECT ledger_account_id, name, COALESCE(account_type, 'checking') FROM bank_accounts WHERE id = ?1",
        [](const db::Stmt& st) -> DbResult<Row> {
            rows::RowReader r(st);
            Row out;
            out.ledger = r.opt_integer(0);
            out.name = r.text(1);
            out.type = r.text(2);
            return r.finish(std::move(out));
        },
        bank_account_id);
    if (!row) return fail(AppError::from_sqlite(row.error()));
    // Two levels: the outer result fails when the query does, the inner optional is empty when no
    // such account exists.
    if (!*row) return fail(AppError::not_found("That bank account no longer exists."));
    const Row& b = **row;
    // Only these three types are refused. Any other type passes, provided the account is linked to
    // a ledger account.
    if (b.type == "investment" || b.type == "credit_card" || b.type == "loan")
        return fail(AppError::validation(b.name + " isn't an account checks are written on. Choose a checking account."));
    if (!b.ledger)
        return fail(AppError::validation(b.name +
                                         " isn't linked to an account in the chart of accounts, so its checks can't "
                                         "be posted. Link it first."));
    return NumberingBank{*b.ledger, b.name};
}

// The holders of `number` on the account other than the renumber set: the
// first one's (employee name, its pay run's pay date), none when it is free.
Result<std::optional<std::pair<std::string, std::string>>> numbering_other_holder(
    db::Database& db, std::int64_t bank_account_id, const std::string& number, const std::set<std::int64_t>& moving) {
    auto g = db::lock_connection(db);
    // The left joins keep a holder whose employee or pay run row can't be found, so its number
    // still counts as used. Name and date then come back as empty text.
    auto holders = g->query_all(
        "SELECT pi.id, COALESCE(e.first_name || ' ' || e.last_name, ''), COALESCE(pr.pay_date, '') "
        "FROM payroll_items pi LEFT JOIN employees e ON e.id = pi.employee_id LEFT JOIN pay_runs pr ON "
        "pr.id = pi.pay_run_id WHERE pi.check_bank_account_id = ?1 AND pi.check_number = ?2 ORDER BY pi.id",
        [](const db::Stmt& st) -> DbResult<std::tuple<std::int64_t, std::string, std::string>> {
            rows::RowReader r(st);
            std::tuple<std::int64_t, std::string, std::string> t{r.integer(0), r.text(1), r.text(2)};
            return r.finish(std::move(t));
        },
        bank_account_id, number);
    if (!holders) return fail(AppError::from_sqlite(holders.error()));
    // Holders in the moving set are passed over because they get new numbers in the same
    // transaction. With paychecks A on 101 and B on 102 renumbered from 102, A takes 102 while B
    // still holds it, and B goes on to 103.
    for (auto& [id, name, run] : *holders)
        if (!moving.contains(id)) return std::optional(std::pair{std::move(name), std::move(run)});
    return std::optional<std::pair<std::string, std::string>>{};
}

// A number is free when it is found in none of three places: reissued checks, other paychecks, and
// checks from the register or bill payments. Only the paycheck search makes an exception for the
// moving set; a reissued number is refused whoever asks for it.
Status numbering_check_free(db::Database& db, std::int64_t bank_account_id, const NumberingBank& bank,
                            const std::string& number, const std::set<std::int64_t>& moving) {
    {
        auto g = db::lock_connection(db);
        auto reissued = g->query_row(
            "SELECT EXISTS (SELECT 1 FROM paycheck_reissues WHERE bank_account_id = ?1 AND old_check_number = ?2)",
            [](const db::Stmt& st) { return rows::read_integer(st, 0); }, bank_account_id, number);
        if (!reissued) return fail(AppError::from_sqlite(reissued.error()));
        if (*reissued)
            return fail(AppError::validation("Check #" + number + " on " + bank.name +
                                             " was voided and reissued, so its number stays used. Start from a "
                                             "different number."));
    }
    auto holder = numbering_other_holder(db, bank_account_id, number, moving);
    if (!holder) return fail(holder.error());
    if (*holder)
        return fail(AppError::validation("Check #" + number + " on " + bank.name + " was already used for " +
                                         (*holder)->first + "'s paycheck on the " + models::pay_run_name((*holder)->second) +
                                         ". Start from a different number."));
    auto other = number_on_other_checks(db, bank_account_id, number);
    if (!other) return fail(other.error());
    if (*other)
        return fail(AppError::validation("Check #" + number + " on " + bank.name +
                                         " is already used by a check written from the register or a bill payment. "
                                         "Start from a different number."));
    return {};
}

// Gives the journal line that carries this paycheck's check, read afresh from the database. Empty
// means its net pay has no line of its own yet, so the caller splits it off instead of moving a
// line.
Result<std::optional<std::int64_t>> numbering_check_line_of(db::Database& db, std::int64_t item_id) {
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_row("SELECT check_line_id FROM payroll_items WHERE id = ?1",
                                     [](const db::Stmt& st) { return rows::read_opt_integer(st, 0); }, item_id));
}

// A paycheck numbered before keeps its line L: renamed, and moved to the
// bank's ledger account when it was on another one.
Status numbering_move_line(db::Database& db, const models::PayRun& run, const models::PayrollItem& item,
                           std::int64_t line, const std::string& description, std::int64_t ledger_account_id) {
    const std::string old_number = item.check_number.value_or("");
    // Tested before anything is written. One reconciliation is enough to refuse, even where only
    // the line's description would change.
    auto reconciled = banking::count_line_reconciliations(db, line);
    if (!reconciled) return fail(reconciled.error());
    if (*reconciled)
        return fail(AppError::validation("Check #" + old_number + " to " + item.employee_name.value_or("") +
                                         " is already in a bank reconciliation, so it keeps its number and account. "
                                         "Untick \"Renumber\" to reprint it as it was."));
    // The line's present account and credit, read before the update below overwrites the account.
    // Both are needed afterwards to shift the balances.
    std::optional<std::pair<std::int64_t, double>> stored;
    {
        auto g = db::lock_connection(db);
        auto row = g->query_optional(
            "SELECT account_id, credit_amount FROM journal_entry_lines WHERE id = ?1",
            [](const db::Stmt& st) -> DbResult<std::pair<std::int64_t, double>> {
                rows::RowReader r(st);
                std::pair<std::int64_t, double> p{r.integer(0), r.real(1)};
                return r.finish(std::move(p));
            },
            line);
        if (!row) return fail(AppError::from_sqlite(row.error()));
        stored = *row;
    }
    if (!stored) return fail(AppError::not_found("Check #" + old_number + "'s posting is missing."));
    // False when the line is already on the bank's ledger account. Then only the description
    // changes, the balances stay, and the period isn't required to be open.
    const bool moves = stored->first != ledger_account_id;
    if (moves) {
        if (auto s = ledger::ensure_open_period(db, run.pay_date, "moving a paycheck to another account for a pay run");
            !s)
            return s;
    }
    auto g = db::lock_connection(db);
    const auto db_fail = [](const DbError& e) { return fail(AppError::from_sqlite(e)); };
    // This update and the two balance updates belong together: the line alone would leave both
    // accounts' balances out of step with their lines. The function opens no transaction itself
    // and relies on the caller's.
    if (auto u = g->execute("UPDATE journal_entry_lines SET description = ?1, account_id = ?2 WHERE id = ?3",
                            description, ledger_account_id, line);
        !u)
        return db_fail(u.error());
    if (!moves) return {};
    // The credit had lowered the old account's balance, so it is added back here and taken from
    // the new account next. For a credit of 1,200.00, an old balance of 3,800.00 becomes 5,000.00
    // and a new account's 2,000.00 becomes 800.00, leaving their sum unchanged.
    if (auto u = g->execute(
            "UPDATE accounts SET current_balance = current_balance + ?1, updated_at = datetime('now') WHERE id = ?2",
            stored->second, stored->first);
        !u)
        return db_fail(u.error());
    if (auto u = g->execute(
            "UPDATE accounts SET current_balance = current_balance - ?1, updated_at = datetime('now') WHERE id = ?2",
            stored->second, ledger_account_id);
        !u)
        return db_fail(u.error());
    return {};
}

}  // namespace

// Accepts one to twelve ASCII digits, leading zeros included. The length keeps the value well
// inside 64 bits, so the std::stoull in assign_paycheck_numbers can't overflow, and the digit test
// rules out the signs, spaces and trailing text that std::stoull would let through.
bool is_check_number_text(std::string_view text) {
    if (text.empty() || text.size() > 12) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Spaces are trimmed on the stored side only, so the caller must pass a number without any. The
// comparison is by text: a stored " 1005 " matches "1005", but "0105" and "105" are different
// numbers. Bill payments count only when paid by check.
Result<bool> number_on_other_checks(db::Database& db, std::int64_t bank_account_id, std::string_view number) {
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_row(
        "SELECT EXISTS (SELECT 1 FROM bill_payments WHERE bank_account_id = ?1 AND payment_method = 'check' AND "
        "TRIM(reference_number) = ?2) OR EXISTS (SELECT 1 FROM bank_register_details WHERE bank_account_id = ?1 "
        "AND TRIM(check_number) = ?2)",
        [](const db::Stmt& st) { return rows::read_nonzero_flag(st, 0); }, bank_account_id, number));
}

// Works in two halves: the first picks the paychecks and works out their numbers without writing,
// the second tests, posts and marks them in one transaction. A recorded print runs it twice, first
// with its changes undone and then for keeps, so the same request on unchanged books must give the
// same numbers.
Result<std::vector<models::PrintedPaycheck>> assign_paycheck_numbers(db::Database& db,
                                                                     const models::PrintPaychecksRequest& request) {
    auto run = repo::load_pay_run(db, request.pay_run_id);
    if (!run) return fail(run.error());
    if (run->status != models::PayRunStatus::Processed)
        return fail(AppError::business_rule("Paychecks can be printed once the pay run has been processed."));
    // The entry's id is dereferenced below to find the net pay line, so a run without one has to
    // stop here.
    if (!run->journal_entry_id)
        return fail(AppError::business_rule("This pay run has no posting to print checks against."));
    auto bank = numbering_bank(db, request.bank_account_id);
    if (!bank) return fail(bank.error());

    std::vector<PrintChoice> chosen;
    std::set<std::int64_t> seen;
    for (const auto employee : request.employee_ids) {
        // A repeated employee is dropped and keeps the first place. Request order is numbering
        // order: employees 7, 3, 7 starting at 500 give 500 to 7 and 501 to 3.
        if (!seen.insert(employee).second) continue;
        const models::PayrollItem* item = nullptr;
        for (const auto& i : run->items)
            if (i.employee_id == employee) {
                item = &i;
                break;
            }
        if (!item) return fail(AppError::not_found("One of the chosen employees isn't paid on this pay run."));
        if (item->direct_deposit_file_id) return numbering_paid_by_deposit(*item);
        // Half a cent, because the amount is a double: 0.004 would show as 0.00 and is refused,
        // 0.01 passes. Negative net pay is refused too.
        if (item->net_pay < 0.005)
            return fail(AppError::validation(numbering_name_or_default(*item) +
                                             " has no net pay on this run, so there's no check to print."));
        // The number copied here is final for a reprint. For a paycheck numbered now it is the old
        // number or empty, and is replaced below.
        chosen.push_back({item, !item->check_number || request.renumber, item->check_number.value_or("")});
    }
    if (chosen.empty()) return fail(AppError::validation("Choose at least one paycheck to print."));

    bool any_numbered = false;
    for (const auto& c : chosen) any_numbered = any_numbered || c.numbered_now;
    // When every choice is a reprint, the first check number is neither needed nor checked.
    if (any_numbered) {
        const std::string& first = request.first_check_number;
        if (!is_check_number_text(first))
            return fail(AppError::validation("Enter the number printed on the first check (digits only)."));
        std::uint64_t value = std::stoull(first);
        // Reprints among the choices don't use up a number; the count goes on with the next
        // paycheck that needs one.
        for (auto& c : chosen) {
            if (!c.numbered_now) continue;
            std::string digits = std::to_string(value++);
            // Converting to a number loses leading zeros, so they are put back to the width that
            // was typed: "0098" goes on to 0099 and 0100. A number that outgrows the width is left
            // as it is, so "99" is followed by 100.
            if (digits.size() < first.size()) digits.insert(0, first.size() - digits.size(), '0');
            c.number = std::move(digits);
        }
    }

    // Everything from here on shares one transaction, so a refusal at the third paycheck also
    // takes back the lines and balances already changed for the first two.
    return db::with_transaction(db, [&]() -> Result<std::vector<models::PrintedPaycheck>> {
        // Collected in full before any number is tested, since a number may be held by a paycheck
        // that comes later in the list.
        std::set<std::int64_t> moving;
        for (const auto& c : chosen)
            if (c.numbered_now && c.item->id) moving.insert(*c.item->id);
        // All new numbers are tested before the first posting is touched. Reprints are skipped,
        // because the number they would be found under is their own.
        for (const auto& c : chosen) {
            if (!c.numbered_now) continue;
            if (auto s = numbering_check_free(db, request.bank_account_id, *bank, c.number, moving); !s)
                return fail(s.error());
        }
        const std::string net_pay_description = "Net Pay - Pay Run " + run->pay_run_number;
        // The run's net pay line is looked for by this description within its journal entry. It is
        // needed even when all the choices are reprints, so a failed lookup ends those as well.
        auto net_line = ledger::find_net_pay_line(db, *run->journal_entry_id, net_pay_description);
        if (!net_line) return fail(net_line.error());

        // Paychecks numbered before move their own lines; the others' net pay
        // moves to the bank in one rewrite of the run's entry.
        std::vector<std::optional<std::int64_t>> check_lines(chosen.size());
        std::vector<ledger::NetPaySplit> splits;
        // Grows in step with splits: split_of[j] is the place in chosen that splits[j] came from.
        // If choices 0 and 2 are new and choice 1 already has a line, split_of is {0, 2}.
        std::vector<std::size_t> split_of;
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            const auto& c = chosen[k];
            const auto& item = *c.item;
            // Tested ahead of the skip for reprints, because the marking loop below dereferences
            // the id of every choice.
            if (!item.id) return fail(AppError::not_found("paycheck not found"));
            if (!c.numbered_now) continue;
            const std::string description = "Paycheck #" + c.number + " \u2014 " + item.employee_name.value_or("");
            auto line = numbering_check_line_of(db, *item.id);
            if (!line) return fail(line.error());
            // A paycheck with its own line has already left the run's net pay line. Adding it to
            // the splits would take its net pay out a second time.
            if (*line) {
                if (auto s = numbering_move_line(db, *run, item, **line, description, bank->ledger_account_id); !s)
                    return fail(s.error());
                check_lines[k] = **line;
            } else {
                splits.push_back({item.net_pay, description});
                split_of.push_back(k);
            }
        }
        auto split_lines = ledger::move_net_pay_to_bank_lines(db, run->pay_run_number, run->pay_date,
                                                              *run->journal_entry_id, *net_line, splits,
                                                              bank->ledger_account_id);
        if (!split_lines) return fail(split_lines.error());
        // Relies on one returned line id per split, in the same order. With split_of {0, 2}, the
        // second id goes to check_lines[2], and check_lines[1] keeps the line that was moved.
        for (std::size_t j = 0; j < split_of.size(); ++j) check_lines[split_of[j]] = (*split_lines)[j];

        std::vector<models::PrintedPaycheck> printed;
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            const auto& c = chosen[k];
            const auto& item = *c.item;
            const std::string name = item.employee_name.value_or("");
            // A reprint reports the account its number was issued on, or the requested one when
            // none is stored. A paycheck numbered now is on the requested account.
            std::int64_t bank_account_id = item.check_bank_account_id.value_or(request.bank_account_id);
            if (c.numbered_now) {
                bank_account_id = request.bank_account_id;
                auto g = db::lock_connection(db);
                // check_lines[k] can be dereferenced here because each paycheck numbered now got
                // its line above, either by a move or by a split.
                auto u = g->execute(
                    "UPDATE payroll_items SET check_number = ?1, check_bank_account_id = ?2, check_line_id = ?3, "
                    "check_printed_at = datetime('now') WHERE id = ?4 AND direct_deposit_file_id IS NULL",
                    c.number, request.bank_account_id, *check_lines[k], *item.id);
                if (!u) return fail(AppError::from_sqlite(u.error()));
                // No row changed means the paycheck has gone into a deposit file since the run was
                // loaded. Failing here also undoes the postings made above.
                if (*u == 0) return numbering_paid_by_deposit(item);
            } else {
                auto g = db::lock_connection(db);
                // A reprint renews only the printed time; its number, account and line are left
                // alone.
                auto u = g->execute("UPDATE payroll_items SET check_printed_at = datetime('now') WHERE id = ?1 AND "
                                    "direct_deposit_file_id IS NULL",
                                    *item.id);
                if (!u) return fail(AppError::from_sqlite(u.error()));
                if (*u == 0) return numbering_paid_by_deposit(item);
            }
            // The audit entry holds null as the old number on a first print, and the same number
            // on both sides for a reprint. Its result is ignored, so it doesn't decide whether the
            // print goes on.
            json::Value before = json::Value::object();
            before.set("check_number", item.check_number ? json::Value(*item.check_number) : json::Value(nullptr));
            json::Value after = json::Value::object();
            after.set("check_number", json::Value(c.number));
            after.set("pay_run", json::Value(run->pay_run_number));
            (void)ledger::write_audit_log(db, "payroll_items", *item.id, ledger::kAuditUpdate, json::write(before),
                                          json::write(after));
            // Added in the order of chosen. prepare_print loads its pages from this list, so the
            // pages come out in the order the numbers were given.
            printed.push_back({*item.id, item.employee_id, name, c.number, bank_account_id, item.net_pay});
        }
        return printed;
    });
}

}  // namespace qv::payroll
