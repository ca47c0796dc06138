import { formatCurrency } from '../composables/useMoneyFormat'
import { errorText } from '../composables/errorText'
import { STALE_SAVE_START } from '../bridge/invoke'
import { BridgeError } from '../bridge/bridgeError'

// What a refused save over a later change says changed, in the words of the record's form: the one place
// every form's refusal gets its list from. A record kind is the record's argument name ('invoice', 'bill',
// 'customer', 'company_settings', …); a kind no table below knows still gets the shared words.

// Columns that change with every save or name rows, never what a person changed: left out at every depth.
const NOT_NEWS = new Set(['id', 'row_version', 'created_at', 'updated_at', 'created_by', 'updated_by'])

// Columns no form shows (links to other rows, copies in the home currency, the program's own marks).
const NEVER_SAID = new Set([
  'journal_entry_id', 'standing', 'home_total', 'home_balance_due', 'foreign_currency', 'customer_name', 'vendor_name',
  'account_name', 'purchase_order_number', 'converted_to_number', 'reminder_count', 'has_tax_id',
  'category_account_name', 'transfer_account_name', 'split_account_names', 'document_kind', 'source_type',
  'ledger_account_name', 'account_type_name', 'project_name', 'employee_name', 'vehicle_name', 'jurisdiction_name',
  'class_name', 'location_name', 'parent_name',
])

// The words of the columns most forms share.
const SHARED_WORDS: Record<string, string> = {
  status: 'Status', notes: 'Notes', memo: 'Memo', description: 'Description', name: 'Name', phone: 'Phone',
  mobile: 'Mobile', email: 'Email', website: 'Website', company_name: 'Company name', display_name: 'Display name',
  first_name: 'First name', last_name: 'Last name', contact_name: 'Contact name', balance_due: 'Balance due',
  amount_paid: 'Amount paid', total: 'Total', subtotal: 'Subtotal', tax_amount: 'Tax', discount_percent: 'Discount %',
  discount_amount: 'Discount', due_date: 'Due date', payment_terms: 'Terms', terms: 'Terms & conditions',
  line_items: 'Lines', lines: 'Lines', currency_code: 'Currency', exchange_rate: 'Exchange rate', footer: 'Footer',
  ship_via: 'Ship via', ship_to: 'Ship to', bill_to: 'Bill to', freight_amount: 'Freight / delivery',
  customer_po_number: 'Customer PO #', expected_date: 'Expected date', is_active: 'Active', tax_exempt: 'Tax exempt',
  credit_limit: 'Credit limit', customer_id: 'Customer', vendor_id: 'Vendor', project_id: 'Project', class_id: 'Class',
  location_id: 'Location', tax_rate_id: 'Tax rate', tax_id: 'Tax ID', sku: 'SKU', unit_price: 'Price', cost: 'Cost',
  account_id: 'Account', reference_number: 'Reference', date: 'Date', payee: 'Payee', check_number: 'Check number',
  category_account_id: 'Account', attachment_path: 'Attachment', entry_date: 'Date',
  entry_number: 'Entry number', address_line1: 'Address', address_line2: 'Address', city: 'Address', state: 'Address',
  postal_code: 'Address', country: 'Address',
}

