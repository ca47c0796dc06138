import { describe, expect, it } from 'vitest'
import { describeRecurrence, nextRecurrenceDate } from '../src/composables/useRecurrence'

describe('recurrence', () => {
  it.each([
    ['2026-01-31', 'monthly', 1, '2026-02-28'],
    ['2026-02-28', 'monthly', 1, '2026-03-31'],
    ['2026-01-30', 'monthly', 1, '2026-02-28'],
    ['2024-02-29', 'yearly', 1, '2025-02-28'],
    ['2026-03-31', 'quarterly', 1, '2026-06-30'],
    ['2026-11-15', 'monthly', 3, '2027-02-15'],
    ['2026-12-28', 'weekly', 1, '2027-01-04'],
    ['2026-03-01', 'biweekly', 2, '2026-03-29'],
    ['2026-01-15', 'unknown', 1, '2026-02-15'],
  ])('%s %s x%s -> %s', (from, f, n, want) => {
    expect(nextRecurrenceDate(from, f, n)).toBe(want)
  })

  it('describes schedules', () => {
    expect(describeRecurrence('monthly', 1)).toBe('Every month')
    expect(describeRecurrence('biweekly', 1)).toBe('Every fortnight')
    expect(describeRecurrence('quarterly', 2)).toBe('Every 2 quarters')
    expect(describeRecurrence('nope', 3)).toBe('Every 3 months')
  })
})
