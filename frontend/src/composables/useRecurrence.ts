// Recurrence schedules of recurring documents.

export type Frequency = 'weekly' | 'biweekly' | 'monthly' | 'quarterly' | 'yearly'

export const FREQUENCIES: ReadonlyArray<{ value: Frequency; label: string; unit: string }> = [
  { value: 'weekly', label: 'Weekly', unit: 'week' },
  { value: 'biweekly', label: 'Every two weeks', unit: 'fortnight' },
  { value: 'monthly', label: 'Monthly', unit: 'month' },
  { value: 'quarterly', label: 'Quarterly', unit: 'quarter' },
  { value: 'yearly', label: 'Yearly', unit: 'year' },
]

function frequencyOf(f: string) {
  return FREQUENCIES.find((x) => x.value === f) ?? FREQUENCIES[2] // unknown counts as monthly
}

/** "Every month", "Every 3 months"; an unknown frequency counts as monthly. */
export function describeRecurrence(frequency: string, interval: number): string {
  const unit = frequencyOf(frequency).unit
  return interval > 1 ? `Every ${interval} ${unit}s` : `Every ${unit}`
}

function pad(n: number, w = 2) {
  return String(n).padStart(w, '0')
}

function daysInMonth(year: number, month1: number): number {
  return new Date(Date.UTC(year, month1, 0)).getUTCDate()
}

/**
 * The next date of a schedule after `date` ("YYYY-MM-DD"). Weekly and
 * biweekly add 7 or 14 days per interval; the others add months (1, 3 or 12
 * per interval), keeping the day of month but capping it at the target
 * month's last day, and moving a month-end date to the target month's end.
 * A text that is not a "YYYY-MM-DD" date comes back unchanged.
 */
export function nextRecurrenceDate(date: string, frequency: string, interval = 1): string {
  const parsed = /^(\d{4})-(\d{2})-(\d{2})/.exec(date ?? '')
  if (!parsed) return date // not a date: nothing to move
  const [y, m, d] = [Number(parsed[1]), Number(parsed[2]), Number(parsed[3])]
  const f = frequencyOf(frequency).value
  if (f === 'weekly' || f === 'biweekly') {
    const t = new Date(Date.UTC(y, m - 1, d))
    t.setUTCDate(t.getUTCDate() + (f === 'weekly' ? 7 : 14) * interval)
    return `${pad(t.getUTCFullYear(), 4)}-${pad(t.getUTCMonth() + 1)}-${pad(t.getUTCDate())}`
  }
  const months = (f === 'monthly' ? 1 : f === 'quarterly' ? 3 : 12) * interval
  const index = y * 12 + (m - 1) + months
  const ty = Math.floor(index / 12)
  const tm = (index % 12) + 1
  const last = daysInMonth(ty, tm)
  const day = d >= daysInMonth(y, m) ? last : Math.min(d, last)
  return `${pad(ty, 4)}-${pad(tm)}-${pad(day)}`
}

export function useRecurrence() {
  return { FREQUENCIES, describeRecurrence, nextRecurrenceDate }
}
