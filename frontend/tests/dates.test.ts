import { afterEach, describe, expect, it } from 'vitest'
import {
  addDays,
  endOfPreviousYear,
  firstOfNextMonth,
  formatDay,
  formatLongDate,
  isoToUsDate,
  parseIsoDate,
  parseTypedDate,
  previousMonth,
  toIsoDate,
} from '../src/composables/useDates'

const originalTz = process.env.TZ

describe('calendar dates are never shifted by the time zone', () => {
  afterEach(() => {
    process.env.TZ = originalTz
  })

  it.each(['America/Los_Angeles', 'Pacific/Kiritimati', 'Pacific/Pago_Pago', 'UTC'])('in %s', (tz) => {
    process.env.TZ = tz
    const d = parseIsoDate('2026-03-05')
    expect([d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours()]).toEqual([2026, 3, 5, 0])
    expect(toIsoDate(d)).toBe('2026-03-05')
    expect(formatLongDate('2026-03-05')).toBe('March 5, 2026')
    expect(formatLongDate('2026-01-01T00:00:00Z')).toBe('January 1, 2026')
    expect(formatDay('2026-03-05')).toBe('Mar 5, 2026')
    expect(addDays('2026-03-07', 2)).toBe('2026-03-09')
    // Local late evening is still the local day.
    expect(toIsoDate(new Date(2026, 11, 31, 23, 59))).toBe('2026-12-31')
  })
})

describe('date helpers', () => {
  it('parses missing parts as 1970-01-01', () => {
    const d = parseIsoDate('')
    expect([d.getFullYear(), d.getMonth(), d.getDate()]).toEqual([1970, 0, 1])
    expect(toIsoDate(parseIsoDate('0099-02-03'))).toBe('0099-02-03')
  })

  it.each([
    ['2026-12-15', '2027-01-01'],
    ['2026-01-31', '2026-02-01'],
    ['2026-02', '2026-03-01'],
    ['', '1970-02-01'],
  ])('firstOfNextMonth(%j) = %s', (from, want) => {
    expect(firstOfNextMonth(from)).toBe(want)
  })

  it.each([
    ['2026-12-15', 30, '2027-01-14'],
    ['2028-02-28', 1, '2028-02-29'],
    ['2026-03-01', -1, '2026-02-28'],
    ['2026-01-31', 0, '2026-01-31'],
    ['', 30, ''],
    ['03/05/2026', 1, '03/05/2026'],
  ])('addDays(%j, %d) = %j', (from, days, want) => {
    expect(addDays(from, days)).toBe(want)
  })

  it.each([
    ['2026-01-15', '2025-12-01', '2025-12-31', '2025-12-31'],
    ['2026-03-31', '2026-02-01', '2026-02-28', '2025-12-31'],
    ['2028-03-05', '2028-02-01', '2028-02-29', '2027-12-31'],
    ['2026-12-01', '2026-11-01', '2026-11-30', '2025-12-31'],
  ])('on %s the month before runs %s to %s and the year before ended %s', (today, from, to, yearEnd) => {
    expect(previousMonth(today)).toEqual({ from, to })
    expect(endOfPreviousYear(today)).toBe(yearEnd)
  })

  it.each([
    ['2026-12-31', 'Dec 31, 2026'],
    ['2026-03-03 10:00:00', 'Mar 3, 2026'],
    ['', ''],
    [null, ''],
    ['soon', 'soon'],
  ])('formatDay(%j) = %j', (text, want) => {
    expect(formatDay(text)).toBe(want)
  })

  it('writes long dates in US English with options', () => {
    expect(formatLongDate('')).toBe('')
    expect(formatLongDate(null)).toBe('')
    expect(formatLongDate('2026-03-05', { month: 'short', day: 'numeric' })).toBe('Mar 5')
  })

  it.each([
    ['3/5/2026', '2026-03-05'],
    ['03/05/2026', '2026-03-05'],
    ['2026-3-5', '2026-03-05'],
    [' 12/31/2025 ', '2025-12-31'],
    ['13/45/2026', '2026-13-45'],
    ['March 5', null],
    ['3/5/26', null],
    ['2026/03/05', null],
    ['', null],
  ])('typed %j -> %j', (typed, want) => {
    expect(parseTypedDate(typed)).toBe(want)
  })

  it('shows stored dates as MM/DD/YYYY', () => {
    expect(isoToUsDate('2026-03-05')).toBe('03/05/2026')
    expect(isoToUsDate('')).toBe('')
    expect(isoToUsDate('2026-03')).toBe('')
  })
})

describe('one list of US states', () => {
  it('gives every screen the same 51 entries in the order of their names', async () => {
    const { US_STATES } = await import('../src/composables/usStates')
    const { US_STATES: vendorStates } = await import('../src/stores/vendor')
    const { US_STATES: settingsStates } = await import('../src/views/settings/company/settingsRules')
    const { US_STATES: welcomeStates } = await import('../src/components/welcomeSetup')
    expect(US_STATES).toHaveLength(51)
    const names = US_STATES.map(([, n]) => n)
    expect(names).toEqual([...names].sort((a, b) => a.localeCompare(b)))
    expect(vendorStates).toBe(US_STATES)
    expect(settingsStates.map((s) => [s.code, s.name])).toEqual(US_STATES.map((s) => [...s]))
    expect(welcomeStates).toEqual(US_STATES.map(([c]) => c))
  })
})
