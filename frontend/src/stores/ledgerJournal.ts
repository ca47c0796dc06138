import { invokeCommand } from '../bridge/invoke'
import { centsTotal, fieldNumber, withinAmountLimit } from '../composables/useMoneyFormat'
import { storedWord } from '../composables/storedWords'
import { formatDay } from '../composables/useDates'

// Journal entries: the list's labels and totals, the form's lines with their
// balance rule, and the records the form saves.

export interface JournalLine {
  id?: number | null
  account_id: number | null
  account_number?: string | null
  account_name?: string | null
  description?: string | null
  debit_amount: number
  credit_amount: number
  line_order: number
  class_id?: number | null
  location_id?: number | null
}

export interface JournalEntry {
  id?: number | null
  entry_number: string
  entry_date: string
  description?: string | null
  source_type?: string | null
  source_id?: number | null
  is_posted?: boolean
  is_adjusting?: boolean
  is_closing?: boolean
  lines: JournalLine[]
  /** The edit version, given by a single entry read; sent back with its save. */
  row_version?: number
}

export interface JournalFilter {
  date_from: string
  date_to: string
  is_posted: '' | 'true' | 'false'
}

export const PAGE_STEP = 100


/** "Manual" without a source, else the source in words ("bank_transaction" is "Bank transaction"). */
export function sourceLabel(sourceType: string | null | undefined): string {
  if (!sourceType) return 'Manual'
  return storedWord(sourceType)
}

/**
 * A number the program made for an entry, not one a person gave: a short
 * prefix and eight hexadecimal digits ("JE-1A2B3C4D", "BC-…", "REV-…"), or a
 * form's "JE-" and the time in base 36 (newEntryNumber).
 */
const MADE_NUMBER = /^([A-Z]{2,3}-[0-9A-F]{8}|JE-[0-9A-Z]{8,9})$/

/** True for a number the program made (see MADE_NUMBER): a key, never said as a name. */
export function isMadeEntryNumber(number: string | null | undefined): boolean {
  return MADE_NUMBER.test((number ?? '').trim())
}

/**
 * An entry as the screens name it, the one rule of every list and dialog
 * that shows entries: its own number when a person gave it one ("1043",
 * "ADJ-12"); else what it posts and its day ("Bill payment of Dec 10, 2026",
 * "Journal entry of Dec 10, 2026" for a manual one or an unknown source), the
 * day kept on one line. A
 * made number stays the entry's key (searches, files); it is not shown.
 */
export function entryName(e: { entry_number?: string | null; source_type?: string | null; entry_date?: string | null }): string {
  const number = (e.entry_number ?? '').trim()
  if (number && !MADE_NUMBER.test(number)) return number
  const what = e.source_type ? storedWord(e.source_type) : 'Journal entry'
  // The day is one unit: its spaces don't break ("Dec\u00a010,\u00a02026").
  return e.entry_date ? `${what} of ${formatDay(e.entry_date).replace(/ /g, '\u00a0')}` : what
}

/** Entries that are edited and reversed on the ledger screens: manual ones,
 * register entries and adjustments. */
export function isEditable(e: Pick<JournalEntry, 'source_type'>): boolean {
  return !e.source_type || e.source_type === 'bank_register' || e.source_type === 'adjustment'
}

function toCentsOf(v: unknown): number {
  return centsTotal([fieldNumber(v)])
}

/** The two amounts of a line; an empty amount (a cleared number field) counts as 0. */
export interface Amounts {
  debit_amount: number | '' | null
  credit_amount: number | '' | null
}

/** The totals in whole cents, each line rounded to cents on its own as the program posts it. */
export function lineCents(lines: ReadonlyArray<Amounts>): { debits: number; credits: number } {
  return {
    debits: centsTotal(lines.map((l) => fieldNumber(l.debit_amount))),
    credits: centsTotal(lines.map((l) => fieldNumber(l.credit_amount))),
  }
}

/** The totals shown under the lines, in dollars (whole cents). */
export function lineTotals(lines: ReadonlyArray<Amounts>): { debits: number; credits: number } {
  const { debits, credits } = lineCents(lines)
  return { debits: debits / 100, credits: credits / 100 }
}

/** Balanced: the debit cents equal the credit cents, and there is something to post. */
export function isBalanced(lines: ReadonlyArray<Amounts>): boolean {
  const { debits, credits } = lineCents(lines)
  return debits === credits && debits > 0
}

/** True while the totals differ by a cent or more (an untouched form does not). */
export function showsImbalance(lines: ReadonlyArray<Amounts>): boolean {
  const { debits, credits } = lineCents(lines)
  return debits !== credits
}

/** The amount shown in "Entry is out of balance by ...", in whole cents. */
export function outOfBalanceBy(lines: ReadonlyArray<Amounts>): number {
  const { debits, credits } = lineCents(lines)
  return Math.abs(debits - credits) / 100
}

/** Every amount of the lines is within the program's amount limit. */
export function amountsWithinLimit(lines: ReadonlyArray<Amounts>): boolean {
  return lines.every((l) => withinAmountLimit(fieldNumber(l.debit_amount)) && withinAmountLimit(fieldNumber(l.credit_amount)))
}

