import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { createRenderer, createSSRApp, h, nextTick, type Component } from 'vue'
import { renderToString } from 'vue/server-renderer'
import { createMemoryHistory, createRouter } from 'vue-router'
import { BridgeError, hostOnlyWords } from '../src/bridge/bridgeError'
import { loadFailureText, TRY_AGAIN_TEXT } from '../src/composables/errorText'
import { todayIso } from '../src/composables/useDates'
import { nextDueReturnPeriod } from '../src/stores/payrollTax'
import { createCallState } from '../src/stores/callState'
import { useGrantsStore, WHO_GRANTS_TEXT, type HostGrants } from '../src/stores/grants'

// A list or figure that fails to load says so where it would be: a refusal of the user's grant in
// place (with who can grant it, never "try again"), another failure in words, never the empty text.

// What the in-app message dialog was asked to say, and the answer a question gets (no by default).
const dialogs = vi.hoisted(() => ({ said: [] as string[], confirm: false }))
vi.mock('../src/stores/ledgerFormat', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../src/stores/ledgerFormat')>()),
  showAlert: async (m: string) => { dialogs.said.push(m) },
  askConfirm: async () => dialogs.confirm,
}))
vi.mock('../src/composables/dialogs', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../src/composables/dialogs')>()),
  notify: async (m?: unknown) => { dialogs.said.push(String(m)); return true },
  confirmAsync: async () => dialogs.confirm,
}))
afterEach(() => {
  dialogs.said.length = 0
  dialogs.confirm = false
})

const REFUSED = new BridgeError('not_permitted', "You don't have access to payroll.")
const HOST_GONE = new BridgeError('transport', 'The connection to the host was lost.')
const HOST_FAULT = new BridgeError('internal', 'The host could not read its books.')

function stubBridge(answer: (name: string) => unknown) {
  const invoke = vi.fn(async (name: string) => answer(name))
  vi.stubGlobal('window', Object.assign(new EventTarget(), { __QUORVANE__: { invoke }, alert: () => {}, confirm: () => false }))
  vi.stubGlobal('document', Object.assign(new EventTarget(), { title: '', querySelector: () => null }))
  vi.stubGlobal('Document', class {})
  vi.stubGlobal('ShadowRoot', class {})
  return invoke
}
const failing = (e: unknown) => stubBridge(() => { throw e })

afterEach(() => vi.unstubAllGlobals())

describe('what a failed read says', () => {
  it.each([
    ['a refusal of a grant', REFUSED, `You don't have access to payroll. ${WHO_GRANTS_TEXT}`],
    ['the host out of reach', HOST_GONE, `The vendors could not be loaded.\nThe connection to the host was lost. ${TRY_AGAIN_TEXT}`],
    ['a fault of the host', HOST_FAULT, 'The vendors could not be loaded.\nThe host could not read its books.'],
    ['a local database fault', 'Database error: disk I/O error', 'The vendors could not be loaded.\ndisk I/O error'],
    ['a local refusal', 'Validation error: The end date is before the start date.', 'The end date is before the start date.'],
    ['a file held by another program', 'Database error: database is locked', `The vendors could not be loaded.\ndatabase is locked ${TRY_AGAIN_TEXT}`],
  ])('%s', (_what, e, text) => {
    expect(loadFailureText('the vendors', e)).toBe(text)
  })
})

describe('a store’s list read', () => {
  it('keeps its failure whole until a read answers, and leaves the list as it was', async () => {
    const state = createCallState()
    const rows: number[] = [1]
    await state.listing(async () => { throw REFUSED })
    expect([state.failure.value, state.error.value, rows]).toEqual([REFUSED, "You don't have access to payroll.", [1]])
    await state.listing(async () => {})
    expect([state.failure.value, state.error.value]).toEqual([null, null])
    await expect(state.running(async () => { throw HOST_GONE })).rejects.toBe(HOST_GONE)
    expect(state.failure.value).toBeNull()
  })

  beforeEach(() => setActivePinia(createPinia()))

  it.each([
    ['vendors', async () => { const s = (await import('../src/stores/vendor')).useVendorStore(); await s.fetchVendors(); return s.failure }],
    ['bills', async () => { const s = (await import('../src/stores/bill')).useBillStore(); await s.fetchBills(); return s.failure }],
    ['employees', async () => { const s = (await import('../src/stores/payrollEmployees')).useEmployeeStore(); await s.fetchEmployees(); return s.failure }],
    ['pay runs', async () => { const s = (await import('../src/stores/payRuns')).usePayRunStore(); await s.fetchPayRuns({}); return s.failure }],
    ['classes', async () => { const s = (await import('../src/stores/tracking')).useTrackingStore(); await s.fetchClasses(); return s.failure }],
    ['budgets', async () => { const s = (await import('../src/stores/ledgerBudgets')).useBudgetStore(); await s.fetchBudgets(); return s.failure }],
    ['accounts', async () => { const s = (await import('../src/stores/ledgerAccounts')).useLedgerAccountsStore(); await s.loadAccounts(); return s.failure }],
  ])('of %s keeps the failure for the screen', async (_what, read) => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    failing(HOST_GONE)
    expect(await read()).toBe(HOST_GONE)
  })
})

describe('LoadFailure', () => {
  async function rendered(failure: unknown): Promise<string> {
    const LoadFailure = (await import('../src/components/shared/LoadFailure.vue')).default
    const app = createSSRApp({ render: () => h(LoadFailure as Component, { failure, what: 'the bills' }) })
    app.use(createPinia())
    return renderToString(app)
  }

  it('shows a refusal of a grant in place, with who can grant it, and another failure in words', async () => {
    const refused = await rendered(REFUSED)
    expect(refused).toContain('data-test="access-refusal"')
    expect(refused).toContain(WHO_GRANTS_TEXT)
    expect(refused.toLowerCase()).not.toContain('try again')
    const gone = await rendered(HOST_GONE)
    expect(gone).toContain('data-test="load-failure"')
    expect(gone).toContain('The bills could not be loaded.')
    expect(gone).toContain(TRY_AGAIN_TEXT)
    expect(gone).not.toContain('access-refusal')
  })
})

// A renderer into plain objects, so that a screen mounts (its onMounted reads run) without a browser.
interface Node {
  tag: string
  text: string
  attrs: Record<string, unknown>
  children: Node[]
  parent: Node | null
  style: Record<string, string>
  dataset: Record<string, string>
  tagName: string
  value?: unknown
  selected?: boolean
  options: Node[]
  // What v-model and other directives listen to, by event name.
  listeners: Record<string, Array<(ev: unknown) => void>>
  setAttribute(k: string, v: string): void
  removeAttribute(k: string): void
  addEventListener(type: string, fn: (ev: unknown) => void): void
  removeEventListener(): void
  getRootNode(): Node
}
function node(tag: string, text = ''): Node {
  const n: Node = {
    tag, text, attrs: {}, children: [], options: [], listeners: {}, parent: null, style: {}, dataset: {}, tagName: tag.toUpperCase(),
    setAttribute(k, v) { n.attrs[k] = v },
    removeAttribute(k) { delete n.attrs[k] },
    addEventListener(type, fn) { (n.listeners[type] ??= []).push(fn) },
    removeEventListener() {},
    // v-model asks for the root to learn whether the field has focus; a plain tree never has.
    getRootNode() { let r: Node = n; while (r.parent) r = r.parent; return r },
  }
  return n
}
function detach(child: Node): void {
  const p = child.parent
  if (p) p.children.splice(p.children.indexOf(child), 1)
  child.parent = null
}
const { createApp: createPlainApp } = createRenderer<Node, Node>({
  createElement: (tag) => node(tag),
  createText: (text) => node('#text', text),
  createComment: (text) => node('#comment', text),
  setText: (n, text) => { n.text = text },
  setElementText: (n, text) => { n.children = text ? [Object.assign(node('#text', text), { parent: n })] : [] },
  insert: (child, parent, anchor) => {
    detach(child)
    const at = anchor ? parent.children.indexOf(anchor) : -1
    parent.children.splice(at < 0 ? parent.children.length : at, 0, child)
    child.parent = parent
  },
  remove: detach,
  parentNode: (n) => n.parent,
  nextSibling: (n) => (n.parent ? n.parent.children[n.parent.children.indexOf(n) + 1] ?? null : null),
  patchProp: (el, key, _prev, next) => { el.attrs[key] = next },
  insertStaticContent: (content, parent, anchor) => {
    const n = node('#text', content.replace(/<[^>]*>/g, ''))
    const at = anchor ? parent.children.indexOf(anchor) : -1
    parent.children.splice(at < 0 ? parent.children.length : at, 0, n)
    n.parent = parent
    return [n, n]
  },
})
function html(n: Node): string {
  if (n.tag === '#text') return n.text
  if (n.tag === '#comment') return ''
  const attrs = Object.entries(n.attrs).filter(([k, v]) => !k.startsWith('on') && v !== null && v !== undefined && v !== false)
    .map(([k, v]) => ` ${k}="${String(v)}"`).join('')
  return `<${n.tag}${attrs}>${n.children.map(html).join('')}</${n.tag}>`
}
const settle = async () => {
  for (let i = 0; i < 20; i += 1) {
    await new Promise((r) => setTimeout(r, 0))
    await nextTick()
  }
}

/** Calls the click handler of the first element whose data-test is `test` (the screen's own, as a person would). */
async function click(root: Node, test: string): Promise<void> {
  const find = (n: Node): Node | null => (n.attrs['data-test'] === test ? n : n.children.map(find).find((x) => x) ?? null)
  const el = find(root)
  if (!el) throw new Error(`nothing to click named ${test}`)
  await (el.attrs.onClick as (ev: unknown) => unknown)({ target: el, preventDefault: () => {}, stopPropagation: () => {} })
  await settle()
}

// The grants the next mounted screen is signed in with (null: this machine's own books), and the router it ran under.
let mountGrants: HostGrants | null = null
let mountedRouter: ReturnType<typeof createRouter> | null = null
// What the last mounted screen showed, kept as it was before the screen was taken down.
let mountedTree: Node | null = null
function structuredCloneTree(n: Node): Node {
  const copy = { ...n, attrs: { ...n.attrs }, style: { ...n.style }, children: [] as Node[] }
  copy.children = n.children.map((c) => ({ ...structuredCloneTree(c), parent: copy }))
  return copy
}
afterEach(() => { mountGrants = null })

