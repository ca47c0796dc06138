// The audit trail's reading of logged rows: record and action labels, the
// "What changed" list and the time stamps, which the program writes in UTC.
import { formatDay, formatTimestamp } from '../composables/useDates'
import { formatCurrency } from '../composables/useMoneyFormat'
import { fieldWord, storedWord, type StoredKind } from '../composables/storedWords'
import { payRunName, payRunNamedText } from './payRuns'
import { isMoneyField } from './auditMoneyFields'

export interface AuditRow {
  id: number
  timestamp: string
  user_id?: string | null
  table_name: string
  record_id?: number | null
  action: string
  old_values?: string | null
  new_values?: string | null
  /** The record as the screens name it (its number or name), when it is still there. */
  record_name?: string | null
  /** The currency of the record's amounts; none: the home currency. */
  currency_code?: string | null
  /** The logged id fields named by the records they point at. */
  references?: ReadonlyArray<{ field: string; name: string }>
  /** Where a change made outside a command came from ("IIF import", "Scheduled"); none for a command's own. */
  source?: string | null
}

/** Who made a change, and from where when the program wrote it in bulk or on its own
 * ("This computer · IIF import", "ann · Scheduled"). */
export function whoText(row: Pick<AuditRow, 'user_id'> & Partial<Pick<AuditRow, 'source'>>): string {
  const who = row.user_id || 'This computer'
  return row.source ? `${who} · ${row.source}` : who
}

/** Record types in the filter's order. */
export const AUDIT_TABLES: ReadonlyArray<[string, string]> = [
  ['journal_entries', 'Journal entry'], ['invoices', 'Invoice'], ['payments', 'Customer payment'],
  ['received_payments', 'Received payment'], ['sales_receipts', 'Sales receipt'], ['deposits', 'Deposit'],
  ['estimates', 'Estimate'], ['customers', 'Customer'], ['bills', 'Bill'], ['bill_payments', 'Bill payment'],
  ['vendor_payments', 'Vendor payment'], ['vendors', 'Vendor'], ['accounts', 'Account'], ['bank_accounts', 'Bank account'],
  ['bank_reconciliations', 'Reconciliation'], ['products', 'Product'], ['services', 'Service'],
  ['stock_adjustments', 'Stock adjustment'], ['projects', 'Project'], ['time_entries', 'Time entry'],
  ['mileage_entries', 'Mileage entry'], ['mileage_rates', 'Mileage rate'], ['vehicles', 'Vehicle'], ['classes', 'Class'],
  ['locations', 'Location'], ['budgets', 'Budget'], ['budget_items', 'Budget line'], ['budget_alerts', 'Budget alert'],
  ['currencies', 'Currency'], ['exchange_rates', 'Exchange rate'], ['attachments', 'Attachment'], ['receipts', 'Receipt'],
  ['company_settings', 'Company settings'], ['employees', 'Employee'], ['pay_runs', 'Pay run'], ['filings', 'Filing'],
  ['direct_deposit_files', 'Direct deposit file'], ['w2', 'W-2s, year'], ['payroll_items', 'Paycheck'],
  ['sales_orders', 'Sales order'], ['purchase_orders', 'Purchase order'], ['recurring_invoices', 'Recurring invoice'],
  ['recurring_bills', 'Recurring bill'], ['recurring_journal_entries', 'Recurring journal entry'],
  ['customer_credits', 'Customer credit'], ['vendor_credits', 'Vendor credit'], ['customer_contacts', 'Customer contact'],
  ['tax_rates', 'Tax rate'], ['tax_jurisdictions', 'Tax jurisdiction'], ['sales_tax_filings', 'Sales tax filing'],
  ['garnishments', 'Garnishment'], ['prior_payroll', 'Prior payroll'], ['tax_payments', 'Payroll tax payment'],
  ['local_tax_definitions', 'Local tax'], ['workers_comp_classes', "Workers' comp class"],
  ['state_tax_tables', 'State withholding table'], ['state_suta_tables', 'State unemployment table'],
  ['employer_suta_rates', 'Unemployment rate'], ['fixed_assets', 'Fixed asset'], ['bank_rules', 'Bank rule'],
  ['saved_reports', 'Saved report'], ['import_profiles', 'Import mapping'], ['qbwc_connections', 'Web Connector connection'],
  ['simplefin_account_mappings', 'Bank feed account'], ['invoice_payment_links', 'Payment link'], ['users', 'Company user'],
  ['company_file', 'Company file'], ['encryption_settings', 'Encryption'], ['auth_settings', 'App password'],
]

// Records the trail names by their kind alone: the company file itself and the one row of a setting.
const KIND_ONLY = new Set(['company_file', 'encryption_settings', 'auth_settings', 'company_settings'])

