// Display helpers of the ledger screens: money to cents (halves away from
// zero), civil dates written "%Y-%m-%d" in local time, and the short US date.
// Rounding, currency text and local dates come from the shared composables.
import { formatCurrency, roundCents } from '../composables/useMoneyFormat'
import { toIsoDate as isoDate, todayIso } from '../composables/useDates'
import { fiscalYearRange } from '../composables/useFiscalYear'
import { ask, notify } from '../composables/dialogs'

export { isoDate, roundCents, todayIso }

/** US currency text after the money rounding: $1,234.50, -$1,234.50; a missing or
 * non-numeric amount shows as $0.00. */
export function formatMoney(amount: unknown): string {
  const n = typeof amount === 'number' ? amount : typeof amount === 'string' && amount.trim() !== '' ? Number(amount) : 0
  return formatCurrency(Number.isFinite(n) ? n : 0)
}

function parts(text: string): [number, number, number] | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text)
  return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : null
}

/** The first day of the month after `text` ("%Y-%m-%d"); after today when `text` is not a date. */
export function firstOfNextMonth(text: string): string {
  const p = parts(text)
  const [y, m] = p ? [p[0], p[1]] : [new Date().getFullYear(), new Date().getMonth() + 1]
  return isoDate(new Date(y, m, 1))
}

const shortUs = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric', timeZone: 'UTC' })

/** A stored calendar day as "Mar 5, 2026", with no shift by the time zone;
 * anything that is not a "%Y-%m-%d" day is shown unchanged. */
export function formatDay(text: string | null | undefined): string {
  if (!text) return ''
  const p = parts(text.slice(0, 10))
  if (!p) return text
  return shortUs.format(new Date(Date.UTC(p[0], p[1] - 1, p[2])))
}

/** The last day of the month before the one holding `today`. */
export function endOfLastMonth(today: string): string {
  const p = parts(today)
  if (!p) return today
  return isoDate(new Date(p[0], p[1] - 1, 0))
}

/** The last day of the fiscal year before the one holding `today`, for a fiscal
 * year starting on the first of month `startMonth` (1-12). */
export function endOfLastFiscalYear(today: string, startMonth: number): string {
  const p = parts(today)
  if (!p) return today
  return fiscalYearRange(startMonth, new Date(p[0], p[1] - 1, p[2]), 1).end
}

/** The error text of a rejected command call. */
export function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e)
}

/** Shows `message` in the in-app message dialog; settles when it is closed. */
export async function showAlert(message: string): Promise<void> {
  await notify(message)
}

/** Asks `message` in the in-app confirmation dialog: true for OK. */
export function askConfirm(message: string): Promise<boolean> {
  return ask(message)
}
