import { ref } from 'vue'
import { cachedCompanySettings } from './companySettings'
import { toIsoDate } from './useDates'

// The fiscal year: its start month is loaded once per page from the company
// settings (1 when absent, 0 or unreadable; a failed load is tried again on
// the next use).

export interface DateRange {
  start: string
  end: string
}

/** The start month clamped to 1-12 (rounded; anything unusable is 1). */
export function normalStartMonth(month: unknown): number {
  const n = typeof month === 'number' && Number.isFinite(month) ? Math.round(month) : 1
  if (n === 0) return 1
  return Math.min(12, Math.max(1, n))
}

/**
 * The fiscal year that contains `date`, `yearsBack` years earlier, for a year
 * starting in `startMonth`: from the first day of the start month to the day
 * before the same month's first day a year later.
 */
export function fiscalYearRange(startMonth: number, date: Date = new Date(), yearsBack = 0): DateRange {
  const m = normalStartMonth(startMonth)
  const year = (date.getMonth() + 1 >= m ? date.getFullYear() : date.getFullYear() - 1) - yearsBack
  const start = new Date(year, m - 1, 1)
  const end = new Date(year + 1, m - 1, 0) // day 0: the last day of the month before
  return { start: toIsoDate(start), end: toIsoDate(end) }
}

const startMonth = ref(1)

function load(): Promise<void> {
  return cachedCompanySettings().then(
    (s) => {
      startMonth.value = normalStartMonth(s.fiscal_year_start_month ?? 1)
    },
    () => {
      startMonth.value = 1
    },
  )
}

export function useFiscalYear() {
  void load()
  return {
    startMonth,
    range: (date: Date = new Date(), yearsBack = 0) => fiscalYearRange(startMonth.value, date, yearsBack),
    ready: () => load(),
  }
}