export const AUDIT_ACTIONS: ReadonlyArray<[string, string, string]> = [
  ['INSERT', 'Created', 'green'], ['UPDATE', 'Changed', 'blue'], ['DELETE', 'Deleted', 'red'], ['EXPORT', 'Sent to another machine', 'amber'],
  ['RESTORE', 'Restored from a backup', 'amber'], ['REBUILD', 'Rebuilt from a damaged file', 'amber'],
  ['REPAIR', 'Indexes repaired', 'amber'],
]

export function tableLabel(table: string): string {
  return AUDIT_TABLES.find(([t]) => t === table)?.[1] ?? storedWord(table)
}

export function actionLabel(action: string): { label: string; tone: string } {
  const a = AUDIT_ACTIONS.find(([k]) => k === action)
  return a ? { label: a[1], tone: a[2] } : { label: action, tone: 'grey' }
}

function valuesOf(text: string | null | undefined): Record<string, unknown> {
  if (text === null || text === undefined || text === '') return {}
  let parsed: unknown
  try {
    parsed = JSON.parse(text)
  } catch {
    return { value: text }
  }
  if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) return parsed as Record<string, unknown>
  return { value: parsed }
}

const SNAKE_KEY = /^[a-z]+(_[a-z]+)+$/
// Fields that hold a stored key even when it is one word ("finalized", "salary").
const KEY_FIELD = /(^|_)(status|type|kind|frequency|method|basis|role)$/
// Fields whose keys read by what they are the key of ("weekly_40" of an overtime rule).
const FIELD_KINDS: Readonly<Record<string, StoredKind>> = { payment_method: 'paymentMethod', overtime_rule: 'overtimeRule' }
// Yes/no fields, which the books store as 1 and 0.
const FLAG_FIELD = /^(is|has|can|allow|allows|uses?)_|(^|_)(active|enabled|required|exempt|taxable|default)$/
// Fields a person never reads: a record's own id (the Record column names it) and a pay run's made number
// (the run is named by its pay day).
const UNREAD_FIELDS: ReadonlySet<string> = new Set(['id', 'pay_run_number'])

/** The names of records an id field can point at, by the field's name without "_id"
 * ("bank_account" for `bank_account_id`); the screen fills what it could read. */
export type AuditNames = Readonly<Record<string, ReadonlyMap<number, string>>>

/** The id fields named from the chart of accounts (every other kind is named from its own list). */
export const ACCOUNT_ID_FIELDS: ReadonlyArray<string> = [
  'account', 'ledger_account', 'deposit_account', 'income_account', 'expense_account', 'default_expense_account',
  'offset_account', 'paid_from_account', 'payment_account',
]

/** One logged value in words: money fields as money, days and stamps in the screen's date form, yes/no,
 * a stored key in words, a record id by the name logged beside it (else by the record's name as the
 * screen knows it), lists and records without JSON. */
/** What a row says beside its values: the names of the ids it logged and the currency of its amounts. */
interface RowContext {
  references?: ReadonlyArray<{ field: string; name: string }>
  currency?: string | null
  /** The table the row was logged for; some columns are money in one table only. */
  table?: string
}

