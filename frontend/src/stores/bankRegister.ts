import { formatPlainAmount, roundCents, toCents } from '../composables/useMoneyFormat'
import type { ExportRow } from '../composables/useReportExport'
import { inClosedPeriod } from '../composables/closedPeriodWords'
import { formatDay } from '../composables/useDates'

// The check book's own rules: the amount in words on a check face, the split
// lines' status, and the register's search, sort, count line and export rows.

export interface SplitLine {
  account_id: number | null
  amount: number
  class_id: number | null
  location_id: number | null
  memo: string
}

export interface RegisterEntry {
  bank_account_id: number
  entry_type: string
  date: string
  amount: number
  category_account_id?: number | null
  transfer_to_bank_account_id?: number | null
  payee?: string | null
  vendor_id?: number | null
  customer_id?: number | null
  memo?: string | null
  reference?: string | null
  class_id?: number | null
  location_id?: number | null
  splits?: SplitLine[]
  payee_address?: string | null
  to_print?: boolean
}

export interface RegisterEntryDetail {
  journal_entry_id: number
  entry: RegisterEntry
  voided: boolean
  reconciled: boolean
  printed_at?: string | null
  transfer_account_name?: string | null
  /** The edit version of the journal entry as read; the save sends it back. */
  row_version?: number
}

export interface RegisterRow {
  journal_entry_id: number
  entry_number?: string
  date: string
  reference?: string | null
  payee?: string | null
  memo?: string | null
  description: string
  category: string
  payment: number
  deposit: number
  cleared: boolean
  balance: number
  voided: boolean
  to_print: boolean
  entry_type?: string | null
  source_type?: string | null
  source_id?: number | null
  document_kind: string
  document_id: number
  vendor_name?: string | null
  customer_name?: string | null
}

// ---- amount in words -------------------------------------------------------

const UNITS = ['', 'One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight', 'Nine', 'Ten', 'Eleven', 'Twelve',
  'Thirteen', 'Fourteen', 'Fifteen', 'Sixteen', 'Seventeen', 'Eighteen', 'Nineteen']
const TENS = ['', '', 'Twenty', 'Thirty', 'Forty', 'Fifty', 'Sixty', 'Seventy', 'Eighty', 'Ninety']
const SCALES = ['', 'Thousand', 'Million', 'Billion']

function groupWords(n: number): string {
  const parts: string[] = []
  const hundreds = Math.floor(n / 100)
  const rest = n % 100
  if (hundreds > 0) parts.push(`${UNITS[hundreds]} Hundred`)
  if (rest >= 20) parts.push(TENS[Math.floor(rest / 10)] + (rest % 10 ? `-${UNITS[rest % 10]}` : ''))
  else if (rest > 0) parts.push(UNITS[rest])
  return parts.join(' ')
}

/** The amount as a check writes it: 1234.56 → "One Thousand Two Hundred Thirty-Four and 56/100".
 * The cents are those of the money rounding, as the saved and printed amount has them. */
export function amountInWords(amount: number): string {
  const cents = toCents(amount)
  const dollars = Math.floor(cents / 100)
  const cc = String(cents - dollars * 100).padStart(2, '0')
  if (dollars === 0) return `Zero and ${cc}/100`
  const groups: string[] = []
  let rest = dollars
  for (let i = 0; i < SCALES.length && rest > 0; i++) {
    const g = rest % 1000
    if (g > 0) groups.unshift(groupWords(g) + (SCALES[i] ? ` ${SCALES[i]}` : ''))
    rest = Math.floor(rest / 1000)
  }
  return `${groups.join(' ')} and ${cc}/100`
}

// ---- split lines -------------------------------------------------------------

export function blankSplit(amount = 0): SplitLine {
  return { account_id: null, amount, class_id: null, location_id: null, memo: '' }
}

/** An entry's stored split lines as the editor holds them: a missing class or location as null, a missing memo as ''. */
export function entrySplitLines(splits: readonly SplitLine[]): SplitLine[] {
  return splits.map((s) => ({ account_id: s.account_id, amount: s.amount, class_id: s.class_id ?? null, location_id: s.location_id ?? null, memo: s.memo ?? '' }))
}

export interface SplitStatus {
  sum: number
  remaining: number
  text: string
  balanced: boolean
}

export function splitStatus(lines: SplitLine[], total: number): SplitStatus {
  const sum = roundCents(lines.reduce((s, l) => s + (Number(l.amount) || 0), 0))
  const remaining = roundCents((Number(total) || 0) - sum)
  const balanced = Math.abs(remaining) < 0.005
  const text = balanced ? 'Adds up' : remaining > 0 ? `${formatPlainAmount(remaining)} left to assign` : `${formatPlainAmount(-remaining)} too much`
  return { sum, remaining, text, balanced }
}

