import { afterEach, describe, expect, it } from 'vitest'
import {
  BUDGET_LIST_COLUMNS, budgetListCells, budgetFigures, budgetFilter, favorableLines, formTotals, groupByCategory, itemSavePlan, itemToSave, lineFromItem, lineBarTone, linePercent,
  fiscalYearOf, lineStatusWord, newLine, thresholdError, typeDates, unfavorableLines, usedBarTone, yearChoices, type FormLine,
  countedElsewhereNote,
} from '../src/views/ledger/budgetRules'
import { formatLongDate } from '../src/composables/useDates'
import type { Budget, BudgetItem, BudgetListEntry, BudgetVsActualLine } from '../src/stores/ledgerBudgets'

const budget = (over: Partial<Budget> = {}): Budget => ({
  id: 1, name: 'B', fiscal_year: 2026, start_date: '2026-01-01', end_date: '2026-12-31', budget_type: 'annual',
  status: 'active', total_budgeted: 0, total_spent: 0, ...over,
})
const item = (over: Partial<BudgetItem>): BudgetItem => ({
  id: 1, budget_id: 1, account_id: 1, period_start: '2026-01-01', period_end: '2026-12-31', budgeted_amount: 0,
  actual_amount: 0, variance: 0, is_income: false, ...over,
})

describe('budget derived values', () => {
  it('an income-only budget reads ahead when it earns more than its target', () => {
    const f = budgetFigures({
      budget: budget({ total_budgeted: 10_000, total_spent: 12_000 }),
      items: [item({ is_income: true, budgeted_amount: 10_000, actual_amount: 12_000, variance: 2_000 })], alerts: [],
    })
    expect([f.incomeOnly, f.mixed, f.remaining, f.usedPercent]).toEqual([true, false, 2_000, 120])
    expect(usedBarTone(f.usedPercent, true)).toBe('green')
  })
  it('a mixed budget totals spending and sums every variance', () => {
    const f = budgetFigures({
      budget: budget({ total_budgeted: 500, total_spent: 650 }),
      items: [
        item({ is_income: false, budgeted_amount: 500, actual_amount: 650, variance: -150 }),
        item({ id: 2, is_income: true, budgeted_amount: 2_000, actual_amount: 2_100, variance: 100 }),
      ],
      alerts: [],
    })
    expect([f.incomeOnly, f.mixed, f.remaining, f.usedPercent, f.netVariance]).toEqual([false, true, -150, 130, -50])
    expect([f.incomeBudgeted - f.spendingBudgeted, f.incomeActual - f.spendingActual]).toEqual([1_500, 1_450])
    expect(usedBarTone(f.usedPercent, false)).toBe('red')
  })
  it('nothing budgeted is 0 % used', () => {
    expect(budgetFigures({ budget: budget(), items: [], alerts: [] }).usedPercent).toBe(0)
    expect(linePercent({ budgeted_amount: 0, actual_amount: 40 })).toBe(0)
  })
  it.each([
    [80, false, 'green'], [80.1, false, 'yellow'], [100, false, 'yellow'], [130, false, 'red'],
    [100, true, 'green'], [80, true, 'yellow'], [79, true, 'red'],
  ] as const)('a line at %d %% (income %s) has a %s bar', (p, income, tone) => {
    expect(lineBarTone(p, income)).toBe(tone)
  })
  it('status words follow the side of the line', () => {
    expect([true, false].flatMap((inc) => [true, false].map((over) => lineStatusWord({ is_income: inc, is_over_budget: over }))))
      .toEqual(['Short', 'Ahead', 'Over', 'Under'])
  })
})