/** Mounts a screen whose every command fails with `e`, but those `answers` names; `act` runs on it before it is read. */
async function mounted(load: () => Promise<{ default: unknown }>, path: string, e: unknown,
  props: Record<string, unknown> = {}, answers: Record<string, unknown> = {}, act?: (root: Node) => Promise<void>): Promise<string> {
  vi.spyOn(console, 'error').mockImplementation(() => {})
  vi.spyOn(console, 'warn').mockImplementation(() => {})
  stubBridge((name) => {
    if (name in answers) return answers[name]
    throw e
  })
  const screen = (await load()).default as Component
  const blank = { render: () => null }
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/:area/:id(\\d+)/:tail?', component: blank }, { path: '/:area/:kind/:id(\\d+)/:tail?', component: blank },
      { path: '/:rest(.*)*', component: blank },
    ],
  })
  await router.push(path)
  await router.isReady()
  mountedRouter = router
  const pinia = createPinia()
  setActivePinia(pinia)
  if (mountGrants) useGrantsStore().setFromHost(mountGrants)
  const app = createPlainApp(screen, props)
  app.use(pinia)
  app.use(router)
  const root = node('div')
  app.mount(root)
  await settle()
  if (act) await act(root)
  const out = html(root)
  mountedTree = structuredCloneTree(root)
  try {
    app.unmount()
  } catch {
    // a screen torn down before its last render settled; what it showed is read already
  }
  return out
}

const V = '../src/views/'
// [screen, its module, its path]
const REPORTS: Array<[string, () => Promise<{ default: unknown }>, string]> = [
  ['Tax Summary', () => import(`${V}reports/TaxSummaryView.vue`), '/reports/tax-summary'],
  ['Sales Tax Report', () => import(`${V}reports/SalesTaxReportView.vue`), '/reports/sales-tax'],
  ['1099-NEC Report', () => import(`${V}reports/Report1099View.vue`), '/reports/1099'],
  ['New Hires', () => import(`${V}reports/NewHireReportView.vue`), '/reports/new-hires'],
  ["Workers' Comp", () => import(`${V}reports/WorkersCompReportView.vue`), '/reports/workers-comp'],
  ['Profit & Loss', () => import(`${V}reports/ProfitLossView.vue`), '/reports/profit-loss'],
  ['Balance Sheet', () => import(`${V}reports/BalanceSheetView.vue`), '/reports/balance-sheet'],
  ['Payroll Summary', () => import(`${V}reports/PayrollSummaryView.vue`), '/reports/payroll-summary'],
  ['Budget vs Actual', () => import(`${V}ledger/BudgetVsActualView.vue`), '/reports/budget-vs-actual?budget_id=1'],
  ['Inventory Valuation', () => import(`${V}sales/InventoryValuationView.vue`), '/inventory/valuation'],
  ['Reconciliation Report', () => import(`${V}banking/ReconciliationReportView.vue`), '/banking/reconciliations/1/report'],
  ['Tax Liability', () => import(`${V}payroll_tax/TaxLiabilityView.vue`), '/payroll/tax-liability'],
  ['W-2', () => import(`${V}payroll_tax/W2View.vue`), '/payroll/w2'],
  ['Tax Forms', () => import(`${V}payroll_tax/TaxFormsView.vue`), '/payroll/tax-forms'],
  ['Sales Tax Filings', () => import(`${V}reports/SalesTaxFilingsView.vue`), '/reports/sales-tax-filings'],
  ['Customer Statements', () => import(`${V}receivables/CustomerStatementsView.vue`), '/statements'],
  ['Subcontractors', () => import(`${V}expenses/SubcontractorView.vue`), '/subcontractors'],
]

describe('a report or figure screen the host refuses', () => {
  it.each(REPORTS)('%s shows the refusal in place, without "try again"', async (_name, load, path) => {
    const out = await mounted(load, path, REFUSED)
    expect(out).toContain('data-test="access-refusal"')
    expect(out).toContain(WHO_GRANTS_TEXT)
    expect(out.toLowerCase()).not.toContain('try again')
    expect(out).not.toContain('Loading report...')
  })
})

// [screen, its module, its path, its empty text]
const LISTS: Array<[string, () => Promise<{ default: unknown }>, string, string]> = [
  ['the dashboard', () => import(`${V}ledger/DashboardView.vue`), '/', 'No customer owes anything yet'],
  ['Vendors', () => import(`${V}expenses/VendorListView.vue`), '/vendors', 'No vendors found'],
  ['Bills', () => import(`${V}expenses/BillListView.vue`), '/bills', 'No bills found'],
  ['Purchase Orders', () => import(`${V}expenses/PurchaseOrderListView.vue`), '/purchase-orders', 'No purchase orders found'],
  ['Employees', () => import(`${V}payroll/EmployeeListView.vue`), '/payroll/employees', 'No employees found'],
  ['Pay Runs', () => import(`${V}payroll/PayRunListView.vue`), '/payroll/pay-runs', 'No pay runs found'],
  ['Customers', () => import(`${V}sales/CustomerListView.vue`), '/customers', 'No customers found'],
  ['Products', () => import(`${V}sales/ProductListView.vue`), '/inventory', 'No products found'],
  ['Invoices', () => import(`${V}invoices/InvoiceListView.vue`), '/invoices', 'No invoices found'],
  ['Chart of Accounts', () => import(`${V}ledger/ChartOfAccountsView.vue`), '/accounts', 'No accounts found'],
  ['Journal Entries', () => import(`${V}ledger/JournalEntryListView.vue`), '/journal-entries', 'No journal entries found'],
  ['Bank Accounts', () => import(`${V}banking/BankAccountListView.vue`), '/banking/accounts', 'No bank accounts connected'],
  ['Classes', () => import(`${V}settings/ClassesView.vue`), '/settings/classes', 'No classes found'],
  ['Vehicles', () => import(`${V}mileage/VehicleListView.vue`), '/mileage/vehicles', 'No vehicles found'],
  ['Bank Rules', () => import(`${V}banking/BankRulesView.vue`), '/banking/rules', 'No rules yet'],
  ['Estimates', () => import(`${V}sales/EstimateListView.vue`), '/estimates', 'No estimates yet'],
  ['Services', () => import(`${V}sales/ServiceListView.vue`), '/services', 'No services found'],
  ['Sales Orders', () => import(`${V}sales/SalesOrderListView.vue`), '/sales-orders', 'No sales orders yet'],
  ['Projects', () => import(`${V}projects/ProjectListView.vue`), '/projects', 'No projects found'],
  ['Time Entries', () => import(`${V}projects/TimeEntryListView.vue`), '/time-entries', 'No time entries found'],
  ['Receipts', () => import(`${V}receipts/ReceiptListView.vue`), '/receipts', 'No receipts found'],
  ['Recurring Invoices', () => import(`${V}receivables/RecurringInvoiceListView.vue`), '/recurring-invoices', 'No recurring invoices found'],
  ['Budgets', () => import(`${V}ledger/BudgetListView.vue`), '/budgets', 'No budgets found'],
  ['Locations', () => import(`${V}settings/LocationsView.vue`), '/settings/locations', 'No locations found'],
  ['Tax Jurisdictions', () => import(`${V}settings/TaxJurisdictionsView.vue`), '/settings/tax-jurisdictions', 'No tax jurisdictions found'],
  ['Mileage', () => import(`${V}mileage/MileageListView.vue`), '/mileage', 'No mileage entries found'],
  ['Mileage Rates', () => import(`${V}mileage/MileageRatesView.vue`), '/mileage/rates', 'No mileage rates configured'],
  ['Bank Transactions', () => import(`${V}banking/BankAccountTransactionsView.vue`), '/banking/accounts/1/transactions', 'No transactions found'],
  ['Currencies', () => import(`${V}settings/CurrenciesView.vue`), '/settings/currencies', 'No currencies configured yet'],
  ['Recurring Bills', () => import(`${V}expenses/RecurringBillsView.vue`), '/recurring-bills', 'No recurring bills yet'],
  ['Sales Receipts', () => import(`${V}receivables/SalesReceiptsView.vue`), '/sales-receipts', 'Nothing recorded yet'],
  ['Deposits', () => import(`${V}banking/DepositsView.vue`), '/banking/deposits', 'No deposits yet'],
  ['Recurring Entries', () => import(`${V}ledger/RecurringJournalEntriesView.vue`), '/recurring-journal-entries', 'No recurring entries'],
  ['Fixed Assets', () => import(`${V}ledger/FixedAssetsView.vue`), '/fixed-assets', 'No fixed assets yet'],
  ['Local Taxes', () => import(`${V}settings/LocalTaxesView.vue`), '/settings/local-taxes', 'No local taxes configured yet'],
  ['State Tax Tables', () => import(`${V}settings/StateTaxTablesView.vue`), '/settings/state-tax-tables', 'No state tax tables'],
  ['Vendor Credits', () => import(`${V}expenses/VendorCreditsView.vue`), '/vendor-credits', 'No vendor credits yet'],
  ['Customer Credits', () => import(`${V}receivables/CustomerCreditsView.vue`), '/customer-credits', 'No customer credits yet'],
]

describe('a list whose read fails', () => {
  it.each(LISTS)('%s says so where its rows would be, not its empty text', async (_name, load, path, empty) => {
    const gone = await mounted(load, path, HOST_GONE)
    expect(gone).toContain('data-test="load-failure"')
    expect(gone).toContain('could not be loaded.')
    expect(gone).toContain(TRY_AGAIN_TEXT)
    expect(gone).not.toContain(empty)
    const refused = await mounted(load, path, REFUSED)
    expect(refused).toContain('data-test="access-refusal"')
    expect(refused).not.toContain(empty)
  })
})

