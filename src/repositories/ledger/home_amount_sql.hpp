// A document's own amount in the home currency, in SQL: the amount at the
// document's rate, rounded to cents as its postings round it; a rate of 1,
// not above 0 or none (a home document) takes the amount as it stands. Every
// total across documents of different currencies sums these, never the
// documents' own amounts. Macros, so that the statements that use them stay
// constant text.
#pragma once

// The open amounts at home (QV_INVOICE_HOME_OPEN_SQL, QV_BILL_HOME_OPEN_SQL)
// live with the set the file keeps of them.
#include "db/open_home_sql.hpp"

// `amount` is an SQL expression of the row `alias` (a table with an
// exchange_rate column: invoices, bills).
#define QV_HOME_AMOUNT_SQL(amount, alias)                                                     \
    "(CASE WHEN " alias ".exchange_rate > 0 AND " alias ".exchange_rate <> 1 THEN ROUND((" amount ") * " \
    alias ".exchange_rate, 2) ELSE (" amount ") END)"

// The document `alias`'s currency code when it is not the home currency
// (company_settings.currency_code, "USD" when blank; case ignored), else NULL.
#define QV_FOREIGN_CODE_SQL(alias)                                                                        \
    "(CASE WHEN TRIM(COALESCE(" alias ".currency_code, '')) <> '' AND UPPER(" alias ".currency_code) <> "   \
    "UPPER((SELECT COALESCE(NULLIF(TRIM(currency_code), ''), 'USD') FROM company_settings WHERE id = 1)) " \
    "THEN " alias ".currency_code END)"

// What an invoice payment `alias` put into Undeposited Funds, in the home
// currency: its entries' net debit on that account (the payment's own amount
// when it has none there).
#define QV_PAYMENT_UNDEPOSITED_HOME_SQL(alias)                                                        \
    "COALESCE((SELECT SUM(l.debit_amount - l.credit_amount) FROM journal_entries je "                  \
    "JOIN journal_entry_lines l ON l.journal_entry_id = je.id JOIN accounts a ON a.id = l.account_id " \
    "WHERE je.source_type = 'payment' AND je.source_id = " alias ".id "                                \
    "AND (a.system_role = 'undeposited_funds' OR a.account_number = '1050')), " alias ".amount)"

// The home dollars that moved for invoice payment `p` of invoice `i`: for an
// invoice in another currency (rate not 1), the cash side of the payment's
// own entry (its net debit on asset and liability accounts other than the
// receivables; the exchange difference is on an income account and so not
// in it), else the payment's amount at the invoice's rate rounded; a home
// invoice's payment as it stands. What the bank got, whatever the invoice's
// rate.
#define QV_PAYMENT_RECEIVED_HOME_SQL(p, i)                                                                      \
    "(CASE WHEN " i ".exchange_rate > 0 AND " i ".exchange_rate <> 1 THEN COALESCE((SELECT "                    \
    "SUM(xl.debit_amount - xl.credit_amount) FROM journal_entries xe JOIN journal_entry_lines xl ON "             \
    "xl.journal_entry_id = xe.id JOIN accounts xa ON xa.id = xl.account_id JOIN account_types xt ON "            \
    "xt.id = xa.account_type_id WHERE xe.source_type = 'payment' AND xe.source_id = " p ".id AND "              \
    "xt.category IN ('asset', 'liability') AND xa.system_role IS NOT 'accounts_receivable'), ROUND(" p          \
    ".amount * " i ".exchange_rate, 2)) ELSE " p ".amount END)"

// The same of bill payment `p` of bill `b`: the cash side of its entry (net
// credit on asset and liability accounts other than the payables; a
// discount and the exchange difference are on income and expense accounts),
// else the amount at the bill's rate rounded; a home bill's payment as it
// stands.
#define QV_BILL_PAYMENT_PAID_HOME_SQL(p, b)                                                                     \
    "(CASE WHEN " b ".exchange_rate > 0 AND " b ".exchange_rate <> 1 THEN COALESCE((SELECT "                    \
    "SUM(xl.credit_amount - xl.debit_amount) FROM journal_entries xe JOIN journal_entry_lines xl ON "             \
    "xl.journal_entry_id = xe.id JOIN accounts xa ON xa.id = xl.account_id JOIN account_types xt ON "            \
    "xt.id = xa.account_type_id WHERE xe.source_type = 'bill_payment' AND xe.source_id = " p ".id AND "         \
    "xt.category IN ('asset', 'liability') AND xa.system_role IS NOT 'accounts_payable'), ROUND(" p             \
    ".amount * " b ".exchange_rate, 2)) ELSE " p ".amount END)"
