#include "db/speed_indexes.hpp"

#include <cstdio>

#include "db/connection.hpp"
#include "db/due_day_indexes.hpp"
#include "db/bill_payment_totals.hpp"
#include "db/open_credit_totals.hpp"
#include "db/open_due_totals.hpp"
#include "db/order_left_figures.hpp"
#include "db/overdue_pending.hpp"
#include "db/noncash_entries.hpp"
#include "db/cash_totals.hpp"
#include "util/dates.hpp"
#include "db/ledger_totals.hpp"
#include "db/receipt_totals.hpp"
#include "db/vendor_balance_totals.hpp"
#include "db/register_keys.hpp"

namespace qv::db {

namespace {

// The speed indexes a bulk write may hold back (see holdable_speed_indexes),
// each named once here and listed in its place below. An invoice index that
// keys or selects by status holds the invoice's standing (the status with
// the overdue mark read away, db/schema): the overdue marks change no page
// of them (those on the status went under other names, dropped at open).
constexpr const char* kBillsVendorOpen =
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_vendor_open_rated ON bills(vendor_id, status, balance_due, "
    "exchange_rate, total)";
constexpr const char* kInvoicesAging =
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_aging_standing ON invoices(id, standing, invoice_date, balance_due, "
    "amount_paid, total, late_fee_amount, customer_id, due_date, exchange_rate) WHERE standing NOT IN ('void', "
    "'draft')";
constexpr const char* kBillsAging =
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_aging_rated ON bills(id, status, bill_date, total, vendor_id, due_date, "
    "exchange_rate) WHERE COALESCE(status, '') NOT IN ('void', 'draft')";
constexpr const char* kEntriesDateSource =
    "CREATE INDEX IF NOT EXISTS qv_perf_journal_entries_date_source ON journal_entries(entry_date, id, source_type, "
    "reverses_entry_id)";
constexpr const char* kEntriesSourceDate =
    "CREATE INDEX IF NOT EXISTS qv_perf_journal_entries_source_date ON journal_entries(source_type, entry_date, id, "
    "source_id)";
constexpr const char* kInvoicesStandingSettled =
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_standing_settled ON invoices(invoice_date, id, standing, "
    "amount_paid, subtotal, discount_amount, freight_amount, late_fee_amount, total)";
constexpr const char* kBillsDateSettled =
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_date_settled ON bills(bill_date, id, status, amount_paid, total)";

// The open documents alone, by due date, with what their home open amounts
// and the overdue test read: the dashboard's figures, windows and ages come
// from these (repositories/ledger/dashboard_open_rows.cpp), however many
// settled documents the books hold.
constexpr const char* kInvoicesStandingHome =
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_standing_home ON invoices(due_date, standing, balance_due, "
    "exchange_rate, total, late_fee_amount, late_fee_applied_at, invoice_date) WHERE standing NOT IN ('paid', "
    "'void', 'draft')";
constexpr const char* kBillsOpenHome =
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_open_home ON bills(due_date, balance_due, exchange_rate, total, "
    "bill_date) WHERE COALESCE(status, '') NOT IN ('paid', 'void', 'draft')";
// The latest documents first (the dashboard's recent activity), a walk from
// the end that stops at its limit.
constexpr const char* kInvoicesCreated =
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_created ON invoices(created_at, id)";
// One vendor's bills by date (the bill list of a vendor, walked from the
// latest); its key names no status, so a payment never moves a bill in it.
// Its condition (true of every bill) keeps it to the reads that state it:
// another read of a vendor's bills (its figures) goes on reading them in id
// order from the vendor index, not all over the table in date order.
constexpr const char* kBillsVendorDated =
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_vendor_dated ON bills(vendor_id, bill_date, id) "
    "WHERE bill_date IS NULL OR bill_date IS NOT NULL";
constexpr const char* kBillsCreated = "CREATE INDEX IF NOT EXISTS qv_perf_bills_created ON bills(created_at, id)";

constexpr const char* kBillsStatusListed =
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_status_listed ON bills(status, bill_date, id, bill_number, vendor_id, "
    "due_date, total, balance_due, currency_code, exchange_rate) WHERE bill_date IS NULL OR bill_date IS NOT NULL";
constexpr const char* kInvoicesStandingAsOf =
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_standing_as_of ON invoices(standing, due_date, balance_due, "
    "late_fee_amount, late_fee_applied_at, total, amount_paid, viewed_at) "
    "WHERE due_date IS NULL OR due_date IS NOT NULL";
// The invoices by total, then id (the invoice list's pages in that order;
// by due day and by balance they walk the open/due and the keyed
// standing/balance indexes), with the standing, the due day and the
// balance: each stored status walked here tells which invoices read as the page's status from
// these alone, so the rows passed over are never read. It names no status,
// so the overdue marks never write it: with the status first, a large
// refresh wrote marks at a fifth of its speed. (An earlier build kept the
// total alone under another name, dropped at open.)
constexpr const char* kInvoicesTotal =
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_total_standing ON invoices(total, id, standing, due_date, "
    "balance_due)";
// The invoices in the list's number order, on each number's place in it as
// plain SQL (repositories/rows/natural_number_key.hpp, whose text this is
// for the column invoice_number, so that any SQLite connection reads the
// file: an index in the NATURALSORT collation itself would not be): a page
// by number of any status walks here, the status tested on each row, and
// stops at its last row instead of sorting every invoice of the status. It
// holds the numbers of that key's shape; the others, which the program does
// not give (an imported "2024-0007"), are found in the second (nearly always
// empty) and merged in while they are few (repositories/rows/
// number_order_merge.hpp); past that the list sorts by number. Neither names
// a status, so the overdue marks never write them.
constexpr const char* kInvoicesNumberKey =
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_number_key ON invoices((lower(rtrim(invoice_number, "
    "'0123456789')) || CASE WHEN substr(invoice_number, length(rtrim(invoice_number, '0123456789')) + 1) = '' "
    "THEN '' ELSE '0' || char(48 + length(ltrim(substr(invoice_number, length(rtrim(invoice_number, "
    "'0123456789')) + 1), '0'))) || ltrim(substr(invoice_number, length(rtrim(invoice_number, '0123456789')) + "
    "1), '0') || char(48 + length(substr(invoice_number, length(rtrim(invoice_number, '0123456789')) + 1))) END)) "
    "WHERE (rtrim(invoice_number, '0123456789') NOT GLOB '*[0-9]*')";
constexpr const char* kInvoicesNumberUnkeyed =
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_number_unkeyed ON invoices(id) WHERE NOT "
    "(rtrim(invoice_number, '0123456789') NOT GLOB '*[0-9]*')";
// Keyed first by the days from the invoice's date to its due date (NULL
// unless both are "%Y-%m-%d" dates), the invoice list spelling the very same
// expression over `i.` to read it (repositories/sales/invoice_rows.cpp).
constexpr const char* kInvoicesOwingLag =
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_owing_lag ON invoices((CASE WHEN date(due_date) IS due_date AND "
    "date(invoice_date) IS invoice_date THEN julianday(due_date) - julianday(invoice_date) END), invoice_date, id, "
    "due_date, late_fee_amount, late_fee_applied_at) WHERE balance_due > 0.005";
constexpr const char* kBillsOwingDate =
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_owing_date ON bills(bill_date, id, due_date, status, balance_due) "
    "WHERE lower(COALESCE(status, '')) NOT IN ('paid', 'void') AND balance_due >= 0.005";
constexpr const char* kEntriesPostedHeads =
    "CREATE INDEX IF NOT EXISTS qv_perf_journal_entries_posted_heads ON journal_entries(entry_date, id, is_posted, "
    "entry_number, description, source_type, source_id, reverses_entry_id) "
    "WHERE is_posted = 1 AND (entry_date IS NULL OR entry_date IS NOT NULL)";
constexpr const char* kLinesAccountOrder =
    "CREATE INDEX IF NOT EXISTS qv_perf_journal_lines_account_order ON journal_entry_lines(account_id, "
    "journal_entry_id, line_order, id, debit_amount, credit_amount, class_id) WHERE credit_amount IS NULL OR "
    "credit_amount IS NOT NULL";

// The products' speed indexes, which a run writing many new ones holds (see
// kHoldable).
constexpr const char* kProductsNameKey =
    "CREATE INDEX IF NOT EXISTS qv_perf_products_name_key ON products(LOWER(TRIM(name)))";
constexpr const char* kProductsSkuGiven =
    "CREATE INDEX IF NOT EXISTS qv_perf_products_sku_given ON products(LOWER(TRIM(COALESCE(sku, '')))) "
    "WHERE LOWER(TRIM(COALESCE(sku, ''))) <> ''";

// The customers' speed indexes, which a run writing many new ones holds
// likewise (see kHoldable).
constexpr const char* kCustomersCompanyNamed =
    "CREATE INDEX IF NOT EXISTS qv_perf_customers_company_named ON customers(LOWER(TRIM(COALESCE(company_name, '')))) "
    "WHERE LOWER(TRIM(COALESCE(company_name, ''))) <> ''";
constexpr const char* kCustomersPersonNamed =
    "CREATE INDEX IF NOT EXISTS qv_perf_customers_person_named ON customers(LOWER(TRIM(COALESCE(first_name, '') || "
    "' ' || COALESCE(last_name, '')))) WHERE LOWER(TRIM(COALESCE(first_name, '') || ' ' || COALESCE(last_name, ''))) "
    "<> ''";
constexpr const char* kCustomersPersonFullName =
    "CREATE INDEX IF NOT EXISTS qv_perf_customers_person_full_name ON customers((first_name || ' ' || last_name)) "
    "WHERE first_name IS NOT NULL AND last_name IS NOT NULL";
constexpr const char* kCustomersListOrder =
    "CREATE INDEX IF NOT EXISTS qv_perf_customers_list_order ON customers(COALESCE(NULLIF(company_name, ''), "
    "last_name || ' ' || first_name) COLLATE NOCASE)";
constexpr const char* kCustomersListedName =
    "CREATE INDEX IF NOT EXISTS qv_perf_customers_listed_name ON customers(COALESCE(NULLIF(TRIM(company_name), ''), "
    "NULLIF(TRIM(COALESCE(first_name, '') || ' ' || COALESCE(last_name, '')), ''), '') COLLATE NOCASE)";
constexpr const char* kCustomersActiveListed =
    "CREATE INDEX IF NOT EXISTS qv_perf_customers_active_listed ON customers(is_active, COALESCE(NULLIF(company_name, "
    "''), last_name || ' ' || first_name) COLLATE NOCASE, id, customer_number, company_name, first_name, last_name, "
    "email, phone)";

// The customer list sums the open balances of each customer's invoices, each
// at its rate (an invoice in another currency from its total and fee too);
// with those in the index it never reads the invoice rows themselves. (An earlier build kept them without the rate under
// another name, dropped at open; the vendors' likewise.)
constexpr const char* kSpeedIndexes[] = {
    "DROP INDEX IF EXISTS qv_perf_invoices_customer_open",
    "DROP INDEX IF EXISTS qv_perf_invoices_customer_open_rated",
    "DROP INDEX IF EXISTS qv_perf_invoices_standing_customer",
    // The invoices by customer and standing: keyed by a due day (db/due_day_indexes.hpp).
    // The invoice list's default order (newest invoice date first, then id)
    // and its date filters read qv_perf_invoices_standing_settled below, whose
    // keys start with the date and the id in that very order. (An earlier
    // build kept a second index on the date alone, in the same order: every
    // invoice written paid for both, so it is dropped at open.)
    "DROP INDEX IF EXISTS qv_perf_invoices_date",
    // (The overdue refresh finds the open invoices whose due day the days
    // since its last look passed in the standing's as-of index; the
    // standing/due index is keyed by a due day: db/due_day_indexes.hpp.)
    "DROP INDEX IF EXISTS qv_perf_invoices_open_due",
    // The vendor list likewise sums the open balances of each vendor's bills.
    "DROP INDEX IF EXISTS qv_perf_bills_vendor_open",
    kBillsVendorOpen,
    kBillsVendorDated,
    // A bill's stock step sums the movements already referring to it; without
    // this every new bill reads the whole stock history.
    "CREATE INDEX IF NOT EXISTS qv_perf_stock_adjustments_reference ON stock_adjustments(reference_type, "
    "reference_id)",
    // Reading a bill's payments asks of each whether another row voids it;
    // refreshing a bill's figures sums the vendor credits applied to it; the
    // pay-bills run counts the uses of a check number on its bank account. Each
    // would otherwise read every payment or application once per row.
    "CREATE INDEX IF NOT EXISTS qv_perf_bill_payments_voids ON bill_payments(voids_payment_id)",
    // (The applications by bill hold their dates and amounts as well, in the
    // order of their rows: the payables aging sums them to its date from
    // there alone. An earlier build kept the bill alone under another name;
    // this one serves its reads, and it is dropped at open.)
    "DROP INDEX IF EXISTS qv_perf_credit_applications_bill",
    "CREATE INDEX IF NOT EXISTS qv_perf_vendor_credit_applications_bill_dated ON vendor_credit_applications(bill_id, "
    "id, applied_date, amount)",
    "CREATE INDEX IF NOT EXISTS qv_perf_bill_payments_check_number ON bill_payments(bank_account_id, "
    "TRIM(reference_number)) WHERE payment_method = 'check'",
    // A vendor payment's lines are the bill payments that name it.
    "CREATE INDEX IF NOT EXISTS qv_perf_bill_payments_vendor_payment ON bill_payments(vendor_payment_id)",
    // A customer statement reads the invoice payments each received payment
    // made; without this every statement reads the whole payments table.
    // Partial: most payments belong to no received payment, and an index over
    // those NULLs lured the planner into walking them for "IS NULL" tests
    // instead of going through the customer's invoices. (An earlier build made
    // a full index under the old name; it is dropped at open.)
    "DROP INDEX IF EXISTS qv_perf_payments_received_payment",
    "CREATE INDEX IF NOT EXISTS qv_perf_payments_of_received_payment ON payments(received_payment_id) "
    "WHERE received_payment_id IS NOT NULL",
    // Statements: a customer's credit memos, whether a received payment used
    // a credit, and whether a payment was returned.
    // Also each listed customer's unapplied credits, from the index alone; the
    // id second keeps a customer's credits in the order of their rows. (An
    // earlier build kept the customer alone under another name; this one
    // serves its reads in the same order, and it is dropped at open.)
    "DROP INDEX IF EXISTS qv_perf_customer_credits_customer",
    "CREATE INDEX IF NOT EXISTS qv_perf_customer_credits_customer_open ON customer_credits(customer_id, id, status, "
    "amount, applied_amount, refunded_amount)",
    // The aging rebuilds each invoice's and bill's open amount, and each
    // credit's unapplied part, from their dated applications, summed to its
    // date from these alone, each document's in the order of their rows.
    // (An earlier build kept the invoice or credit alone under other names;
    // these serve their reads, and those are dropped at open.)
    "DROP INDEX IF EXISTS qv_perf_customer_credit_applications_invoice",
    "CREATE INDEX IF NOT EXISTS qv_perf_customer_credit_applications_invoice_dated ON "
    "customer_credit_applications(invoice_id, id, applied_date, amount)",
    "DROP INDEX IF EXISTS qv_perf_customer_credit_applications_credit",
    "CREATE INDEX IF NOT EXISTS qv_perf_customer_credit_applications_credit_dated ON "
    "customer_credit_applications(credit_id, id, applied_date, amount)",
    "DROP INDEX IF EXISTS qv_perf_vendor_credit_applications_credit",
    "CREATE INDEX IF NOT EXISTS qv_perf_vendor_credit_applications_credit_dated ON vendor_credit_applications(credit_id, "
    "id, applied_date, amount)",
    // The aging sums each invoice's payments to its date from the index
    // alone; the id second keeps the payments in the order of their rows.
    "CREATE INDEX IF NOT EXISTS qv_perf_payments_invoice_dated ON payments(invoice_id, id, payment_date, amount)",
    // The receivables aging tests every posted invoice for whether it can be
    // open as of its date, and ages those that can, from this index alone in
    // id order: every invoice column it reads is here, so it reads no invoice
    // row. The payments by date give the cash-basis figures a period's invoice
    // payments in date order (the id second keeps the order of a read by date
    // alone). (Earlier builds kept only the unsettled invoices' ids, and then
    // these columns without the rate, under other names; this one serves
    // their reads, and they are dropped at open.)
    "DROP INDEX IF EXISTS qv_perf_invoices_unsettled",
    "DROP INDEX IF EXISTS qv_perf_invoices_aging",
    "DROP INDEX IF EXISTS qv_perf_invoices_aging_rated",
    kInvoicesAging,
    "CREATE INDEX IF NOT EXISTS qv_perf_payments_date ON payments(payment_date, id, invoice_id, amount)",
    "CREATE INDEX IF NOT EXISTS qv_perf_received_payments_credit ON received_payments(credit_id) "
    "WHERE credit_id IS NOT NULL",
    "CREATE INDEX IF NOT EXISTS qv_perf_payments_returns ON payments(returns_payment_id) "
    "WHERE returns_payment_id IS NOT NULL",
    // Estimates: the list's page in date order, of every status and of one,
    // and the expiry sweep each list runs first (open estimates whose date
    // has passed). The status page's index holds a condition true of every
    // estimate that a read of one status implies, and the sweep (of two)
    // does not, so that the sweep keeps to its own range of expiry dates.
    "CREATE INDEX IF NOT EXISTS qv_perf_estimates_date ON estimates(estimate_date, id)",
    "CREATE INDEX IF NOT EXISTS qv_perf_estimates_status_dated ON estimates(status, estimate_date, id) "
    "WHERE status IS NULL OR status IS NOT NULL",
    "CREATE INDEX IF NOT EXISTS qv_perf_estimates_open_expiry ON estimates(status, expiry_date)",
    // Whether an entry was reversed (the register's VOID tag, the void guard,
    // the payee lookups) probes this instead of reading every entry; only
    // reversals carry the column.
    "CREATE INDEX IF NOT EXISTS qv_perf_journal_entries_reverses ON journal_entries(reverses_entry_id) "
    "WHERE reverses_entry_id IS NOT NULL",
    // Register entries newest first (the payee list walks it until it has its
    // names), and those of one vendor (the last entry for a vendor).
    "CREATE INDEX IF NOT EXISTS qv_perf_register_entries_date ON journal_entries(entry_date, id) "
    "WHERE source_type = 'bank_register'",
    "CREATE INDEX IF NOT EXISTS qv_perf_register_entries_vendor ON journal_entries(vendor_id, entry_date, id) "
    "WHERE source_type = 'bank_register'",
    // The last entry for a payee: payee (ASCII case folded), type and entry in
    // the index, so only the few matching entries are read.
    "CREATE INDEX IF NOT EXISTS qv_perf_register_details_payee ON bank_register_details(payee COLLATE NOCASE, "
    "entry_type, journal_entry_id)",
    // Whether a check number is already used on the account by another
    // register entry (writing or printing a check asks it).
    "CREATE INDEX IF NOT EXISTS qv_perf_register_details_check_number ON bank_register_details(bank_account_id, "
    "TRIM(check_number))",
    // The deposit list's page (newest deposit date first, then id) from the
    // index instead of sorting every deposit.
    "CREATE INDEX IF NOT EXISTS qv_perf_deposits_date ON deposits(deposit_date, id)",
    // The register's reference of a vendor payment's line is the check number
    // of the vendor payment posted by that entry.
    "CREATE INDEX IF NOT EXISTS qv_perf_vendor_payments_entry ON vendor_payments(journal_entry_id, check_number) "
    "WHERE journal_entry_id IS NOT NULL",
    // The project list totals every project's time entries on each read; with
    // the minutes and the rate in the index it never reads the entry rows.
    "CREATE INDEX IF NOT EXISTS qv_perf_time_entries_project_totals ON time_entries(project_id, duration_minutes, "
    "hourly_rate)",
    // The bank feed's duplicate test (is this bridge transaction already on
    // this bank account?) runs once per fetched line; the single-column
    // indexes leave it scanning every line of the account or of the id.
    "CREATE INDEX IF NOT EXISTS qv_perf_bank_txn_account_txnid ON bank_transactions(bank_account_id, transaction_id)",
    // A bank rule's use is the count of the lines it filled, asked for every
    // rule whenever the rules are read (the list, and the rules pass after
    // each statement import): without it, a read of every line per rule.
    "CREATE INDEX IF NOT EXISTS qv_perf_bank_txn_rule ON bank_transactions(bank_rule_id) WHERE bank_rule_id IS NOT NULL",
    // The IIF import matches every customer, vendor and item name of a file
    // trimmed and ignoring case; on the very expressions it compares, each
    // name is one index lookup instead of a read of the whole list. A key
    // that may be blank (a business customer's person name, a person's
    // company name, a product without SKU, a service without code) is indexed
    // only where it is not: with every blank row under one key, the planner's
    // statistics (an average of rows per key) would make a lookup look as
    // costly as reading the table. The lookups name the same condition. (An
    // earlier build indexed the blank keys too, under the names dropped here.)
    "DROP INDEX IF EXISTS qv_perf_customers_company_key",
    "DROP INDEX IF EXISTS qv_perf_customers_person_key",
    "DROP INDEX IF EXISTS qv_perf_products_sku_key",
    "DROP INDEX IF EXISTS qv_perf_services_code_key",
    kCustomersCompanyNamed,
    kCustomersPersonNamed,
    "CREATE INDEX IF NOT EXISTS qv_perf_vendors_name_key ON vendors(LOWER(TRIM(company_name)))",
    kProductsNameKey,
    kProductsSkuGiven,
    "CREATE INDEX IF NOT EXISTS qv_perf_services_code_given ON services(LOWER(TRIM(COALESCE(code, '')))) "
    "WHERE LOWER(TRIM(COALESCE(code, ''))) <> ''",
    "CREATE INDEX IF NOT EXISTS qv_perf_services_name_key ON services(LOWER(TRIM(name)))",
    // The next bill number is one more than the largest number after "BILL-";
    // on the very expression and condition it reads, that is one index probe
    // instead of a read of every bill (an IIF run asks it once per bill).
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_number_value ON bills(CAST(SUBSTR(bill_number, 6) AS INTEGER)) "
    "WHERE bill_number LIKE 'BILL-%'",
    // Likewise the next vendor number, one more than the largest after "V-"
    // (an IIF run asks it once per vendor it creates).
    "CREATE INDEX IF NOT EXISTS qv_perf_vendors_number_value ON vendors(CAST(SUBSTR(vendor_number, 3) AS INTEGER)) "
    "WHERE vendor_number LIKE 'V-%'",
    // The active tax rates in name order, read each time an invoice's
    // collected tax is recorded: from this index, without a sort each time.
    "CREATE INDEX IF NOT EXISTS qv_perf_tax_rates_active_name ON tax_rates(is_active, name)",
    // Each jurisdiction's collected tax of a period (the upcoming filings'
    // estimates, a drafted return) from these alone: the rows of the period,
    // not the whole history of the three tax tables.
    "CREATE INDEX IF NOT EXISTS qv_perf_sales_tax_collected_jurisdiction_date ON sales_tax_collected("
    "jurisdiction_id, invoice_date, tax_amount, taxable_amount)",
    "CREATE INDEX IF NOT EXISTS qv_perf_sales_receipt_tax_jurisdiction_date ON sales_receipt_tax(jurisdiction_id, "
    "receipt_date, tax_amount, taxable_amount)",
    "CREATE INDEX IF NOT EXISTS qv_perf_customer_credit_tax_jurisdiction_date ON customer_credit_tax("
    "jurisdiction_id, credit_date, tax_amount, taxable_amount)",
    // A customer found by the name a file gives: the company name has its own
    // index, the person's name (first, a space, last) this one, which holds
    // only the customers with both names (the name is NULL for the others,
    // and so many rows under one key would make the planner read the table).
    "DROP INDEX IF EXISTS qv_perf_customers_full_name",
    kCustomersPersonFullName,
    // The customer list's order, and the invoice list's by customer name
    // (the customers in that order, each one's invoices after), each on the
    // very expression and collation its query orders by, so that a page
    // reads the customers it shows instead of sorting them all.
    kCustomersListOrder,
    kCustomersListedName,
    // The active (or the retired) customers' page in the list's order: the
    // filter first, then the very name the list orders by, then the id, so
    // that a page of one kind reads its own rows instead of sorting every
    // customer of that kind; with the columns the list shows, so that it
    // reads no customer row either. (An earlier build kept the filter and the
    // name alone under another name, in the same order; it is dropped at
    // open.)
    "DROP INDEX IF EXISTS qv_perf_customers_active_order",
    kCustomersActiveListed,
    // The bills of one status in the bill list's order (newest date, then
    // id), with every column the list shows of a bill, so that its page is
    // read from here alone and no bill row is read. The condition (true of
    // every bill) is stated only by that list, so no total over a status is
    // planned through it (their sums keep adding up in the order of the
    // status index). (An earlier build kept the status, date and id alone
    // under another name, in the same order; it is dropped at open.)
    "DROP INDEX IF EXISTS qv_perf_bills_status_date",
    kBillsStatusListed,
    // How many invoices a status as of today selects (the notifications'
    // overdue count among them), from the columns the overdue rule reads
    // alone. The condition (true of every invoice) is stated only by that
    // count.
    "DROP INDEX IF EXISTS qv_perf_invoices_status_as_of",
    kInvoicesStandingAsOf,
    // The invoice list's page of one status (as of today) in date order: each
    // standing that can read as it is walked here by date, newest or
    // oldest first, and the walks merged up to the page's last row
    // (repositories/sales/invoice_status_pages.cpp). The due day and the
    // balance are what the overdue rule reads of an invoice not marked
    // overdue, so the invoices of the status that read as another are passed
    // over on the index alone; only the page's rows are read.
    "DROP INDEX IF EXISTS qv_perf_invoices_status_dated",
    // The standing's dated and rule indexes: keyed by a due day (db/due_day_indexes.hpp).
    "DROP INDEX IF EXISTS qv_perf_invoices_standing",
    "DROP INDEX IF EXISTS qv_perf_invoices_total",
    kInvoicesTotal,
    kInvoicesNumberKey,
    kInvoicesNumberUnkeyed,
    // The invoices made from a sales order (the order list's figures of
    // what is invoiced, an order's invoice list): few of the invoices name
    // one.
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_sales_order ON invoices(sales_order_id) "
    "WHERE sales_order_id IS NOT NULL",
    // The sales-order list's page by date (its default order) and by total,
    // and the vendor list's page of the active or the inactive ones in name
    // order, each walked in its order instead of sorting every row.
    "CREATE INDEX IF NOT EXISTS qv_perf_sales_orders_date ON sales_orders(order_date)",
    "CREATE INDEX IF NOT EXISTS qv_perf_sales_orders_total ON sales_orders(total)",
    // The sales-order list's page by number: the orders whose number is keyed
    // in its natural order (repositories/rows/natural_number_key.hpp; the
    // key's text is natural_number_key_sql("order_number") and the condition
    // natural_number_keyed_sql("order_number"), written out here as the
    // index must hold them, character for character), walked in that order;
    // the few orders whose number is of another shape (a cancelled order's
    // retired number) are found in the second, tiny index and merged in
    // (repositories/rows/number_order_merge.hpp). Plain SQL, so that any
    // SQLite connection reads, checks and copies the file.
    "CREATE INDEX IF NOT EXISTS qv_perf_sales_orders_number_key ON sales_orders((lower(rtrim(order_number, "
    "'0123456789')) || CASE WHEN substr(order_number, length(rtrim(order_number, '0123456789')) + 1) = '' THEN '' "
    "ELSE '0' || char(48 + length(ltrim(substr(order_number, length(rtrim(order_number, '0123456789')) + 1), "
    "'0'))) || ltrim(substr(order_number, length(rtrim(order_number, '0123456789')) + 1), '0') || char(48 + "
    "length(substr(order_number, length(rtrim(order_number, '0123456789')) + 1))) END)) "
    "WHERE (rtrim(order_number, '0123456789') NOT GLOB '*[0-9]*')",
    "CREATE INDEX IF NOT EXISTS qv_perf_sales_orders_number_odd ON sales_orders(id) "
    "WHERE NOT (rtrim(order_number, '0123456789') NOT GLOB '*[0-9]*')",
    "CREATE INDEX IF NOT EXISTS qv_perf_vendors_active_named ON vendors(is_active, company_name)",
    // The notifications' first overdue invoices in the list's order (newest
    // date, then id): only the invoices with something owed are in it (an
    // invoice is overdue only while something is owed), by the days between
    // their date and their due date (a book's few terms), then date and id.
    // For each such lag the invoices due before today are those dated before
    // today less the lag, so the page walks back from there in each lag's
    // range, the ones due later never read, and merges the lags' heads,
    // instead of sorting every overdue invoice. Its key and condition name no
    // status, so an overdue mark never writes it. The overdue filter states
    // the very condition. (Earlier builds kept the date and id first, under
    // other names, with or without the due day and the late fee; they are
    // dropped at open.)
    "DROP INDEX IF EXISTS qv_perf_invoices_owing_date",
    "DROP INDEX IF EXISTS qv_perf_invoices_owing_dated",
    kInvoicesOwingLag,
    // Likewise the first overdue bills, and how many there are while the
    // kept groups of open bills are paused: only the bills with something
    // owed and neither paid nor void, by date then id, with the columns the
    // overdue filter reads.
    kBillsOwingDate,
    // The open bills owing exactly half a cent, which the overdue filter
    // counts and the dashboard's kept groups do not count as owing (the
    // notifications' count adds them from here): none the program writes.
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_half_cent ON bills(due_date) WHERE balance_due = 0.005",
    // Printing paychecks asks of every number it gives whether another
    // paycheck on the account holds it or a reissue retired it; without these
    // each number reads every paycheck of the company's history.
    "CREATE INDEX IF NOT EXISTS qv_perf_payroll_items_check_number ON payroll_items(check_bank_account_id, "
    "check_number)",
    "CREATE INDEX IF NOT EXISTS qv_perf_paycheck_reissues_old_number ON paycheck_reissues(bank_account_id, "
    "old_check_number)",
    // The cash-basis figures read a period's entries (date, source, what a
    // reversal reverses) and their lines (account, location, amounts) from
    // these alone. The id second keeps each in the order of the plain date
    // and entry indexes, so the sums add up in the same order.
    kEntriesDateSource,
    "CREATE INDEX IF NOT EXISTS qv_perf_journal_lines_entry_amounts ON journal_entry_lines(journal_entry_id, id, "
    "account_id, location_id, debit_amount, credit_amount)",
    // The general ledger reads a range's lines in report order (each
    // entry's lines by line order, then id) from this alone: a page walks
    // the account and the amounts to find where each account's lines on the
    // page start and the running balance there, and a whole report reads
    // every line of the range with its class, without a line row or a sort.
    // Every line meets its condition; only the general ledger's reads state
    // it, so no other statement is planned through it (their rows, and so the
    // order in which their sums add up, stay those of the indexes above).
    // (An earlier build kept it without the class under another name; this
    // one serves its reads, and it is dropped at open.)
    "DROP INDEX IF EXISTS qv_perf_journal_lines_entry_order",
    "CREATE INDEX IF NOT EXISTS qv_perf_journal_lines_entry_order_class ON journal_entry_lines(journal_entry_id, "
    "line_order, id, account_id, debit_amount, credit_amount, class_id) WHERE line_order IS NULL OR line_order IS NOT "
    "NULL",
    // And a page of a long range finds the lines of its few accounts from
    // this alone (each account's lines by entry, then line order and id, with
    // the amounts and the class), instead of walking every line of the range. Its
    // condition, true of every line, is stated only by that read, so no other
    // statement is planned through it.
    kLinesAccountOrder,
    // The posted entries of a range by date, then id (the order of the plain
    // date index), from which that walk and a page's lines by date find them
    // without an entry row each, and with the columns every line of an entry
    // shows (number, description, source, the entry it reverses), from which
    // a whole report reads the range's entries without their rows. The
    // second condition (true of every entry) is stated only by those reads,
    // so no other statement is planned through it. (An earlier build kept it
    // without those columns under another name; this one serves its reads,
    // and it is dropped at open.)
    "DROP INDEX IF EXISTS qv_perf_journal_entries_posted_date",
    kEntriesPostedHeads,
    // And a period's bill payments in date order from this (its invoice
    // payments from qv_perf_payments_date), instead of a read of every
    // payment and a sort.
    "CREATE INDEX IF NOT EXISTS qv_perf_bill_payments_date ON bill_payments(payment_date, id, bill_id, amount)",
    // The kept bill payment totals' triggers on journal lines find the bill
    // of a line's entry here (db/bill_payment_totals.hpp).
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_journal_entry ON bills(journal_entry_id) WHERE journal_entry_id IS NOT "
    "NULL",
    // The cash-basis figures' other reads, each from one index without a
    // table row: a period's refund entries (by source, then date); the
    // invoices a receipt is spread over (by id) and those dated in a period
    // with what they were paid; the bills dated in a period with what they
    // were paid, and the sum of each bill's payments; a period's vendor
    // credit applications. Each index keeps the order of the one it stands in
    // for (date then id, or parent then id), so every sum adds up in the same
    // order.
    kEntriesSourceDate,
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_receipt_amounts ON invoices(id, subtotal, discount_amount, "
    "freight_amount, late_fee_amount, total)",
    "DROP INDEX IF EXISTS qv_perf_invoices_date_settled",
    kInvoicesStandingSettled,
    kBillsDateSettled,
    // The payables aging tests every posted bill in id order, beside each
    // bill's payments in the same order, from here alone (as the receivables
    // aging does its invoices from qv_perf_invoices_aging_standing). (An earlier
    // build kept these columns without the rate under another name.)
    "DROP INDEX IF EXISTS qv_perf_bills_aging",
    kBillsAging,
    // Each bill's payments with their dates and discounts, in the order of
    // the payment rows: the payables aging sums them to its date, and tests
    // every posted bill for what all its payments leave open, from here
    // alone. (An earlier build kept (bill_id, id, amount) under another name;
    // this one serves its reads in the same order, and it is dropped at open.)
    "DROP INDEX IF EXISTS qv_perf_bill_payments_bill_amounts",
    "CREATE INDEX IF NOT EXISTS qv_perf_bill_payments_bill_settled ON bill_payments(bill_id, id, payment_date, amount, "
    "discount_amount)",
    "CREATE INDEX IF NOT EXISTS qv_perf_vendor_credit_applications_date ON vendor_credit_applications(applied_date, "
    "id, credit_id, bill_id, amount)",
    // The adjusted trial balance sums the lines of a year's posted adjusting
    // entries and counts them: a few entries, found here by date (then id,
    // the order of the plain date index) instead of by reading every entry of
    // the year. Only those entries are in it.
    "CREATE INDEX IF NOT EXISTS qv_perf_journal_entries_adjusting ON journal_entries(entry_date, id) "
    "WHERE is_posted = 1 AND is_adjusting = 1",
    // The documents in another currency alone: the cash-basis figures bring
    // their payments to the home dollars that moved
    // (repositories/reports/cash_exchange_rows.cpp) from these, however many
    // home documents there are.
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_foreign ON invoices(id, exchange_rate) "
    "WHERE exchange_rate > 0 AND exchange_rate <> 1",
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_foreign ON bills(id, exchange_rate) "
    "WHERE exchange_rate > 0 AND exchange_rate <> 1",
    // Likewise by vendor: the vendor list and a vendor's bill figures read
    // each vendor's home bills from its kept sums (db/vendor_balance_totals.hpp)
    // and its bills in another currency from here.
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_vendor_foreign ON bills(vendor_id, id) "
    "WHERE exchange_rate > 0 AND exchange_rate <> 1",
    // Each vendor's credits, with what its balance reads of them (the
    // vendor list takes each vendor's open credits off its balance).
    "CREATE INDEX IF NOT EXISTS qv_perf_vendor_credits_vendor ON vendor_credits(vendor_id, status, amount, "
    "applied_amount, refunded_amount)",
    "DROP INDEX IF EXISTS qv_perf_invoices_open_home",
    kInvoicesStandingHome,
    kBillsOpenHome,
    kInvoicesCreated,
    kBillsCreated,
    // The drafts alone (db/posted_lines.hpp): the figures that leave their
    // lines out read the few drafts here instead of every entry.
    "CREATE INDEX IF NOT EXISTS qv_perf_journal_entries_drafts ON journal_entries(id) WHERE is_posted IS NOT 1",
};

// By table: the rows an import writes go into these one by one, all over
// their keys, while a build reads the table once in key order.
constexpr HoldableIndex kHoldable[] = {
    {"invoices", "qv_perf_invoices_aging_standing", kInvoicesAging},
    {"invoices", "qv_perf_invoices_standing_settled", kInvoicesStandingSettled},
    {"invoices", "qv_perf_invoices_standing_home", kInvoicesStandingHome},
    {"invoices", "qv_perf_invoices_standing_as_of", kInvoicesStandingAsOf},
    {"bills", "qv_perf_bills_vendor_open_rated", kBillsVendorOpen},
    {"bills", "qv_perf_bills_vendor_dated", kBillsVendorDated},
    {"bills", "qv_perf_bills_date_settled", kBillsDateSettled},
    {"bills", "qv_perf_bills_aging_rated", kBillsAging},
    {"journal_entries", "qv_perf_journal_entries_date_source", kEntriesDateSource},
    {"journal_entries", "qv_perf_journal_entries_source_date", kEntriesSourceDate},
    {"invoices", "qv_perf_invoices_total_standing", kInvoicesTotal},
    {"invoices", "qv_perf_invoices_number_key", kInvoicesNumberKey},
    {"invoices", "qv_perf_invoices_owing_lag", kInvoicesOwingLag},
    {"bills", "qv_perf_bills_status_listed", kBillsStatusListed},
    {"bills", "qv_perf_bills_owing_date", kBillsOwingDate},
    {"journal_entries", "qv_perf_journal_entries_posted_heads", kEntriesPostedHeads},
    // Counted by the entries its lines belong to (a run writes both alike).
    {"journal_entries", "qv_perf_journal_lines_account_order", kLinesAccountOrder},
    {"bills", "qv_perf_bills_open_home", kBillsOpenHome},
    {"invoices", "qv_perf_invoices_created", kInvoicesCreated},
    {"bills", "qv_perf_bills_created", kBillsCreated},
    // A file of new products or customers (a column-mapped import): its
    // names fall all over these, and its own checks read none of them (they
    // read the keys once before it writes).
    {"products", "qv_perf_products_name_key", kProductsNameKey},
    {"products", "qv_perf_products_sku_given", kProductsSkuGiven},
    {"customers", "qv_perf_customers_company_named", kCustomersCompanyNamed},
    {"customers", "qv_perf_customers_person_named", kCustomersPersonNamed},
    {"customers", "qv_perf_customers_person_full_name", kCustomersPersonFullName},
    {"customers", "qv_perf_customers_list_order", kCustomersListOrder},
    {"customers", "qv_perf_customers_listed_name", kCustomersListedName},
    {"customers", "qv_perf_customers_active_listed", kCustomersActiveListed},
};

// The keys these take from a run's documents fall all over them (a customer,
// a balance, a date), as the speed indexes' do.
constexpr HoldableIndex kHoldableList[] = {
    {"invoices", "idx_invoices_customer", "CREATE INDEX IF NOT EXISTS idx_invoices_customer ON invoices(customer_id)"},
    {"invoices", "idx_invoices_due_date", "CREATE INDEX IF NOT EXISTS idx_invoices_due_date ON invoices(due_date)"},
    {"journal_entries", "idx_journal_entries_customer",
     "CREATE INDEX IF NOT EXISTS idx_journal_entries_customer ON journal_entries(customer_id)"},
    {"journal_entries", "idx_journal_entries_date",
     "CREATE INDEX IF NOT EXISTS idx_journal_entries_date ON journal_entries(entry_date)"},
};

// A file of new products: their SKUs fall all over this; of new customers,
// their names and e-mails over these (their activity flag is one key). The
// unique indexes stay (the insert checks them).
constexpr HoldableIndex kHoldableRecordLists[] = {
    {"products", "idx_products_sku", "CREATE INDEX IF NOT EXISTS idx_products_sku ON products(sku)"},
    {"customers", "idx_customers_email", "CREATE INDEX IF NOT EXISTS idx_customers_email ON customers(email)"},
    {"customers", "idx_customers_company",
     "CREATE INDEX IF NOT EXISTS idx_customers_company ON customers(company_name)"},
    {"customers", "idx_customers_active", "CREATE INDEX IF NOT EXISTS idx_customers_active ON customers(is_active)"},
};

// A run that writes entries of every kind besides its invoices and bills (an
// IIF run): the entries' date index and the lines' account index take its
// rows all over their keys, as do the documents' due-date indexes (the
// invoices' standing/balance index is one of those keyed by a due day,
// dropped with the run's invoices: db/due_day_indexes.hpp). The party
// indexes stay, as does every index its save path reads (the unique ones,
// the lines' entry index, the bill numbers). The line index counts by the
// entries its lines belong to.
constexpr HoldableIndex kHoldableEntryLists[] = {
    {"journal_entries", "idx_journal_entries_date",
     "CREATE INDEX IF NOT EXISTS idx_journal_entries_date ON journal_entries(entry_date)"},
    {"journal_entries", "idx_journal_lines_account",
     "CREATE INDEX IF NOT EXISTS idx_journal_lines_account ON journal_entry_lines(account_id)"},
    {"invoices", "idx_invoices_due_date", "CREATE INDEX IF NOT EXISTS idx_invoices_due_date ON invoices(due_date)"},
    {"bills", "idx_bills_due_date", "CREATE INDEX IF NOT EXISTS idx_bills_due_date ON bills(due_date)"},
};

}  // namespace

std::span<const HoldableIndex> holdable_speed_indexes() { return kHoldable; }
std::span<const HoldableIndex> holdable_list_indexes() { return kHoldableList; }
std::span<const HoldableIndex> holdable_entry_list_indexes() { return kHoldableEntryLists; }
std::span<const HoldableIndex> holdable_record_list_indexes() { return kHoldableRecordLists; }

void create_speed_indexes(Connection& conn) {
    for (const char* sql : kSpeedIndexes) {
        if (auto r = conn.exec_batch(sql); !r)
            std::fprintf(stderr, "Speed index not created (%s): %s\n", sql, r.error().message.c_str());
    }
    create_missing_due_day_indexes(conn, dates::local_today());
    // A list index an import held and never built again (the program stopped first).
    for (const auto list : {std::span<const HoldableIndex>(kHoldableList),
                            std::span<const HoldableIndex>(kHoldableEntryLists),
                            std::span<const HoldableIndex>(kHoldableRecordLists)})
        for (const HoldableIndex& h : list) {
            if (auto r = conn.exec_batch(h.create_sql); !r)
                std::fprintf(stderr, "Index not created (%s): %s\n", h.create_sql, r.error().message.c_str());
        }
    // Line counts that disagree mean a writer went round the triggers.
    const bool bypassed = create_ledger_totals(conn);
    create_cash_totals(conn, bypassed);
    create_receipt_totals(conn, bypassed);
    create_bill_paid_totals(conn, bypassed);
    create_open_due_totals(conn, bypassed);
    create_vendor_balance_totals(conn, bypassed);
    create_open_credit_totals(conn, bypassed);
    create_order_left_figures(conn, bypassed);
    create_overdue_pending(conn);
    create_noncash_entries(conn, bypassed);
    create_register_keys(conn);
}

}  // namespace qv::db