const CUSTOMER = { id: 1, customer_number: 'C-1', name: 'Harbor Books', is_active: true }
const VENDOR = { id: 1, company_name: 'Bo Ray Supply', tax_id_type: 'ein', is_1099_eligible: false, w9_received: false, is_active: true }
const PROJECT = { id: 1, name: 'East Wing', status: 'active', is_billable: false }
// [page, its module, its path, the empty text of a list on it, the commands that answer]
const PAGE_LISTS: Array<[string, () => Promise<{ default: unknown }>, string, string, Record<string, unknown>]> = [
  ['a customer', () => import(`${V}sales/CustomerDetailView.vue`), '/customers/1', 'No invoices for this customer yet', { get_customer: CUSTOMER }],
  ['a vendor', () => import(`${V}expenses/VendorDetailView.vue`), '/vendors/1', 'No bills yet for this vendor', { get_vendor: VENDOR }],
  ['a project', () => import(`${V}projects/ProjectDetailView.vue`), '/projects/1', 'No employees assigned', { get_project: PROJECT }],
  ['an employee’s local taxes', () => import(`${V}payroll/LocalTaxesPanel.vue`), '/payroll/employees/1/edit', 'No local taxes assigned', {}],
  ['an employee’s time off', () => import(`${V}payroll/PtoLedgerPanel.vue`), '/payroll/employees/1/edit', 'Nothing yet.', {}],
  ['an employee’s form', () => import(`${V}payroll/EmployeeFormView.vue`), '/payroll/employees/1/edit', 'data-test="employee-form"', {}],
  ['a pay run', () => import(`${V}payroll/PayRunDetailView.vue`), '/payroll/pay-runs/1', 'data-test="void-banner"', {}],
  ['a project’s form', () => import(`${V}projects/ProjectFormView.vue`), '/projects/1/edit', 'data-test="project-form"', { get_customers: [] }],
  ['a mileage entry’s form', () => import(`${V}mileage/MileageFormView.vue`), '/mileage/1/edit', 'data-test="mileage-form"', {}],
  ['a budget’s form', () => import(`${V}ledger/BudgetFormView.vue`), '/budgets/1/edit', 'data-test="budget-form"', {}],
  ['a budget', () => import(`${V}ledger/BudgetDetailView.vue`), '/budgets/1', 'Budget not found', {}],
]

describe('a list on a record’s page whose read fails', () => {
  it.each(PAGE_LISTS)('on %s says so, not its empty text', async (_name, load, path, empty, answers) => {
    const gone = await mounted(load, path, HOST_GONE, { employeeId: 1 }, answers)
    expect(gone).toContain('data-test="load-failure"')
    expect(gone).not.toContain(empty)
  })
})

describe('the choices a form could not read', () => {
  it.each([
    ['none', [], ''],
    ['one, the host out of reach', [{ what: 'the classes', failure: HOST_GONE }],
      `The classes to choose from could not be loaded.\nThe connection to the host was lost. ${TRY_AGAIN_TEXT}`],
    ['three, a fault', [{ what: 'the classes', failure: HOST_FAULT }, { what: 'the accounts', failure: HOST_FAULT },
      { what: 'the products', failure: HOST_FAULT }],
    'The classes, the accounts and the products to choose from could not be loaded.\nThe host could not read its books.'],
    ['one refused', [{ what: 'the bank accounts', failure: new BridgeError('not_permitted', "You don't have access to banking.") }],
      `The bank accounts to choose from are not shown: you don't have access to banking. ${WHO_GRANTS_TEXT}`],
  ])('%s', async (_what, failed, text) => {
    const { choicesFailureText } = await import('../src/composables/useChoiceLoads')
    expect(choicesFailureText(failed)).toBe(text)
  })

  it.each([
    ['a new bill', () => import(`${V}expenses/BillFormView.vue`), '/bills/new', 'the accounts'],
    ['a new invoice', () => import(`${V}invoices/InvoiceFormView.vue`), '/invoices/new', 'the tax rates'],
    ['a new employee', () => import(`${V}payroll/EmployeeFormView.vue`), '/payroll/employees/new', 'the local taxes'],
    ['a new product', () => import(`${V}sales/ProductFormView.vue`), '/inventory/new', 'the vendors'],
    ['a new service', () => import(`${V}sales/ServiceFormView.vue`), '/services/new', 'the accounts'],
    ['a new purchase order', () => import(`${V}expenses/PurchaseOrderFormView.vue`), '/purchase-orders/new', 'the products'],
    ['the bills’ vendor filter', () => import(`${V}expenses/BillListView.vue`), '/bills', 'the vendors'],
    ['the timer', () => import(`${V}projects/TimerView.vue`), '/time-tracking', 'the employees'],
  ])('%s says so above its content', async (_name, load, path, names) => {
    const out = await mounted(load, path, HOST_GONE)
    expect(out).toContain('data-test="choices-failure"')
    expect(out).toMatch(new RegExp(`${names}[^<]* to choose from could not be loaded\\.`, "i"))
  })
})

// [figure, its module, its path, its props, the commands that answer, what its failure names]
const FIGURES: Array<[string, () => Promise<{ default: unknown }>, string, Record<string, unknown>, Record<string, unknown>, string]> = [
  ['a customer’s balance', () => import(`${V}sales/CustomerDetailView.vue`), '/customers/1', {},
    { get_customer: CUSTOMER, get_invoices: [], get_customer_payments: [] }, 'The balance'],
  ['a customer’s total invoiced', () => import(`${V}sales/CustomerDetailView.vue`), '/customers/1', {},
    { get_customer: CUSTOMER, get_customers: [], get_customer_payments: [] }, 'The total invoiced'],
  ['a vendor’s balance', () => import(`${V}expenses/VendorDetailView.vue`), '/vendors/1', {},
    { get_vendor: VENDOR, get_bills: [] }, 'The balance due'],
  ['a project’s profitability', () => import(`${V}projects/ProjectDetailView.vue`), '/projects/1', {},
    { get_project: PROJECT }, "The project's profitability"],
  ['an invoice form’s home currency', () => import(`${V}invoices/InvoiceFormView.vue`), '/invoices/new', {},
    {}, "The company's home currency"],
  ['the e-file mandate banner', () => import(`${V}payroll_tax/EfileReadinessBanner.vue`), '/payroll/w2', { taxYear: 2026 },
    {}, 'Whether your 2026 information returns must be e-filed'],
  ['the bill figures', () => import(`${V}expenses/BillListView.vue`), '/bills', {}, { get_bills: [] }, 'The bill figures'],
  ['the withholdings owed', () => import(`${V}payroll_tax/TaxLiabilityView.vue`), '/payroll/tax-liability', {}, {},
    'The withholdings owed'],
  ['the company settings form', () => import(`${V}settings/SettingsView.vue`), '/settings', {}, {}, 'The company settings'],
  ['the recurring invoices’ sending setting', () => import(`${V}receivables/RecurringInvoiceListView.vue`), '/recurring-invoices', {},
    { get_recurring_invoices: [] }, "The company's setting for sending generated invoices"],
  ['the withholding notice', () => import(`${V}payroll/WithholdingReclassNotice.vue`), '/payroll/pay-runs', {}, {},
    'The notice of extra withholding counted as tax'],
  ['a customer’s credits', () => import('../src/components/shared/PartyCreditsCard.vue'), '/customers/1',
    { kind: 'customer', partyId: 1 }, {}, "The customer's credits"],
  ['a vendor’s credits', () => import('../src/components/shared/PartyCreditsCard.vue'), '/vendors/1',
    { kind: 'vendor', partyId: 1 }, {}, "The vendor's credits"],
  ['the register’s totals', () => import(`${V}banking/BankRegisterView.vue`), '/banking/accounts/1/register', {},
    { get_bank_account: { id: 1, name: 'Checking' }, get_bank_accounts: [], get_accounts: [], get_bank_register: [] },
    "The register's totals"],
  ['the triggered budget alerts', () => import(`${V}ledger/BudgetListView.vue`), '/budgets', {}, { get_budgets: [] },
    'The triggered budget alerts'],
  ['the paired machines', () => import(`${V}settings/MultiUserView.vue`), '/settings/multi-user', {}, {}, 'The paired machines'],
  ['the access log', () => import(`${V}settings/MultiUserView.vue`), '/settings/multi-user', {}, {}, 'The access log'],
  ['the company’s users', () => import(`${V}settings/MultiUserView.vue`), '/settings/multi-user', {}, {}, 'The users'],
  ['the tax rates', () => import(`${V}settings/tabs/TaxRatesTab.vue`), '/settings', {}, {}, 'The tax rates'],
  ['the e-mail settings', () => import(`${V}settings/tabs/EmailTab.vue`), '/settings', {}, {}, 'The e-mail settings'],
  ['the e-mail templates', () => import(`${V}settings/tabs/EmailTab.vue`), '/settings', {}, {}, 'The e-mail templates'],
  ['the payment settings', () => import(`${V}settings/tabs/PaymentsTab.vue`), '/settings', {}, {}, 'The payment settings'],
  ['the chart’s balances of the day', () => import(`${V}ledger/ChartOfAccountsView.vue`), '/accounts', {},
    { get_accounts_including_inactive: [] }, "Today's balances (those shown are every line's, since the books began)"],
]

describe('a figure or banner beside a screen’s content whose read fails', () => {
  it.each(FIGURES)('%s says so in its place, never a figure standing for "unknown"', async (_name, load, path, props, answers, what) => {
    const gone = await mounted(load, path, HOST_GONE, props, answers)
    expect(gone).toContain(`${what} could not be loaded.`)
    expect(gone).toContain(TRY_AGAIN_TEXT)
    const refused = await mounted(load, path, REFUSED, props, answers)
    expect(refused).toContain('data-test="access-refusal"')
    expect(refused).toContain(WHO_GRANTS_TEXT)
    expect(refused.toLowerCase()).not.toContain('try again')
    expect(refused).not.toContain(`${what} could not be loaded.`)
    for (const form of ['data-tab-panel="company"', 'data-test="email-form"', 'data-test="payments-form"']) expect(gone).not.toContain(form)
  })
})

describe('a list whose read fails counts nothing', () => {
  it.each([
    ['Invoices', () => import(`${V}invoices/InvoiceListView.vue`), '/invoices', 'Outstanding: $0.00'],
    ['Customers', () => import(`${V}sales/CustomerListView.vue`), '/customers', '0 customers'],
    ['Services', () => import(`${V}sales/ServiceListView.vue`), '/services', '0 services'],
  ])('%s shows no count or total of rows it could not read', async (_name, load, path, count) => {
    for (const e of [HOST_GONE, REFUSED]) expect(await mounted(load, path, e)).not.toContain(count)
  })
})

