// A searched, filtered or reordered page of a bank account's register read
// from the register's kept keys (db/register_keys.hpp): the page's lines found
// through the index of the asked order (or, for a search, in that order
// among the lines whose kept text or amounts match: for a needle of three
// characters or more, the lines the full-text table of the kept texts, the
// memo and category texts that may hold it and the amounts' indexes find,
// each checked against its text), their running balances
// from the ledger's day totals and the lines of their own days, and only
// they read in full.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/register_query.hpp"

namespace qv::banking {

// True for the queries the kept keys answer: every well-formed query but the
// register itself in its own order (a search, a column order, a range of
// days, a Show kind, or any of them together).
bool register_keys_answer(const models::RegisterQuery& query);

// The page list_bank_register_matching gives for such a query, under the
// caller's lock, the account's kept lines brought up to date first; none
// when they are not kept whole (the caller waits for the keeping, or reads
// the long way when the keys can't be written).
Result<std::optional<std::vector<models::BankRegisterLine>>> register_page_from_keys(
    db::Connection& conn, std::int64_t bank_account_id, std::int64_t ledger, const models::RegisterQuery& query,
    std::int64_t limit, std::int64_t offset);

// The same from the kept keys as they are, `through` being
// refresh_register_keys_through's or register_keys_through_as_kept's answer
// (the page only when it is kRegisterKeptWhole), without writing: for the
// company's reading connection, inside the read transaction `through` was
// read in (else in one of its own).
Result<std::optional<std::vector<models::BankRegisterLine>>> register_page_from_keys_through(
    db::Connection& conn, std::int64_t bank_account_id, std::int64_t ledger, const models::RegisterQuery& query,
    std::int64_t limit, std::int64_t offset, std::optional<std::int64_t> through);

// The totals of every line such a query matches (its order aside), under
// the caller's lock: the lines the query's pages show, all of them; none when
// the account's lines are not kept whole.
Result<std::optional<models::RegisterTotals>> register_totals_from_keys(db::Connection& conn, std::int64_t ledger,
                                                                        const models::RegisterQuery& query);

// register_totals_from_keys from the kept keys as they are, as
// register_page_from_keys_through reads them.
Result<std::optional<models::RegisterTotals>> register_totals_from_keys_through(db::Connection& conn,
                                                                                std::int64_t ledger,
                                                                                const models::RegisterQuery& query,
                                                                                std::optional<std::int64_t> through);

}  // namespace qv::banking