export interface FormLine {
  id?: number | null
  account_id: number | ''
  description: string
  debit_amount: number | ''
  credit_amount: number | ''
  line_order: number
  class_id: number | null
  location_id: number | null
}

export function emptyLine(order: number): FormLine {
  return { account_id: '', description: '', debit_amount: 0, credit_amount: 0, line_order: order, class_id: null, location_id: null }
}

/** Saving needs a date, amounts within the limit, a balanced entry and, on
 * every line, an account and an amount (in cents: 0.004 is no amount). */
export function canSave(date: string, lines: FormLine[]): boolean {
  return (
    date !== '' &&
    amountsWithinLimit(lines) &&
    isBalanced(lines) &&
    lines.every((l) => l.account_id !== '' && (toCentsOf(l.debit_amount) !== 0 || toCentsOf(l.credit_amount) !== 0))
  )
}

/** Renumbers `line_order` from 0 after lines were removed. */
export function renumber(lines: FormLine[]): void {
  lines.forEach((l, i) => {
    l.line_order = i
  })
}

/** "JE-" and the current time in milliseconds in upper-case base 36. */
export function newEntryNumber(now: number = Date.now()): string {
  return `JE-${now.toString(36).toUpperCase()}`
}

export interface EntryForm {
  entry_date: string
  description: string
  is_adjusting: boolean
  lines: FormLine[]
}

/** The entry record the form saves; `stored` carries the id, number and source of an edited entry. */
export function entryFromForm(
  form: EntryForm,
  stored: { id: number; entry_number: string; source_type: string | null } | null,
  now: number = Date.now(),
): JournalEntry {
  return {
    id: stored ? stored.id : null,
    entry_number: stored ? stored.entry_number : newEntryNumber(now),
    entry_date: form.entry_date,
    description: form.description === '' ? null : form.description,
    source_type: stored ? stored.source_type : null,
    source_id: null,
    is_posted: true,
    is_adjusting: form.is_adjusting,
    is_closing: false,
    lines: form.lines.map((l) => ({
      id: stored ? (l.id ?? null) : null,
      account_id: Number(l.account_id),
      description: l.description === '' ? null : l.description,
      debit_amount: fieldNumber(l.debit_amount),
      credit_amount: fieldNumber(l.credit_amount),
      line_order: l.line_order,
      class_id: l.class_id ?? null,
      location_id: l.location_id ?? null,
    })),
  }
}

/** The form's lines of a stored entry, in their order. */
export function formLines(entry: JournalEntry): FormLine[] {
  return [...entry.lines]
    .sort((a, b) => a.line_order - b.line_order)
    .map((l) => ({
      id: l.id ?? null,
      account_id: l.account_id ?? '',
      description: l.description ?? '',
      debit_amount: fieldNumber(l.debit_amount),
      credit_amount: fieldNumber(l.credit_amount),
      line_order: l.line_order,
      class_id: l.class_id ?? null,
      location_id: l.location_id ?? null,
    }))
}

/** The query of the new-entry route when it books a bank transaction. */
export interface BankQuery {
  bank_transaction_id?: string
  date?: string
  description?: string
  amount?: string
  account_id?: string
  is_debit?: string
}

/** Applies a bank transaction's query to a new form; returns the transaction id, if any. */
export function applyBankQuery(form: EntryForm, q: BankQuery): number | null {
  const txn = q.bank_transaction_id !== undefined && /^\d+$/.test(q.bank_transaction_id) ? Number(q.bank_transaction_id) : null
  if (q.date) form.entry_date = q.date
  if (q.description) form.description = q.description
  const amt = q.amount !== undefined && q.amount.trim() !== '' ? Number(q.amount) : NaN
  if (Number.isFinite(amt) && amt > 0 && form.lines.length >= 2) {
    const [first, second] = form.lines
    const debit = q.is_debit === 'true'
    if (q.account_id && /^\d+$/.test(q.account_id)) first.account_id = Number(q.account_id)
    if (q.description) {
      first.description = q.description
      second.description = q.description
    }
    first.debit_amount = debit ? amt : 0
    first.credit_amount = debit ? 0 : amt
    second.debit_amount = debit ? 0 : amt
    second.credit_amount = debit ? amt : 0
  }
  return txn
}

/** The filter argument of get_journal_entries: only the fields that are set. */
export function filterArgs(f: JournalFilter, perPage: number): Record<string, unknown> {
  const out: Record<string, unknown> = { per_page: perPage }
  if (f.date_from) out.date_from = f.date_from
  if (f.date_to) out.date_to = f.date_to
  if (f.is_posted !== '') out.is_posted = f.is_posted === 'true'
  return out
}

export function listEntries(f: JournalFilter, perPage: number): Promise<JournalEntry[]> {
  return invokeCommand<JournalEntry[]>('get_journal_entries', { filter: filterArgs(f, perPage) })
}

/** Follows "Closed through {date}." on the closing card. */
export const CLOSED_NOTE =
  "Entries and documents on or before that date are frozen at the figures you reported: their amounts, accounts and dates can't be changed, and nothing new can be dated in the period. To correct one, void it (its reversal posts in the open period) or post a correcting entry after that date. Memos stay editable."
export const OPEN_NOTE =
  "No period is closed. Once you've filed and issued a period's figures, close the books through that date to keep them frozen."