const INVOICE = {
  id: 1, invoice_number: 'INV-1065', customer_id: 1, customer_name: 'Harbor Books', status: 'sent', invoice_date: '2026-11-02',
  due_date: '2026-12-02', line_items: [], subtotal: 90, tax_amount: 0, total: 90, amount_paid: 0, balance_due: 90,
}
const ESTIMATE = {
  id: 1, estimate_number: 'EST-7', customer_id: 1, customer_name: 'Harbor Books', status: 'draft', estimate_date: '2026-11-02',
  line_items: [], subtotal: 90, discount_percent: 0, discount_amount: 0, tax_amount: 0, total: 90,
}
const BILL = {
  id: 1, bill_number: 'B-12', vendor_id: 1, vendor_name: 'Bo Ray Supply', status: 'partial', bill_date: '2026-11-02',
  due_date: '2026-12-02', line_items: [], subtotal: 90, tax_amount: 0, total: 90, amount_paid: 40, balance_due: 50,
}
const CHECK_PAYMENT = { id: 3, bill_id: 1, payment_date: '2026-11-09', amount: 40, payment_method: 'check', reference_number: '1207' }
const CHECKING = { id: 1, name: 'Checking', account_type: 'checking', is_active: true }
const PAY_RUN = {
  id: 1, pay_run_number: 'PR-3', items: [{ employee_id: 1, employee_name: 'Ann Lee', net_pay: 900, check_number: null }],
}
const PRINT_HELD = /<button[^>]*disabled="true"[^>]*data-test="(print|preview|download)"/g
const printHeld = (out: string) => (out.match(PRINT_HELD) ?? []).length

const D = '../src/components/'
// [piece, its module, its path, its props, the commands that answer, what its failure names, what it does without it,
//  what it never shows then, a person's steps before it is read]
const SIDE_READS: Array<[string, () => Promise<{ default: unknown }>, string, Record<string, unknown>, Record<string, unknown>,
  string, string | null, string[], ((root: Node) => Promise<void>) | undefined]> = [
  ["a printed invoice's company details", () => import(`${V}invoices/InvoiceDetailView.vue`), '/invoices/1', {},
    { get_invoice: INVOICE, get_invoice_payments: [] }, "The company's details",
    "The invoice is not printed or made into a PDF without the company's details.", ['data-test="invoice-print"'], undefined],
  ["a printed estimate's customer details", () => import(`${V}sales/EstimateDetailView.vue`), '/estimates/1', {},
    { get_estimate: ESTIMATE, get_company_settings: { company_name: 'Quill & Ink' } }, "The customer's details",
    "The estimate is not printed or made into a PDF without the customer's details.", ['data-test="estimate-print"'], undefined],
  ["an invoice's payment link", () => import(`${V}invoices/InvoiceDetailView.vue`), '/invoices/1', {},
    { get_invoice: INVOICE, get_invoice_payments: [], get_company_settings: {}, get_customer: CUSTOMER, get_customer_contacts: [] },
    "The invoice's card-payment link", 'Whether it has one is not known here, so none is offered and the printed invoice carries none.',
    ['Create Payment Link'], undefined],
  ["a bill's vendor details", () => import(`${V}expenses/BillDetailView.vue`), '/bills/1', {},
    { get_bill: BILL, get_bill_payments: [CHECK_PAYMENT], get_bank_accounts: [] }, "The vendor's details",
    "A check printed here would lack the vendor's address, so none is printed from this page.", ['title="Print this check"'], undefined],
  ["a new bill's vendor terms", () => import(`${V}expenses/BillFormView.vue`), '/bills/new?copy=1', {},
    { get_bill: { ...BILL, line_items: [] }, get_next_bill_number: 'B-13' }, "The vendor's terms and default account",
    "The due date and the lines' expense account are not taken from the vendor: check them before saving.", [], undefined],
  ["a bill from an order's vendor terms", () => import(`${V}expenses/PurchaseOrderBillDialog.vue`), '/purchase-orders/1',
    { order: { id: 1, vendor_id: 1, po_number: 'PO-4', line_items: [] } }, {}, "The vendor's payment terms",
    "The due date is 30 days after the bill date, not the vendor's own terms: check it before saving.", [], undefined],
  ['the names the audit trail gives logged ids', () => import(`${V}reports/AuditTrailView.vue`), '/reports/audit-trail', {},
    { get_audit_log: [] }, 'The names of the accounts, bank accounts, customers, vendors and tax jurisdictions',
    'The changes that name accounts, bank accounts, customers, vendors and tax jurisdictions show their numbers instead.', [], undefined],
  ["the header's notifications", () => import(`${D}layout/AppHeader.vue`), '/', {}, {}, 'The overdue bills', null,
    ['All caught up!', 'Loading...'], (root) => click(root, 'bell')],
  ["a form's closed-period notice", () => import(`${D}shared/ClosedPeriodNotice.vue`), '/bills/1',
    { kind: 'posted', noun: 'bill', date: '2026-01-05' }, {}, 'The date the books are closed through',
    "Whether this bill's date lies in a closed period is not known here; a save into a closed period is still refused.", [], undefined],
  ["the new-hire report's company details", () => import(`${V}reports/NewHireReportView.vue`), '/reports/new-hires', {},
    { get_new_hire_report: [] }, "The employer's name and FEIN", 'The registry asks for them; this report, printed, would lack them.',
    ['data-test="employer"'], undefined],
  ['the encryption status', () => import(`${V}settings/EncryptionSettingsView.vue`), '/settings/encryption', {}, {},
    "Whether the company's protected values are encrypted",
    'Turning encryption on or off, changing its password and unlocking are offered once it can be read.',
    ['Encryption Disabled', 'data-test="enable-form"', 'data-test="disable-form"'], undefined],
  ["the backup's data summary", () => import(`${V}settings/ExportBackupView.vue`), '/settings/export', {},
    { get_exportable_tables: [] }, 'The count of records in each part of the books',
    'The exports and backups below do not depend on it.', [], undefined],
  ['the hosting status', () => import(`${V}settings/MultiUserView.vue`), '/settings/multi-user', {}, {},
    'Whether this machine is hosting', 'Start and Stop Hosting are offered once it can be read.',
    ['Not hosting', 'data-test="start-hosting"', 'data-test="stop-hosting"'], undefined],
  ['the local tax brackets', () => import(`${V}settings/LocalTaxesView.vue`), '/settings/local-taxes', {},
    { get_local_tax_definitions: [{ id: 4, name: 'Akron City Tax', description: '', jurisdiction: '', tax_type: 'graduated',
      default_rate: 0, is_employer_paid: false, is_active: true, display_order: 0, bracket_count: 2 }] },
    'The brackets of Akron City Tax', 'Saving would replace them with none, so this tax is not saved from here until they can be read.',
    ['data-test="add-bracket"'], (root) => click(root, 'edit')],
  ['the giving wording', () => import(`${V}settings/SettingsView.vue`), '/settings?tab=invoicing', {},
    { get_company_settings: { company_name: 'Quill & Ink' } }, 'The giving statement wording',
    'Its form is not offered, so that blank wording is not saved over the stored words.', ['data-test="save-giving"'], undefined],
  ["a paycheck printing's next check number", () => import(`${V}payroll/PrintPaychecksDialog.vue`), '/payroll/pay-runs/1',
    { run: PAY_RUN }, { get_bank_accounts: [CHECKING] }, "The account's next check number",
    'No number is offered: type the number of the check in the printer.', ['placeholder="1001"'], undefined],
  ["a reissued paycheck's next check number", () => import(`${V}payroll/ReissueCheckDialog.vue`), '/payroll/pay-runs/1',
    { run: PAY_RUN, item: { employee_id: 1, employee_name: 'Ann Lee', net_pay: 900, check_number: '1207', check_bank_account_id: 1 } },
    {}, "The account's next check number", 'No number is offered: type the number of the check in the printer.', [], undefined],
  ["register checks' next check number", () => import(`${D}banking/PrintRegisterChecksDialog.vue`), '/banking/accounts/1/register',
    { bankAccountId: 1, checks: [{ journal_entry_id: 8, date: '2026-11-09', payee: 'Bo Ray Supply', amount: 40, reference: null }] },
    {}, "The account's next check number", 'No number is offered: type the number of the check in the printer.', [], undefined],
  ["paid bills' next check number", () => import(`${V}expenses/PayBillsView.vue`), '/bills/pay', {},
    { get_bank_accounts: [CHECKING], get_bills: [], get_vendor_payments: [] }, "The account's next check number",
    'No number is offered: type the number of the check in the printer.', [], undefined],
  ["a new bill's next number", () => import(`${V}expenses/BillFormView.vue`), '/bills/new', {}, {}, 'The next bill number',
    "No number is offered: type the bill's number.", [], undefined],
  ['the bill a new bill copies', () => import(`${V}expenses/BillFormView.vue`), '/bills/new?copy=1', {},
    { get_next_bill_number: 'B-13' }, 'The bill to copy', 'Nothing was copied from it: this is a blank new bill.', ['Copy of'], undefined],
  ["a new order's next number", () => import(`${V}expenses/PurchaseOrderFormView.vue`), '/purchase-orders/new', {}, {},
    'The next PO number', "No number is offered: type the order's number.", [], undefined],
  ["a printed invoice's wording", () => import(`${V}invoices/InvoiceDetailView.vue`), '/invoices/1', {},
    { get_invoice: INVOICE, get_invoice_payments: [], get_company_settings: {}, get_customer: CUSTOMER, get_customer_contacts: [] },
    "The company's invoice wording", "The invoice is not printed or made into a PDF without the company's invoice wording.",
    ['data-test="invoice-print"'], undefined],
  ["a printed invoice's logo", () => import(`${V}invoices/InvoiceDetailView.vue`), '/invoices/1', {},
    { get_invoice: INVOICE, get_invoice_payments: [], get_company_settings: { logo_path: '/home/ann/logo.png' }, get_invoice_labels: {},
      get_customer: CUSTOMER, get_customer_contacts: [] },
    "The company's logo", "The invoice is not printed or made into a PDF without the company's logo.", ['data-test="invoice-print"'], undefined],
  ["the invoice wording's form", () => import(`${V}settings/SettingsView.vue`), '/settings?tab=invoicing', {},
    { get_company_settings: { company_name: 'Quill & Ink' }, get_giving_labels: {} }, 'The invoice wording',
    'Its form is not offered, so that the standard wording is not saved over the stored words.', ['data-test="save-wording"'], undefined],
  ["an invoice's line tax rates", () => import(`${D}sales/LineItemsEditor.vue`), '/invoices/new', { modelValue: [] },
    { get_services: [], get_products: [], get_classes: [] }, 'The tax rates for the lines',
    "No line's tax is worked out from the rates here: check each line's tax before saving.", [], undefined],
  ['the budget filter’s fiscal years', () => import(`${V}ledger/BudgetListView.vue`), '/budgets', {},
    { get_budgets: [], get_triggered_alerts: [] }, 'The fiscal years of the budgets',
    'Only last year, this year and next year are offered; a budget of another year shows under All Years.', [], undefined],
  ['a state’s withholding certificate', () => import(`${V}payroll/StateWithholdingSection.vue`), '/payroll/employees/1/edit',
    { form: { work_state: 'CA' } }, {}, 'The CA withholding certificate',
    "The fields below are the general ones, not that state's own: check them against the employee's certificate.", [], undefined],
  ["a receipt's stored category and notes", () => import(`${V}receipts/ReceiptDetailDialog.vue`), '/receipts',
    { receipt: { id: 3, original_name: 'r.png', mime_type: 'image/png', status: 'reviewed', vendor_name: 'Bo Ray Supply', amount: 40 },
      ocrAvailable: false }, { get_receipt_image: [] }, "The receipt's stored category and notes",
    'Save and Create Bill are held back so that blank ones are not saved over them.', [], undefined],
  ["a bank account's name and balance", () => import(`${V}banking/BankAccountTransactionsView.vue`), '/banking/accounts/1/transactions', {},
    { get_bank_transactions: [] }, "The account's name and balance", null, ['Current Balance'], undefined],
  ['the states without a SUTA rate', () => import(`${V}payroll/PayRunFormView.vue`), '/payroll/pay-runs/new', {},
    { get_pay_run_columns: [], get_projects: [], get_employees: [] }, 'The states without a state unemployment rate',
    'Whether employer SUTA is estimated for any state on this run is not known here.', [], undefined],
  ['the recurring entries due', () => import(`${V}ledger/JournalEntryListView.vue`), '/journal-entries', {},
    { get_journal_entries: [], get_period_closed_through: null }, 'The recurring entries due',
    'Whether any is due to be entered is not known here.', ['data-test="due-banner"'], undefined],
  ["an invoice's credits and write-offs", () => import(`${V}invoices/InvoiceDetailView.vue`), '/invoices/1', {},
    { get_invoice: INVOICE, get_invoice_payments: [], get_company_settings: {}, get_invoice_labels: {}, get_customer: CUSTOMER,
      get_customer_contacts: [] },
    'The credits and write-offs applied to the invoice',
    'The invoice is not printed or made into a PDF without the credits and write-offs applied to the invoice.',
    ['data-test="invoice-print"'], undefined],
  ["the bank feed's connection", () => import(`${V}banking/BankAccountListView.vue`), '/banking/accounts', {},
    { get_bank_accounts: [CHECKING], get_reconciliation_summary: { unreconciled: 2, reconciled: 5 } }, "The bank feed's connection",
    'Sync is not offered until it is read.', ['data-test="sync-all"'], undefined],
  ['the reconciliation counts of the bank accounts', () => import(`${V}banking/BankAccountListView.vue`), '/banking/accounts', {},
    { get_bank_accounts: [CHECKING], get_simplefin_connection: null }, 'The reconciliation counts of some accounts',
    'Their cards show no counts, and the total is not shown.', ['data-test="unreconciled">0<'], undefined],
  ['a jurisdiction’s tax rates', () => import(`${V}settings/TaxJurisdictionsView.vue`), '/settings/tax-jurisdictions', {},
    { get_tax_jurisdictions: [{ id: 2, name: 'Ohio', jurisdiction_type: 'state', tax_rate: 5.75, is_active: true }] }, 'The tax rates',
    'Which jurisdictions no tax rate charges is not marked here.', ['data-test="not-charged"'], undefined],
]

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')