// Each kind's own words, over the shared ones; null: a column of the kind its form does not show.
const KIND_WORDS: Record<string, Record<string, string | null>> = {
  invoice: { invoice_number: 'Number', invoice_date: 'Invoice date', goods_services_value: 'Goods or services in return' },
  estimate: { estimate_number: 'Number', estimate_date: 'Estimate date', expiry_date: 'Expiry date' },
  bill: { bill_number: 'Bill number', bill_date: 'Bill date', purchase_order_id: 'Purchase order' },
  customer: { customer_number: 'Customer number', shipping_contact_name: 'Shipping address',
    shipping_same_as_billing: 'Shipping address' },
  vendor: { vendor_number: 'Vendor number', is_1099_eligible: '1099 vendor', w9_received: 'W-9 received',
    w9_received_date: 'W-9 received', default_expense_account_id: 'Default expense account', tax_id_type: 'Tax ID' },
  product: { quantity_on_hand: 'Quantity on hand', reorder_point: 'Reorder point', income_account_id: 'Income account',
    expense_account_id: 'Expense account', asset_account_id: 'Asset account' },
  company_settings: { tax_id: 'Tax ID (EIN)', legal_name: 'Legal name', logo_path: 'Logo', entity_type: 'Entity type',
    fiscal_year_start_month: 'Fiscal year starts', late_fee_enabled: 'Late fees',
    // The Invoicing tab edits these counters, so a change to them (an invoice made since) is news there.
    next_invoice_number: 'Next invoice number', next_estimate_number: 'Next estimate number' },
  email_settings: { smtp_host: 'SMTP server', smtp_port: 'Port', smtp_username: 'Username', smtp_password: 'Password',
    from_email: 'From email', from_name: 'From name' },
  // The records whose figures the program rewrites as it posts say only what their forms edit.
  bank_account: { name: 'Account name', account_number_last4: 'Last 4 digits', ledger_account_id: 'Linked ledger account',
    current_balance: null, last_synced_at: null },
  account: { account_number: 'Account number', name: 'Account name', account_type_id: 'Account type',
    parent_account_id: 'Parent account', current_balance: null, category: null, normal_balance: null, is_system_account: null },
  budget: { name: 'Budget name', budget_type: 'Budget type', total_budgeted: null, total_spent: null, income_budgeted: null,
    income_earned: null, spending_budgeted: null, spending_spent: null, net_budgeted: null, net_actual: null },
  class: { parent_id: 'Parent class' },
  customer_contact: { title: 'Title', is_primary: 'Primary contact' },
  recurring_invoice: { next_run_date: 'Next invoice date', template_data: 'Invoice template', interval_count: 'Frequency',
    auto_send: 'Auto-send', last_run_date: null },
  recurring_bill: { name: 'Name', frequency: 'Repeats', interval_count: 'Every', next_run_date: 'Next bill date',
    end_date: 'Ends', due_days: 'Due after (days)', lines: 'Amount', total: null, last_run_date: null },
  project: { name: 'Project name', service_id: 'Service for billed time', is_billable: 'Billable project',
    total_hours: null, total_amount: null },
  time_entry: { duration_minutes: 'Duration (minutes)', hourly_rate: 'Hourly rate', employee_id: 'Employee',
    is_billable: 'Billable', is_billed: 'Billed', billing_rate: null },
  tax_jurisdiction: { jurisdiction_type: 'Type', tax_rate: 'Published rate', next_filing_date: 'Next filing date',
    freight_taxable: 'Freight taxable' },
  tax_rate: { rate: 'Rate', jurisdiction_id: 'Jurisdiction', is_default: 'Default tax rate' },
  sales_tax_filing: { jurisdiction_id: 'Jurisdiction', confirmation_number: 'Confirmation number' },
  local_tax_definition: { name: 'Tax name', tax_type: 'Tax type', default_rate: 'Tax rate', wage_base_limit: 'Annual wage base limit',
    is_employer_paid: 'Employer paid', display_order: null },
  garnishment: { garnishment_type: 'Type', description: 'Description / Case #', amount: 'Amount per period',
    percent: 'Percent of disposable', max_percent: 'CCPA max % of disposable', priority: 'Priority', employee_id: null },
  direct_deposit_settings: { odfi_routing: 'Bank routing number', odfi_name: 'Bank name', company_name: 'Company name on statements',
    immediate_origin_name: 'Origin name', bank_account_id: 'Deposits paid from', balanced: 'Balanced file',
    offset_routing: 'Offset routing number', offset_account_last_four: 'Offset account number', complete: null },
  vehicle: { odometer_start: 'Starting odometer' },
  mileage_rate: { rate_per_mile: 'Rate per mile' },
  mileage_entry: { vehicle_id: 'Vehicle', distance: 'Distance (miles)', rate_per_mile: 'Rate per mile',
    total_amount: 'Total amount', expense_account_id: 'Expense account', is_billable: 'Billable' },
  receipt: { vendor_name: 'Vendor name', receipt_date: 'Receipt date', original_name: null, file_size: null, mime_type: null,
    file_path: null },
  custom_report: { definition: 'Report layout', on_dashboard: 'On the dashboard' },
  email_template: { body_html: 'HTML body', body_text: 'Plain text body', template_type: null },
  exchange_rate: { rate: 'Exchange rate', from_currency_code: 'From currency', to_currency_code: 'To currency' },
  // A purchase order (its store's record argument is 'order').
  order: { po_number: 'PO number', expected_date: 'Expected delivery date', shipping_method: 'Shipping method',
    shipping_address: 'Shipping address', terms: 'Terms', notes: 'Internal notes' },
}

