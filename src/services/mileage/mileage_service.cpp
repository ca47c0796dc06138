/*
 * Turns a list of trips into one balanced journal entry, and takes such an entry back. A payment
 * has two stages: a plan made outside the transaction from the request alone, then a posting
 * inside it that loads each trip, builds its debit line, posts the entry and marks the trips with
 * the entry's id. That id is the link the rest relies on: undoing a payment uses it to find the
 * trips paid together, and the trip edits use it to tell whether a trip is locked.
 */
#include "services/mileage/mileage_service.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/mileage/mileage_entry_rows.hpp"
#include "services/audit/audit_log.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/posting.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::mileage {

namespace {

constexpr std::string_view kMileageReimbursementSource = "mileage_reimbursement";
constexpr std::string_view kMileageReimbursementAccount = "6900";
// Used twice in the posting: to draw the first number, and to tell the ledger which prefix a
// generated number carries.
constexpr std::string_view kMileageEntryNumberPrefix = "MI-";

// What the checks outside the transaction established.
struct MileageReimbursementPlan {
    // Not empty once planned, which the posting relies on when it takes the first id as the
    // entry's source.
    std::vector<std::int64_t> trip_ids;  // ascending, distinct
    std::string date;                    // "%Y-%m-%d"
    std::string memo;
    std::int64_t bank_ledger_account_id = 0;
};

// "the {date} trip from {start} to {end}", how the messages name a trip.
std::string reimbursed_trip_name(const models::MileageEntry& t) {
    return "the " + t.entry_date + " trip from " + t.starting_location + " to " + t.ending_location;
}

// Miles with one decimal, independent of the process locale.
std::string reimbursed_trip_miles(double distance) {
    // 12.34 gives "12.3". to_chars writes no closing null, so the returned end pointer sets the
    // length of the text.
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), distance, std::chars_format::fixed, 1);
    if (ec != std::errc()) return "0.0";
    return std::string(buf.data(), end);
}

// "Mileage {date} — {start} to {end}, {miles} mi", then " ({purpose})" for a
// purpose that is not empty (kept as typed).
std::string reimbursed_trip_line_text(const models::MileageEntry& t) {
    // A trip from Office to Depot over 12.34 miles for "Delivery" ends in "Office to Depot, 12.3
    // mi (Delivery)"; without a purpose it stops at "mi".
    std::string text = "Mileage " + dates::display_date(t.entry_date) + " \u2014 " + t.starting_location + " to " + t.ending_location +
                       ", " + reimbursed_trip_miles(t.distance) + " mi";
    if (t.purpose && !t.purpose->empty()) text += " (" + *t.purpose + ")";
    return text;
}

// "Mileage reimbursement ({n} trips)", with " — {reference}" for a reference
// that is not blank (trimmed). The word stays "trips" for one trip.
std::string mileage_reimbursement_memo(std::size_t n, const std::optional<std::string>& reference) {
    // Three trips with the reference " Check 12 " give "Mileage reimbursement (3 trips) — Check
    // 12"; a reference of blanks adds nothing, not even the dash.
    std::string memo = "Mileage reimbursement (" + std::to_string(n) + " trips)";
    if (reference) {
        const std::string_view ref = util::trim_blanks(*reference);
        if (!ref.empty()) memo += " \u2014 " + std::string(ref);
    }
    return memo;
}

// The checks that need no trip: ids, date, bank account, default account.
Result<MileageReimbursementPlan> plan_mileage_reimbursement(db::Database& db, const models::ReimburseMileageRequest& request) {
    // Nothing is written at this stage, so each failure can simply return. The state of the trips
    // is left to the posting, because it could change before the transaction begins.
    if (request.entry_ids.empty()) return fail(AppError::validation("Choose the trips to reimburse."));
    const auto day = dates::parse_civil_date(util::trim_blanks(request.date));
    if (!day) return fail(AppError::validation("Enter the date the reimbursement was paid."));
    auto bank = banking::bank_ledger_account_id(db, request.bank_account_id);
    if (!bank) {
        // Only an unknown account is reworded as a choice the user can correct; other errors, such
        // as a failed read, keep their own kind and text.
        if (bank.error().kind() == AppError::Kind::NotFound)
            return fail(AppError::validation("Choose the bank account the money was paid from."));
        return fail(bank.error());
    }
    // Proves that the default account exists and drops the id. The check does not look at the
    // trips, so a missing account refuses the payment even when each trip names its own expense
    // account.
    if (auto fallback = ledger::find_default_account_id(db, kMileageReimbursementAccount); !fallback)
        return fail(fallback.error());

    MileageReimbursementPlan plan;
    plan.trip_ids = request.entry_ids;
    // std::unique removes only neighbouring duplicates, so the sort must come first: 7, 3, 7
    // becomes 3, 7, 7 and then 3, 7. Without this step trip 7 would be debited twice.
    std::sort(plan.trip_ids.begin(), plan.trip_ids.end());
    plan.trip_ids.erase(std::unique(plan.trip_ids.begin(), plan.trip_ids.end()), plan.trip_ids.end());
    // Written out again from the parsed day, so blanks around the sent date do not reach the entry
    // or the trips.
    plan.date = dates::format_civil_date(*day);
    // Counts the distinct ids: 7, 3, 7 is described as 2 trips.
    plan.memo = mileage_reimbursement_memo(plan.trip_ids.size(), request.reference);
    plan.bank_ledger_account_id = *bank;
    return plan;
}