/** Splits that may be recorded: at least `min` lines, each with an account and a size of at least 0.005, adding up to the amount. */
export function splitsRecordable(lines: SplitLine[], amount: number, min = 2): boolean {
  if (lines.length < min) return false
  if (!lines.every((l) => l.account_id && Math.abs(Number(l.amount) || 0) >= 0.005)) return false
  return splitStatus(lines, amount).balanced
}

/** The split lines as sent: empty choices null, memo trimmed or null. */
export function splitPayload(lines: SplitLine[]): SplitLine[] {
  return lines.map((l) => ({
    account_id: l.account_id || null,
    amount: Number(l.amount) || 0,
    class_id: l.class_id || null,
    location_id: l.location_id || null,
    memo: (l.memo ?? '').trim() === '' ? (null as unknown as string) : l.memo.trim(),
  }))
}

// ---- register rows -----------------------------------------------------------

/** The memo a row shows: its memo for register entries, else its memo or its description. */
export function shownMemo(r: RegisterRow): string {
  if (r.source_type === 'bank_register') return r.memo ?? ''
  return r.memo || r.description || ''
}

export type ShowChoice = 'all' | 'payments' | 'deposits' | 'checks' | 'uncleared' | 'to_print'

export interface RegisterFilter {
  search: string
  from: string
  to: string
  show: ShowChoice
}

export function filterActive(f: RegisterFilter): boolean {
  return f.search.trim() !== '' || f.from !== '' || f.to !== '' || f.show !== 'all'
}

export type SortKey = 'date' | 'num' | 'payee' | 'memo' | 'category' | 'payment' | 'deposit'
export const SORT_LABELS: Readonly<Record<SortKey, string>> = {
  date: 'Date', num: 'Num', payee: 'Payee', memo: 'Memo', category: 'Category', payment: 'Payment', deposit: 'Deposit',
}

/** The direction a newly chosen column starts with. */
export function firstDirection(key: SortKey): 'asc' | 'desc' {
  return key === 'payee' || key === 'memo' || key === 'category' || key === 'num' ? 'asc' : 'desc'
}

/** What every line a filter matches adds up to, as `get_bank_register_totals`
 * answers it: however few of them are loaded, the matches (`lines`), the
 * payments and deposits of those not voided (dollars), and every line of the
 * account's register (`entries`). */
export interface RegisterTotals {
  lines: number
  payments: number
  deposits: number
  entries: number
}

/** The `get_bank_register_totals` arguments of a query. */
export function registerTotalsArgs(bankAccountId: number, query: RegisterQuery): { bankAccountId: number; query: RegisterQuery } {
  return { bankAccountId, query }
}

/** The count line. Unfiltered, the number of the register's lines from the
 * program's `totals` (the loaded rows, `shown`, while they are not in); a
 * filter's figures are the program's `totals` over all its matches, left out
 * while they are not in (null) rather than guessed from the loaded rows. The
 * register comes a page at a time, and `loaded` then says how many rows are
 * in so far (false when every row is), `first` which end of the order they
 * are ("newest", "oldest" or "first"). */
export function countLine(shown: number, filtered: boolean, key: SortKey, money: (n: number) => string,
  loaded: false | number = false, first = 'newest', totals: RegisterTotals | null = null): string {
  let line: string
  if (!filtered) line = `${totals ? totals.entries : shown} entries`
  else if (totals) line = `${totals.lines} of ${totals.entries} entries · payments ${money(totals.payments)} · deposits ${money(totals.deposits)}`
  else line = 'Matching entries'
  if (key !== 'date') line += ` · sorted by ${SORT_LABELS[key].toLowerCase()}, so the running balance is hidden`
  if (loaded !== false) line += ` · ${first} ${loaded.toLocaleString('en-US')} loaded, more as you scroll`
  return line
}

/** The "Show more" button's words: how many rows lie beyond the `shown` ones,
 * from the filter's totals when they are in, else from the loaded rows when
 * every row is in; without a count while that is not known. */
export function showMoreLabel(shown: number, loaded: number, complete: boolean, totals: RegisterTotals | null): string {
  const beyond = totals ? totals.lines - shown : complete ? loaded - shown : null
  return beyond !== null && beyond > 0 ? `Show more (${beyond} more)` : 'Show more'
}

/** What the program is asked beyond the newest lines: the filter and the
 * order, or null for the register as it is (newest first, unfiltered). */
