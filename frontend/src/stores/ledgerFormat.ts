// Display helpers of the ledger screens: money to cents (halves away from
// zero), civil dates written "%Y-%m-%d" in local time, and the short US date.
// Rounding, currency text and local dates come from the shared composables.
import { fieldNumber, formatCurrency, roundCents } from '../composables/useMoneyFormat'
import { firstOfNextMonth as nextMonthStart, formatDay, previousMonth, toIsoDate as isoDate, todayIso } from '../composables/useDates'
import { fiscalYearRange } from '../composables/useFiscalYear'
import { ask, notify } from '../composables/dialogs'

export { formatDay, isoDate, roundCents, todayIso }
export { errorText } from '../composables/errorText'

/** US currency text after the money rounding: $1,234.50, -$1,234.50; a missing or
 * non-numeric amount shows as $0.00. */
export function formatMoney(amount: unknown): string {
  return formatCurrency(fieldNumber(amount))
}

function parts(text: string): [number, number, number] | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text)
  return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : null
}

/** The first day of the month after `text` ("%Y-%m-%d"); after today when `text` is not a date. */
export function firstOfNextMonth(text: string): string {
  return nextMonthStart(parts(text) ? text : todayIso())
}

/** The last day of the month before the one holding `today`. */
export function endOfLastMonth(today: string): string {
  return parts(today) ? previousMonth(today).to : today
}

/** The last day of the fiscal year before the one holding `today`, for a fiscal
 * year starting on the first of month `startMonth` (1-12). */
export function endOfLastFiscalYear(today: string, startMonth: number): string {
  const p = parts(today)
  if (!p) return today
  return fiscalYearRange(startMonth, new Date(p[0], p[1] - 1, p[2]), 1).end
}

/** Shows `message` in the in-app message dialog; settles when it is closed. */
export async function showAlert(message: string): Promise<void> {
  await notify(message)
}

/** Asks `message` in the in-app confirmation dialog: true for OK. */
export function askConfirm(message: string): Promise<boolean> {
  return ask(message)
}
