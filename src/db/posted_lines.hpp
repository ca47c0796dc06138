// Which journal lines are on the books: every line but those of a draft, an
// entry row whose is_posted is not 1 (0 as saved unposted and listed as
// Draft; a NULL or any other value is no posting either). A line whose entry
// row is missing (only with foreign keys off) stays on the books, dated '' as
// the derived totals count it. Every figure made from journal lines (the
// statements, account balances, the register, reconciliation, agings, budget
// actuals, the dashboard) leaves drafts out by one of these conditions, and
// the derived totals of db/ledger_totals.hpp and db/cash_totals.hpp hold no
// draft's lines; posting a draft (is_posted becoming 1) brings its lines
// into all of them at once, and unposting or deleting it takes them out.
//
// The conditions are string literals (macros), so that SQL texts made of
// literals at compile time can take them, and each names the alias it tests.
// The partial index qv_perf_journal_entries_drafts (db/speed_indexes.cpp)
// holds exactly the drafts, so QV_SQL_NOT_DRAFT reads them alone.
#pragma once

// True for entry row `entry` (an alias joined with an inner join): the entry
// is posted.
#define QV_SQL_ENTRY_POSTED(entry) #entry ".is_posted = 1"

// True for entry row `entry` reached by a LEFT JOIN from a line: the entry is
// posted, or missing (the line then stays on the books).
#define QV_SQL_ENTRY_ON_BOOKS(entry) "(" #entry ".id IS NULL OR " #entry ".is_posted = 1)"

// The draft entries' ids, as an SQL sub-select.
#define QV_SQL_DRAFT_ENTRY_IDS "(SELECT id FROM journal_entries WHERE is_posted IS NOT 1)"

// True for the entry id `entry_id` (an entry's id, or a line's
// journal_entry_id read without a join to its entry): it is no draft's. Reads
// the drafts alone, so an index that covers a reader's other columns still
// serves it.
#define QV_SQL_NOT_DRAFT(entry_id) #entry_id " NOT IN " QV_SQL_DRAFT_ENTRY_IDS
