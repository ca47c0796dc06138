import { describe, expect, it } from 'vitest'
import {
  countDue, describeSchedule, dueBanner, hasEnded, isDue, madeRecurringMessage, nextDate, postedDueMessage,
  postedNextMessage, scheduleFromEntry, type RecurringEntry,
} from '../src/stores/ledgerRecurring'

function sched(over: Partial<RecurringEntry>): RecurringEntry {
  return { id: 1, name: 'Depreciation', frequency: 'monthly', interval_count: 1, next_run_date: '2026-03-01', is_adjusting: false, is_active: true, total: 100, lines: [], ...over }
}

describe('due and ended schedules', () => {
  const today = '2026-03-10'
  it.each([
    ['active and past its date', sched({}), true, false],
    ['due today', sched({ next_run_date: today }), true, false],
    ['in the future', sched({ next_run_date: '2026-03-11' }), false, false],
    ['paused', sched({ is_active: false }), false, false],
    ['next date after its end', sched({ end_date: '2026-02-28' }), false, true],
    ['next date on its end', sched({ end_date: '2026-03-01' }), true, false],
  ])('%s', (_label, s, due, ended) => {
    expect(isDue(s, today)).toBe(due)
    expect(hasEnded(s)).toBe(ended)
  })

  it('counts and announces', () => {
    expect(countDue([sched({}), sched({ end_date: '2026-01-01' }), sched({ next_run_date: '2026-01-01' })], today)).toBe(2)
    expect(dueBanner(1)).toBe('1 recurring entry is due to post →')
    expect(dueBanner(3)).toBe('3 recurring entries are due to post →')
  })
})

describe('schedule dates and texts', () => {
  // The date rules themselves are the shared recurrence's; here only what the
  // dialog proposes from an entry dated January 31, and an empty count.
  it.each([
    ['2026-01-31', 'monthly', 1, '2026-02-28'],
    ['2026-01-31', 'quarterly', 1, '2026-04-30'],
    ['2026-03-15', 'monthly', 0, '2026-04-15'],
  ])('%s %s x%d is %s', (from, f, n, to) => {
    expect(nextDate(from, f, n)).toBe(to)
  })

  it('describes a schedule', () => {
    expect(describeSchedule(sched({}))).toBe('Every month')
    expect(describeSchedule(sched({ frequency: 'weekly', interval_count: 3, end_date: '2026-12-31' }))).toBe('Every 3 weeks until 2026-12-31')
    expect(describeSchedule(sched({ frequency: 'biweekly' }))).toBe('Every fortnight')
  })

  it('writes the posting messages', () => {
    expect(postedDueMessage([])).toBe('Nothing was due.')
    expect(postedDueMessage([{ name: 'Rent', entry_date: '2026-03-01' }])).toBe('Posted 1 entry: Rent 2026-03-01.')
    expect(postedDueMessage([{ name: 'Rent', entry_date: '2026-02-01' }, { name: 'Rent', entry_date: '2026-03-01' }])).toBe('Posted 2 entries: Rent 2026-02-01; Rent 2026-03-01.')
    expect(postedNextMessage({ name: 'Rent', entry_date: '2026-04-01', entry_number: 'JE-9' })).toBe('Posted Rent dated Apr 1, 2026 (JE-9).')
    expect(postedNextMessage({ name: 'Rent', entry_date: '2026-04-01', entry_number: 'JE-1A2B3C4D' })).toBe('Posted Rent dated Apr 1, 2026.')
    expect(madeRecurringMessage({ name: 'Rent', frequency: 'quarterly', next_run_date: '2026-04-30' })).toBe('“Rent” will post quarterly, next on Apr 30, 2026. Manage it under Accounting → Recurring Entries.')
  })

  it('a schedule made from an entry leaves out lines without an account or an amount', () => {
    const base = { description: '', class_id: null, location_id: null }
    const s = scheduleFromEntry('', true, [
      { ...base, account_id: 6, debit_amount: 100, credit_amount: 0 },
      { ...base, account_id: '', debit_amount: 5, credit_amount: 0 },
      { ...base, account_id: 9, debit_amount: 0, credit_amount: 0 },
      { ...base, account_id: 1, debit_amount: '', credit_amount: 100 },
    ])
    expect(s).toMatchObject({ name: 'Recurring entry', memo: null, frequency: 'monthly', interval_count: 1, next_run_date: '', is_adjusting: true, is_active: true })
    expect(s.lines.map((l) => [l.account_id, l.debit_amount, l.credit_amount, l.line_order])).toEqual([[6, 100, 0, 1], [1, 0, 100, 2]])
  })
})
