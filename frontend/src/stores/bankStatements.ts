import { formatCurrency, roundCents } from '../composables/useMoneyFormat'

// Statement import, bank rules and deposits: the rules of what the three
// screens accept and the sentences they show.

export interface ParsedTransaction {
  transaction_id?: string | null
  date: string
  description: string
  amount: number
  transaction_type?: string | null
  check_number?: string | null
  memo?: string | null
}

/** A part of the file the program passed over: kind "line" (CSV) or "transaction" (OFX), and why ("no date"). */
export interface SkippedLine {
  kind: string
  number: number
  reason: string
}

export interface ParsedStatement {
  transactions: ParsedTransaction[]
  skipped?: SkippedLine[]
  account_id?: string | null
  account_type?: string | null
  start_date?: string | null
  end_date?: string | null
  /** A CSV file's header names, the column read as the payee (null: none could be), how its dates were read. */
  columns?: string[]
  payee_column?: number | null
  date_reading?: string | null
  /** Where a CSV file's column names were found when lines of account details stand above them. */
  header_reading?: string | null
  /** A CSV file's column read for each role (null: none); the payee's is payee_column. */
  date_column?: number | null
  amount_column?: number | null
  withdrawal_column?: number | null
  deposit_column?: number | null
  /** The file has no line of column names: its columns were taken by their places (column_samples: its first row). */
  columns_assumed?: boolean
  column_samples?: string[]
  /** Roles that more than one filled column could hold, for the user to answer. */
  column_questions?: ColumnQuestion[]
}

export type ColumnRole = 'date' | 'payee' | 'amount' | 'withdrawal' | 'deposit'
export interface ColumnQuestion {
  role: string
  columns: number[]
  chosen: number
}
/** The columns the user picked for each role, as parse_bank_file takes them (columnPicks). */
export type ColumnPicks = Partial<Record<ColumnRole, number | null>>

export const COLUMN_ROLES: { role: ColumnRole; label: string; words: string }[] = [
  { role: 'date', label: 'Date', words: 'the date' },
  { role: 'payee', label: 'Payee', words: 'the payee' },
  { role: 'amount', label: 'Amount', words: 'the amount' },
  { role: 'withdrawal', label: 'Money out', words: 'money out' },
  { role: 'deposit', label: 'Money in', words: 'money in' },
]

/** The column each role was read from. */
export function columnOf(p: ParsedStatement, role: ColumnRole): number | null {
  const v = { date: p.date_column, payee: p.payee_column, amount: p.amount_column, withdrawal: p.withdrawal_column, deposit: p.deposit_column }[role]
  return v ?? null
}

/** A column as the screen names it: its header name, else "Column 3", with its first cell where the file has no header. */
export function columnLabel(p: ParsedStatement, i: number): string {
  const name = p.columns?.[i] || `Column ${i + 1}`
  const sample = p.columns_assumed ? p.column_samples?.[i] : ''
  return sample ? `${name} (“${sample}”)` : name
}

/** "the date from Column 1 (“14 Jan 2019”), the payee from Column 2 (“UMC-S”) and the amount from Column 3 (“7.80”)". */
export function assumedColumnsText(p: ParsedStatement): string {
  const parts = COLUMN_ROLES.flatMap(({ role, words }) => {
    const c = columnOf(p, role)
    return c === null ? [] : [`${words} from ${columnLabel(p, c)}`]
  })
  if (parts.length === 0) return ''
  const list = parts.length === 1 ? parts[0] : `${parts.slice(0, -1).join(', ')} and ${parts[parts.length - 1]}`
  return `This file has no line of column names, so its columns were taken by their places: ${list}. Check them against your bank's layout and change any below before importing.`
}

/** "Two columns could be the amount: “Amount (total)” and “Amount (fee)”. …" */
export function columnQuestionText(p: ParsedStatement, q: ColumnQuestion): string {
  const words = COLUMN_ROLES.find((r) => r.role === q.role)?.words ?? q.role
  const names = q.columns.map((c) => `“${columnLabel(p, c)}”`)
  const list = names.length === 2 ? names.join(' and ') : `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`
  const count = names.length === 2 ? 'Two' : `${names.length}`
  return `${count} columns could be ${words}: ${list}. The lines below read it from “${columnLabel(p, q.chosen)}”; pick the column that holds ${words} to import.`
}