describe('budget form', () => {
  it.each([
    ['annual', { start: '2026-01-01', end: '2026-12-31' }], ['quarterly', { start: '2026-01-01', end: '2026-03-31' }],
    ['monthly', { start: '2026-01-01', end: '2026-01-31' }], ['project', null],
  ])('type %s sets its dates', (type, dates) => {
    expect(typeDates(type, 2026)).toEqual(dates)
  })
  it('a July fiscal year sets the company\'s own dates, named by the year it ends in', () => {
    expect(typeDates('annual', 2026, 7)).toEqual({ start: '2025-07-01', end: '2026-06-30' })
    expect(typeDates('quarterly', 2026, 7)).toEqual({ start: '2025-07-01', end: '2025-09-30' })
    expect(typeDates('monthly', 2026, 7)).toEqual({ start: '2025-07-01', end: '2025-07-31' })
    expect(typeDates('annual', 2026, 1)).toEqual({ start: '2026-01-01', end: '2026-12-31' })
    expect(fiscalYearOf(7, new Date(2026, 11, 30))).toBe(2027)
    expect(fiscalYearOf(7, new Date(2026, 5, 30))).toBe(2026)
    expect(fiscalYearOf(1, new Date(2026, 11, 30))).toBe(2026)
  })
  it('a new budget sends its lines with an account, on the budget dates, with no actual', () => {
    const line: FormLine = { ...newLine(null, '2026-02-01', '2026-02-28'), account_id: 7, budgeted_amount: '500', actual_amount: 99 }
    expect(itemToSave(line, 3, '2026-01-01', '2026-12-31', true)).toMatchObject({
      budget_id: 3, account_id: 7, period_start: '2026-01-01', period_end: '2026-12-31', budgeted_amount: 500,
      actual_amount: 0, variance: 500,
    })
    expect(itemToSave(newLine(null, '', ''), 3, '', '', true)).toBeNull()
  })
  it('an edited budget deletes removed items, updates kept ones and creates new ones', () => {
    const kept: FormLine = { ...newLine(3, 'a', 'b'), id: 11, account_id: 1, budgeted_amount: 300, actual_amount: 120 }
    const added: FormLine = { ...newLine(3, 'a', 'b'), account_id: 2, budgeted_amount: '' }
    const blank: FormLine = newLine(3, 'a', 'b')
    const plan = itemSavePlan([kept, added, blank], [11, 12], 3, '2026-01-01', '2026-03-31')
    expect(plan.deletes).toEqual([12])
    expect(plan.updates).toEqual([expect.objectContaining({ id: 11, actual_amount: 120, variance: 180, period_end: '2026-03-31' })])
    expect(plan.creates).toEqual([expect.objectContaining({ account_id: 2, budgeted_amount: 0 })])
    expect(plan.creates[0]).not.toHaveProperty('id')
  })
  it('a kept line is saved at the version it was read with; a new line carries none', () => {
    const stored = { id: 11, budget_id: 3, account_id: 1, period_start: 'a', period_end: 'b', budgeted_amount: 300, actual_amount: 0, variance: 300, row_version: 812 }
    const line = lineFromItem(stored)
    const plan = itemSavePlan([line, { ...newLine(3, 'a', 'b'), account_id: 2, row_version: 5 }], [11], 3, 'a', 'b')
    expect(plan.updates).toEqual([expect.objectContaining({ id: 11, row_version: 812 })])
    expect(plan.creates[0]).not.toHaveProperty('row_version')
  })
  it.each([
    // [lines as (account, amount)], incomeOnly, mixed, budgeted (the budget page's total), income, spending
    [[[1, 6_300_000], [9, 9_800_000]], false, true, 6_300_000, 9_800_000, 6_300_000],
    [[[9, 10_000], [9, '2500.5']], true, false, 12_500.5, 12_500.5, 0],
    [[[1, 100.005], [2, ''], [null, 999]], false, false, 100.01, 0, 100.01],
    [[], false, false, 0, 0, 0],
  ] as const)('the form totals its lines as the budget does: %j', (rows, incomeOnly, mixed, budgeted, income, spending) => {
    const lines = rows.map(([account, amount]) => ({ ...newLine(1, 'a', 'b'), account_id: account, budgeted_amount: amount }))
    expect(formTotals(lines as FormLine[], (id) => id === 9)).toEqual({ incomeOnly, mixed, budgeted, income, spending })
  })
  it('the alert threshold follows the command: 0 to 100', () => {
    expect([0, 80, 100, '100'].map(thresholdError)).toEqual([null, null, null, null])
    expect([100.5, 150, -1, '', 'x'].map(thresholdError).every((e) => e === 'Threshold must be between 0 and 100')).toBe(true)
  })
})

describe('budget list', () => {
  it('leaves All choices and an untouched search out of the filter', () => {
    expect(budgetFilter('', '', '', null)).toEqual({})
    expect(budgetFilter('2026', 'annual', 'active', '')).toEqual({ fiscal_year: 2026, budget_type: 'annual', status: 'active', search: '' })
  })
  it('offers this and next year, newest first, and three years when the read fails', () => {
    expect(yearChoices([2024, 2026], 2026)).toEqual([2027, 2026, 2024])
    expect(yearChoices(null, 2026)).toEqual([2027, 2026, 2025])
  })
  const zone = process.env.TZ
  afterEach(() => {
    process.env.TZ = zone
  })
  it.each(['America/Los_Angeles', 'UTC', 'Pacific/Kiritimati'])('shows budget dates as the calendar day of their text in %s', (tz) => {
    process.env.TZ = tz
    expect(formatLongDate('2026-01-01')).toBe('January 1, 2026')
    expect(formatLongDate('2026-12-31', { month: 'short', day: 'numeric', year: 'numeric' })).toBe('Dec 31, 2026')
    if (tz === 'America/Los_Angeles') expect(new Date('2026-01-01').getDate()).toBe(31) // what reading through UTC would show
  })
})