function shown(value: unknown, field = '', record: Record<string, unknown> = {}, names: AuditNames = {}, row: RowContext = {}): string {
  if (value === null || value === undefined || value === '') return '—'
  if (typeof value === 'boolean') return value ? 'Yes' : 'No'
  if (typeof value === 'number') {
    if (FLAG_FIELD.test(field) && (value === 0 || value === 1)) return value === 1 ? 'Yes' : 'No'
    if (field.endsWith('_id')) {
      const kind = field.slice(0, -3)
      const name = record[`${kind}_name`]
      if (typeof name === 'string' && name !== '') return name
      const named = row.references?.find((r) => r.field === field)?.name
      if (named) return named
      return names[kind]?.get(value) ?? `#${value}`
    }
    if (!isMoneyField(field, row.table)) return String(value)
    return row.currency ? formatCurrency(value, row.currency) : formatCurrency(value)
  }
  if (Array.isArray(value)) {
    if (value.some((v) => v !== null && typeof v === 'object')) return `${value.length} ${value.length === 1 ? 'line' : 'lines'}`
    return value.map((v) => shown(v, '', {}, names, row)).join(', ')
  }
  if (typeof value === 'object') {
    const inner = value as Record<string, unknown>
    return Object.keys(inner).map((k) => `${fieldWord(k)}: ${shown(inner[k], k, inner, names, row)}`).join('; ')
  }
  const text = String(value)
  // A column that stores a record or a list as JSON text ("line_items" of a template) is shown as one.
  if (/^\s*[[{]/.test(text)) {
    try {
      const inner: unknown = JSON.parse(text)
      if (inner !== null && typeof inner === 'object') return shown(inner, field, record, names, row)
    } catch {
      // not JSON: shown as it was written
    }
  }
  if (/^\d{4}-\d{2}-\d{2}$/.test(text)) return formatDay(text)
  if (/^\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}/.test(text)) return formatTimestamp(text)
  const kind = FIELD_KINDS[field]
  if (kind) return storedWord(text, kind)
  if (SNAKE_KEY.test(text) || (KEY_FIELD.test(field) && /^[a-z]+$/.test(text))) return storedWord(text)
  const payDay = record.pay_date ?? record.entry_date
  return payRunNamedText(text, typeof payDay === 'string' ? payDay : null)
}

export interface AuditChange {
  field: string
  text: string
}

/** The fields of a row's change in words: for a change only those whose values differ (before → after),
 * for a deletion the before value, otherwise the after value. A name logged beside an id
 * ("customer_name" beside "customer_id") names the id and is not listed again. */
export function auditChanges(
  row: Pick<AuditRow, 'action' | 'old_values' | 'new_values'> & Partial<Pick<AuditRow, 'references' | 'currency_code' | 'table_name'>>,
  known: AuditNames = {},
): AuditChange[] {
  const context: RowContext = { references: row.references, currency: row.currency_code, table: row.table_name }
  const before = valuesOf(row.old_values)
  const after = valuesOf(row.new_values)
  const keys = [...Object.keys(before), ...Object.keys(after).filter((k) => !(k in before))]
  const naming = (k: string) => k.endsWith('_name') && keys.includes(`${k.slice(0, -5)}_id`)
  const out: AuditChange[] = []
  for (const k of keys) {
    if (naming(k) || UNREAD_FIELDS.has(k)) continue
    const field = fieldWord(k)
    if (row.action === 'UPDATE') {
      const a = shown(before[k], k, before, known, context), b = shown(after[k], k, after, known, context)
      if (a !== b) out.push({ field, text: `${a} → ${b}` })
    } else if (row.action === 'DELETE') {
      out.push({ field, text: shown(before[k], k, before, known, context) })
    } else {
      out.push({ field, text: shown(after[k], k, after, known, context) })
    }
  }
  return out
}

/** The stamp read as UTC: "Z" added unless it has a zone, a space taken as "T"; null when unreadable. */
export function auditInstant(stamp: string): Date | null {
  let s = (stamp ?? '').trim().replace(' ', 'T')
  if (!/(Z|[+-]\d{2}:?\d{2})$/.test(s)) s += 'Z'
  const d = new Date(s)
  return Number.isNaN(d.getTime()) ? null : d
}

/** The stamp in the screens' one date-and-time form. */
export function auditTimeText(stamp: string): string {
  return formatTimestamp(stamp)
}

function utcText(d: Date): string {
  const p = (n: number) => String(n).padStart(2, '0')
  return `${d.getUTCFullYear()}-${p(d.getUTCMonth() + 1)}-${p(d.getUTCDate())} ${p(d.getUTCHours())}:${p(d.getUTCMinutes())}:${p(d.getUTCSeconds())}`
}

function localDay(iso: string, h: number, m: number, s: number): Date | null {
  const x = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso)
  return x ? new Date(Number(x[1]), Number(x[2]) - 1, Number(x[3]), h, m, s) : null
}

/** The From day as its local midnight in UTC ("%Y-%m-%d %H:%M:%S"); null when empty. */
export function auditFrom(day: string): string | null {
  const d = localDay(day, 0, 0, 0)
  return d ? utcText(d) : null
}

// The fields a logged record is known by, tried in this order (a document's number, then a name).
const RECORD_NAME_FIELDS = [
  'invoice_number', 'bill_number', 'entry_number', 'estimate_number', 'order_number', 'po_number', 'receipt_number',
  'credit_number', 'payment_number', 'pay_run_number', 'deposit_number', 'company_name', 'display_name', 'name',
  'app_name', 'original_name',
] as const
// The list a table's own ids are named from (see auditNames).
const TABLE_NAMES: Readonly<Record<string, string>> = {
  customers: 'customer', vendors: 'vendor', bank_accounts: 'bank_account', accounts: 'account',
}

/** A kind and a name as one label; a name that already says its kind ("Pay run of Dec 18, 2026",
 * "Off-cycle pay run of …") is the label alone. */
function named(kind: string, name: string): string {
  return name.toLowerCase().includes(kind.toLowerCase()) ? name : `${kind} ${name}`
}

/**
 * The record a row is about, by its name: its kind then the name the program
 * gives it now (the entry's number, "INV-1065 on 2026-03-02" for a payment),
 * else the number or name logged with it ("Invoice INV-1002", "Account 1000 - Checking", "Customer
 * Harbor Bakery"), else the name the screen read for its id; the id alone
 * ("Customer #5") only when neither is known.
 */