/**
 * The picks after the user chose `value` (a column, or null for none) for `role`: an amount column and the money-out
 * and money-in pair stand instead of each other, so picking one clears the other; the three go together.
 */
export function nextColumnPicks(p: ParsedStatement, picks: ColumnPicks, role: ColumnRole, value: number | null): ColumnPicks {
  const next: ColumnPicks = { ...picks, [role]: value }
  if (role === 'amount' || role === 'withdrawal' || role === 'deposit') {
    for (const r of ['amount', 'withdrawal', 'deposit'] as const) if (r !== role) next[r] = next[r] === undefined ? columnOf(p, r) : next[r]
    if (value !== null && role === 'amount') next.withdrawal = next.deposit = null
    if (value !== null && role !== 'amount') next.amount = null
  }
  return next
}

export interface RulePass {
  categorized: number
  suggested: number
  failed: string[]
}

export interface ImportResult {
  total_transactions: number
  imported: number
  duplicates_skipped: number
  errors: string[]
  rules?: RulePass | null
}

/** A statement file is taken by its name's last extension: .ofx, .qfx or .csv, any case. */
export function acceptedStatementFile(name: string): boolean {
  const dot = name.lastIndexOf('.')
  if (dot < 0) return false
  return ['.ofx', '.qfx', '.csv'].includes(name.slice(dot).toLowerCase())
}

/** "2 lines were not imported: line 5 has no date; line 9 has no amount." — empty when nothing was passed over. */
export function skippedLinesText(skipped: SkippedLine[] | null | undefined): string {
  if (!skipped?.length) return ''
  const n = skipped.length
  const kind = skipped[0].kind
  const each = skipped.map((s) => `${s.kind} ${s.number} has ${s.reason}`).join('; ')
  return `${n} ${kind}${n === 1 ? ' was' : 's were'} not imported: ${each}.`
}

export function selectedNet(lines: ParsedTransaction[], selected: Set<number>): number {
  return roundCents(lines.reduce((s, l, i) => (selected.has(i) ? s + l.amount : s), 0))
}

// ---- bank rules ----------------------------------------------------------------

export interface BankRule {
  id?: number
  name: string
  priority: number
  bank_account_id?: number | null
  bank_account_name?: string | null
  direction: 'in' | 'out' | 'any' | string
  match_type: 'contains' | 'starts_with' | 'equals' | string
  match_text: string
  amount_min?: number | null
  amount_max?: number | null
  category_account_id: number
  category_account_name?: string | null
  vendor_id?: number | null
  customer_id?: number | null
  payee?: string | null
  party_name?: string | null
  memo?: string | null
  class_id?: number | null
  auto_post: boolean
  is_active: boolean
  times_applied: number
}

export function newRule(): BankRule {
  return {
    name: '', priority: 100, bank_account_id: null, direction: 'out', match_type: 'contains', match_text: '',
    amount_min: null, amount_max: null, category_account_id: 0, vendor_id: null, customer_id: null, payee: '',
    memo: '', class_id: null, auto_post: false, is_active: true, times_applied: 0,
  }
}

const bound = (v: unknown): v is number => v !== null && v !== undefined && v !== '' && Number.isFinite(Number(v))

/** The rule in words: Money out whose description contains “RENT”, at most $50.00. */
export function ruleInWords(r: BankRule): string {
  const who = r.direction === 'in' ? 'Money in' : r.direction === 'out' ? 'Money out' : 'Any line'
  const how = r.match_type === 'equals' ? 'is' : r.match_type === 'starts_with' ? 'starts with' : 'contains'
  let s = `${who} whose description ${how} “${r.match_text}”`
  const lo = bound(r.amount_min)
  const hi = bound(r.amount_max)
  if (lo && hi) s += `, ${formatCurrency(Number(r.amount_min))}–${formatCurrency(Number(r.amount_max))}`
  else if (lo) s += `, at least ${formatCurrency(Number(r.amount_min))}`
  else if (hi) s += `, at most ${formatCurrency(Number(r.amount_max))}`
  return s
}

export function ruleDoes(r: BankRule): string {
  if (!r.is_active) return 'Off'
  return r.auto_post ? 'Categorizes' : 'Fills in for review'
}

export type PartyKind = 'name' | 'vendor' | 'customer'

export function partyKind(r: BankRule): PartyKind {
  return r.vendor_id ? 'vendor' : r.customer_id ? 'customer' : 'name'
}