// The debit line of one trip after its checks; the default account is
// resolved (and reactivated) only when a trip needs it.
Result<models::JournalEntryLine> reimbursed_trip_line(db::Database& db, const models::MileageEntry& trip,
                                                      std::optional<std::int64_t>& fallback_account) {
    const std::string name = reimbursed_trip_name(trip);
    // Pending and reimbursed trips get messages of their own; a trip with another status goes on
    // to the amount check.
    if (trip.status == models::MileageStatus::Pending)
        return fail(AppError::validation("Approve " + name + " before reimbursing it."));
    if (trip.status == models::MileageStatus::Reimbursed)
        return fail(AppError::validation(name + " has already been reimbursed."));
    // Rounded before the test, so a total of 0.004 becomes 0.00 and is refused instead of
    // producing a debit line of zero.
    const double amount = round_cents(trip.total_amount);
    if (!(amount > 0)) return fail(AppError::validation(name + " has nothing to reimburse."));

    models::JournalEntryLine line;
    if (trip.expense_account_id) {
        line.account_id = *trip.expense_account_id;
    } else {
        // The caller passes the same optional for each trip of a payment, so the account is
        // resolved once, at the first trip without an expense account, and reused for later ones.
        if (!fallback_account) {
            auto id = ledger::account_id_for_default_number(db, kMileageReimbursementAccount);
            if (!id) return fail(id.error());
            fallback_account = *id;
        }
        line.account_id = *fallback_account;
    }
    line.description = reimbursed_trip_line_text(trip);
    line.debit_amount = amount;
    return line;
}

// Marks one trip paid, only while it is still approved and unpaid.
Result<bool> mark_trip_reimbursed(db::Connection& c, std::int64_t trip_id, std::int64_t entry_id,
                                  const std::string& date) {
    // The WHERE clause repeats the conditions for payment, so checking and marking are one
    // statement. A trip that no longer meets them is left as it is and the change count is 0.
    auto changed = c.execute(
        "UPDATE mileage_entries SET status = 'reimbursed', reimbursement_entry_id = ?1, reimbursed_on = ?2, "
        "updated_at = datetime('now') WHERE id = ?3 AND status = 'approved' AND reimbursement_entry_id IS NULL",
        entry_id, date, trip_id);
    if (!changed) return fail(AppError::from_sqlite(changed.error()));
    // False means the trip was not payable, which is no database error; the caller turns it into a
    // refusal.
    return *changed == 1;
}

// Takes the ids before sorting and removal of duplicates: a request for 7, 3, 7 is recorded as
// [7,3,7] although the entry has two debit lines.
std::string mileage_reimbursement_audit_value(const std::vector<std::int64_t>& ids_as_sent, double total) {
    json::Value ids = json::Value::array();
    for (std::int64_t id : ids_as_sent) ids.push_back(json::Value(id));
    json::Value v = json::Value::object();
    v.set("mileage_reimbursement", std::move(ids));
    v.set("total", json::Value(total));
    return json::write(v);
}

