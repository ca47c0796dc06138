import { fiscalYearRange, type DateRange } from '../composables/useFiscalYear'
import { toIsoDate } from '../composables/useDates'
import { toCents } from '../composables/useMoneyFormat'

// The period presets of the report screens. `today` is the local calendar day;
// a quarter is a calendar quarter (January, April, July, October); the fiscal
// year starts on the first of `startMonth` (1-12).

function quarterStartMonth(today: Date): number {
  return Math.floor(today.getMonth() / 3) * 3
}

/** The first day of the current month to today. */
export function thisMonth(today: Date = new Date()): DateRange {
  return { start: toIsoDate(new Date(today.getFullYear(), today.getMonth(), 1)), end: toIsoDate(today) }
}

/** The first day of the current calendar quarter to today. */
export function thisQuarter(today: Date = new Date()): DateRange {
  return { start: toIsoDate(new Date(today.getFullYear(), quarterStartMonth(today), 1)), end: toIsoDate(today) }
}

/** The first day of the current fiscal year to today. */
export function thisFiscalYear(startMonth: number, today: Date = new Date()): DateRange {
  return { start: fiscalYearRange(startMonth, today).start, end: toIsoDate(today) }
}

/** The whole fiscal year before the one holding today. */
export function lastFiscalYear(startMonth: number, today: Date = new Date()): DateRange {
  return fiscalYearRange(startMonth, today, 1)
}

/** January 1 of the current calendar year to today. */
export function thisCalendarYear(today: Date = new Date()): DateRange {
  return { start: `${today.getFullYear()}-01-01`, end: toIsoDate(today) }
}

/** The last day of the current month. */
export function endOfMonth(today: Date = new Date()): string {
  return toIsoDate(new Date(today.getFullYear(), today.getMonth() + 1, 0))
}

/** The last day of the current calendar quarter. */
export function endOfQuarter(today: Date = new Date()): string {
  return toIsoDate(new Date(today.getFullYear(), quarterStartMonth(today) + 3, 0))
}

/** The last day of the current fiscal year. */
export function endOfFiscalYear(startMonth: number, today: Date = new Date()): string {
  return fiscalYearRange(startMonth, today).end
}

/** December 31 of the current calendar year. */
export function endOfCalendarYear(today: Date = new Date()): string {
  return `${today.getFullYear()}-12-31`
}

/** "MM/DD/YYYY" of a stored day, for detail rows; the text unchanged when it is no day. */
export function shortUsDate(text: string | null | undefined): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(text ?? '')
  return m ? `${m[2]}/${m[3]}/${m[1]}` : (text ?? '')
}

/** True when the two totals agree to the cent (the statement and trial balance checks). */
export function balancedToTheCent(a: number, b: number): boolean {
  return toCents(a) === toCents(b)
}
