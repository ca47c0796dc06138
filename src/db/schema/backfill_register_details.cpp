// Code step after step 146: register entries written before the details table
// existed get their details row, read back from the entry's description.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/schema/steps_081_155_parts.hpp"
#include "models/banking/register_description.hpp"

namespace qv::db {

namespace {

struct RegisterEntry {
    std::int64_t journal_entry_id = 0;
    std::int64_t bank_account_id = 0;
    std::string description;
    double net_amount = 0;  // debits less credits on the bank's ledger account
};

constexpr std::string_view kEntriesWithoutDetails = R"sql(
SELECT je.id, je.source_id, COALESCE(je.description, ''),
       COALESCE((SELECT SUM(COALESCE(l.debit_amount, 0) - COALESCE(l.credit_amount, 0))
                 FROM journal_entry_lines l
                 WHERE l.journal_entry_id = je.id
                   AND l.account_id = (SELECT ba.ledger_account_id FROM bank_accounts ba WHERE ba.id = je.source_id)),
                0)
FROM journal_entries je
WHERE je.source_type = 'bank_register' AND je.source_id IS NOT NULL
  AND EXISTS (SELECT 1 FROM bank_accounts ba WHERE ba.id = je.source_id)
  AND NOT EXISTS (SELECT 1 FROM bank_register_details d WHERE d.journal_entry_id = je.id)
ORDER BY je.id)sql";

constexpr std::string_view kInsertDetails =
    "INSERT INTO bank_register_details (journal_entry_id, bank_account_id, entry_type, payee, check_number, memo) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

}  // namespace

std::expected<void, std::string> backfill_register_details(Connection& conn) {
    // Every row is read before the first insert. Entries whose bank account no
    // longer exists are left without details: the row's bank account is a
    // declared reference, and one such entry must not stop the whole upgrade.
    auto entries = conn.query_all(kEntriesWithoutDetails, [](Stmt& st) {
        return RegisterEntry{st.get_int64(0), st.get_int64(1), st.get_text(2), st.get_double(3)};
    });
    if (!entries) return std::unexpected("reading bank register entries: " + entries.error().message);

    for (const RegisterEntry& e : *entries) {
        auto parsed = banking::parse_register_description(e.description);
        std::string type = parsed.entry_type ? *parsed.entry_type : (e.net_amount > 0 ? "deposit" : "withdrawal");
        auto done = conn.execute(kInsertDetails, e.journal_entry_id, e.bank_account_id, type, parsed.payee,
                                 parsed.check_number, parsed.memo);
        if (!done) {
            return std::unexpected("register details of journal entry " + std::to_string(e.journal_entry_id) + ": " +
                                   done.error().message);
        }
    }
    return {};
}

}  // namespace qv::db
