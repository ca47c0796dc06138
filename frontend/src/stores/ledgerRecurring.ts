import { isMadeEntryNumber, type JournalLine } from './ledgerJournal'
import { FREQUENCIES, describeRecurrence, nextRecurrenceDate } from '../composables/useRecurrence'
import { formatDay } from './ledgerFormat'

// Recurring journal entries: when a schedule is due or ended, how its
// schedule reads, the next date it proposes, and the messages of posting.

export { FREQUENCIES }
export type { Frequency } from '../composables/useRecurrence'

/** A schedule's line: a journal line without its own id and account names. */
export type RecurringLine = Omit<JournalLine, 'id' | 'account_id' | 'account_number' | 'account_name'> & { account_id: number }

export interface RecurringEntry {
  id?: number | null
  name: string
  frequency: string
  interval_count: number
  next_run_date: string
  end_date?: string | null
  last_run_date?: string | null
  memo?: string | null
  is_adjusting: boolean
  is_active: boolean
  total: number
  lines: RecurringLine[]
}

export interface PostedEntry {
  name: string
  entry_date: string
  entry_number?: string
}

/** Ended: an end date is set and the next date lies after it. */
export function hasEnded(r: Pick<RecurringEntry, 'end_date' | 'next_run_date'>): boolean {
  return !!r.end_date && r.next_run_date > r.end_date
}

/** Due: active, not ended, and the next date is on or before `today`. */
export function isDue(r: Pick<RecurringEntry, 'is_active' | 'end_date' | 'next_run_date'>, today: string): boolean {
  return r.is_active && !hasEnded(r) && !!r.next_run_date && r.next_run_date <= today
}

export function countDue(list: ReadonlyArray<RecurringEntry>, today: string): number {
  return list.filter((r) => isDue(r, today)).length
}

export function dueBanner(n: number): string {
  return n === 1 ? '1 recurring entry is due to post →' : `${n} recurring entries are due to post →`
}

/** "Every month", "Every 3 months", with " until {end}" when an end is set. */
export function describeSchedule(r: Pick<RecurringEntry, 'frequency' | 'interval_count' | 'end_date'>): string {
  const base = describeRecurrence(r.frequency, r.interval_count > 1 ? r.interval_count : 1)
  return r.end_date ? `${base} until ${r.end_date}` : base
}

/** The date `count` periods of `frequency` after `date` (see nextRecurrenceDate). */
export function nextDate(date: string, frequency: string, count = 1): string {
  return nextRecurrenceDate(date, frequency, count >= 1 ? Math.floor(count) : 1)
}

export function postedDueMessage(posted: ReadonlyArray<PostedEntry>): string {
  if (posted.length === 0) return 'Nothing was due.'
  const head = posted.length === 1 ? 'Posted 1 entry: ' : `Posted ${posted.length} entries: `
  return `${head}${posted.map((p) => `${p.name} ${p.entry_date}`).join('; ')}.`
}

export function postedNextMessage(p: PostedEntry): string {
  const own = p.entry_number && !isMadeEntryNumber(p.entry_number) ? ` (${p.entry_number})` : ''
  return `Posted ${p.name} dated ${formatDay(p.entry_date)}${own}.`
}

export function frequencyLabel(frequency: string): string {
  return FREQUENCIES.find((f) => f.value === frequency)?.label.toLowerCase() ?? frequency
}

/** The alert after a schedule is made from an entry. */
export function madeRecurringMessage(r: Pick<RecurringEntry, 'name' | 'frequency' | 'next_run_date'>): string {
  return `“${r.name}” will post ${frequencyLabel(r.frequency)}, next on ${formatDay(r.next_run_date)}. Manage it under Accounting → Recurring Entries.`
}

interface SourceLine {
  account_id: number | ''
  description: string
  debit_amount: number | ''
  credit_amount: number | ''
  class_id: number | null
  location_id: number | null
}

/** A new schedule made from the form's entry: only lines with an account and an amount. */
export function scheduleFromEntry(description: string, isAdjusting: boolean, lines: ReadonlyArray<SourceLine>): RecurringEntry {
  const num = (v: number | '') => (typeof v === 'number' && Number.isFinite(v) ? v : 0)
  const kept = lines.filter((l) => l.account_id !== '' && (num(l.debit_amount) > 0 || num(l.credit_amount) > 0))
  return {
    name: description || 'Recurring entry',
    frequency: 'monthly',
    interval_count: 1,
    next_run_date: '',
    memo: description || null,
    is_adjusting: isAdjusting,
    is_active: true,
    total: 0,
    lines: kept.map((l, i) => ({
      account_id: Number(l.account_id),
      description: l.description === '' ? null : l.description,
      debit_amount: num(l.debit_amount),
      credit_amount: num(l.credit_amount),
      line_order: i + 1,
      class_id: l.class_id ?? null,
      location_id: l.location_id ?? null,
    })),
  }
}