describe('a piece read beside a screen’s content whose read fails', () => {
  it.each(SIDE_READS)('%s says so, small, in its place', async (_name, load, path, props, answers, what, lacking, never, act) => {
    const gone = await mounted(load, path, HOST_GONE, props, answers, act)
    expect(gone).toMatch(new RegExp(`class="load-failure compact"[^>]*>${escaped(what)} could not be loaded\\.\\n`))
    expect(gone).toContain(TRY_AGAIN_TEXT)
    const refused = await mounted(load, path, REFUSED, props, answers, act)
    expect(refused).toContain('class="access-refusal compact"')
    expect(refused).toContain(WHO_GRANTS_TEXT)
    expect(refused.toLowerCase()).not.toContain('try again')
    expect(refused).not.toContain(`${what} could not be loaded.`)
    for (const out of [gone, refused]) {
      if (lacking) expect(out).toContain(lacking)
      for (const absent of never) expect(out).not.toContain(absent)
    }
  })
})

// [form, its module, its path, the commands that answer, the choices its note names, a person's steps first]
const CHOICE_READS: Array<[string, () => Promise<{ default: unknown }>, string, Record<string, unknown>, string,
  ((root: Node) => Promise<void>) | undefined]> = [
  ["the register's classes and locations", () => import(`${V}banking/BankRegisterView.vue`), '/banking/accounts/1/register',
    { get_bank_account: CHECKING, get_bank_accounts: [CHECKING], get_accounts: [], get_vendors: [], get_customers: [] },
    'The classes and the locations to choose from', undefined],
  ["a sales receipt's classes", () => import(`${V}receivables/SalesReceiptsView.vue`), '/sales-receipts',
    { get_customers: [], get_accounts: [], get_bank_accounts: [CHECKING], get_sales_receipts: [] }, 'The classes to choose from',
    undefined],
  ["an itemized sales receipt's products, services and tax rates", () => import(`${V}receivables/SalesReceiptsView.vue`),
    '/sales-receipts', { get_customers: [], get_accounts: [], get_bank_accounts: [CHECKING], get_sales_receipts: [], get_classes: [] },
    'The products, the services and the tax rates to choose from', (root) => click(root, 'itemize')],
  ["a bank rule's classes", () => import(`${V}banking/BankRulesView.vue`), '/banking/rules',
    { get_accounts: [], get_bank_accounts: [CHECKING], get_vendors: [], get_customers: [], get_bank_rules: [] },
    'The classes to choose from', (root) => click(root, 'new-rule')],
  ["the customer credits' forms", () => import(`${V}receivables/CustomerCreditsView.vue`), '/sales/customer-credits',
    { list_customer_credits: [] }, 'The customers, the income accounts, the open invoices and the bank accounts to choose from',
    undefined],
  ["the vendor credits' forms", () => import(`${V}expenses/VendorCreditsView.vue`), '/vendor-credits',
    { list_vendor_credits: [] },
    'The vendors, the expense accounts, the open bills, the bank accounts and the products to choose from', undefined],
]

describe('a form whose choices cannot be read', () => {
  it.each(CHOICE_READS)('%s: the empty picker is said above the fields, never taken for none', async (_name, load, path, answers, what, act) => {
    const gone = await mounted(load, path, HOST_GONE, {}, answers, act)
    expect(gone).toMatch(new RegExp(`data-test="choices-failure"[^>]*>${escaped(what)} could not be loaded\\.`))
    const refused = await mounted(load, path, REFUSED, {}, answers, act)
    expect(refused).toMatch(new RegExp(`data-test="choices-failure"[^>]*>${escaped(what)} are not shown: you don't have access to payroll\\.`))
    expect(refused).toContain(WHO_GRANTS_TEXT)
    expect(refused.toLowerCase()).not.toContain('try again')
  })

  // A credits screen's list is its own: choices it can't read leave the credits shown, never a failed read in their place.
  it.each([
    ['Customer Credits', () => import(`${V}receivables/CustomerCreditsView.vue`), '/sales/customer-credits',
      { list_customer_credits: [{ id: 4, credit_number: 'CC-4', customer_id: 1, customer_name: 'Harbor Books', credit_date: '2026-03-03',
        amount: 15, amount_remaining: 15, status: 'open' }] }, 'CC-4'],
    ['Vendor Credits', () => import(`${V}expenses/VendorCreditsView.vue`), '/vendor-credits',
      { list_vendor_credits: [{ id: 5, credit_number: 'VC-5', vendor_id: 1, vendor_name: 'Bo Ray Supply', credit_date: '2026-03-03',
        amount: 20, amount_remaining: 20, status: 'open' }] }, 'VC-5'],
  ] as Array<[string, () => Promise<{ default: unknown }>, string, Record<string, unknown>, string]>)(
    '%s lists its credits when its forms’ choices are refused', async (_name, load, path, answers, number) => {
      const out = await mounted(load, path, REFUSED, {}, answers)
      expect(out).toContain(number)
      expect(out).not.toContain('data-test="load-failure"')
    })
})

