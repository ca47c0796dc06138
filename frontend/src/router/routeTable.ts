import type { Component } from 'vue'

// The route table: every screen's path, route name and page title. A row's
// `view` loads its screen on first visit; rows whose screen is not built yet
// have none and stay out of the router (and so out of the navigation) until
// it is. Paths follow one pattern per area: the list, "/new" for the form,
// "/:id" for the detail and "/:id/edit" for the form in edit mode.

export type ViewLoader = () => Promise<Component | { default: Component }>

export interface RouteRow {
  path: string
  name?: string
  title?: string
  view?: ViewLoader | null
  /** A path that leads to another row's path (with the same parameters). */
  redirect?: string
}

export const ROUTE_TABLE: ReadonlyArray<RouteRow> = [
  { path: '/', name: 'dashboard', title: 'Dashboard', view: () => import('../views/ledger/DashboardView.vue') },
  { path: '/customers', name: 'customers', title: 'Customers', view: () => import('../views/sales/CustomerListView.vue') },
  { path: '/customers/new', name: 'customer-new', title: 'New Customer', view: () => import('../views/sales/CustomerFormView.vue') },
  { path: '/customers/:id', name: 'customer-detail', title: 'Customer Details', view: () => import('../views/sales/CustomerDetailView.vue') },
  { path: '/customers/:id/edit', name: 'customer-edit', title: 'Edit Customer', view: () => import('../views/sales/CustomerFormView.vue') },
  { path: '/invoices', name: 'invoices', title: 'Invoices', view: () => import('../views/invoices/InvoiceListView.vue') },
  { path: '/invoices/new', name: 'invoice-new', title: 'New Invoice', view: () => import('../views/invoices/InvoiceFormView.vue') },
  { path: '/invoices/:id', name: 'invoice-detail', title: 'Invoice Details', view: () => import('../views/invoices/InvoiceDetailView.vue') },
  { path: '/invoices/:id/edit', name: 'invoice-edit', title: 'Edit Invoice', view: () => import('../views/invoices/InvoiceFormView.vue') },
  { path: '/sales-orders', name: 'sales-orders', title: 'Sales Orders', view: () => import('../views/sales/SalesOrderListView.vue') },
  { path: '/sales-orders/new', name: 'sales-order-new', title: 'New Sales Order', view: () => import('../views/sales/SalesOrderFormView.vue') },
  { path: '/sales-orders/:id', name: 'sales-order-detail', title: 'Sales Order', view: () => import('../views/sales/SalesOrderDetailView.vue') },
  { path: '/sales-orders/:id/edit', name: 'sales-order-edit', title: 'Edit Sales Order', view: () => import('../views/sales/SalesOrderFormView.vue') },
  { path: '/estimates', name: 'estimates', title: 'Estimates', view: () => import('../views/sales/EstimateListView.vue') },
  { path: '/estimates/new', name: 'estimate-new', title: 'New Estimate', view: () => import('../views/sales/EstimateFormView.vue') },
  { path: '/estimates/:id', name: 'estimate-detail', title: 'Estimate Details', view: () => import('../views/sales/EstimateDetailView.vue') },
  { path: '/estimates/:id/edit', name: 'estimate-edit', title: 'Edit Estimate', view: () => import('../views/sales/EstimateFormView.vue') },
  { path: '/inventory', name: 'inventory', title: 'Inventory', view: () => import('../views/sales/ProductListView.vue') },
  { path: '/inventory/valuation', name: 'inventory-valuation', title: 'Inventory Valuation', view: () => import('../views/sales/InventoryValuationView.vue') },
  { path: '/inventory/new', name: 'product-new', title: 'New Product', view: () => import('../views/sales/ProductFormView.vue') },
  { path: '/inventory/:id', name: 'product-detail', title: 'Product Details', view: () => import('../views/sales/ProductDetailView.vue') },
  { path: '/inventory/:id/edit', name: 'product-edit', title: 'Edit Product', view: () => import('../views/sales/ProductFormView.vue') },
  { path: '/services', name: 'services', title: 'Services', view: () => import('../views/sales/ServiceListView.vue') },
  { path: '/services/new', name: 'service-new', title: 'New Service', view: () => import('../views/sales/ServiceFormView.vue') },
  { path: '/services/:id', name: 'service-detail', title: 'Service Details', view: () => import('../views/sales/ServiceDetailView.vue') },
  { path: '/services/:id/edit', name: 'service-edit', title: 'Edit Service', view: () => import('../views/sales/ServiceFormView.vue') },
  { path: '/projects', name: 'projects', title: 'Projects', view: () => import('../views/projects/ProjectListView.vue') },
  { path: '/projects/new', name: 'project-new', title: 'New Project', view: () => import('../views/projects/ProjectFormView.vue') },
  { path: '/projects/:id', name: 'project-detail', title: 'Project Details', view: () => import('../views/projects/ProjectDetailView.vue') },
  { path: '/projects/:id/edit', name: 'project-edit', title: 'Edit Project', view: () => import('../views/projects/ProjectFormView.vue') },
  { path: '/time-tracking', name: 'time-tracking', title: 'Time Tracking', view: () => import('../views/projects/TimerView.vue') },
  { path: '/time-tracking/entries', name: 'time-entries', title: 'Time Entries', view: () => import('../views/projects/TimeEntryListView.vue') },
  { path: '/mileage', name: 'mileage', title: 'Mileage Tracking', view: () => import('../views/mileage/MileageListView.vue') },
  { path: '/mileage/new', name: 'mileage-new', title: 'New Mileage Entry', view: () => import('../views/mileage/MileageFormView.vue') },
  { path: '/mileage/:id/edit', name: 'mileage-edit', title: 'Edit Mileage Entry', view: () => import('../views/mileage/MileageFormView.vue') },
  { path: '/mileage/vehicles', name: 'vehicles', title: 'Vehicles', view: () => import('../views/mileage/VehicleListView.vue') },
  { path: '/settings/mileage-rates', name: 'mileage-rates', title: 'Mileage Rates', view: () => import('../views/mileage/MileageRatesView.vue') },
  { path: '/ledger/accounts', name: 'chart-of-accounts', title: 'Chart of Accounts', view: () => import('../views/ledger/ChartOfAccountsView.vue') },
  { path: '/ledger/journal-entries', name: 'journal-entries', title: 'Journal Entries', view: () => import('../views/ledger/JournalEntryListView.vue') },
  { path: '/ledger/fixed-assets', name: 'fixed-assets', title: 'Fixed Assets', view: () => import('../views/ledger/FixedAssetsView.vue') },
  { path: '/ledger/recurring-entries', name: 'recurring-journal-entries', title: 'Recurring Entries', view: () => import('../views/ledger/RecurringJournalEntriesView.vue') },
  { path: '/ledger/journal-entries/new', name: 'journal-entry-new', title: 'New Journal Entry', view: () => import('../views/ledger/JournalEntryFormView.vue') },
  { path: '/ledger/journal-entries/:id/edit', name: 'journal-entry-edit', title: 'Edit Journal Entry', view: () => import('../views/ledger/JournalEntryFormView.vue') },
  { path: '/payroll/employees', name: 'employees', title: 'Employees', view: null }, // EmployeeListView
  { path: '/payroll/employees/new', name: 'employee-new', title: 'New Employee', view: null }, // EmployeeFormView
  { path: '/payroll/employees/:id', redirect: '/payroll/employees/:id/edit' },
  { path: '/payroll/employees/:id/edit', name: 'employee-edit', title: 'Edit Employee', view: null }, // EmployeeFormView
  { path: '/payroll/pay-runs', name: 'pay-runs', title: 'Pay Runs', view: null }, // PayRunListView
  { path: '/payroll/pay-runs/new', name: 'pay-run-new', title: 'New Pay Run', view: null }, // PayRunFormView
  { path: '/payroll/pay-runs/:id', name: 'pay-run-detail', title: 'Pay Run Details', view: null }, // PayRunDetailView
  { path: '/payroll/pay-runs/:id/edit', name: 'pay-run-edit', title: 'Edit Pay Run', view: null }, // PayRunFormView
  { path: '/payroll/direct-deposit', name: 'direct-deposit', title: 'Direct Deposit', view: null }, // DirectDepositView
  { path: '/payroll/tax-liability', name: 'tax-liability', title: 'Tax Liability Report', view: null }, // TaxLiabilityView
  { path: '/payroll/tax-forms', name: 'tax-forms', title: 'Tax Forms', view: null }, // TaxFormsView
  { path: '/payroll/w2', name: 'w2-forms', title: 'W-2 Forms', view: null }, // W2View
  { path: '/settings/state-tax-tables', name: 'state-tax-tables', title: 'State Tax Tables', view: null }, // StateTaxTablesView
  { path: '/settings/local-taxes', name: 'local-taxes', title: 'Local Taxes', view: null }, // LocalTaxesView
  { path: '/settings/currencies', name: 'currencies', title: 'Currencies', view: () => import('../views/settings/CurrenciesView.vue') },
  { path: '/banking/accounts', name: 'bank-accounts', title: 'Bank Accounts', view: () => import('../views/banking/BankAccountListView.vue') },
  { path: '/banking/accounts/new', name: 'bank-account-new', title: 'Add Bank Account', view: () => import('../views/banking/BankAccountFormView.vue') },
  { path: '/banking/accounts/:id/edit', name: 'bank-account-edit', title: 'Edit Bank Account', view: () => import('../views/banking/BankAccountFormView.vue') },
  { path: '/banking/accounts/:id/transactions', name: 'bank-transactions', title: 'Account Transactions', view: () => import('../views/banking/BankAccountTransactionsView.vue') },
  { path: '/banking/accounts/:id/import', name: 'bank-import', title: 'Import Transactions', view: () => import('../views/banking/ImportTransactionsView.vue') },
  { path: '/banking/rules', name: 'bank-rules', title: 'Bank Rules', view: () => import('../views/banking/BankRulesView.vue') },
  { path: '/banking/deposits', name: 'deposits', title: 'Make Deposit', view: () => import('../views/banking/DepositsView.vue') },
  { path: '/banking/register', name: 'bank-register-shortcut', title: 'Register', view: () => import('../views/banking/RegisterShortcutView.vue') },
  { path: '/banking/reconcile', name: 'bank-reconcile-shortcut', title: 'Reconcile', view: () => import('../views/banking/RegisterShortcutView.vue') },
  { path: '/banking/accounts/:id/register', name: 'bank-register', title: 'Bank Register', view: () => import('../views/banking/BankRegisterView.vue') },
  { path: '/banking/accounts/:id/checks/:entryId?', name: 'register-check', title: 'Write Checks', view: () => import('../views/banking/RegisterCheckView.vue') },
  { path: '/banking/accounts/:id/reconcile', name: 'bank-reconcile', title: 'Bank Feed', view: () => import('../views/banking/ReconciliationView.vue') },
  { path: '/banking/accounts/:id/statement-reconciliation', name: 'bank-statement-reconciliation', title: 'Bank Reconciliation', view: () => import('../views/banking/StatementReconciliationView.vue') },
  { path: '/banking/reconciliations/:reconciliationId/report', name: 'bank-reconciliation-report', title: 'Reconciliation Report', view: () => import('../views/banking/ReconciliationReportView.vue') },
  { path: '/banking/simplefin', name: 'simplefin-setup', title: 'SimpleFIN Setup', view: () => import('../views/banking/SimplefinSetupView.vue') },
  { path: '/reports', name: 'reports', title: 'Reports', view: () => import('../views/reports/ReportsIndexView.vue') },
  { path: '/reports/profit-loss', name: 'profit-loss', title: 'Profit & Loss', view: () => import('../views/reports/ProfitLossView.vue') },
  { path: '/reports/tax-summary', name: 'tax-summary', title: 'Tax Summary', view: () => import('../views/reports/TaxSummaryView.vue') },
  { path: '/reports/comparison', name: 'comparative-reports', title: 'Comparative Reports', view: () => import('../views/reports/ComparativeReportView.vue') },
  { path: '/reports/balance-sheet', name: 'balance-sheet', title: 'Balance Sheet', view: () => import('../views/reports/BalanceSheetView.vue') },
  { path: '/reports/profit-margin', name: 'profit-margin', title: 'Profit Margin Analysis', view: () => import('../views/reports/ProfitMarginView.vue') },
  { path: '/reports/ar-aging', name: 'ar-aging', title: 'A/R Aging Report', view: () => import('../views/reports/ARAgingView.vue') },
  { path: '/reports/ap-aging', name: 'ap-aging', title: 'A/P Aging Report', view: () => import('../views/reports/APAgingView.vue') },
  { path: '/reports/1099', name: '1099-report', title: '1099-NEC Report', view: null }, // Report1099View
  { path: '/reports/sales-tax', name: 'sales-tax-report', title: 'Sales Tax Report', view: () => import('../views/reports/SalesTaxReportView.vue') },
  { path: '/reports/sales-tax-filings', name: 'sales-tax-filings', title: 'Sales Tax Filings', view: () => import('../views/reports/SalesTaxFilingsView.vue') },
  { path: '/reports/budget-vs-actual', name: 'budget-vs-actual', title: 'Budget vs Actual', view: () => import('../views/ledger/BudgetVsActualView.vue') },
  { path: '/reports/cash-flow', name: 'cash-flow', title: 'Cash Flow Statement', view: () => import('../views/reports/CashFlowView.vue') },
  { path: '/reports/trial-balance', name: 'trial-balance', title: 'Trial Balance', view: () => import('../views/reports/TrialBalanceView.vue') },
  { path: '/reports/general-ledger', name: 'general-ledger', title: 'General Ledger', view: () => import('../views/reports/GeneralLedgerView.vue') },
  { path: '/reports/custom-transactions', name: 'custom-transactions', title: 'Custom Transaction Report', view: () => import('../views/reports/CustomTransactionReportView.vue') },
  { path: '/reports/builder', name: 'report-builder', title: 'Custom Report Builder', view: () => import('../views/reports/ReportBuilderView.vue') },
  { path: '/reports/payroll-summary', name: 'payroll-summary', title: 'Payroll Summary by Employee', view: null }, // PayrollSummaryView
  { path: '/sales/receipts', name: 'sales-receipts', title: 'Sales Receipts', view: () => import('../views/receivables/SalesReceiptsView.vue') },
  { path: '/sales/giving-statements', name: 'giving-statements', title: 'Giving Statements', view: () => import('../views/receivables/GivingStatementsView.vue') },
  { path: '/sales/receive-payment', name: 'receive-payment', title: 'Receive Payment', view: () => import('../views/receivables/ReceivePaymentView.vue') },
  { path: '/sales/statements', name: 'customer-statements', title: 'Customer Statements', view: () => import('../views/receivables/CustomerStatementsView.vue') },
  { path: '/sales/customer-credits', name: 'customer-credits', title: 'Customer Credits', view: () => import('../views/receivables/CustomerCreditsView.vue') },
  { path: '/expenses/vendor-credits', name: 'vendor-credits', title: 'Vendor Credits', view: () => import('../views/expenses/VendorCreditsView.vue') },
  { path: '/expenses/recurring-bills', name: 'recurring-bills', title: 'Recurring Bills', view: () => import('../views/expenses/RecurringBillsView.vue') },
  { path: '/reports/expense-by-vendor', name: 'expense-by-vendor', title: 'Expense by Vendor', view: () => import('../views/reports/ExpenseByVendorView.vue') },
  { path: '/reports/income-by-customer', name: 'income-by-customer', title: 'Income by Customer', view: () => import('../views/reports/IncomeByCustomerView.vue') },
  { path: '/reports/workers-comp', name: 'workers-comp-report', title: 'Workers\' Comp Payroll', view: null }, // WorkersCompReportView
  { path: '/reports/profit-loss-by-location', name: 'profit-loss-by-location', title: 'Profit & Loss by Location', view: () => import('../views/reports/ProfitLossByLocationView.vue') },
  { path: '/reports/audit-trail', name: 'audit-trail', title: 'Audit Trail', view: () => import('../views/reports/AuditTrailView.vue') },
  { path: '/reports/new-hires', name: 'new-hire-report', title: 'New Hires', view: null }, // NewHireReportView
  { path: '/reports/prevailing-wage', name: 'prevailing-wage-report', title: 'Prevailing Wage Report', view: null }, // PrevailingWageReportView
  { path: '/budgets', name: 'budgets', title: 'Budgets', view: () => import('../views/ledger/BudgetListView.vue') },
  { path: '/budgets/new', name: 'budget-new', title: 'New Budget', view: () => import('../views/ledger/BudgetFormView.vue') },
  { path: '/budgets/:id', name: 'budget-detail', title: 'Budget Details', view: () => import('../views/ledger/BudgetDetailView.vue') },
  { path: '/budgets/:id/edit', name: 'budget-edit', title: 'Edit Budget', view: () => import('../views/ledger/BudgetFormView.vue') },
  { path: '/settings/tax-jurisdictions', name: 'tax-jurisdictions', title: 'Tax Jurisdictions', view: () => import('../views/settings/TaxJurisdictionsView.vue') },
  { path: '/vendors', name: 'vendors', title: 'Vendors', view: () => import('../views/expenses/VendorListView.vue') },
  { path: '/vendors/subcontractors', name: 'subcontractors', title: 'Subcontractors', view: () => import('../views/expenses/SubcontractorView.vue') },
  { path: '/vendors/new', name: 'vendor-new', title: 'New Vendor', view: () => import('../views/expenses/VendorFormView.vue') },
  { path: '/vendors/:id', name: 'vendor-detail', title: 'Vendor Details', view: () => import('../views/expenses/VendorDetailView.vue') },
  { path: '/vendors/:id/edit', name: 'vendor-edit', title: 'Edit Vendor', view: () => import('../views/expenses/VendorFormView.vue') },
  { path: '/receipts', name: 'receipts', title: 'Receipts', view: () => import('../views/receipts/ReceiptListView.vue') },
  { path: '/purchase-orders', name: 'purchase-orders', title: 'Purchase Orders', view: () => import('../views/expenses/PurchaseOrderListView.vue') },
  { path: '/purchase-orders/new', name: 'purchase-order-new', title: 'New Purchase Order', view: () => import('../views/expenses/PurchaseOrderFormView.vue') },
  { path: '/purchase-orders/:id', name: 'purchase-order-detail', title: 'Purchase Order Details', view: () => import('../views/expenses/PurchaseOrderDetailView.vue') },
  { path: '/purchase-orders/:id/edit', name: 'purchase-order-edit', title: 'Edit Purchase Order', view: () => import('../views/expenses/PurchaseOrderFormView.vue') },
  { path: '/bills', name: 'bills', title: 'Bills & Expenses', view: () => import('../views/expenses/BillListView.vue') },
  { path: '/bills/pay', name: 'pay-bills', title: 'Pay Bills', view: () => import('../views/expenses/PayBillsView.vue') },
  { path: '/bills/new', name: 'bill-new', title: 'New Bill', view: () => import('../views/expenses/BillFormView.vue') },
  { path: '/bills/:id(\\d+)', name: 'bill-detail', title: 'Bill Details', view: () => import('../views/expenses/BillDetailView.vue') },
  { path: '/bills/:id(\\d+)/edit', name: 'bill-edit', title: 'Edit Bill', view: () => import('../views/expenses/BillFormView.vue') },
  { path: '/recurring-invoices', name: 'recurring-invoices', title: 'Recurring Invoices', view: () => import('../views/receivables/RecurringInvoiceListView.vue') },
  { path: '/recurring-invoices/new', name: 'recurring-invoice-new', title: 'New Recurring Invoice', view: () => import('../views/receivables/RecurringInvoiceFormView.vue') },
  { path: '/recurring-invoices/:id', name: 'recurring-invoice-detail', title: 'Recurring Invoice Details', view: () => import('../views/receivables/RecurringInvoiceDetailView.vue') },
  { path: '/recurring-invoices/:id/edit', name: 'recurring-invoice-edit', title: 'Edit Recurring Invoice', view: () => import('../views/receivables/RecurringInvoiceFormView.vue') },
  { path: '/settings', name: 'settings', title: 'Settings', view: () => import('../views/settings/SettingsView.vue') },
  { path: '/settings/opening-balances', name: 'opening-balances', title: 'Opening Balances', view: () => import('../views/settings/OpeningBalancesView.vue') },
  { path: '/settings/export', name: 'export-backup', title: 'Export & Backup', view: () => import('../views/settings/ExportBackupView.vue') },
  { path: '/settings/encryption', name: 'encryption-settings', title: 'Data Encryption', view: () => import('../views/settings/EncryptionSettingsView.vue') },
  { path: '/settings/password', name: 'password-settings', title: 'App Password', view: () => import('../views/settings/PasswordSettingsView.vue') },
  { path: '/settings/quickbooks-connector', name: 'quickbooks-connector', title: 'QuickBooks Web Connector', view: () => import('../views/import/QuickBooksConnectorView.vue') },
  { path: '/settings/import/iif', name: 'iif-import', title: 'Import QuickBooks IIF', view: () => import('../views/import/IifImportView.vue') },
  { path: '/settings/import/orders', name: 'order-import', title: 'Import Orders & Invoices', view: () => import('../views/import/OrderImportView.vue') },
  { path: '/settings/import', name: 'data-import', title: 'Import Data', view: () => import('../views/import/DataImportView.vue') },
  { path: '/settings/companies', name: 'companies', title: 'Companies', view: () => import('../views/settings/CompaniesView.vue') },
  { path: '/settings/accountant-copy', name: 'accountant-copy', title: 'Accountant\'s Copy', view: () => import('../views/settings/AccountantCopyView.vue') },
  { path: '/settings/multi-user', name: 'multi-user', title: 'Multi-User', view: () => import('../views/settings/MultiUserView.vue') },
  { path: '/settings/connect', name: 'client-connect', title: 'Connect to a Host', view: () => import('../views/settings/ClientConnectView.vue') },
  { path: '/settings/classes', name: 'classes', title: 'Classes', view: () => import('../views/settings/ClassesView.vue') },
  { path: '/settings/locations', name: 'locations', title: 'Locations', view: () => import('../views/settings/LocationsView.vue') },
  { path: '/settings/about', name: 'about', title: 'About', view: () => import('../views/settings/AboutView.vue') },
]