describe('budget versus actual', () => {
  const line = (cat: string, over: Partial<BudgetVsActualLine> = {}): BudgetVsActualLine => ({
    account_id: 1, account_number: '1', account_name: cat, account_category: cat, budgeted_amount: 100, actual_amount: 100,
    variance: 0, variance_percent: 0, is_over_budget: false, is_income: cat === 'revenue', ...over,
  })
  it('groups in the order asset, liability, equity, revenue, expense, then others alphabetically', () => {
    const groups = groupByCategory([line('zeta'), line('Expense'), line(''), line('revenue'), line('asset'), line('alpha')])
    expect(groups.map((g) => g.title)).toEqual(['Asset', 'Revenue', 'Expense', 'Alpha', 'Other', 'Zeta'])
  })
  it('subtotals a group with its variance percent', () => {
    const [g] = groupByCategory([line('expense', { variance: -50, actual_amount: 150 }), line('expense', { budgeted_amount: 300, actual_amount: 200, variance: 100 })])
    expect([g.budgeted, g.actual, g.variance, g.variancePercent]).toEqual([400, 350, 50, 12.5])
  })
  it('lists every unfavourable line and at most five favourable ones', () => {
    const lines = Array.from({ length: 8 }, (_, i) => line('expense', { account_id: i, variance: i + 1 }))
      .concat(Array.from({ length: 7 }, (_, i) => line('expense', { account_id: 100 + i, variance: -(i + 1), is_over_budget: true })))
    expect(unfavorableLines(lines).map((l) => l.variance)).toEqual([-7, -6, -5, -4, -3, -2, -1])
    expect(favorableLines(lines).map((l) => l.variance)).toEqual([8, 7, 6, 5, 4])
  })
})

describe('budget list columns', () => {
  const row = (over: Partial<BudgetListEntry>): BudgetListEntry => ({
    id: 1, name: 'Service', fiscal_year: 2026, start_date: '2026-01-01', end_date: '2026-12-31', budget_type: 'annual',
    status: 'active', total_budgeted: 0, total_spent: 0, income_budgeted: 0, income_earned: 0, spending_budgeted: 0,
    spending_spent: 0, net_budgeted: 0, net_actual: 0, variance: 0, variance_percent: 0, item_count: 2, ...over,
  })
  it('say what each holds: income and spending apart, the variance as net', () => {
    expect(BUDGET_LIST_COLUMNS).toEqual(['Income budgeted / earned', 'Spending budgeted / spent', 'Net variance (+ good)'])
  })
  it.each([
    // income 9,000 budgeted, 1,500 earned; spending 1,200 budgeted, 300 spent: short on income, under on spending
    ['short income, spending under', { income_budgeted: 9_000, income_earned: 1_500, spending_budgeted: 1_200, spending_spent: 300, variance: -6_600 }, [true, true, 'neg', 'pos', 'neg']],
    // income well ahead while spending is 7.5 times its budget: the spending reads bad whatever the net says
    ['income ahead, spending over', { income_budgeted: 1_000, income_earned: 10_000, spending_budgeted: 200, spending_spent: 1_500, variance: 7_700 }, [true, true, 'pos', 'neg', 'pos']],
    ['exactly on budget is good', { income_budgeted: 500, income_earned: 500, spending_budgeted: 300, spending_spent: 300.004 }, [true, true, 'pos', 'pos', 'pos']],
    ['a cent over is over', { spending_budgeted: 300, spending_spent: 300.01, variance: -0.01 }, [false, true, '', 'neg', 'neg']],
    ['income alone leaves spending unjudged', { income_budgeted: 100, income_earned: 99.99, variance: -0.01 }, [true, false, 'neg', '', 'neg']],
  ] as const)('%s', (_name, over, expected) => {
    const c = budgetListCells(row(over))
    expect([c.hasIncome, c.hasSpending, c.incomeTone, c.spendingTone, c.varianceTone]).toEqual(expected)
  })
})

describe('budget lines that overlap in part', () => {
  const first = item({ id: 4, period_start: '2026-01-01', period_end: '2026-06-30', class_id: 7, class_name: 'East' })
  const later = item({ id: 9, period_start: '2026-04-01', period_end: '2026-12-31', location_id: 21, location_name: 'Shop' })
  it.each([
    ['the days alone', { line_id: 4, period_start: '2026-04-01', period_end: '2026-06-30' },
      '2026-04-01 to 2026-06-30 counted in the line of 2026-01-01 to 2026-06-30'],
    ['the earlier line\'s class and the later one\'s location', { line_id: 4, period_start: '2026-04-01', period_end: '2026-06-30', class_id: 7, location_id: 21 },
      '2026-04-01 to 2026-06-30 (class East, location Shop) counted in the line of 2026-01-01 to 2026-06-30'],
    ['a line no longer listed', { line_id: 5, period_start: '2026-04-01', period_end: '2026-06-30' },
      '2026-04-01 to 2026-06-30 counted in the line of another line'],
  ])('names %s', (_name, part, words) => {
    expect(countedElsewhereNote([first, later], later, part)).toBe(words)
  })
})