describe('a printed document whose company or customer details cannot be read', () => {
  it.each([
    ['an invoice, its company details', () => import(`${V}invoices/InvoiceDetailView.vue`), '/invoices/1',
      { get_invoice: INVOICE, get_invoice_payments: [], get_invoice_labels: {}, get_customer: CUSTOMER, get_customer_contacts: [], get_invoice_credits: [] },
      "This invoice is not printed or made into a PDF without the company's details, which could not be read."],
    ['an invoice, its customer details', () => import(`${V}invoices/InvoiceDetailView.vue`), '/invoices/1',
      { get_invoice: INVOICE, get_invoice_payments: [], get_invoice_labels: {}, get_company_settings: {}, get_invoice_credits: [] },
      "This invoice is not printed or made into a PDF without the customer's details, which could not be read."],
    ['an estimate, both', () => import(`${V}sales/EstimateDetailView.vue`), '/estimates/1', { get_estimate: ESTIMATE },
      "This estimate is not printed or made into a PDF without the company's details and the customer's details, which could not be read."],
  ])('%s: Print, Preview and Download PDF are held back, and the page prints the reason only', async (_name, load, path, answers, held) => {
    for (const e of [HOST_GONE, REFUSED]) {
      const out = await mounted(load, path, e, {}, answers)
      expect(printHeld(out)).toBe(3)
      expect(out).toContain(`title="${held}"`)
      expect(out).toContain(`data-test="print-held">${held}<`)
    }
  })

  it('is printed as usual once both are read', async () => {
    const out = await mounted(() => import(`${V}invoices/InvoiceDetailView.vue`), '/invoices/1', HOST_GONE, {},
      { get_invoice: INVOICE, get_invoice_payments: [], get_company_settings: { company_name: 'Quill & Ink' }, get_invoice_labels: {},
        get_customer: CUSTOMER, get_customer_contacts: [], get_invoice_credits: [] })
    expect(printHeld(out)).toBe(0)
    expect(out).toContain('data-test="invoice-print"')
    expect(out).not.toContain('data-test="print-held"')
  })
})

describe('the header’s notifications under a narrow grant', () => {
  it('shows the notices the user may read, says which it could not, and marks the bell', async () => {
    const overdue = { id: 9, invoice_number: 'INV-1065', customer_name: 'Harbor Books', balance_due: 90, due_date: '2026-01-02' }
    const out = await mounted(() => import(`${D}layout/AppHeader.vue`), '/', new BridgeError('not_permitted', "You don't have access to purchasing."),
      {}, { get_invoices: [overdue], count_invoices: 1, get_pending_receipts_count: 0 }, (root) => click(root, 'bell'))
    expect(out).toContain('INV-1065 - Harbor Books')
    expect(out).toContain("You don't have access to purchasing.")
    expect(out).toContain('title="The overdue bills could not be read: open the panel to see why."')
    expect(out).not.toContain('data-test="bell-unread"') // the count stands: one invoice is overdue
    expect(out).not.toContain('All caught up!')
  })
})

describe('the header at start', () => {
  it('reads its notices once the first frame is drawn, not before it', async () => {
    const { firstPaint } = await import('../src/navigation/firstPaint')
    const notices = ['count_bills', 'count_invoices', 'get_bills', 'get_invoices', 'get_pending_receipts_count']
    // The notices' reads asked so far (the company's wording is read at mount, for the title).
    const asked = () => (window as unknown as { __QUORVANE__: { invoke: { mock: { calls: unknown[][] } } } })
      .__QUORVANE__.invoke.mock.calls.map((c) => String(c[0])).filter((n) => notices.includes(n)).sort()
    let before: string[] = []
    let after: string[] = []
    const out = await mounted(() => import(`${D}layout/AppHeader.vue`), '/', HOST_FAULT, {},
      { get_invoices: [], count_invoices: 2, get_bills: [], count_bills: 1, get_pending_receipts_count: 0 }, async () => {
        before = asked()
        firstPaint.painted()
        await settle()
        after = asked()
      })
    expect(before).toEqual([])
    expect(after).toEqual(notices)
    expect(out).toContain('>3</span>') // the bell's count, once read
  })
})

describe('the closed-through date', () => {
  beforeEach(() => setActivePinia(createPinia()))

  it('keeps a failed read for the notice, reads again at the next ask, and forgets the failure once answered', async () => {
    let answer: () => unknown = () => { throw HOST_GONE }
    const invoke = stubBridge(() => answer())
    const store = (await import('../src/stores/closedPeriod')).useClosedPeriodStore()
    await store.ensure()
    expect([store.failure, store.loaded, store.closedThrough]).toEqual([HOST_GONE, false, null])
    answer = () => '2026-06-30'
    await store.ensure()
    expect([store.failure, store.loaded, store.closedThrough, invoke.mock.calls.length]).toEqual([null, true, '2026-06-30', 2])
    await store.ensure()
    expect(invoke.mock.calls.length).toBe(2)
  })
})

describe('the next check number', () => {
  it.each([
    ['an account with checks', () => 1208, { number: '1208', failure: null }],
    ['an account without any yet', () => null, { number: null, failure: null }],
    ['a refusal', () => { throw REFUSED }, { number: null, failure: REFUSED }],
    ['the host out of reach', () => { throw HOST_GONE }, { number: null, failure: HOST_GONE }],
  ])('of %s is offered only when read', async (_what, answer, read) => {
    stubBridge(answer)
    const { readNextCheckNumber } = await import('../src/stores/bankLists')
    expect(await readNextCheckNumber(1)).toEqual(read)
  })
})

// What the program answers every call for the host's books once this computer is cut off from its host.
const CUT_OFF =
  'The host stopped answering: the connection to it was lost. This computer is no longer connected to it, so ' +
  'nothing of this request was sent. Check that Quorvane is still running on the host computer and that this ' +
  "computer can reach it, then sign in to the host again from the company menu. Until then this computer's own " +
  "books stay closed, so that nothing is shown from them or saved into them in the host's place. To work in this " +
  "computer's own company instead, choose “Open this computer's company” on the red banner."

describe('a screen while this computer is cut off from its host', () => {
  beforeEach(async () => (await import('../src/bridge/clientMode')).setClientMode(true))
  afterEach(async () => (await import('../src/bridge/clientMode')).setClientMode(false))

  const CUT_OFF_LISTS = LISTS.filter(([name]) => ['Customers', 'Invoices', 'Vendors', 'Chart of Accounts', 'Employees'].includes(name))

  it.each(CUT_OFF_LISTS)('%s shows the refusal where its rows would be, asking nothing of this computer’s books', async (_name, load, path, empty) => {
    const out = await mounted(load, path, CUT_OFF)
    expect(out).toContain('data-test="load-failure"')
    expect(out).toContain(CUT_OFF)
    expect(out).not.toContain(empty)
    expect(out.toLowerCase()).not.toContain('try again')
    const { LOCAL_COMMANDS } = await import('../src/bridge/clientTables')
    const asked = (window as unknown as { __QUORVANE__: { invoke: { mock: { calls: unknown[][] } } } }).__QUORVANE__.invoke.mock.calls
    expect(asked.length).toBeGreaterThan(0)
    expect(asked.map(([name]) => name).filter((n) => !LOCAL_COMMANDS.has(n as string))).toEqual([])
  })

  it('keeps the red banner with the ways back to the host and to this computer’s own company', async () => {
    const Banner = (await import('../src/components/banners/RemoteSessionBanner.vue')).default as Component
    const { useRemoteStore, OPEN_OWN_COMPANY_TEXT } = await import('../src/stores/remote')
    const cutOff = {
      setup() {
        const remote = useRemoteStore()
        remote.cutOff = true
        remote.lostWords = CUT_OFF
        return () => h(Banner)
      },
    }
    const out = await mounted(async () => ({ default: cutOff }), '/customers', CUT_OFF)
    expect(out).toContain('data-test="remote-lost"')
    expect(out).toContain(CUT_OFF)
    expect(out).toContain('Reconnect')
    expect(out).toContain(`data-test="open-own-company">${OPEN_OWN_COMPANY_TEXT}`)
  })

  it('after a page reload, the start-up reads the cut-off state and shows the same banner and client mode', async () => {
    const { setClientMode, isClientMode } = await import('../src/bridge/clientMode')
    setClientMode(false)  // a window started again knows nothing of the session
    const Banner = (await import('../src/components/banners/RemoteSessionBanner.vue')).default as Component
    const { OPEN_OWN_COMPANY_TEXT } = await import('../src/stores/remote')
    const status = { connected: false, display_name: null, address: '192.0.2.7:46600', cut_off: true, cut_off_words: CUT_OFF }
    const out = await mounted(async () => ({ default: Banner }), '/customers', CUT_OFF, {}, { client_status: status })
    expect(out).toContain('data-test="remote-lost"')
    expect(out).toContain(CUT_OFF)
    expect(out).toContain('Reconnect')
    expect(out).toContain(`data-test="open-own-company">${OPEN_OWN_COMPANY_TEXT}`)
    expect(isClientMode()).toBe(true)
  })

  it('says in place when the start-up cannot read whether this computer works in a hosted company', async () => {
    const Banner = (await import('../src/components/banners/RemoteSessionBanner.vue')).default as Component
    const out = await mounted(async () => ({ default: Banner }), '/customers', 'Database error: disk I/O error')
    expect(out).toContain('data-test="remote-status-failure"')
    expect(out.toLowerCase()).toContain('whether this computer works in a company on another computer could not be loaded')
    expect(out).toContain('sign in to the host again from the company menu')
  })
})

const BUDGET = {
  budget: { id: 1, name: 'Plan 2026', fiscal_year: 2026, budget_type: 'annual', status: 'active', start_date: '2026-01-01',
    end_date: '2026-12-31', total_budgeted: 1000, total_actual: 200 },
  items: [],
  alerts: [{ id: 5, budget_id: 1, budget_item_id: null, alert_type: 'overspend', threshold_percent: 90, is_enabled: true }],
}
// [action, its module, its path, its props, the commands that answer, its steps, what it says failed]
const ACTIONS: Array<[string, () => Promise<{ default: unknown }>, string, Record<string, unknown>, Record<string, unknown>,
  (root: Node) => Promise<void>, string]> = [
  ['turning a budget alert off', () => import(`${V}ledger/BudgetDetailView.vue`), '/budgets/1', {}, { get_budget_with_items: BUDGET },
    (root) => click(root, 'toggle-alert'), 'Failed to turn the alert off.'],
  ['deleting a budget alert', () => import(`${V}ledger/BudgetDetailView.vue`), '/budgets/1', {}, { get_budget_with_items: BUDGET },
    (root) => click(root, 'delete-alert'), 'Failed to delete the alert.'],
  ['removing an employee from a project', () => import(`${V}projects/ProjectDetailView.vue`), '/projects/1', {},
    { get_project: PROJECT, get_project_employees: [{ project_id: 1, employee_id: 4, employee_name: 'Ann Lee', is_active: true }] },
    (root) => click(root, 'remove-employee'), 'Failed to remove the employee from the project.'],
  ['uploading a receipt', () => import(`${V}receipts/ReceiptUploadDialog.vue`), '/receipts',
    { initial: [{ name: 'lunch.png', path: '/home/ann/lunch.png', status: 'pending' }] }, {},
    (root) => click(root, 'upload'), 'Failed to upload lunch.png.'],
]

