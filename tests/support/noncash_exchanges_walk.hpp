// The noncash exchanges as they were read before the read started from the
// period's entries: every entry with a line on a financing account (all of
// the accounts' history, through the lines' account index), then the
// period's dates and the other lines tested. One row per entry and account:
// entry id, number, description, account type, debits, credits; by date, id
// and account. The reference the read's rows are checked and timed against
// (?1 and ?2: the first and last day, as text).
#pragma once

#include <string_view>

namespace qv::test {

inline constexpr std::string_view kNoncashExchangesWalkSql =
    "SELECT je.id, je.entry_number, COALESCE(je.description, ''), a.account_type_id, "
    "TOTAL(l.debit_amount), TOTAL(l.credit_amount) "
    "FROM journal_entries je JOIN journal_entry_lines l ON l.journal_entry_id = je.id "
    "JOIN accounts a ON a.id = l.account_id "
    "WHERE je.id IN (SELECT fl.journal_entry_id FROM journal_entry_lines fl JOIN accounts fa ON fa.id = fl.account_id "
    "WHERE fa.account_type_id IN (9, 10, 11)) "
    "AND je.entry_date >= ?1 AND je.entry_date <= ?2 AND je.is_posted = 1 "
    "AND NOT EXISTS (SELECT 1 FROM journal_entry_lines ol JOIN accounts oa ON oa.id = ol.account_id "
    "WHERE ol.journal_entry_id = je.id AND (oa.account_type_id IS NULL OR oa.account_type_id NOT IN (4, 9, 10, 11))) "
    "GROUP BY je.id, a.id ORDER BY je.entry_date, je.id, a.id";

}  // namespace qv::test
