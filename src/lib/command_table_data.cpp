// The 707 commands the front end can call by name: name, kind and group.
// Data only; the lookup lives in command_table.cpp, the bodies in the
// registry. Each group's bodies come from one area (noted beside the group).
#include "lib/command_table.hpp"

#include <array>

namespace qv::lib {

namespace {

// Marks a row whose body holds the main thread until it is done. 147 rows carry it, the value of
// `kSyncCommandCount`, so changing a row's kind means changing that constant too.
constexpr CommandKind S = CommandKind::Sync;
// Marks a row answered after the dispatch has returned. The table sets no order between such
// calls, so a caller that needs one result before the next call has to wait for it. 707 - 147
// leaves 560 rows.
constexpr CommandKind A = CommandKind::Async;

// The group constants view string literals, which live as long as the program, so a copied row
// never dangles. Each constant is the one spelling of its group: editing it changes the group of
// all its rows at once.
constexpr std::string_view kCustomers = "Customers";
// Joins the two merge rows with two tax-rate rows. Nothing in the table makes `merge_customers`,
// on the main thread, wait for a customer command still running on a worker.
constexpr std::string_view kCustomerMerge = "Customer merge and freight tax rate";
// `adjust_stock` and `get_stock_history` belong here without `product` in their names, so search
// for the constant and not for a name to find the whole group.
constexpr std::string_view kProducts = "Products and stock";
// `get_service`, `get_service_by_code` and `get_services` sort in that order: the bare prefix
// comes first, then `_` (95) before `s` (115).
constexpr std::string_view kServices = "Services";
// `convert_to_invoice` belongs here although its name mentions only the invoice. The generate,
// save and preview PDF rows recur for invoices, sales orders and purchase orders, but both order
// groups run them synchronously.
constexpr std::string_view kEstimates = "Estimates";
// Payments are spread over several groups: `record_payment` is here, `delete_payment` under
// `kPaymentDeletion` and `receive_customer_payment` under `kReceivedPayments`.
constexpr std::string_view kInvoices = "Invoices";
// One text covers six subjects, so only the command name tells them apart: `delete_account`,
// `delete_recurring_journal_entry` and `delete_fixed_asset` all carry this group.
constexpr std::string_view kLedger = "Accounts, journal entries, closed periods, opening balances, recurring journal entries and fixed assets";
// Both formats have a preview row and a run row. The profiles here are separate from the templates
// of the column-mapped import, so `get_import_profiles` and `get_import_templates` are rows of
// different groups.
constexpr std::string_view kGroupedImport = "Grouped and IIF import, import profiles";
// `read_qwc_file` spells it `qwc`, the other six rows `qbwc`. Names are compared byte for byte, so
// mixing up the two spellings finds no row.
constexpr std::string_view kWebConnector = "Web Connector connections";
// The PDF rows are synchronous too, so `generate_sales_order_pdf` holds the main thread until it
// is done, whereas `generate_invoice_pdf` occupies a worker.
constexpr std::string_view kSalesOrders = "Sales orders";
// Synchronous, unlike the rows of `kCustomers`. A contact command does not wait for a pending
// `create_customer`, so a caller that needs the new customer has to await that answer first.
constexpr std::string_view kCustomerContacts = "Customer contacts";
// `delete_received_payment` and `delete_vendor_payment` are other rows in other groups and
// asynchronous, so exchanging one of them for a row of this group also changes the thread the body
// runs on.
constexpr std::string_view kPaymentDeletion = "Payment and bill-payment deletion";
// Starting, pausing, resuming and stopping a timer are separate asynchronous calls. Sent without
// waiting for the answers, they can reach different workers and finish out of order.
constexpr std::string_view kTimeTracking = "Projects, time entries and timers";
// The largest group, with 87 rows, yet `get_payroll_summary` is under `kReports`. `get_form_940`,
// `get_form_941` and `get_form_94x` sort in that order, because digits (48 to 57) come before `x`
// (120).
constexpr std::string_view kPayroll = "Payroll";
// `get_payroll_item_local_taxes` and the employer tax ID rows are here and not in `kPayroll`. The
// group plays no part in registration: the name alone picks the slot.
constexpr std::string_view kLocalTaxes = "Local taxes";
// `get_trial_balance_report` is here, but `get_trial_balance` is in `kLedger`. The group is no
// sign of a read-only command either, as `set_account_tax_line` and `save_1099_settings` show.
constexpr std::string_view kReports = "Reports";
// `get_custom_transaction_report` looks like a member but is in `kReports`. Names start with the
// verb, so the sorted index scatters these rows and the group is what ties them together.
constexpr std::string_view kReportBuilder = "Report builder";
// `apply_customer_credit` and `apply_customer_credits` are two rows one letter apart. A slip
// between them is still a known name, which registration notices only when the same name is added
// twice.
constexpr std::string_view kCredits = "Customer and vendor credits, write-offs and prepayments";
// `write_file_bytes` has this group although its name speaks of files in general. Take the group
// from the row and do not infer it from the name.
constexpr std::string_view kFormTemplates = "Tax form templates";
// The invoice labels are settings here and not rows of `kInvoices`. The giving labels have their
// own get, update and reset rows in `kGiving`, so the two sets need distinct names.
constexpr std::string_view kSettings = "Company settings, labels, tax rates and application settings";
// Second in size, with 47 rows. Only some reconciliation names contain `bank`:
// `get_bank_reconciliations` and `get_reconciliation_report` exist, while
// `get_bank_reconciliation_report` finds no row.
constexpr std::string_view kBanking = "Banking";
// Both rows are asynchronous, so a large file occupies a worker and leaves the main thread free.
// Writing has no row here: `write_text_file`, for one, is in `kExports`.
constexpr std::string_view kFiles = "Opening and reading files";
// `get_state_tax_table` is a prefix of `get_state_tax_tables` and sorts ahead of it. The equality
// test after the search keeps a mere fragment such as `get_state_tax` from matching either.
constexpr std::string_view kStateTaxTables = "State withholding tables and brackets";
// An employer rate can be deleted by `delete_employer_suta_rate`, but no row deletes a state
// table. A call under such a name finds no row at all.
constexpr std::string_view kStateSuta = "State unemployment rates";
// Parsing spreadsheet or PDF bytes here holds the main thread, whereas `parse_bank_file` and
// `parse_import_file` run on a worker. Making a row asynchronous requires a body that can run off
// the main thread.
constexpr std::string_view kStateTaxFiles = "State tax-table files";
// Holds just `get_vendors` and `get_vendor`; the rows that change a vendor use `kVendors`. A new
// vendor row has to pick one of the two groups.
constexpr std::string_view kVendorList = "Vendor list";
// The three changing rows are synchronous, so `create_vendor` has finished when its dispatch
// returns and a `search_vendors` sent afterwards runs after it.
constexpr std::string_view kVendors = "Vendors";
// Ten of the twelve rows are synchronous. When `get_bills` and `count_bills` are called together,
// the count comes from a worker, and a bill saved in between can make the two disagree.
constexpr std::string_view kBills = "Bills";
// The verbs differ from those for recurring bills: `get_recurring_invoices` stands beside
// `list_recurring_bills`, and `process_recurring_invoices` beside `generate_due_recurring_bills`.
// A name cannot be derived from the other group.
constexpr std::string_view kRecurringInvoices = "Recurring invoices";
// No row reads a single recurring bill, unlike `get_recurring_invoice`. The due and next rows
// follow the pattern of `generate_due_recurring_journal_entries` and
// `generate_next_recurring_journal_entry` in `kLedger`.
constexpr std::string_view kRecurringBills = "Recurring bills";
// Separate from the captured receipts of `kReceipts`: `get_sales_receipt` and `get_receipt` are
// different rows. `next_sales_receipt_number` lacks the `get_` that `get_next_bill_number` has.
constexpr std::string_view kSalesReceipts = "Sales receipts";
// Direct deposit is not part of this group: `create_direct_deposit_file` and its relatives are in
// `kPayroll`. The slip has save and preview rows but no generate row.
constexpr std::string_view kDeposits = "Deposits";
// `record_returned_check` and `undo_returned_check` belong here, while `void_check` is in
// `kBanking` and `void_paycheck` in `kPayroll`. A new check command has to choose among the three.
constexpr std::string_view kReceivedPayments = "Received payments";
// `pay_bills` and `get_bills_to_pay` carry this group and not `kBills`, and they are asynchronous,
// unlike `record_bill_payment`. `get_bills` sorts directly ahead of `get_bills_to_pay`, which
// shares its nine bytes.
constexpr std::string_view kVendorPayments = "Vendor payments";
// `email_customer_statement` and `email_customer_statements` are two rows. The save PDF name has
// the plural and the preview name the singular, so copy a name from its row and do not form it by
// rule.
constexpr std::string_view kStatements = "Customer statements";
// The single statement and the batch each have a preview and a save PDF row. The gift receipt has
// a preview but no save row, so `save_gift_receipt_pdf` finds nothing.
constexpr std::string_view kGiving = "Giving statements and gift receipts";
// `create_database_backup` and `restore_database_backup` are here, while `create_verified_backup`
// and the schedule rows use `kBackups`. Work on backups therefore has two groups to look at.
constexpr std::string_view kExports = "Exports and database copies";
// `get_dashboard_chart_data` is in `kReports` and `set_report_dashboard` in `kReportBuilder`.
// `get_cash_flow_projection` is here, while the shorter `get_cash_flow` is a report.
constexpr std::string_view kDashboard = "Dashboard";
// Several uploads and downloads can run at the same time on the worker pool. Their answers may
// come back in another order than the calls went out, so a caller must not rely on sequence.
constexpr std::string_view kAttachments = "Attachments";
// The encryption password and the app password have separate commands. Mixing up
// `change_encryption_password` and `change_app_password` still gives a successful lookup, but of
// the wrong row.
constexpr std::string_view kEncryption = "Encryption of stored secrets";
// Commands that mail one kind of document stay with that document's group: `email_pay_stub` is in
// `kPayroll`, `email_customer_statement` in `kStatements` and `email_gift_receipt` in `kGiving`.
constexpr std::string_view kEmail = "E-mail";
// `reconcile_invoice_payment` belongs here, though its name suggests invoices or banking.
// `create_payment_link` and `create_stripe_payment_link` are separate rows, so the caller chooses
// between them by name.
constexpr std::string_view kPaymentLinks = "Payment settings and payment links";
// Reminders and late fees each have a listing row, a row for one invoice and a row for the pending
// ones. `waive_invoice_late_fees` has no counterpart among the reminders, hence 3 + 4 = 7.
constexpr std::string_view kReminders = "Payment reminders and late fees";
// `delete_receipt` and `discard_receipt` are two commands, and so are `upload_receipt` and
// `upload_receipt_from_path`. `check_ocr_available` is grouped here although its name mentions no
// receipt.
constexpr std::string_view kReceipts = "Captured receipts";
// The body of `temp_print_path` has run when the dispatch returns. The other bodies start on a
// worker, so whatever in them must happen on the main thread has to be handed over to it.
constexpr std::string_view kDialogs = "File dialogs and printing";
// The caller chooses between `get_exchange_rate` and `get_exchange_rate_for_date` by name alone.
// The arguments play no part in the lookup, so sending a date does not lead to the dated row.
constexpr std::string_view kCurrencies = "Currencies and exchange rates";
// Classes and locations have the same five rows each, which makes ten. The plurals differ,
// `get_classes` but `get_locations`, so a name for one half is not a simple word swap.
constexpr std::string_view kTracking = "Classes and locations";
// Five vehicle rows, six rate rows, eight entry rows and four summaries make the 23.
// `get_current_mileage_rate` sorts well apart from `get_mileage_rate`, since `c` (99) comes before
// `m` (109).
constexpr std::string_view kMileage = "Vehicles and mileage";
// `convert_purchase_order_to_bill` and `bill_purchase_order` have a slot each. Registering one
// function for both under the same non-null identity is recorded as a problem, and
// `command_registry()` then aborts.
constexpr std::string_view kPurchaseOrders = "Purchase orders";
// A shortened name can be a valid command: `delete_budget_item` without `_item` is
// `delete_budget`, another row with another body. The lookup cannot tell such a slip from an
// intended call.
constexpr std::string_view kBudgets = "Budgets";
// `get_sales_tax_report` is synchronous although the rows of `kReports` are not, so a long report
// holds the main thread. Marking a filing filed and marking it paid are separate rows.
constexpr std::string_view kSalesTax = "Tax jurisdictions and sales tax";
// Half the names start with a verb and half with `simplefin_`. The latter lie together in the
// sorted index, where `simplefin_sync` comes directly before `simplefin_sync_account`.
constexpr std::string_view kBankFeed = "Bank feed";
// `apply_nonprofit_chart` is in this group although the group text does not mention charts.
// `run_scheduled_backup_if_due` sorts before `run_scheduled_backup_now`, as `i` (105) precedes `n`
// (110).
constexpr std::string_view kBackups = "Backups, database health and the backup schedule";
// Pruning runs on a worker like the two reading rows, so a `get_audit_log` sent straight after
// `prune_audit_log` may run before it ends. `list_access_log` is a different log, under
// `kHosting`.
constexpr std::string_view kAuditLog = "Audit log";
// `lock_app` and `unlock_app` are asynchronous, so the dispatch may return before the body has
// run. A caller that depends on the new state has to wait for the answer.
constexpr std::string_view kAppPassword = "App password";
// `execute_import` is the row for this import; the grouped and IIF ones start with `run_`.
// Templates have a reading row but no saving one, unlike `save_import_profile`.
constexpr std::string_view kColumnImport = "Column-mapped import";
// `switch_company` runs on a worker, perhaps while commands of other groups are under way. The
// table expresses no exclusion between rows, so whatever guards them has to lie outside it.
constexpr std::string_view kCompanies = "Companies";
// `suggest_accountant_passphrase` alone is synchronous. The copy and the changes both have export
// and peek rows, but the one is taken in by `open_accountant_copy` and the other by
// `import_accountant_changes`.
constexpr std::string_view kAccountantCopy = "Accountant's copy and accountant's changes";
// Every row holds the main thread while its body runs, so a body that kept serving inside
// `start_hosting` would never let the dispatch return.
constexpr std::string_view kHosting = "Hosting the company on the local network";
// `client_pair`, `client_sign_in` and `remote_invoke` run on a worker. `client_status` is
// synchronous, so it can answer while a sign-in is still running and show the state from before
// it.
constexpr std::string_view kClient = "Working as a client of a host";
// Even a group of one row has its constant, so no row spells its group as a literal. The row is
// the last one, at index 707 - 1 = 706.
constexpr std::string_view kUpdateCheck = "Update check";

// A row's position is its index: the customers take 0 to 6 and `preview_customer_merge` is 7. The
// size is fixed by `kCommandCount`, so one row too many fails to compile, while one too few
// compiles and leaves a last row with an empty name and kind Sync; change the constant together
// with the list. Names must be unique, because the lookup returns a single row and a second one of
// the same name would be unreachable.
constexpr std::array<CommandSpec, kCommandCount> kCommands{{
    // Customers (sales): 7, all asynchronous
    {"get_customers", A, kCustomers},
    {"get_customer", A, kCustomers},
    {"search_customers", A, kCustomers},
    {"create_customer", A, kCustomers},
    {"update_customer", A, kCustomers},
    {"set_customer_payment_terms", A, kCustomers},
    {"delete_customer", A, kCustomers},

    // Customer merge and freight tax rate (handlers beside the dispatch): 4, all synchronous
    {"preview_customer_merge", S, kCustomerMerge},
    {"merge_customers", S, kCustomerMerge},
    {"freight_tax_rate", S, kCustomerMerge},
    {"sales_line_tax_rate", S, kCustomerMerge},

    // Products and stock (sales): 9, all asynchronous
    {"get_products", A, kProducts},
    {"get_product", A, kProducts},
    {"create_product", A, kProducts},
    {"update_product", A, kProducts},
    {"delete_product", A, kProducts},
    {"adjust_stock", A, kProducts},
    {"get_inventory_valuation", A, kProducts},
    {"post_inventory_valuation", A, kProducts},
    {"get_stock_history", A, kProducts},

    // Services (sales): 6, all asynchronous
    {"get_services", A, kServices},
    {"get_service", A, kServices},
    {"get_service_by_code", A, kServices},
    {"create_service", A, kServices},
    {"update_service", A, kServices},
    {"delete_service", A, kServices},

    // Estimates (sales): 9, all asynchronous
    {"get_estimates", A, kEstimates},
    {"get_estimate", A, kEstimates},
    {"create_estimate", A, kEstimates},
    {"update_estimate", A, kEstimates},
    {"delete_estimate", A, kEstimates},
    {"convert_to_invoice", A, kEstimates},
    {"generate_estimate_pdf", A, kEstimates},
    {"save_estimate_pdf", A, kEstimates},
    {"preview_estimate_pdf", A, kEstimates},

    // Invoices (sales): 13, all asynchronous
    {"get_invoices", A, kInvoices},
    {"count_invoices", A, kInvoices},
    {"get_invoice", A, kInvoices},
    {"create_invoice", A, kInvoices},
    {"update_invoice", A, kInvoices},
    {"delete_invoice", A, kInvoices},
    {"void_invoice", A, kInvoices},
    {"record_payment", A, kInvoices},
    {"get_invoice_payments", A, kInvoices},
    {"get_customer_payments", A, kInvoices},
    {"generate_invoice_pdf", A, kInvoices},
    {"save_invoice_pdf", A, kInvoices},
    {"preview_invoice_pdf", A, kInvoices},

    // Accounts, journal entries, closed periods, opening balances, recurring journal entries and fixed assets (ledger): 34, all asynchronous
    {"get_accounts", A, kLedger},
    {"get_account", A, kLedger},
    {"create_account", A, kLedger},
    {"update_account", A, kLedger},
    {"delete_account", A, kLedger},
    {"get_accounts_including_inactive", A, kLedger},
    {"get_account_types", A, kLedger},
    {"get_journal_entry", A, kLedger},
    {"get_journal_entries", A, kLedger},
    {"create_journal_entry", A, kLedger},
    {"update_journal_entry", A, kLedger},
    {"reverse_journal_entry", A, kLedger},
    {"get_period_closed_through", A, kLedger},
    {"close_period_through", A, kLedger},
    {"reopen_period", A, kLedger},
    {"get_trial_balance", A, kLedger},
    {"get_opening_balances", A, kLedger},
    {"set_opening_balance", A, kLedger},
    {"add_opening_invoice", A, kLedger},
    {"add_opening_bill", A, kLedger},
    {"close_opening_balance_equity", A, kLedger},
    {"list_recurring_journal_entries", A, kLedger},
    {"save_recurring_journal_entry", A, kLedger},
    {"delete_recurring_journal_entry", A, kLedger},
    {"generate_due_recurring_journal_entries", A, kLedger},
    {"generate_next_recurring_journal_entry", A, kLedger},
    {"list_fixed_assets", A, kLedger},
    {"save_fixed_asset", A, kLedger},
    {"get_depreciation_schedule", A, kLedger},
    {"delete_fixed_asset", A, kLedger},
    {"post_depreciation", A, kLedger},
    {"undo_last_depreciation", A, kLedger},
    {"dispose_fixed_asset", A, kLedger},
    {"undo_asset_disposal", A, kLedger},

    // Grouped and IIF import, import profiles (Web Connector and import): 8, all asynchronous
    {"preview_grouped_import", A, kGroupedImport},
    {"run_grouped_import", A, kGroupedImport},
    {"preview_iif_import", A, kGroupedImport},
    {"run_iif_import", A, kGroupedImport},
    {"get_import_profiles", A, kGroupedImport},
    {"save_import_profile", A, kGroupedImport},
    {"delete_import_profile", A, kGroupedImport},
    {"check_import_profile_columns", A, kGroupedImport},

    // Web Connector connections (Web Connector and import): 7, all asynchronous
    {"read_qwc_file", A, kWebConnector},
    {"list_qbwc_connections", A, kWebConnector},
    {"add_qbwc_connection", A, kWebConnector},
    {"update_qbwc_connection", A, kWebConnector},
    {"delete_qbwc_connection", A, kWebConnector},
    {"run_qbwc_connection", A, kWebConnector},
    {"run_due_qbwc_connections", A, kWebConnector},

    // Sales orders (handlers beside the dispatch): 14, all synchronous
    {"get_sales_orders", S, kSalesOrders},
    {"get_sales_order", S, kSalesOrders},
    {"create_sales_order", S, kSalesOrders},
    {"update_sales_order", S, kSalesOrders},
    {"cancel_sales_order", S, kSalesOrders},
    {"delete_sales_order", S, kSalesOrders},
    {"generate_sales_order_pdf", S, kSalesOrders},
    {"save_sales_order_pdf", S, kSalesOrders},
    {"preview_sales_order_pdf", S, kSalesOrders},
    {"create_invoice_from_sales_order", S, kSalesOrders},
    {"get_sales_order_invoices", S, kSalesOrders},
    {"get_sales_order_invoice_refs", S, kSalesOrders},
    {"draft_sales_order_from_estimate", S, kSalesOrders},
    {"close_sales_order_short", S, kSalesOrders},

    // Customer contacts (handlers beside the dispatch): 4, all synchronous
    {"get_customer_contacts", S, kCustomerContacts},
    {"create_customer_contact", S, kCustomerContacts},
    {"update_customer_contact", S, kCustomerContacts},
    {"delete_customer_contact", S, kCustomerContacts},

    // Payment and bill-payment deletion (handlers beside the dispatch): 2, all synchronous
    {"delete_payment", S, kPaymentDeletion},
    {"delete_bill_payment", S, kPaymentDeletion},

    // Projects, time entries and timers (time and mileage): 22, all asynchronous
    {"get_time_entries", A, kTimeTracking},
    {"get_time_entry_totals", A, kTimeTracking},
    {"get_time_entry", A, kTimeTracking},
    {"create_time_entry", A, kTimeTracking},
    {"update_time_entry", A, kTimeTracking},
    {"delete_time_entry", A, kTimeTracking},
    {"get_projects", A, kTimeTracking},
    {"get_project", A, kTimeTracking},
    {"create_project", A, kTimeTracking},
    {"update_project", A, kTimeTracking},
    {"delete_project", A, kTimeTracking},
    {"get_project_employees", A, kTimeTracking},
    {"get_employee_projects", A, kTimeTracking},
    {"assign_employee_to_project", A, kTimeTracking},
    {"unassign_employee_from_project", A, kTimeTracking},
    {"get_active_timers", A, kTimeTracking},
    {"start_timer", A, kTimeTracking},
    {"pause_timer", A, kTimeTracking},
    {"resume_timer", A, kTimeTracking},
    {"stop_timer", A, kTimeTracking},
    {"discard_timer", A, kTimeTracking},
    {"update_timer", A, kTimeTracking},

    // Payroll (payroll): 87, all asynchronous
    {"get_employees", A, kPayroll},
    {"get_employee", A, kPayroll},
    {"create_employee", A, kPayroll},
    {"update_employee", A, kPayroll},
    {"delete_employee", A, kPayroll},
    {"get_prior_payroll", A, kPayroll},
    {"check_prior_payroll", A, kPayroll},
    {"set_prior_payroll", A, kPayroll},
    {"delete_prior_payroll", A, kPayroll},
    {"get_garnishments", A, kPayroll},
    {"create_garnishment", A, kPayroll},
    {"update_garnishment", A, kPayroll},
    {"delete_garnishment", A, kPayroll},
    {"get_advance_balance", A, kPayroll},
    {"get_pay_runs", A, kPayroll},
    {"get_pay_run", A, kPayroll},
    {"create_pay_run", A, kPayroll},
    {"approve_pay_run", A, kPayroll},
    {"process_pay_run", A, kPayroll},
    {"delete_pay_run", A, kPayroll},
    {"update_payroll_item", A, kPayroll},
    {"remove_payroll_item", A, kPayroll},
    {"get_payroll_item_splits", A, kPayroll},
    {"save_payroll_item_splits", A, kPayroll},
    {"get_pay_run_columns", A, kPayroll},
    {"save_pay_run_columns", A, kPayroll},
    {"void_pay_run", A, kPayroll},
    {"void_paycheck", A, kPayroll},
    {"reissue_paycheck", A, kPayroll},
    {"get_tracked_hours", A, kPayroll},
    {"get_pto_ledger", A, kPayroll},
    {"adjust_pto_balance", A, kPayroll},
    {"get_direct_deposit_settings", A, kPayroll},
    {"save_direct_deposit_settings", A, kPayroll},
    {"get_direct_deposit_preview", A, kPayroll},
    {"create_direct_deposit_file", A, kPayroll},
    {"create_prenote_file", A, kPayroll},
    {"get_prenote_files", A, kPayroll},
    {"get_direct_deposit_employees", A, kPayroll},
    {"delete_direct_deposit_file", A, kPayroll},
    {"clear_employee_bank_details", A, kPayroll},
    {"get_voided_paychecks", A, kPayroll},
    {"get_tax_liability_summary", A, kPayroll},
    {"get_tax_payments", A, kPayroll},
    {"create_tax_payment", A, kPayroll},
    {"get_withholdings_owed", A, kPayroll},
    {"get_workers_comp_classes", A, kPayroll},
    {"save_workers_comp_class", A, kPayroll},
    {"delete_workers_comp_class", A, kPayroll},
    {"get_employee_workers_comp_class", A, kPayroll},
    {"set_employee_workers_comp_class", A, kPayroll},
    {"get_workers_comp_report", A, kPayroll},
    {"get_new_hire_report", A, kPayroll},
    {"mark_new_hire_reported", A, kPayroll},
    {"plan_final_pay", A, kPayroll},
    {"terminate_employee", A, kPayroll},
    {"rehire_employee", A, kPayroll},
    {"move_contractor_to_vendors", A, kPayroll},
    {"get_941_adjustments", A, kPayroll},
    {"set_941_adjustments", A, kPayroll},
    {"get_paycheck_reissues", A, kPayroll},
    {"get_state_certificate", A, kPayroll},
    {"delete_tax_payment", A, kPayroll},
    {"get_w2_report", A, kPayroll},
    {"get_prevailing_wage_report", A, kPayroll},
    {"generate_pay_stub_pdf", A, kPayroll},
    {"save_pay_stub_pdf", A, kPayroll},
    {"preview_paycheck_pdf", A, kPayroll},
    {"save_paycheck_pdf", A, kPayroll},
    {"email_pay_stub", A, kPayroll},
    {"get_next_check_number", A, kPayroll},
    {"print_paychecks", A, kPayroll},
    {"get_form_941", A, kPayroll},
    {"get_withholding_reclass_notice", A, kPayroll},
    {"resolve_withholding_reclass", A, kPayroll},
    {"acknowledge_withholding_reclass", A, kPayroll},
    {"save_form_941_pdf", A, kPayroll},
    {"get_form_940", A, kPayroll},
    {"get_form_94x", A, kPayroll},
    {"save_efw2_file", A, kPayroll},
    {"get_filings", A, kPayroll},
    {"mark_filing_submitted", A, kPayroll},
    {"get_efile_mandate_status", A, kPayroll},
    {"save_form_940_pdf", A, kPayroll},
    {"save_form_94x_pdf", A, kPayroll},
    {"save_w2_pdf", A, kPayroll},
    {"save_1099nec_pdf", A, kPayroll},

    // Local taxes (payroll taxes): 14, all asynchronous, with the employer's
    // IDs by state and locality
    {"get_local_tax_definitions", A, kLocalTaxes},
    {"get_local_tax_definition", A, kLocalTaxes},
    {"create_local_tax_definition", A, kLocalTaxes},
    {"update_local_tax_definition", A, kLocalTaxes},
    {"delete_local_tax_definition", A, kLocalTaxes},
    {"get_local_tax_brackets", A, kLocalTaxes},
    {"save_local_tax_brackets", A, kLocalTaxes},
    {"get_employee_local_taxes", A, kLocalTaxes},
    {"assign_local_tax_to_employee", A, kLocalTaxes},
    {"remove_local_tax_from_employee", A, kLocalTaxes},
    {"get_payroll_item_local_taxes", A, kLocalTaxes},
    {"get_local_tax_summary", A, kLocalTaxes},
    {"get_employer_tax_ids", A, kLocalTaxes},
    {"save_employer_tax_id", A, kLocalTaxes},

    // Reports (reports and settings): 29, all asynchronous
    {"get_profit_loss", A, kReports},
    {"get_profit_loss_by_location", A, kReports},
    {"get_balance_sheet", A, kReports},
    {"get_accounts_receivable_aging", A, kReports},
    {"get_comparative_profit_loss", A, kReports},
    {"get_comparative_balance_sheet", A, kReports},
    {"get_tax_form", A, kReports},
    {"get_tax_line_mappings", A, kReports},
    {"set_account_tax_line", A, kReports},
    {"accept_tax_line_suggestions", A, kReports},
    {"get_tax_summary", A, kReports},
    {"get_accounts_payable_aging", A, kReports},
    {"get_profit_margin_report", A, kReports},
    {"get_project_profitability", A, kReports},
    {"get_custom_transaction_report", A, kReports},
    {"get_payroll_summary", A, kReports},
    {"get_dashboard_chart_data", A, kReports},
    {"get_1099_report", A, kReports},
    {"get_1099_accounts", A, kReports},
    {"save_1099_settings", A, kReports},
    {"get_1099_eligible_vendors", A, kReports},
    {"get_trial_balance_report", A, kReports},
    {"get_adjusted_trial_balance", A, kReports},
    {"get_fiscal_year_balances", A, kReports},
    {"get_cash_flow", A, kReports},
    {"get_general_ledger", A, kReports},
    {"get_expense_by_vendor", A, kReports},
    {"get_vendor_expense_transactions", A, kReports},
    {"get_income_by_customer", A, kReports},

    // Report builder (reports and settings): 7, all asynchronous
    {"get_report_builder_schema", A, kReportBuilder},
    {"run_custom_report", A, kReportBuilder},
    {"save_custom_report", A, kReportBuilder},
    {"update_custom_report", A, kReportBuilder},
    {"list_custom_reports", A, kReportBuilder},
    {"delete_custom_report", A, kReportBuilder},
    {"set_report_dashboard", A, kReportBuilder},

    // Customer and vendor credits, write-offs and prepayments (sales): 18, all asynchronous
    {"issue_customer_credit", A, kCredits},
    {"get_customer_credit", A, kCredits},
    {"void_customer_credit", A, kCredits},
    {"save_credit_memo_pdf", A, kCredits},
    {"preview_credit_memo_pdf", A, kCredits},
    {"record_vendor_prepayment", A, kCredits},
    {"void_vendor_prepayment", A, kCredits},
    {"apply_customer_credit", A, kCredits},
    {"list_customer_credits", A, kCredits},
    {"write_off_invoice", A, kCredits},
    {"reverse_write_off", A, kCredits},
    {"get_invoice_credits", A, kCredits},
    {"apply_customer_credits", A, kCredits},
    {"refund_customer_credit", A, kCredits},
    {"issue_vendor_credit", A, kCredits},
    {"apply_vendor_credit", A, kCredits},
    {"refund_vendor_credit", A, kCredits},
    {"list_vendor_credits", A, kCredits},

    // Tax form templates (reports and settings): 3, all asynchronous
    {"read_form_template", A, kFormTemplates},
    {"form_templates_folder", A, kFormTemplates},
    {"write_file_bytes", A, kFormTemplates},

    // Company settings, labels, tax rates and application settings (reports and settings): 12, all asynchronous
    {"get_company_settings", A, kSettings},
    {"update_company_settings", A, kSettings},
    {"read_logo_preview", A, kSettings},
    {"get_invoice_labels", A, kSettings},
    {"update_invoice_labels", A, kSettings},
    {"reset_invoice_labels", A, kSettings},
    {"get_tax_rates", A, kSettings},
    {"create_tax_rate", A, kSettings},
    {"update_tax_rate", A, kSettings},
    {"get_unreported_tax_rates", A, kSettings},
    {"get_app_settings", A, kSettings},
    {"update_app_settings", A, kSettings},

    // Banking (banking): 47, all asynchronous
    {"get_bank_accounts", A, kBanking},
    {"get_bank_account", A, kBanking},
    {"create_bank_register_entry", A, kBanking},
    {"get_bank_register", A, kBanking},
    {"get_bank_register_totals", A, kBanking},
    {"get_bank_register_entry", A, kBanking},
    {"update_bank_register_entry", A, kBanking},
    {"get_last_register_entry_for_payee", A, kBanking},
    {"get_register_payees", A, kBanking},
    {"get_register_checks_to_print", A, kBanking},
    {"print_register_checks", A, kBanking},
    {"void_check", A, kBanking},
    {"get_bank_rules", A, kBanking},
    {"save_bank_rule", A, kBanking},
    {"delete_bank_rule", A, kBanking},
    {"apply_bank_rules", A, kBanking},
    {"save_check_pdf", A, kBanking},
    {"get_check_alignment", A, kBanking},
    {"save_check_alignment", A, kBanking},
    {"save_check_alignment_test_pdf", A, kBanking},
    {"create_bank_account", A, kBanking},
    {"update_bank_account", A, kBanking},
    {"delete_bank_account", A, kBanking},
    {"get_bank_transactions", A, kBanking},
    {"get_bank_transaction", A, kBanking},
    {"parse_bank_file", A, kBanking},
    {"import_bank_transactions", A, kBanking},
    {"match_bank_transaction", A, kBanking},
    {"reconcile_bank_transaction", A, kBanking},
    {"unmatch_bank_transaction", A, kBanking},
    {"exclude_bank_transaction", A, kBanking},
    {"categorize_bank_transaction", A, kBanking},
    {"categorize_bank_transfer", A, kBanking},
    {"suggest_bank_category", A, kBanking},
    {"find_transaction_matches", A, kBanking},
    {"get_reconciliation_summary", A, kBanking},
    {"update_transaction_category", A, kBanking},
    {"update_transaction_payee", A, kBanking},
    {"start_bank_reconciliation", A, kBanking},
    {"get_reconciliation_worksheet", A, kBanking},
    {"set_reconciliation_line_cleared", A, kBanking},
    {"finalize_bank_reconciliation", A, kBanking},
    {"get_bank_reconciliations", A, kBanking},
    {"get_reconciliation_report", A, kBanking},
    {"delete_bank_reconciliation", A, kBanking},
    {"reopen_bank_reconciliation", A, kBanking},
    {"set_reconciliation_notes", A, kBanking},

    // Opening and reading files (banking): 2, all asynchronous
    {"open_pdf_bytes", A, kFiles},
    {"read_file_base64", A, kFiles},

    // State withholding tables and brackets (handlers beside the dispatch): 11, all synchronous
    {"get_state_tax_tables", S, kStateTaxTables},
    {"get_state_tax_table", S, kStateTaxTables},
    {"get_active_state_tax_table", S, kStateTaxTables},
    {"create_state_tax_table", S, kStateTaxTables},
    {"update_state_tax_table", S, kStateTaxTables},
    {"delete_state_tax_table", S, kStateTaxTables},
    {"get_states_with_tax_tables", S, kStateTaxTables},
    {"get_tax_years_for_state", S, kStateTaxTables},
    {"get_state_tax_brackets", S, kStateTaxTables},
    {"get_state_tax_brackets_by_status", S, kStateTaxTables},
    {"save_state_tax_brackets", S, kStateTaxTables},

    // State unemployment rates (handlers beside the dispatch): 7, all synchronous
    {"get_state_suta_tables", S, kStateSuta},
    {"get_active_state_suta", S, kStateSuta},
    {"save_state_suta_table", S, kStateSuta},
    {"get_employer_suta_rates", S, kStateSuta},
    {"save_employer_suta_rate", S, kStateSuta},
    {"delete_employer_suta_rate", S, kStateSuta},
    {"get_states_missing_suta_rate", S, kStateSuta},

    // State tax-table files (handlers beside the dispatch): 6, all synchronous
    {"parse_state_tax_file", S, kStateTaxFiles},
    {"parse_state_tax_excel_bytes", S, kStateTaxFiles},
    {"parse_state_tax_pdf_bytes", S, kStateTaxFiles},
    {"import_state_tax_table", S, kStateTaxFiles},
    {"get_tax_table_template", S, kStateTaxFiles},
    {"import_default_state_tables", S, kStateTaxFiles},

    // Vendor list (handlers beside the dispatch): 2, all synchronous
    {"get_vendors", S, kVendorList},
    {"get_vendor", S, kVendorList},

    // Vendors (purchases): 5, synchronous where marked S
    {"search_vendors", A, kVendors},
    {"create_vendor", S, kVendors},
    {"update_vendor", S, kVendors},
    {"delete_vendor", S, kVendors},
    {"get_subcontractor_summary", A, kVendors},

    // Bills (purchases): 12, synchronous where marked S (the totals and the count read every bill of a filter)
    {"get_bills", S, kBills},
    {"count_bills", A, kBills},
    {"get_bill_totals", A, kBills},
    {"get_bill", S, kBills},
    {"create_bill", S, kBills},
    {"update_bill", S, kBills},
    {"delete_bill", S, kBills},
    {"void_bill", S, kBills},
    {"get_next_bill_number", S, kBills},
    {"record_bill_payment", S, kBills},
    {"get_bill_discount_offer", S, kBills},
    {"get_bill_payments", S, kBills},

    // Recurring invoices (receivables): 9, all asynchronous
    {"get_recurring_invoices", A, kRecurringInvoices},
    {"get_recurring_invoice", A, kRecurringInvoices},
    {"create_recurring_invoice", A, kRecurringInvoices},
    {"update_recurring_invoice", A, kRecurringInvoices},
    {"delete_recurring_invoice", A, kRecurringInvoices},
    {"process_recurring_invoices", A, kRecurringInvoices},
    {"generate_single_recurring_invoice", A, kRecurringInvoices},
    {"preview_recurring_invoice", A, kRecurringInvoices},
    {"get_due_recurring_invoices", A, kRecurringInvoices},

    // Recurring bills (purchases): 6, all asynchronous
    {"list_recurring_bills", A, kRecurringBills},
    {"create_recurring_bill", A, kRecurringBills},
    {"update_recurring_bill", A, kRecurringBills},
    {"delete_recurring_bill", A, kRecurringBills},
    {"generate_due_recurring_bills", A, kRecurringBills},
    {"generate_next_recurring_bill", A, kRecurringBills},

    // Sales receipts (receivables): 5, all asynchronous
    {"create_sales_receipt", A, kSalesReceipts},
    {"get_sales_receipts", A, kSalesReceipts},
    {"get_sales_receipt", A, kSalesReceipts},
    {"next_sales_receipt_number", A, kSalesReceipts},
    {"void_sales_receipt", A, kSalesReceipts},

    // Deposits (receivables): 7, all asynchronous
    {"get_undeposited_items", A, kDeposits},
    {"create_deposit", A, kDeposits},
    {"get_deposits", A, kDeposits},
    {"get_deposit", A, kDeposits},
    {"delete_deposit", A, kDeposits},
    {"save_deposit_slip_pdf", A, kDeposits},
    {"preview_deposit_slip_pdf", A, kDeposits},

    // Received payments (receivables): 7, all asynchronous
    {"get_open_invoices_for_payment", A, kReceivedPayments},
    {"receive_customer_payment", A, kReceivedPayments},
    {"get_received_payments", A, kReceivedPayments},
    {"get_received_payment", A, kReceivedPayments},
    {"delete_received_payment", A, kReceivedPayments},
    {"record_returned_check", A, kReceivedPayments},
    {"undo_returned_check", A, kReceivedPayments},

    // Vendor payments (purchases): 6, all asynchronous
    {"get_bills_to_pay", A, kVendorPayments},
    {"pay_bills", A, kVendorPayments},
    {"get_vendor_payments", A, kVendorPayments},
    {"get_vendor_payment", A, kVendorPayments},
    {"delete_vendor_payment", A, kVendorPayments},
    {"save_vendor_checks_pdf", A, kVendorPayments},

    // Customer statements (receivables): 6, all asynchronous
    {"get_customer_statement", A, kStatements},
    {"get_statement_customers", A, kStatements},
    {"save_customer_statements_pdf", A, kStatements},
    {"preview_customer_statement_pdf", A, kStatements},
    {"email_customer_statement", A, kStatements},
    {"email_customer_statements", A, kStatements},

    // Giving statements and gift receipts (receivables): 13, all asynchronous
    {"get_giving_donors", A, kGiving},
    {"get_giving_statement", A, kGiving},
    {"preview_giving_statement_pdf", A, kGiving},
    {"save_giving_statement_pdf", A, kGiving},
    {"preview_giving_batch_pdf", A, kGiving},
    {"save_giving_batch_pdf", A, kGiving},
    {"preview_gift_receipt_pdf", A, kGiving},
    {"email_giving_statement", A, kGiving},
    {"email_gift_receipt", A, kGiving},
    {"email_giving_statements", A, kGiving},
    {"get_giving_labels", A, kGiving},
    {"update_giving_labels", A, kGiving},
    {"reset_giving_labels", A, kGiving},

    // Exports and database copies (company files): 15, all asynchronous
    {"write_text_file", A, kExports},
    {"write_ods_file", A, kExports},
    {"write_report_pdf", A, kExports},
    {"create_database_backup", A, kExports},
    {"get_exportable_tables", A, kExports},
    {"get_export_summary", A, kExports},
    {"save_csv_export", A, kExports},
    {"export_table_csv", A, kExports},
    {"export_data_json", A, kExports},
    {"save_json_export", A, kExports},
    {"restore_database_backup", A, kExports},
    {"take_restore_notice", A, kExports},
    {"cancel_staged_restore", A, kExports},

    // Dashboard (tracking, currencies, budgets, sales tax, dashboard): 4, all asynchronous
    {"get_dashboard_data", A, kDashboard},
    {"get_dashboard_stats", A, kDashboard},
    {"get_cash_flow_projection", A, kDashboard},
    {"get_recent_activity", A, kDashboard},

    // Attachments (company files): 5, all asynchronous
    {"get_attachments", A, kAttachments},
    {"upload_attachment", A, kAttachments},
    {"download_attachment", A, kAttachments},
    {"delete_attachment", A, kAttachments},
    {"update_attachment_description", A, kAttachments},

    // Encryption of stored secrets (company files): 7, all asynchronous
    {"get_encryption_status", A, kEncryption},
    {"enable_encryption", A, kEncryption},
    {"disable_encryption", A, kEncryption},
    {"verify_encryption_password", A, kEncryption},
    {"change_encryption_password", A, kEncryption},
    {"encrypt_value", A, kEncryption},
    {"decrypt_value", A, kEncryption},

    // E-mail (outside services and desktop): 8, all asynchronous
    {"get_email_settings", A, kEmail},
    {"update_email_settings", A, kEmail},
    {"get_email_templates", A, kEmail},
    {"get_email_template", A, kEmail},
    {"update_email_template", A, kEmail},
    {"send_entity_email", A, kEmail},
    {"test_email_settings", A, kEmail},
    {"get_email_logs", A, kEmail},

    // Payment settings and payment links (outside services and desktop): 8, all asynchronous
    {"get_payment_settings", A, kPaymentLinks},
    {"update_payment_settings", A, kPaymentLinks},
    {"get_invoice_payment_links", A, kPaymentLinks},
    {"get_active_payment_link", A, kPaymentLinks},
    {"create_payment_link", A, kPaymentLinks},
    {"update_payment_link_status", A, kPaymentLinks},
    {"create_stripe_payment_link", A, kPaymentLinks},
    {"reconcile_invoice_payment", A, kPaymentLinks},

    // Payment reminders and late fees (receivables): 7, all asynchronous
    {"get_invoices_needing_reminders", A, kReminders},
    {"send_payment_reminder", A, kReminders},
    {"process_pending_reminders", A, kReminders},
    {"get_invoices_needing_late_fees", A, kReminders},
    {"apply_invoice_late_fee", A, kReminders},
    {"process_pending_late_fees", A, kReminders},
    {"waive_invoice_late_fees", A, kReminders},

    // Captured receipts (outside services and desktop): 12, all asynchronous
    {"get_receipts", A, kReceipts},
    {"get_receipt", A, kReceipts},
    {"upload_receipt", A, kReceipts},
    {"upload_receipt_from_path", A, kReceipts},
    {"update_receipt", A, kReceipts},
    {"delete_receipt", A, kReceipts},
    {"get_receipt_image", A, kReceipts},
    {"mark_receipt_processed", A, kReceipts},
    {"discard_receipt", A, kReceipts},
    {"get_pending_receipts_count", A, kReceipts},
    {"check_ocr_available", A, kReceipts},
    {"scan_receipt", A, kReceipts},

    // File dialogs and printing (outside services and desktop): 9, synchronous where marked S
    {"pick_file_parented", A, kDialogs},
    {"pick_files_parented", A, kDialogs},
    {"pick_folder_parented", A, kDialogs},
    {"save_file_parented", A, kDialogs},
    {"save_file_or_documents_parented", A, kDialogs},
    {"temp_print_path", S, kDialogs},
    {"print_pdf_file", A, kDialogs},
    {"print_view", A, kDialogs},

    // Currencies and exchange rates (tracking, currencies, budgets, sales tax, dashboard): 13, all asynchronous
    {"get_currencies", A, kCurrencies},
    {"get_currency", A, kCurrencies},
    {"get_currency_by_code", A, kCurrencies},
    {"create_currency", A, kCurrencies},
    {"update_currency", A, kCurrencies},
    {"delete_currency", A, kCurrencies},
    {"get_exchange_rates", A, kCurrencies},
    {"get_exchange_rate", A, kCurrencies},
    {"get_exchange_rate_for_date", A, kCurrencies},
    {"create_exchange_rate", A, kCurrencies},
    {"update_exchange_rate", A, kCurrencies},
    {"delete_exchange_rate", A, kCurrencies},
    {"convert_currency", A, kCurrencies},

    // Classes and locations (tracking, currencies, budgets, sales tax, dashboard): 10, all synchronous
    {"get_classes", S, kTracking},
    {"get_class", S, kTracking},
    {"create_class", S, kTracking},
    {"update_class", S, kTracking},
    {"delete_class", S, kTracking},
    {"get_locations", S, kTracking},
    {"get_location", S, kTracking},
    {"create_location", S, kTracking},
    {"update_location", S, kTracking},
    {"delete_location", S, kTracking},

    // Vehicles and mileage (tracking, currencies, budgets, sales tax, dashboard): 23, all asynchronous
    {"get_vehicles", A, kMileage},
    {"get_vehicle", A, kMileage},
    {"create_vehicle", A, kMileage},
    {"update_vehicle", A, kMileage},
    {"delete_vehicle", A, kMileage},
    {"get_mileage_rates", A, kMileage},
    {"get_mileage_rate", A, kMileage},
    {"get_current_mileage_rate", A, kMileage},
    {"create_mileage_rate", A, kMileage},
    {"update_mileage_rate", A, kMileage},
    {"delete_mileage_rate", A, kMileage},
    {"get_mileage_entries", A, kMileage},
    {"get_mileage_entry", A, kMileage},
    {"create_mileage_entry", A, kMileage},
    {"update_mileage_entry", A, kMileage},
    {"delete_mileage_entry", A, kMileage},
    {"approve_mileage_entry", A, kMileage},
    {"reimburse_mileage_entries", A, kMileage},
    {"undo_mileage_reimbursement", A, kMileage},
    {"get_mileage_summary", A, kMileage},
    {"get_mileage_summary_by_vehicle", A, kMileage},
    {"get_mileage_summary_by_project", A, kMileage},
    {"get_mileage_summary_by_customer", A, kMileage},

    // Purchase orders (purchases): 15, all synchronous
    {"get_purchase_orders", S, kPurchaseOrders},
    {"get_purchase_order", S, kPurchaseOrders},
    {"create_purchase_order", S, kPurchaseOrders},
    {"update_purchase_order", S, kPurchaseOrders},
    {"delete_purchase_order", S, kPurchaseOrders},
    {"get_next_po_number", S, kPurchaseOrders},
    {"receive_purchase_order_items", S, kPurchaseOrders},
    {"get_purchase_order_receipts", S, kPurchaseOrders},
    {"get_open_purchase_orders", S, kPurchaseOrders},
    {"convert_purchase_order_to_bill", S, kPurchaseOrders},
    {"bill_purchase_order", S, kPurchaseOrders},
    {"generate_purchase_order_pdf", S, kPurchaseOrders},
    {"save_purchase_order_pdf", S, kPurchaseOrders},
    {"preview_purchase_order_pdf", S, kPurchaseOrders},
    {"update_purchase_order_status", S, kPurchaseOrders},

    // Budgets (tracking, currencies, budgets, sales tax, dashboard): 19, all synchronous
    {"get_budgets", S, kBudgets},
    {"get_budget", S, kBudgets},
    {"get_budget_with_items", S, kBudgets},
    {"get_budget_items", S, kBudgets},
    {"create_budget", S, kBudgets},
    {"update_budget", S, kBudgets},
    {"delete_budget", S, kBudgets},
    {"create_budget_item", S, kBudgets},
    {"update_budget_item", S, kBudgets},
    {"delete_budget_item", S, kBudgets},
    {"get_budget_alerts", S, kBudgets},
    {"create_budget_alert", S, kBudgets},
    {"update_budget_alert", S, kBudgets},
    {"delete_budget_alert", S, kBudgets},
    {"get_triggered_alerts", S, kBudgets},
    {"get_budget_vs_actual", S, kBudgets},
    {"refresh_budget_actuals", S, kBudgets},
    {"get_budget_fiscal_years", S, kBudgets},
    {"calculate_budget_variance", S, kBudgets},

    // Tax jurisdictions and sales tax (tracking, currencies, budgets, sales tax, dashboard): 17, all synchronous
    {"get_tax_jurisdictions", S, kSalesTax},
    {"get_tax_jurisdiction", S, kSalesTax},
    {"create_tax_jurisdiction", S, kSalesTax},
    {"update_tax_jurisdiction", S, kSalesTax},
    {"delete_tax_jurisdiction", S, kSalesTax},
    {"record_sales_tax_collected", S, kSalesTax},
    {"get_sales_tax_collected_by_period", S, kSalesTax},
    {"get_sales_tax_filings", S, kSalesTax},
    {"get_sales_tax_filing", S, kSalesTax},
    {"create_sales_tax_filing", S, kSalesTax},
    {"update_sales_tax_filing", S, kSalesTax},
    {"delete_sales_tax_filing", S, kSalesTax},
    {"mark_sales_tax_filing_filed", S, kSalesTax},
    {"mark_sales_tax_filing_paid", S, kSalesTax},
    {"generate_sales_tax_filing_report", S, kSalesTax},
    {"get_sales_tax_report", S, kSalesTax},
    {"get_upcoming_sales_tax_filings", S, kSalesTax},

    // Bank feed (outside services and desktop): 10, all asynchronous
    {"get_simplefin_connection", A, kBankFeed},
    {"simplefin_claim_token", A, kBankFeed},
    {"simplefin_disconnect", A, kBankFeed},
    {"simplefin_get_accounts", A, kBankFeed},
    {"get_simplefin_mappings", A, kBankFeed},
    {"create_simplefin_mapping", A, kBankFeed},
    {"update_simplefin_mapping", A, kBankFeed},
    {"delete_simplefin_mapping", A, kBankFeed},
    {"simplefin_sync", A, kBankFeed},
    {"simplefin_sync_account", A, kBankFeed},

    // Backups, database health and the backup schedule (company files): 14, all asynchronous
    {"create_verified_backup", A, kBackups},
    {"check_database_integrity", A, kBackups},
    {"quick_database_health", A, kBackups},
    {"full_database_health", A, kBackups},
    {"repair_database_indexes", A, kBackups},
    {"rebuild_database", A, kBackups},
    {"apply_nonprofit_chart", A, kBackups},
    {"list_backups", A, kBackups},
    {"list_own_backups", A, kBackups},
    {"prune_backups", A, kBackups},
    {"get_backup_schedule", A, kBackups},
    {"save_backup_schedule", A, kBackups},
    {"run_scheduled_backup_if_due", A, kBackups},
    {"run_scheduled_backup_now", A, kBackups},

    // Audit log (company files): 3, all asynchronous
    {"get_audit_log", A, kAuditLog},
    {"get_record_audit_history", A, kAuditLog},
    {"prune_audit_log", A, kAuditLog},

    // App password (LAN host and client): 6, all asynchronous
    {"get_auth_status", A, kAppPassword},
    {"enable_app_password", A, kAppPassword},
    {"disable_app_password", A, kAppPassword},
    {"change_app_password", A, kAppPassword},
    {"unlock_app", A, kAppPassword},
    {"lock_app", A, kAppPassword},

    // Column-mapped import (outside services and desktop): 5, all asynchronous
    {"parse_import_file", A, kColumnImport},
    {"get_import_entity_types", A, kColumnImport},
    {"get_import_target_fields", A, kColumnImport},
    {"get_import_templates", A, kColumnImport},
    {"execute_import", A, kColumnImport},

    // Companies (company files): 5, all asynchronous
    {"list_companies", A, kCompanies},
    {"create_company", A, kCompanies},
    {"switch_company", A, kCompanies},
    {"rename_company", A, kCompanies},
    {"delete_company", A, kCompanies},

    // Accountant's copy and accountant's changes (company files): 10, synchronous where marked S
    {"suggest_accountant_passphrase", S, kAccountantCopy},
    {"export_accountant_copy", A, kAccountantCopy},
    {"peek_accountant_copy", A, kAccountantCopy},
    {"open_accountant_copy", A, kAccountantCopy},
    {"get_accountant_entries", A, kAccountantCopy},
    {"remove_accountant_entry", A, kAccountantCopy},
    {"export_accountant_changes", A, kAccountantCopy},
    {"peek_accountant_changes", A, kAccountantCopy},
    {"preview_accountant_changes", A, kAccountantCopy},
    {"import_accountant_changes", A, kAccountantCopy},

    // Hosting the company on the local network (LAN host and client): 17, all synchronous
    {"start_hosting", S, kHosting},
    {"stop_hosting", S, kHosting},
    {"hosting_status", S, kHosting},
    {"begin_pairing", S, kHosting},
    {"cancel_pairing", S, kHosting},
    {"list_paired_devices", S, kHosting},
    {"revoke_device", S, kHosting},
    {"rename_device", S, kHosting},
    {"list_access_log", S, kHosting},
    {"hosted_catch_up", S, kHosting},
    {"hold_hosted_record", S, kHosting},
    {"release_hosted_record", S, kHosting},
    {"list_company_users", S, kHosting},
    {"create_company_user", S, kHosting},
    {"set_company_user_grants", S, kHosting},
    {"set_company_user_active", S, kHosting},
    {"change_company_user_password", S, kHosting},

    // Working as a client of a host (LAN host and client): 7, synchronous where marked S
    {"client_profile", S, kClient},
    {"client_pair", A, kClient},
    {"client_forget", S, kClient},
    {"client_sign_in", A, kClient},
    {"client_disconnect", S, kClient},
    {"client_status", S, kClient},
    {"remote_invoke", A, kClient},

    // Update check (outside services and desktop): 1, all asynchronous
    {"check_for_update", A, kUpdateCheck},
}};

}  // namespace

// The array is initialised at compile time and lives as long as the program, so the span stays
// valid and may be used during static initialisation. The sorted index and the registry's slots
// both count rows by position in this span.
std::span<const CommandSpec> command_table() { return kCommands; }

}  // namespace qv::lib