// Inside the transaction: reads and checks the trips, posts the entry, marks
// the trips and writes the audit row.
Result<models::MileageReimbursement> post_mileage_reimbursement(db::Database& db, db::Connection& c,
                                                                const MileageReimbursementPlan& plan,
                                                                const std::vector<std::int64_t>& ids_as_sent) {
    models::JournalEntry entry;
    entry.entry_number = ledger::new_entry_number(kMileageEntryNumberPrefix);
    entry.entry_date = plan.date;
    entry.description = plan.memo;
    entry.source_type = std::string(kMileageReimbursementSource);
    // The ids are in ascending order, so the first is the smallest.
    entry.source_id = plan.trip_ids.front();
    entry.is_posted = true;

    // Kept for the second loop, which needs the ids to mark and the dates and places to name a
    // trip in its refusal.
    std::vector<models::MileageEntry> trips;
    std::optional<std::int64_t> fallback_account;
    // Added in whole cents so that the credit matches the debits exactly: 0.10 and 0.20 are 10 +
    // 20 = 30 cents, or 0.30, where adding doubles gives slightly more than 0.30.
    std::int64_t total_cents = 0;
    std::int32_t order = 0;
    for (std::int64_t id : plan.trip_ids) {
        auto trip = repo::load_mileage_entry(c, id);
        if (!trip) return fail(trip.error());
        auto line = reimbursed_trip_line(db, *trip, fallback_account);
        if (!line) return fail(line.error());
        line->line_order = ++order;
        total_cents += to_cents(line->debit_amount);
        entry.lines.push_back(std::move(*line));
        trips.push_back(std::move(*trip));
    }
    const double total = from_cents(total_cents);
    models::JournalEntryLine credit;
    credit.account_id = plan.bank_ledger_account_id;
    credit.description = plan.memo;
    credit.credit_amount = total;
    credit.line_order = ++order;
    entry.lines.push_back(std::move(credit));

    // Posted before the trips are marked, because each mark stores the id of this entry.
    auto entry_id = ledger::post_journal_entry(db, entry, {.generated_number_prefix = kMileageEntryNumberPrefix});
    if (!entry_id) return fail(entry_id.error());
    for (const models::MileageEntry& trip : trips) {
        auto marked = mark_trip_reimbursed(c, *trip.id, *entry_id, plan.date);
        if (!marked) return fail(marked.error());
        // The entry is already posted at this point, so the error is what makes the transaction
        // roll it back together with the trips marked so far.
        if (!*marked) return fail(AppError::validation(reimbursed_trip_name(trip) + " has already been reimbursed."));
    }
    (void)ledger::write_audit_log(db, "journal_entries", *entry_id, ledger::kAuditInsert, std::nullopt,
                                  mileage_reimbursement_audit_value(ids_as_sent, total));
    // Reports the number of distinct trips, not the number of ids sent.
    return models::MileageReimbursement{*entry_id, plan.trip_ids.size(), total};
}

// Inside the transaction: reverses the payment of `trip` and sets back every
// trip it paid; a trip marked by hand only becomes approved.
Result<std::uint64_t> restore_reimbursed_trips(db::Database& db, db::Connection& c, std::int64_t trip_id) {
    // The result wraps an optional, so there are two tests: the first for a failed read, the
    // second for a trip without a payment entry. Only then is the id taken out with a double
    // dereference.
    auto link = repo::load_trip_reimbursement_entry(c, trip_id);
    if (!link) return fail(link.error());
    if (!*link) {
        // With no entry there is nothing to reverse and no other trip to set back, hence the count
        // of 1.
        if (auto set = repo::set_mileage_entry_status(c, trip_id); !set) return fail(set.error());
        return std::uint64_t{1};
    }
    const std::int64_t entry_id = **link;
    // A refused reversal returns before the update, so the trips stay marked as paid by an entry
    // that still stands.
    if (auto reversal = ledger::reverse_posted_entry(db, entry_id, "Mileage reimbursement undone"); !reversal)
        return fail(reversal.error());
    // Selects by entry and not by trip: undoing one of three trips paid together sets back all
    // three and returns 3. The reversal covers the whole entry, so a trip left out would stay
    // marked as paid without a payment.
    auto restored = c.execute(
        "UPDATE mileage_entries SET status = 'approved', reimbursement_entry_id = NULL, reimbursed_on = NULL, "
        "updated_at = datetime('now') WHERE reimbursement_entry_id = ?1",
        entry_id);
    if (!restored) return fail(AppError::from_sqlite(restored.error()));
    return static_cast<std::uint64_t>(*restored);
}

}  // namespace

Result<models::MileageReimbursement> reimburse_mileage_trips(db::Database& db,
                                                             const models::ReimburseMileageRequest& request) {
    // Planned before the transaction opens, so a request refused here starts none.
    auto plan = plan_mileage_reimbursement(db, request);
    if (!plan) return fail(plan.error());
    return db::with_transaction(db, [&](db::Connection& c) {
        // Passes the ids as sent beside the plan, since the plan holds just the sorted, distinct
        // ones and the audit row records the request.
        return post_mileage_reimbursement(db, c, *plan, request.entry_ids);
    });
}

Result<std::uint64_t> undo_trip_reimbursement(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::uint64_t> {
        auto trip = repo::load_mileage_entry(c, id);
        if (!trip) return fail(trip.error());
        // Tests the status and not the entry, so that a trip marked by hand gets through and can
        // be set back as well.
        if (trip->status != models::MileageStatus::Reimbursed)
            return fail(AppError::validation("This trip hasn't been reimbursed."));
        return restore_reimbursed_trips(db, c, id);
    });
}

Status ensure_trip_not_reimbursed(db::Connection& conn, std::int64_t id) {
    // Looks at the link and not at the status: a trip marked "reimbursed" by hand has no entry and
    // can still be changed or deleted.
    auto link = repo::load_trip_reimbursement_entry(conn, id);
    if (!link) return fail(link.error());
    if (*link)
        return fail(AppError::validation(
            "This trip has been reimbursed. Undo the reimbursement first, then change it."));
    return {};
}

}  // namespace qv::mileage