// A document's number, said with its new text (a void renames it: "Number (now INV-1001-VOID)").
const NUMBERS = new Set(['check_number', 'invoice_number', 'bill_number', 'estimate_number', 'entry_number', 'order_number', 'po_number'])

// Columns whose new amount is said with their name ("Balance due (now $0.00)").
const AMOUNTS = new Set(['amount', 'balance_due', 'amount_paid', 'total', 'subtotal', 'tax_amount', 'unit_price', 'cost',
  'credit_limit', 'freight_amount', 'discount_amount', 'total_amount', 'tax_due', 'budgeted_amount'])

/** A value as a person changes it: the keys that are not news left out at every depth (a save writes a
 * document's lines again, with new ids and times, though none of them changed). */
function asChanged(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(asChanged)
  if (value !== null && typeof value === 'object')
    return Object.fromEntries(Object.entries(value).filter(([k]) => !NOT_NEWS.has(k)).map(([k, v]) => [k, asChanged(v)]))
  return value ?? null
}

/** The words of column `key` of a `kind` record, or null when no form shows it (a link to another row, the
 * program's own mark, a counter the program moves as it numbers documents, "next_check_number", unless the
 * kind's form edits it); a column no table names reads as its words ("late_fee_days" → "Late fee days"). */
export function fieldWords(kind: string, key: string): string | null {
  const own = KIND_WORDS[kind] && key in KIND_WORDS[kind] ? KIND_WORDS[kind][key] : SHARED_WORDS[key]
  if (own !== undefined) return own
  if (NOT_NEWS.has(key) || NEVER_SAID.has(key) || /(_id|_ids|_at|_hash|_token|_version)$/.test(key) || key.startsWith('home_')
    || /^next_.*number$/.test(key))
    return null
  const words = kind === 'customer' ? key.replace(/^(billing|shipping)_.*$/, '$1_address') : key
  const plain = words.replace(/_/g, ' ')
  return plain.charAt(0).toUpperCase() + plain.slice(1)
}

function statusWords(value: unknown): string {
  const text = String(value ?? '').replace(/_/g, ' ')
  return text.charAt(0).toUpperCase() + text.slice(1)
}

/** The record's own currency, when it names one (a EUR invoice's amounts are said in euros); else the default. */
function currencyOf(record: Record<string, unknown>): string | undefined {
  return typeof record.currency_code === 'string' && record.currency_code ? record.currency_code : undefined
}

function amountOf(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value)
  return Number.isFinite(n) ? n : 0
}

/** What happened to the record, as the rows show it: voided (its status, or its voided mark), a payment
 * received or made. */
function events(kind: string, before: Record<string, unknown>, after: Record<string, unknown>, changed: Set<string>): string[] {
  const out: string[] = []
  const status = String(after.status ?? '').toLowerCase()
  if ((changed.has('status') && (status === 'void' || status === 'voided')) || (changed.has('voided') && after.voided === true))
    out.push('it was voided')
  const paid = amountOf(after.amount_paid) - amountOf(before.amount_paid)
  if (changed.has('amount_paid') && paid > 0.004 && !out.includes('it was voided')) {
    const money = formatCurrency(paid, currencyOf(after))
    out.push(kind === 'bill' ? `a payment of ${money} was made` : `a payment of ${money} came in`)
  }
  return out
}

/**
 * What differs between a `kind` record as its form read it and as it is stored now, in the form's words:
 * first what happened ("it was voided", "a payment of $30.00 came in"), then the changed fields in the
 * record's order ("Status (now Paid)", "Balance due (now $0.00)", "Number (now INV-7)", "Notes"), each named once, amounts
 * in the record's own currency; columns no form shows are never named, and lists of lines count as one field. Empty
 * when either is not a record.
 */