describe('an action that fails', () => {
  it.each(ACTIONS)('%s says so in words, and a refusal never says "try again"', async (_name, load, path, props, answers, act, lead) => {
    for (const [e, reason] of [[HOST_GONE, `${lead}\nThe connection to the host was lost. ${TRY_AGAIN_TEXT}`],
      [REFUSED, `You don't have access to payroll. ${WHO_GRANTS_TEXT}`]] as const) {
      dialogs.said.length = 0
      dialogs.confirm = true
      const out = await mounted(load, path, e, structuredClone(props), answers, act)
      const told = [...dialogs.said, out].join('\n')
      expect(told).toContain(reason)
      if (e === REFUSED) expect(told.toLowerCase()).not.toContain('try again')
    }
  })
})

describe('the sidebar without the company’s settings', () => {
  it('says the fiscal year is not known instead of guessing it from the calendar, and why', async () => {
    vi.stubGlobal('navigator', { platform: 'Linux x86_64' })
    const out = await mounted(() => import(`${D}layout/AppSidebar.vue`), '/', HOST_GONE, {}, { list_companies: [] })
    expect(out).toContain('>Fiscal year not known<')
    expect(out).toContain(`title="The company's settings could not be loaded.\nThe connection to the host was lost. ${TRY_AGAIN_TEXT}"`)
    expect(out).not.toMatch(/>FY \d{4}</)
  })
})

describe('a check beside a page’s action whose read failed', () => {
  it('Send Email says why e-mail is not known to be set up, not that it is not', async () => {
    stubBridge(() => { throw HOST_GONE })
    const { useEmailConfigured, EMAIL_NOT_CONFIGURED } = await import('../src/composables/useEmailConfigured')
    const said: string[] = []
    const email = useEmailConfigured((t) => said.push(t))
    await email.check()
    await email.whenConfigured(() => said.push('opened'))
    expect(said).toEqual([`Whether e-mail is set up could not be loaded.\nThe connection to the host was lost. ${TRY_AGAIN_TEXT}`])
    expect(said).not.toContain(EMAIL_NOT_CONFIGURED)
  })

  it('an address the desktop cannot open is given to the person to open by hand', async () => {
    const invoke = stubBridge(() => { throw 'No program to open web pages was found on this desktop.' })
    const { openAddress } = await import('../src/composables/openAddress')
    await openAddress('https://example.com/download')
    expect(invoke).toHaveBeenCalledWith('shell:open_url', { url: 'https://example.com/download' })
    expect(dialogs.said).toEqual(['The page could not be opened in a web browser: No program to open web pages was found on this desktop.\n'
      + 'Its address is https://example.com/download — open it in a browser by hand.'])
  })
})

describe('a document page’s line amounts', () => {
  // 3 × $45.00 taxed $11.14: the line reads its net amount, as on its paper; the tax stands on its own line.
  const TAXED = {
    ...ESTIMATE, subtotal: 135, tax_amount: 11.14, total: 146.14,
    line_items: [{ id: 1, line_order: 0, description: 'Ink set', quantity: 3, unit_price: 45, tax_rate_id: 1, tax_amount: 11.14, line_total: 146.14 }],
  }
  it.each([
    ['an estimate', () => import(`${V}sales/EstimateDetailView.vue`), '/estimates/1', { get_estimate: TAXED, get_company_settings: { company_name: 'Quill & Ink' } }],
    ['an invoice', () => import(`${V}invoices/InvoiceDetailView.vue`), '/invoices/1',
      { get_invoice: { ...INVOICE, ...TAXED, invoice_number: 'INV-7' }, get_invoice_payments: [], get_company_settings: {}, get_invoice_credits: [] }],
  ])('%s shows the line at its net, the tax apart', async (_name, load, path, answers) => {
    const out = await mounted(load, path, HOST_GONE, {}, answers)
    const amounts = [...out.matchAll(/data-test="line-amount">([^<]*)</g)].map((m) => m[1])
    expect(amounts).toEqual(['$135.00'])
    expect(out).toContain('$11.14')
  })
})

// A reader is shown the record and offered only what the grant allows; a client window is told what only the host does.
describe('a screen mounted with a narrow grant', () => {
  const PAYROLL_READER: HostGrants = { is_admin: false, read_areas: ['payroll'], write_areas: [] }
  const SALES_USER: HostGrants = { is_admin: false, read_areas: ['sales'], write_areas: ['sales'] }
  const LOOK_ONLY = 'You can look at payroll, but not change it.'
  const DRAFT = { id: 3, pay_run_number: 'PR-3', pay_period_start: '2026-03-01', pay_period_end: '2026-03-15', pay_date: '2026-03-20',
    status: 'draft', total_gross_pay: 1000, total_deductions: 200, total_net_pay: 800, total_employer_taxes: 80, employee_count: 1 }
  const EMPLOYEE = { id: 5, first_name: 'Rosa', last_name: 'Delgado', full_name: 'Rosa Delgado', pay_type: 'hourly', pay_rate: 24,
    pay_frequency: 'biweekly', is_active: true, hire_date: '2025-01-06' }

  /** Every element of the tree under `root` that `pick` holds for. */
  function all(root: Node, pick: (n: Node) => boolean): Node[] {
    return [...(pick(root) ? [root] : []), ...root.children.flatMap((c) => all(c, pick))]
  }
  const texts = (n: Node): string => (n.tag === '#text' ? n.text : n.children.map(texts).join(''))
  const buttonsNamed = (root: Node, name: string) => all(root, (n) => n.tag === 'button' && texts(n).trim() === name)

  it('opens an employee to a payroll reader as the record to read, fields shown and nothing to save', async () => {
    mountGrants = PAYROLL_READER
    const out = await mounted(() => import(`${V}payroll/EmployeeFormView.vue`), '/payroll/employees/5', REFUSED, {},
      { get_employee: EMPLOYEE }, async () => {})
    expect(out).toContain('data-test="employee-form"')
    expect(out).toContain('data-test="read-only-note"')
    expect(out).toContain(LOOK_ONLY)
    expect(out).not.toContain('data-test="save-employee"')
    expect(out).not.toContain('data-test="terminate"')
    const first = all(mountedTree!, (n) => n.attrs.name === 'first_name')[0]
    expect(first.value ?? first.attrs.value).toBe('Rosa')
    const fieldset = all(mountedTree!, (n) => n.tag === 'fieldset')[0]
    expect(fieldset.attrs.disabled).toBe(true)
  })

  it('leaves the employee form to change for who may change payroll', async () => {
    const out = await mounted(() => import(`${V}payroll/EmployeeFormView.vue`), '/payroll/employees/5/edit', REFUSED, {},
      { get_employee: EMPLOYEE })
    expect(out).toContain('data-test="save-employee"')
    expect(out).not.toContain('data-test="read-only-note"')
  })

  it('offers a payroll reader the employee to view, not to add or edit', async () => {
    mountGrants = PAYROLL_READER
    let opened = ''
    await mounted(() => import(`${V}payroll/EmployeeListView.vue`), '/payroll/employees', REFUSED, {},
      { get_employees: [EMPLOYEE] }, async (root) => {
        await click(root, 'open-employee')
        opened = mountedRouter!.currentRoute.value.path
      })
    expect(buttonsNamed(mountedTree!, 'View')).toHaveLength(1)
    expect(buttonsNamed(mountedTree!, 'Edit')).toHaveLength(0)
    expect(all(mountedTree!, (n) => n.attrs['data-test'] === 'add-employee')[0].style.display).toBe('none')
    expect(opened).toBe('/payroll/employees/5')
  })

  it('withholds Edit, Approve and Delete of a draft pay run from a payroll reader, with the reason, and leaves View', async () => {
    mountGrants = PAYROLL_READER
    await mounted(() => import(`${V}payroll/PayRunListView.vue`), '/payroll/pay-runs', REFUSED, {},
      { get_pay_runs: [DRAFT] }, async () => {})
    for (const name of ['Edit', 'Approve', 'Delete']) {
      const [b] = buttonsNamed(mountedTree!, name)
      expect(b?.attrs.disabled, name).toBe('')
      expect(b?.attrs.title, name).toBe(LOOK_ONLY)
    }
    expect(buttonsNamed(mountedTree!, 'View')[0].attrs.disabled).toBeFalsy()
    expect(all(mountedTree!, (n) => n.attrs['data-test'] === 'run-payroll')[0].style.display).toBe('none')
  })

  it('hides Edit Pay Run of a draft from a payroll reader', async () => {
    mountGrants = PAYROLL_READER
    await mounted(() => import(`${V}payroll/PayRunDetailView.vue`), '/payroll/pay-runs/3', REFUSED, {},
      { get_pay_run: { ...DRAFT, items: [] } }, async () => {})
    const edit = all(mountedTree!, (n) => n.tag === 'a' && texts(n).includes('Edit Pay Run'))
    expect(edit).toHaveLength(1)
    expect(edit[0].style.display).toBe('none')
  })

  it('withholds Add Rate on Mileage Rates from a user without the change grant of the books', async () => {
    mountGrants = SALES_USER
    const out = await mounted(() => import(`${V}mileage/MileageRatesView.vue`), '/settings/mileage-rates', REFUSED, {},
      { get_mileage_rates: [] })
    expect(out).toMatch(/<button[^>]*data-test="add-rate"[^>]*disabled=""[^>]*title="You don't have access to books."/)
  })

  it('tells a client window that exports and backups are made on the host, and offers neither', async () => {
    mountGrants = SALES_USER
    const out = await mounted(() => import(`${V}settings/ExportBackupView.vue`), '/settings/export', REFUSED, {},
      { get_export_summary: [], get_exportable_tables: [{ name: 'customers', row_count: 2 }] })
    for (const [test, command] of [['export-json', 'save_json_export'], ['create-backup', 'create_database_backup'],
      ['restore-backup', 'restore_database_backup']]) {
      const button = new RegExp(`<button[^>]*data-test="${test}"[^>]*>`).exec(out)?.[0] ?? ''
      expect(button, test).toContain('disabled="true"')
      expect(button, test).toContain(`title="${hostOnlyWords(command)}"`)
    }
    expect(out).toMatch(/<button[^>]*data-export-table="customers"[^>]*disabled="true"/)
    expect(out).not.toContain("isn't available")
  })

  it('offers exports and backups on this machine’s own books', async () => {
    const out = await mounted(() => import(`${V}settings/ExportBackupView.vue`), '/settings/export', REFUSED, {},
      { get_export_summary: [], get_exportable_tables: [] })
    const button = /<button[^>]*data-test="create-backup"[^>]*>/.exec(out)?.[0] ?? ''
    expect(button).not.toContain('disabled="true"')
    expect(button).not.toContain('title=')
  })

  // The builder's schema as a host gives it: each source marked with its rows' area, the first shown first.
  const source = (key: string, area: string) => ({ key, label: key, description: '', area,
    fields: [{ key: 'total', label: 'Total', kind: 'currency', groupable: false, filterable: true, aggregatable: true }] })
  // [who, grants, the first source, Save's hint ('' offered)]
  it.each([
    ['a sales user, invoices first', SALES_USER, source('invoices', 'sales'), ''],
    ['a sales reader, invoices first', { is_admin: false, read_areas: ['sales'], write_areas: [] }, source('invoices', 'sales'),
      'You can look at sales, but not change it.'],
    ['a sales user who reads books, transactions first', { is_admin: false, read_areas: ['sales', 'books'], write_areas: ['sales'] },
      source('transactions', 'books'), 'You can look at books, but not change it.'],
    ['a payroll user, employees first', { is_admin: false, read_areas: ['payroll'], write_areas: ['payroll'] }, source('employees', 'payroll'), ''],
  ] as Array<[string, HostGrants, unknown, string]>)('offers the report builder’s Save to %s only where it will hold', async (_who, grants, first, hint) => {
    mountGrants = grants
    await mounted(() => import(`${V}reports/ReportBuilderView.vue`), '/reports/builder', REFUSED, {},
      { get_report_builder_schema: [first], list_custom_reports: [] })
    const save = all(mountedTree!, (n) => n.attrs['data-test'] === 'save')[0]
    expect(save.dataset.refused === 'change', 'withheld').toBe(hint !== '')
    expect(save.attrs.title ?? '').toBe(hint)
  })

  it('says the opening balances’ bank accounts could not be read instead of that there are none', async () => {
    const refusedBanking = new BridgeError('not_permitted', "You don't have access to banking.")
    const out = await mounted(() => import(`${V}settings/OpeningBalancesView.vue`), '/settings/opening-balances', refusedBanking, {},
      { get_accounts: [], get_customers: [], get_vendors: [], get_opening_balances: { as_of: null, accounts: [], invoices: [], bills: [], equity_balance: 0, equity_account_id: 0 } })
    expect(out).toContain("You don't have access to banking.")
    expect(out).not.toContain('No bank accounts yet.')
  })
})