export function recordLabel(
  row: Pick<AuditRow, 'table_name' | 'record_id' | 'old_values' | 'new_values'> & Partial<Pick<AuditRow, 'record_name'>>,
  known: AuditNames = {},
): string {
  const kind = tableLabel(row.table_name)
  const values = { ...valuesOf(row.old_values), ...valuesOf(row.new_values) }
  const text = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? String(v).trim() : '')
  // An entry is named as the journal names it: by a person's number ("Journal
  // entry 1043"), else by what it posts and its day, which says what it is.
  if (row.record_name && row.table_name === 'journal_entries' && text(values.entry_number) &&
      row.record_name !== text(values.entry_number)) return row.record_name
  if (row.record_name) return named(kind, row.record_name)
  if (row.table_name === 'pay_runs' && text(values.pay_date)) return payRunName({ pay_date: text(values.pay_date), run_type: text(values.run_type) })
  let name = ''
  if (row.table_name === 'accounts' && text(values.name)) name = [text(values.account_number), text(values.name)].filter((x) => x).join(' - ')
  for (const f of RECORD_NAME_FIELDS) if (!name) name = text(values[f])
  if (!name) {
    const person = [text(values.first_name), text(values.last_name)].filter((x) => x).join(' ')
    if (person) name = person
  }
  const list = TABLE_NAMES[row.table_name]
  if (!name && list && row.record_id !== null && row.record_id !== undefined) name = known[list]?.get(row.record_id) ?? ''
  if (name) return named(kind, name)
  return row.record_id === null || row.record_id === undefined || KIND_ONLY.has(row.table_name) ? kind : `${kind} #${row.record_id}`
}

/** The To day as its local 23:59:59 in UTC; null when empty. */
export function auditTo(day: string): string | null {
  const d = localDay(day, 23, 59, 59)
  return d ? utcText(d) : null
}

/** The rows whose user (or "this computer") or source contains the trimmed filter text, in any case. */
export function filterByWho(rows: AuditRow[], who: string): AuditRow[] {
  const w = who.trim().toLowerCase()
  if (!w) return rows
  return rows.filter((r) => whoText(r).toLowerCase().includes(w))
}

export const AUDIT_LIMIT = 2000

interface NamedRow { id: number; name?: string | null; display_name?: string | null; company_name?: string | null; account_number?: string | null }

/** The names the audit trail gives logged ids, from the lists the screen read: accounts as
 * "1000 - Checking", bank accounts, customers and vendors by name. */
export function auditNames(lists: {
  accounts?: NamedRow[]; bankAccounts?: NamedRow[]; customers?: NamedRow[]; vendors?: NamedRow[]; jurisdictions?: NamedRow[]
}): AuditNames {
  const map = (rows: NamedRow[] | undefined, name: (r: NamedRow) => string) =>
    new Map((rows ?? []).map((r) => [r.id, name(r)] as [number, string]).filter(([, n]) => n !== ''))
  const accounts = map(lists.accounts, (r) => [r.account_number, r.name].filter((x) => x).join(' - '))
  const out: Record<string, ReadonlyMap<number, string>> = {
    bank_account: map(lists.bankAccounts, (r) => r.name ?? ''),
    customer: map(lists.customers, (r) => r.display_name || r.company_name || ''),
    vendor: map(lists.vendors, (r) => r.company_name || r.display_name || ''),
    jurisdiction: map(lists.jurisdictions, (r) => r.name ?? ''),
  }
  for (const f of ACCOUNT_ID_FIELDS) out[f] = accounts
  return out
}

// What a reader takes in as one unit: a day ("Sep 28, 2025"), a document number ("PO-2026-000123456",
// "V-70351-A") and a figure ("$1,534,307.69", "(£84,250.00)", "-€12.00").
const WHOLE = /[A-Z][a-z]{2,8} \d{1,2}, \d{4}|\b[A-Z]{1,5}-\d[\dA-Z]*(?:-[\dA-Z]+)*\b|\(?-?(?:[A-Z]{3} ?)?[$£€¥]?-?\d{1,3}(?:,\d{3})*\.\d\d\)?/g

/** A shown text in pieces, each day, document number and figure a piece of its own (`whole`), so the
 * screen keeps it on one line; the pieces joined are the text. */
export function wholePieces(text: string): Array<{ text: string; whole: boolean }> {
  const out: Array<{ text: string; whole: boolean }> = []
  let at = 0
  for (const m of text.matchAll(WHOLE)) {
    const i = m.index ?? 0
    if (i > at) out.push({ text: text.slice(at, i), whole: false })
    out.push({ text: m[0], whole: true })
    at = i + m[0].length
  }
  if (at < text.length || out.length === 0) out.push({ text: text.slice(at), whole: false })
  return out
}