export function changedFieldNames(read: unknown, stored: unknown, kind = ''): string[] {
  if (!read || !stored || typeof read !== 'object' || typeof stored !== 'object') return []
  const before = read as Record<string, unknown>
  const after = stored as Record<string, unknown>
  const changed = new Set(Object.keys(after).filter((key) => !NOT_NEWS.has(key) && key in before
    && JSON.stringify(asChanged(before[key])) !== JSON.stringify(asChanged(after[key]))))
  const happened = events(kind, before, after, changed)
  const voided = happened.includes('it was voided')
  const fields: string[] = []
  for (const key of changed) {
    if ((key === 'status' || key === 'voided') && voided) continue
    if (key === 'amount_paid' && happened.some((e) => e.startsWith('a payment'))) continue
    const words = fieldWords(kind, key)
    if (words === null) continue
    const said = key === 'status' ? `${words} (now ${statusWords(after[key])})`
      : AMOUNTS.has(key) ? `${words} (now ${formatCurrency(after[key], currencyOf(after))})`
        : NUMBERS.has(key) && after[key] ? `${words} (now ${String(after[key])})` : words
    if (!fields.some((f) => f === said || f.startsWith(`${words} (`))) fields.push(said)
  }
  return [...happened, ...fields]
}

/** The refusal of a stale save with what changed since the form read the record: "… Changed since you opened it: a, b and c." */
export function staleSaveText(refusal: string, changed: readonly string[]): string {
  if (changed.length === 0) return refusal
  const shown = changed.slice(0, 6)
  const more = changed.length - shown.length
  const list =
    more > 0
      ? `${shown.join(', ')} and ${more} more`
      : shown.length === 1
        ? shown[0]
        : `${shown.slice(0, -1).join(', ')} and ${shown[shown.length - 1]}`
  return `${refusal} Changed since you opened it: ${list}.`
}

/**
 * A stale refusal `e` with what changed said: the `kind` record as the form read it (`read`) against the
 * one `readAgain` gives now. Any other failure, one whose record can't be read again, or one where nothing
 * shown changed, comes back as it came; otherwise the same kind of failure with the longer words.
 */
export async function withWhatChanged(e: unknown, read: unknown, readAgain: () => Promise<unknown>, kind: string): Promise<unknown> {
  const text = errorText(e)
  if (!text.startsWith(STALE_SAVE_START) || read === null || read === undefined) return e
  let stored: unknown
  try {
    stored = await readAgain()
  } catch {
    return e
  }
  const said = staleSaveText(text, changedFieldNames(read, stored, kind))
  if (said === text) return e
  return e instanceof BridgeError ? new BridgeError(e.code, said) : e instanceof Error ? new Error(said) : said
}

/** A copy of `value` that no later edit of the object it came from reaches (a form edits the record it read). */
function copyOf(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(copyOf)
  if (value !== null && typeof value === 'object')
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, copyOf(v)]))
  return value
}

/** What a form keeps of the `kind` record it opened, and its stale refusals said with what changed since. */
export interface ReadKeeper {
  /** Keeps `record` as read now (a copy: the form's edits of it don't reach what is kept); null forgets (a new record). */
  keep(record: unknown): void
  /** `e` as withWhatChanged says it, against the record kept and the one `readAgain` gives now; nothing kept: `e`. */
  said(e: unknown, readAgain: () => Promise<unknown>): Promise<unknown>
}

export function keepRead(kind: string): ReadKeeper {
  let read: unknown = null
  return {
    keep(record) { read = record === null || record === undefined ? null : copyOf(record) },
    said(e, readAgain) { return withWhatChanged(e, read, readAgain, kind) },
  }
}

/** The row of `rows` (a list read again) whose id is `id`, or null: for records a form reads from its list. */
export async function rowById(rows: Promise<unknown>, id: unknown): Promise<unknown> {
  const list = await rows
  return Array.isArray(list) ? list.find((r) => (r as { id?: unknown } | null)?.id === id) ?? null : null
}
