import { describe, expect, it } from 'vitest'
import { fiscalYearRange, normalStartMonth } from '../src/composables/useFiscalYear'
import { fiscalYearLabel } from '../src/navigation/companyCard'

const day = (y: number, m: number, d: number) => new Date(y, m - 1, d)

describe('fiscal year range', () => {
  it.each([
    [10, day(2026, 9, 30), 0, '2025-10-01', '2026-09-30'],
    [10, day(2026, 10, 1), 0, '2026-10-01', '2027-09-30'],
    [10, day(2026, 10, 1), 1, '2025-10-01', '2026-09-30'],
    [1, day(2026, 3, 15), 0, '2026-01-01', '2026-12-31'],
    [1, day(2026, 1, 1), 2, '2024-01-01', '2024-12-31'],
    [3, day(2024, 2, 29), 0, '2023-03-01', '2024-02-29'],
    [12, day(2026, 11, 30), 0, '2025-12-01', '2026-11-30'],
    [0, day(2026, 6, 1), 0, '2026-01-01', '2026-12-31'],
    [13, day(2026, 6, 1), 0, '2025-12-01', '2026-11-30'],
    [6.6, day(2026, 6, 30), 0, '2025-07-01', '2026-06-30'],
  ])('start %s on %s, %s back: %s to %s', (start, date, back, from, to) => {
    expect(fiscalYearRange(start, date, back)).toEqual({ start: from, end: to })
  })

  it('reads unusable start months as January', () => {
    expect(normalStartMonth(undefined)).toBe(1)
    expect(normalStartMonth(Number.NaN)).toBe(1)
    expect(normalStartMonth(0)).toBe(1)
    expect(normalStartMonth(-4)).toBe(1)
  })
})

describe('fiscal-year label of the company card', () => {
  it.each([
    [1, day(2026, 3, 1), 'FY 2026'],
    [10, day(2026, 3, 1), 'FY 2026'],
    [10, day(2026, 11, 1), 'FY 2027'],
    [7, day(2025, 7, 1), 'FY 2026'],
    [null, day(2026, 3, 1), 'FY 2026'],
    [undefined, day(2031, 12, 31), 'FY 2031'],
  ])('start %s on %s: %s', (start, now, want) => {
    expect(fiscalYearLabel(start, now)).toBe(want)
  })
})