// A year paid in two states and a city: each state's and the local tax's figures of the year or of the
// quarter chosen, and a payment from their table names whom it pays, for the period shown.
describe('the Tax Liability screen of a year paid in two states and a local tax', () => {
  const state = (state_code: string, withheld: number, suta: number, paid_withholding = 0) => ({
    state_code, employee_state_tax: withheld, employee_county_tax: 0, suta, total: Math.round((withheld + suta) * 100) / 100,
    paid_withholding, paid_suta: 0, owed: Math.round((withheld + suta - paid_withholding) * 100) / 100,
  })
  const local = (tax: number, paid = 0) => ({
    local_tax_id: 7, tax_name: 'Louisville Metro Occupational', jurisdiction: 'Louisville, KY', is_employer_paid: false,
    taxable_wages: Math.round((tax / 0.022) * 100) / 100, tax, paid, owed: Math.round((tax - paid) * 100) / 100,
  })
  const period = (name: string, states: unknown[], locals: ReturnType<typeof local>[]) => ({
    period: name, total_gross_wages: 0, social_security: 0, medicare: 0, futa: 0, suta: 0, total_federal_liability: 0,
    total_state_liability: 0, employee_state_tax: 0, total_employer_taxes: 0, pay_run_count: 1,
    local_tax: locals.reduce((t, l) => t + l.tax, 0), state_lines: states, local_lines: locals,
  })
  // The screen opens on the year whose returns are next due, so the summary is that year's.
  const YEAR = nextDueReturnPeriod(todayIso()).year
  const SUMMARY = {
    quarters: [
      period(`${YEAR}-Q1`, [state('NJ', 184.35, 156.75)], []),
      period(`${YEAR}-Q2`, [], []),
      period(`${YEAR}-Q3`, [state('KY', 111.2, 86.4), state('NJ', 264.45, 32)], [local(70.4)]),
      period(`${YEAR}-Q4`, [state('KY', 111.2, 0), state('NJ', 80.1, 0)], [local(70.4)]),
    ],
    ytd_totals: period(`${YEAR} YTD`, [state('KY', 222.4, 86.4), state('NJ', 528.9, 188.75)], [local(140.8)]),
  }
  const ANSWERS = {
    get_tax_liability_summary: SUMMARY, get_tax_payments: [], get_withholdings_owed: [],
    get_bank_accounts: [{ id: 1, name: 'Checking', is_active: true }], create_tax_payment: 1,
  }
  function all(root: Node, pick: (n: Node) => boolean): Node[] {
    return [...(pick(root) ? [root] : []), ...root.children.flatMap((c) => all(c, pick))]
  }
  const texts = (n: Node): string => (n.tag === '#text' ? n.text : n.children.map(texts).join(''))
  /** The cells of the row whose `attr` is `value`, as "a | b | c"; "" when there is none. */
  const rowOf = (root: Node, attr: string, value: string) =>
    (all(root, (n) => n.tag === 'tr' && String(n.attrs[attr]) === value)[0]?.children ?? [])
      .filter((c) => c.tag === 'td').map((c) => all(c, (n) => n.tag === '#text').map((t) => t.text.trim()).filter((t) => t).join(' ')).join(' | ')
  /** Chooses `value` in the select named `name`, as a person picking it would. */
  async function choose(root: Node, name: string, value: string) {
    const select = all(root, (n) => n.tag === 'select' && n.attrs.name === name)[0]
    select.options = all(select, (n) => n.tag === 'option')
    for (const o of select.options) {
      o.value = o.attrs.value
      o.selected = o.attrs.value === value
    }
    for (const fn of select.listeners.change ?? []) fn({ target: select })
    await settle()
  }
  const invoked = () => (window as unknown as { __QUORVANE__: { invoke: ReturnType<typeof vi.fn> } }).__QUORVANE__.invoke.mock.calls

  it('shows each state and the city apart for the year, and a quarter’s own when chosen', async () => {
    const quarters: Record<string, string[]> = {}
    const out = await mounted(() => import(`${V}payroll_tax/TaxLiabilityView.vue`), '/payroll/tax-liability', HOST_FAULT, {}, ANSWERS,
      async (root) => {
        for (const q of ['q3', 'q2']) {
          await choose(root, 'lines_period', q)
          quarters[q] = [rowOf(root, 'data-state', 'KY'), rowOf(root, 'data-state', 'NJ'), rowOf(root, 'data-local', '7'),
            texts(root).includes('No state tax in this period.') ? 'no state tax' : '']
        }
        await choose(root, 'lines_period', 'year')
      })
    const tree = mountedTree!
    expect(rowOf(tree, 'data-state', 'KY')).toBe('KY | $222.40 | $86.40 | $308.80 | $0.00 | $308.80 | Pay withholding Pay SUTA')
    expect(rowOf(tree, 'data-state', 'NJ')).toBe('NJ | $528.90 | $188.75 | $717.65 | $0.00 | $717.65 | Pay withholding Pay SUTA')
    expect(rowOf(tree, 'data-local', '7')).toBe('Louisville Metro Occupational | Louisville, KY | $6,400.00 | $140.80 | $0.00 | $140.80 | Pay')
    expect(out).toContain('data-test="local-total">$140.80<')
    expect(quarters.q3[0]).toBe('KY | $111.20 | $86.40 | $197.60 | $0.00 | $197.60 | Pay withholding Pay SUTA')
    expect(quarters.q3[1]).toBe('NJ | $264.45 | $32.00 | $296.45 | $0.00 | $296.45 | Pay withholding Pay SUTA')
    expect(quarters.q3[2]).toBe('Louisville Metro Occupational | Louisville, KY | $3,200.00 | $70.40 | $0.00 | $70.40 | Pay')
    expect(quarters.q2).toEqual(['', '', '', 'no state tax'])
  })

  it('pays the city’s tax and Kentucky’s withholding of the quarter shown, naming whom each is for', async () => {
    await mounted(() => import(`${V}payroll_tax/TaxLiabilityView.vue`), '/payroll/tax-liability', HOST_FAULT, {}, ANSWERS,
      async (root) => {
        await choose(root, 'lines_period', 'q3')
        for (const button of ['pay-local-7', 'pay-withholding-KY']) {
          await click(root, button)
          const form = all(root, (n) => n.attrs['data-test'] === 'payment-dialog')[0]
          await (form.attrs.onSubmit as (ev: unknown) => unknown)({ preventDefault: () => {}, stopPropagation: () => {} })
          await settle()
        }
      })
    const payments = invoked().filter(([name]) => name === 'create_tax_payment').map(([, args]) => args.payment)
    expect(payments.map((p) => [p.tax_type, p.state_code, p.local_tax_id, p.amount, p.period_start, p.period_end])).toEqual([
      ['local_tax', null, 7, 70.4, `${YEAR}-07-01`, `${YEAR}-09-30`],
      ['state_withholding', 'KY', null, 111.2, `${YEAR}-07-01`, `${YEAR}-09-30`],
    ])
  })
})