export interface RegisterQuery {
  search: string
  from: string
  to: string
  show: ShowChoice | 'written'
  sort: SortKey
  dir: 'asc' | 'desc'
}
/** The register itself as a query: nothing filtered, newest first. */
export const WHOLE_REGISTER: Readonly<RegisterQuery> = { search: '', from: '', to: '', show: 'all', sort: 'date', dir: 'desc' }
export function registerQuery(f: RegisterFilter, key: SortKey, dir: 'asc' | 'desc'): RegisterQuery | null {
  if (!filterActive(f) && key === 'date' && dir === 'desc') return null
  return { search: f.search.trim(), from: f.from, to: f.to, show: f.show, sort: key, dir }
}

/** The void request of a row, or null when it cannot be voided. */
export function voidTarget(r: RegisterRow): { kind: 'register' | 'bill_payment' | 'vendor_payment'; id: number } | null {
  if (r.voided || !(r.payment > 0)) return null
  if (r.document_kind === 'register') return { kind: 'register', id: r.journal_entry_id }
  if (r.source_type === 'bill_payment' && r.source_id) return { kind: 'bill_payment', id: r.source_id }
  if (r.source_type === 'vendor_payment' && r.source_id) return { kind: 'vendor_payment', id: r.source_id }
  return null
}

/** Why a check can't be voided now, or '' when its void would hold. */
export function voidRefusal(check: { date: string; reconciled: boolean }, closedThrough: string | null, today: string): string {
  if (check.reconciled)
    return "It cleared the bank in a finalized reconciliation, so it can't be voided. If the money came back, record it as a deposit."
  if (inClosedPeriod(check.date, closedThrough) && inClosedPeriod(today, closedThrough))
    return `It is dated inside the closed period and the books are closed past today (through ${formatDay(closedThrough)}), so no void can post now: reopen them through a day before today first.`
  return ''
}

/** Where a row opens and the row's hint. */
export function rowTarget(r: RegisterRow, accountId: number): { path: string; hint: string } {
  const id = r.document_id
  switch (r.document_kind) {
    case 'register':
      return { path: `/banking/accounts/${accountId}/checks/${r.journal_entry_id}`, hint: r.entry_type === 'check' ? 'Open this check' : 'Open this entry' }
    case 'bill': if (id) return { path: `/bills/${id}`, hint: 'Open the bill this paid' }; break
    case 'invoice': if (id) return { path: `/invoices/${id}`, hint: 'Open the invoice this paid' }; break
    case 'pay_run': if (id) return { path: `/payroll/runs/${id}`, hint: 'Open the pay run' }; break
    case 'vendor': if (id) return { path: `/vendors/${id}`, hint: 'Open the vendor' }; break
    case 'customer': if (id) return { path: `/customers/${id}`, hint: 'Open the customer' }; break
  }
  return { path: `/ledger/journal-entries/${r.journal_entry_id}/edit`, hint: 'Open the journal entry' }
}

export function typeWord(t: string | null | undefined): string {
  return t === 'withdrawal' ? 'withdrawal' : t === 'transfer' ? 'transfer out' : t === 'transfer_in' ? 'transfer in' : ''
}

/** The export file name: the account name with runs of other characters than letters, digits, "_" and "-" as "-". */
export function exportFileName(accountName: string, ext: 'csv' | 'ods'): string {
  return `${accountName.replace(/[^A-Za-z0-9_-]+/g, '-')}-register.${ext}`
}

const two = (n: number) => (n ? formatPlainAmount(n) : '')

export function exportRows(accountName: string, rows: RegisterRow[], byDate: boolean): ExportRow[] {
  const out: ExportRow[] = [
    { cells: [`${accountName} — Register`], bold: true },
    { cells: [], bold: false },
    { cells: ['Date', 'Num', 'Payee', 'Memo', 'Category', 'Payment', 'Deposit', 'Cleared', 'Balance'], bold: true },
  ]
  for (const r of rows) {
    out.push({
      cells: [r.date, r.to_print ? 'To print' : (r.reference ?? ''), (r.voided ? 'VOID ' : '') + (r.payee ?? ''), shownMemo(r),
        r.category ?? '', two(r.payment), two(r.deposit), r.cleared ? 'Yes' : '', byDate ? formatPlainAmount(r.balance) : ''],
      bold: false,
    })
  }
  return out
}

// ---- parties -----------------------------------------------------------------

export interface VendorLite {
  id: number
  company_name: string
  address_line1?: string | null
  address_line2?: string | null
  city?: string | null
  state?: string | null
  postal_code?: string | null
  is_active?: boolean
}

export interface CustomerLite {
  id: number
  display_name?: string | null
  company_name?: string | null
}

