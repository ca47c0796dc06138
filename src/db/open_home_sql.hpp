// What an open invoice or bill leaves owed at home, and the overdue tests
// the dashboard groups open documents by, in SQL: what the set the file
// keeps of them (db/open_due_totals.hpp) stores, the same tests the plain
// reads it stands in for make (repositories/ledger/dashboard_open_rows.cpp).
// Macros, so that the statements that use them stay constant text.
#pragma once

#include "db/late_fee_keep_sql.hpp"

// Amount `x` (SQL; NULL gives NULL) in whole cents as to_cents rounds it
// (util/money.hpp): its hundredths times 1e9 to the nearest whole, half away
// from zero (a value past 2^52 has nothing to round, and ROUND leaves it),
// over 1e9, to the nearest whole. Each double step is the one to_cents makes
// on the same value, so an amount stored a hair under a half cent
// (12.345 as 12.3449999...) rounds up as the money helper rounds it, not
// down as ROUND(x * 100) would.
#define QV_MONEY_CENTS_SQL(x) "CAST(ROUND(ROUND((" x ") * 100 * 1000000000.0) / 1000000000.0) AS INTEGER)"

// What invoice `alias` leaves open at home, as its postings have it: its total
// less late fees and its late fees each at its rate, less each payment at the
// rate, less the rest of what settled it (credits) at the rate, each rounded
// to cents; a home invoice's balance_due as stored.
#define QV_INVOICE_HOME_OPEN_SQL(a)                                                                          \
    "(CASE WHEN " a ".exchange_rate > 0 AND " a ".exchange_rate <> 1 THEN ROUND((" a ".total - COALESCE(" a \
    ".late_fee_amount, 0)) * " a ".exchange_rate, 2) + ROUND(COALESCE(" a ".late_fee_amount, 0) * " a       \
    ".exchange_rate, 2) - COALESCE((SELECT SUM(ROUND(hp.amount * " a ".exchange_rate, 2)) FROM payments hp " \
    "WHERE hp.invoice_id = " a ".id), 0) - ROUND((" a ".total - " a ".balance_due - COALESCE((SELECT "        \
    "SUM(hp.amount) FROM payments hp WHERE hp.invoice_id = " a ".id), 0)) * " a ".exchange_rate, 2) ELSE " a \
    ".balance_due END)"

// The same of bill `a`: its total at its rate, less each payment with its
// discount at the rate, less the rest (vendor credits) at the rate.
#define QV_BILL_HOME_OPEN_SQL(a)                                                                              \
    "(CASE WHEN " a ".exchange_rate > 0 AND " a ".exchange_rate <> 1 THEN ROUND(" a ".total * " a             \
    ".exchange_rate, 2) - COALESCE((SELECT SUM(ROUND((hp.amount + COALESCE(hp.discount_amount, 0)) * " a      \
    ".exchange_rate, 2)) FROM bill_payments hp WHERE hp.bill_id = " a ".id), 0) - ROUND((" a ".total - " a    \
    ".balance_due - COALESCE((SELECT SUM(hp.amount + COALESCE(hp.discount_amount, 0)) FROM bill_payments hp " \
    "WHERE hp.bill_id = " a ".id), 0)) * " a ".exchange_rate, 2) ELSE " a ".balance_due END)"

// An invoice (bill) `a` is open: its status none of "paid", "void",
// "draft" (a bill without a status is open; an invoice without one is not).
// Written as comparisons, not as IN lists: the set's triggers run them at
// every row written, and a list of constants is built into a b-tree each time.
#define QV_INVOICE_IS_OPEN_SQL(a) a ".status <> 'paid' AND " a ".status <> 'void' AND " a ".status <> 'draft'"
#define QV_BILL_IS_OPEN_SQL(a)                                                                    \
    "COALESCE(" a ".status, '') <> 'paid' AND COALESCE(" a ".status, '') <> 'void' AND COALESCE(" a \
    ".status, '') <> 'draft'"

// Open invoice `a` is overdue, as the invoice list reads it on a day, when
// due before that day and this holds (something owed; a marked one whose
// balance is unknown keeps its mark)...
#define QV_INVOICE_OVERDUE_BEFORE_SQL(a)                                                                       \
    "(" a ".status = 'sent' OR " a ".status = 'viewed' OR " a ".status = 'partial' OR " a ".status = 'overdue') " \
    "AND (" a ".balance_due > 0.005 OR (" a ".status = 'overdue' AND " a ".balance_due IS NULL))"
// ... or when due that day or later and this holds (marked, not settled,
// and kept overdue by a late fee, db/late_fee_keep_sql.hpp).
#define QV_INVOICE_OVERDUE_FROM_SQL(a) \
    a ".status = 'overdue' AND (" a ".balance_due <= 0.005) IS NOT TRUE AND " QV_INVOICE_FEE_KEEPS_MARK_SQL(a ".")
// Open bill `a` is overdue when due before the day and this holds.
#define QV_BILL_OVERDUE_BEFORE_SQL(a) a ".balance_due > 0.005"