/** The rule as saved: empty bounds null, only the chosen kind of party kept. */
export function rulePayload(r: BankRule, kind: PartyKind): BankRule {
  const num = (v: unknown) => (bound(v) ? Number(v) : null)
  return {
    ...r,
    bank_account_id: r.bank_account_id || null,
    class_id: r.class_id || null,
    amount_min: num(r.amount_min),
    amount_max: num(r.amount_max),
    vendor_id: kind === 'vendor' ? r.vendor_id || null : null,
    customer_id: kind === 'customer' ? r.customer_id || null : null,
    payee: kind === 'name' ? r.payee || null : null,
  }
}

/** The line after "Run rules now". */
export function ruleRunLine(p: RulePass): string {
  const parts: string[] = []
  if (p.categorized) parts.push(`${p.categorized} ${p.categorized === 1 ? 'line' : 'lines'} categorized`)
  if (p.suggested) parts.push(`${p.suggested} filled in for review`)
  if (p.failed?.length) parts.push(`${p.failed.length} couldn't be posted (${p.failed[0]})`)
  return parts.length ? parts.join('; ') + '.' : 'No unreviewed bank lines match a rule.'
}

// ---- deposits ------------------------------------------------------------------

export interface UndepositedItem {
  source_type: string
  source_id: number
  date: string
  payer?: string | null
  notes?: string | null
  document_number?: string | null
  payment_method?: string | null
  reference?: string | null
  // what the receipt put into Undeposited Funds, in the home currency
  amount: number
  // an invoice payment in another currency: its code and its own amount
  currency_code?: string | null
  foreign_amount?: number | null
}

export interface Deposit {
  id: number
  deposit_number: string
  deposit_date: string
  bank_account_name: string
  memo?: string | null
  item_count: number
  total: number
  fee_total: number
}

export interface FeeLine {
  account_id: number | null
  amount: number
  memo: string
}

export const itemKey = (i: UndepositedItem) => `${i.source_type}:${i.source_id}`

export function methodLabel(m: string | null | undefined): string {
  if (!m) return ''
  return ({ check: 'Check', cash: 'Cash', credit_card: 'Card', bank_transfer: 'Transfer' } as Record<string, string>)[m] ?? m
}

export interface DepositFigures {
  gross: number
  fees: number
  net: number
}

export function depositFigures(items: UndepositedItem[], selected: Set<string>, fees: FeeLine[]): DepositFigures {
  const gross = roundCents(items.reduce((s, i) => (selected.has(itemKey(i)) ? s + i.amount : s), 0))
  const feeTotal = roundCents(fees.reduce((s, f) => (Number(f.amount) > 0 ? s + Number(f.amount) : s), 0))
  return { gross, fees: feeTotal, net: roundCents(gross - feeTotal) }
}

export function depositRecordable(bankAccountId: number | null, selectedCount: number, fees: FeeLine[], net: number): boolean {
  return !!bankAccountId && selectedCount > 0 && fees.every((f) => !(Number(f.amount) > 0) || !!f.account_id) && net > 0
}

export const FEE_ACCOUNT_KEY = 'deposit:fee-account'
const FEE_WORDS = ['merchant', 'card', 'bank charge', 'bank fee', 'processing']

/** The account a new fee line starts with: the remembered one while offered, else the first fee-like name. */
export function defaultFeeAccount(choices: { id?: number | null; name: string }[], remembered: string | null): number | null {
  const r = Number(remembered)
  if (r > 0 && choices.some((c) => c.id === r)) return r
  const hit = choices.find((c) => FEE_WORDS.some((w) => c.name.toLowerCase().includes(w)))
  return hit?.id ?? null
}

export function feePayload(fees: FeeLine[]): { account_id: number; amount: number; memo: string | null }[] {
  return fees
    .filter((f) => Number(f.amount) > 0 && f.account_id)
    .map((f) => ({ account_id: f.account_id as number, amount: Number(f.amount), memo: f.memo.trim() === '' ? null : f.memo.trim() }))
}

export function deleteDepositQuestion(d: Deposit): string {
  return `Delete ${d.deposit_number} (${formatCurrency(d.total)})? Its posting is reversed and the ${d.item_count} item${d.item_count === 1 ? '' : 's'} go back to Undeposited Funds to be deposited again.`
}