/** The vendor's address lines for a window envelope; null when there are none. */
export function vendorAddress(v: VendorLite | null | undefined): string | null {
  if (!v) return null
  const statePostal = [v.state, v.postal_code].filter((p) => p && p.trim()).join(' ')
  const city = [v.city, statePostal].filter((p) => p && p.trim()).join(', ')
  const lines = [v.address_line1, v.address_line2, city].filter((l) => l && l.trim())
  return lines.length ? lines.join('\n') : null
}

/** Payees used before and every vendor's company name, without repeats. */
export function payeeList(used: string[], vendors: VendorLite[]): string[] {
  return [...new Set([...used, ...vendors.map((v) => v.company_name)].filter((p) => p))]
}

export function partyOf(entry: { vendor_id?: number | null; customer_id?: number | null }): string {
  return entry.vendor_id ? `v:${entry.vendor_id}` : entry.customer_id ? `c:${entry.customer_id}` : ''
}

export function partyIds(party: string): { vendor_id: number | null; customer_id: number | null } {
  const id = Number(party.slice(2)) || null
  return { vendor_id: party.startsWith('v:') ? id : null, customer_id: party.startsWith('c:') ? id : null }
}

export function vendorByName(vendors: VendorLite[], payee: string): VendorLite | undefined {
  const p = payee.trim().toLowerCase()
  return p ? vendors.find((v) => v.company_name.toLowerCase() === p) : undefined
}

export const REMEMBERED_ACCOUNT_KEY = 'register:last-account'

/** The account a shortcut opens: the remembered one when still listed, else the only one. */
export function shortcutAccount(ids: number[], remembered: string | null): number | null {
  const r = Number(remembered)
  if (Number.isInteger(r) && r > 0 && ids.includes(r)) return r
  return ids.length === 1 ? ids[0] : null
}

/** The register opens with the newest rows only; these need every row loaded. */
export const REGISTER_FIRST_LOAD = 1000
/** Rows per request and per step of the list as it scrolls. */
export const REGISTER_PAGE = 200

/** How long a searched or reordered page may take before the screen says the
 * register is being prepared: the first such page after an open waits while
 * the account's lines are kept for them (seconds on a long register). */
export const PREPARING_AFTER_MS = 300
export const PREPARING_TEXT = 'The register is being prepared for searching and sorting — this takes a few seconds the first time. The entries shown meanwhile are the newest.'

/** Calls `slow` once `ms` have passed, unless the returned cancel comes first
 * (the page came, or a newer request took its place). */
export function whenSlow(slow: () => void, ms = PREPARING_AFTER_MS): () => void {
  const timer = setTimeout(slow, ms)
  return () => clearTimeout(timer)
}

/** The arguments of the register page after `loaded` rows (newest first). */
export function registerPageArgs(bankAccountId: number, loaded: number, size = REGISTER_PAGE,
  query: RegisterQuery | null = null): { bankAccountId: number; limit: number; offset: number; query?: RegisterQuery } {
  return query ? { bankAccountId, limit: size, offset: loaded, query } : { bankAccountId, limit: size, offset: loaded }
}

/** The arguments that ask for every queued check of the account. */
export function queuedChecksArgs(bankAccountId: number): { bankAccountId: number; limit: number; query: RegisterQuery } {
  return { bankAccountId, limit: 0, query: { search: '', from: '', to: '', show: 'to_print', sort: 'date', dir: 'desc' } }
}

/** Appends a page to the loaded rows; a short page means the oldest row is in. */
export function appendRegisterPage(rows: RegisterRow[], page: RegisterRow[], size = REGISTER_PAGE): { rows: RegisterRow[]; complete: boolean } {
  return { rows: rows.concat(page), complete: page.length < size }
}

// ---- printing ----------------------------------------------------------------

export interface CheckToPrint {
  journal_entry_id: number
  date: string
  payee?: string | null
  amount: number
  reference?: string | null
}

export interface PrintedCheck {
  journal_entry_id: number
  check_number: string
}

/** The number a print for the printer gave the first of `chosen` without a number (`printed` is in the same order),
 * so that recording the print gives every check the number it was printed with, or is refused when another check
 * took it meanwhile; `first` when every chosen check had its number. */
export function printedFirstNumber(chosen: CheckToPrint[], printed: PrintedCheck[] | null, first: string | null): string | null {
  const i = chosen.findIndex((c) => !c.reference?.trim())
  const number = i >= 0 ? printed?.[i]?.check_number : undefined
  return number ? number : first
}

/** The queued checks of the register, oldest first (rows arrive newest first). */
export function printQueue(rows: RegisterRow[]): CheckToPrint[] {
  return rows.filter((r) => r.to_print && !r.voided).reverse()
    .map((r) => ({ journal_entry_id: r.journal_entry_id, date: r.date, payee: r.payee, amount: r.payment, reference: r.reference }))
}
