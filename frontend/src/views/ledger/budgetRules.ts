// The budget screens' pure rules: the list filter and year choices, the
// form's type-driven dates and the items a save sends, the detail's derived
// figures and bar colours, and the budget-versus-actual grouping and variance
// lists. Dates are "YYYY-MM-DD" texts, never read through the time zone.

import type {
  Budget, BudgetFilter, BudgetItem, BudgetLinePart, BudgetListEntry, BudgetVsActualLine, BudgetVsActualReport, BudgetWithItems,
} from '../../stores/ledgerBudgets'
import { fieldNumber, toCents } from '../../composables/useMoneyFormat'

export const BUDGET_TYPES = [
  { value: 'annual', label: 'Annual' },
  { value: 'quarterly', label: 'Quarterly' },
  { value: 'monthly', label: 'Monthly' },
  { value: 'project', label: 'Project' },
] as const

export const BUDGET_STATUSES = [
  { value: 'draft', label: 'Draft' },
  { value: 'active', label: 'Active' },
  { value: 'closed', label: 'Closed' },
] as const

/** Highest threshold the alert commands accept, in percent. */
export const THRESHOLD_MIN = 0
export const THRESHOLD_MAX = 100
export const THRESHOLD_RULE = 'Threshold must be between 0 and 100'

/** The field rule of the alert dialog's threshold, or null when it is accepted. */
export function thresholdError(value: unknown): string | null {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN
  return Number.isFinite(n) && n >= THRESHOLD_MIN && n <= THRESHOLD_MAX ? null : THRESHOLD_RULE
}

export function capitalize(text: string | null | undefined): string {
  const t = text ?? ''
  return t.charAt(0).toUpperCase() + t.slice(1)
}

/** Badge colour of a budget status: draft grey, active green, closed blue, anything else grey. */
export function statusTone(status: string): 'grey' | 'green' | 'blue' {
  return status === 'active' ? 'green' : status === 'closed' ? 'blue' : 'grey'
}

/** The list filter: "All" choices ('') are absent; search is absent until typed (then kept, even empty). */
export function budgetFilter(year: string, type: string, status: string, search: string | null): BudgetFilter {
  const f: BudgetFilter = {}
  if (year !== '') f.fiscal_year = Number(year)
  if (type !== '') f.budget_type = type
  if (status !== '') f.status = status
  if (search !== null) f.search = search
  return f
}

/** The year filter's choices: the stored years plus this and next year, newest first;
 * when the stored years could not be read, next, this and last year. */
export function yearChoices(stored: number[] | null, thisYear: number): number[] {
  if (stored === null) return [thisYear + 1, thisYear, thisYear - 1]
  const set = new Set(stored)
  set.add(thisYear)
  set.add(thisYear + 1)
  return [...set].sort((a, b) => b - a)
}

/** The form's fiscal-year choices: next year, this year, last year and the year before. */
export function formYearChoices(thisYear: number): number[] {
  return [thisYear + 1, thisYear, thisYear - 1, thisYear - 2]
}

/**
 * The dates a budget type sets for fiscal year `year` of a company whose year starts in `startMonth` (1 by default):
 * the year is named by the calendar year it ends in, so for a July start FY 2026 runs from Jul 1, 2025 to
 * Jun 30, 2026. Annual: the whole year; quarterly: its first three months; monthly: its first month; null for a
 * project budget (dates stay).
 */
export function typeDates(type: string, year: number, startMonth = 1): { start: string; end: string } | null {
  const m = Math.min(12, Math.max(1, Math.round(Number.isFinite(startMonth) ? startMonth : 1)))
  const first = m > 1 ? year - 1 : year
  // The last day of the month `months` months after the start month (day 0 of the month after).
  const endOf = (months: number) => {
    const d = new Date(Date.UTC(first, m - 1 + months, 0))
    return `${String(d.getUTCFullYear()).padStart(4, '0')}-${String(d.getUTCMonth() + 1).padStart(2, '0')}-${String(d.getUTCDate()).padStart(2, '0')}`
  }
  const start = `${String(first).padStart(4, '0')}-${String(m).padStart(2, '0')}-01`
  switch (type) {
    case 'annual': return { start, end: endOf(12) }
    case 'quarterly': return { start, end: endOf(3) }
    case 'monthly': return { start, end: endOf(1) }
    default: return null
  }
}

/** The fiscal year (named by the calendar year it ends in) that holds `now` for a year starting in `startMonth`. */
export function fiscalYearOf(startMonth: number, now: Date = new Date()): number {
  const m = Math.min(12, Math.max(1, Math.round(Number.isFinite(startMonth) ? startMonth : 1)))
  const base = now.getMonth() + 1 >= m ? now.getFullYear() : now.getFullYear() - 1
  return m > 1 ? base + 1 : base
}

/** One line of the form; `account_id` etc. are null until chosen, the amount may be an empty text. */
export interface FormLine {
  id: number | null
  budget_id: number
  account_id: number | null
  class_id: number | null
  location_id: number | null
  period_start: string
  period_end: string
  budgeted_amount: number | string
  actual_amount: number
  variance: number
  notes: string
  /** The stored line's version as read (none for a new line). */
  row_version?: number
}

export function newLine(budgetId: number | null, start: string, end: string): FormLine {
  return {
    id: null, budget_id: budgetId ?? 0, account_id: null, class_id: null, location_id: null,
    period_start: start, period_end: end, budgeted_amount: 0, actual_amount: 0, variance: 0, notes: '',
  }
}

/** A budget and its lines as its form edits them: the budget's own fields and, as `lines`, each line's edited
 * fields (the actuals and variances the program rewrites as it reads left out), for saying what changed since. */
export function budgetAsEdited(data: BudgetWithItems): Record<string, unknown> {
  const lines = data.items.map((i) => ({ id: i.id, account_id: i.account_id, class_id: i.class_id ?? null,
    location_id: i.location_id ?? null, period_start: i.period_start, period_end: i.period_end,
    budgeted_amount: i.budgeted_amount, notes: i.notes ?? null }))
  return { ...data.budget, lines }
}

export function lineFromItem(item: BudgetItem): FormLine {
  return {
    id: item.id ?? null, budget_id: item.budget_id, account_id: item.account_id, class_id: item.class_id ?? null,
    location_id: item.location_id ?? null, period_start: item.period_start, period_end: item.period_end,
    budgeted_amount: item.budgeted_amount, actual_amount: item.actual_amount, variance: item.variance,
    notes: item.notes ?? '',
    ...(item.row_version !== undefined ? { row_version: item.row_version } : {}),
  }
}

/** The totals the form shows, by the budget's own rule so they match its page: the
 * lines that will be saved (those with an account; amounts in cents, as stored), split
 * into income (revenue accounts) and spending. `budgeted` is what the budget's
 * "Total Budgeted" holds: the spending lines when there are any, else the income lines. */
export interface FormTotals {
  incomeOnly: boolean
  mixed: boolean
  budgeted: number
  income: number
  spending: number
}

export function formTotals(lines: FormLine[], isIncome: (accountId: number) => boolean): FormTotals {
  let income = 0
  let spending = 0
  let incomeLines = 0
  let spendingLines = 0
  for (const l of lines) {
    if (l.account_id === null || l.account_id === undefined) continue
    const cents = toCents(fieldNumber(l.budgeted_amount))
    if (isIncome(l.account_id)) {
      income += cents
      incomeLines++
    } else {
      spending += cents
      spendingLines++
    }
  }
  const incomeOnly = incomeLines > 0 && spendingLines === 0
  return {
    incomeOnly,
    mixed: incomeLines > 0 && spendingLines > 0,
    budgeted: (spendingLines > 0 ? spending : income) / 100,
    income: income / 100,
    spending: spending / 100,
  }
}

/** The form's field rules, in field order. */
export function budgetFormErrors(b: Pick<Budget, 'name' | 'start_date' | 'end_date'>): string[] {
  const errors: string[] = []
  if (!b.name || b.name.trim() === '') errors.push('Budget name is required')
  if (!b.start_date) errors.push('Start date is required')
  if (!b.end_date) errors.push('End date is required')
  return errors
}

/** The item a line saves as, on the budget's dates; null for a line without an account (not sent).
 * A new budget's items start with no actual amount; an edited one's keep theirs. */
export function itemToSave(line: FormLine, budgetId: number, start: string, end: string, isNew: boolean): BudgetItem | null {
  if (line.account_id === null || line.account_id === undefined) return null
  const budgeted = fieldNumber(line.budgeted_amount)
  const actual = isNew ? 0 : fieldNumber(line.actual_amount)
  const item: BudgetItem = {
    budget_id: budgetId, account_id: line.account_id, class_id: line.class_id, location_id: line.location_id,
    period_start: start, period_end: end, budgeted_amount: budgeted, actual_amount: actual,
    variance: budgeted - actual, notes: line.notes,
  }
  if (!isNew && line.id !== null) {
    item.id = line.id
    if (line.row_version !== undefined) item.row_version = line.row_version
  }
  return item
}

/** The steps that save an edited budget's lines: the stored items no longer on the form are
 * deleted first, then each line with an account is updated (stored id) or created. */
export function itemSavePlan(lines: FormLine[], storedIds: number[], budgetId: number, start: string, end: string) {
  const onForm = new Set(lines.map((l) => l.id).filter((id): id is number => id !== null))
  const stored = new Set(storedIds)
  const deletes = storedIds.filter((id) => !onForm.has(id))
  const updates: BudgetItem[] = []
  const creates: BudgetItem[] = []
  for (const line of lines) {
    const item = itemToSave(line, budgetId, start, end, false)
    if (!item) continue
    if (line.id !== null && stored.has(line.id)) updates.push(item)
    else {
      delete item.id
      creates.push(item)
    }
  }
  return { deletes, updates, creates }
}

// --- list -----------------------------------------------------------------

/** The list's money columns, in order, each saying what it holds. */
export const BUDGET_LIST_COLUMNS = [
  'Income budgeted / earned',
  'Spending budgeted / spent',
  'Net variance (+ good)',
] as const

/** Tone of a list cell: good for the business, bad, or nothing to judge. */
export type ListTone = 'pos' | 'neg' | ''

export interface BudgetListCells {
  /** False when the budget has no income figures (the cell shows a dash). */
  hasIncome: boolean
  hasSpending: boolean
  /** Earning at least the income budgeted is good. */
  incomeTone: ListTone
  /** Spending no more than the spending budgeted is good. */
  spendingTone: ListTone
  /** A net variance at or above 0 is good (each line's variance is positive on its good side). */
  varianceTone: ListTone
}

/** How the list shows one budget: income and spending apart, each judged on its own side;
 * a cent either way is no difference (amounts compared in cents). */
export function budgetListCells(row: BudgetListEntry): BudgetListCells {
  const cents = (v: number | undefined) => toCents(v ?? 0)
  const incomeBudgeted = cents(row.income_budgeted)
  const incomeEarned = cents(row.income_earned)
  const spendingBudgeted = cents(row.spending_budgeted)
  const spendingSpent = cents(row.spending_spent)
  const hasIncome = incomeBudgeted !== 0 || incomeEarned !== 0
  const hasSpending = spendingBudgeted !== 0 || spendingSpent !== 0
  return {
    hasIncome,
    hasSpending,
    incomeTone: hasIncome ? (incomeEarned >= incomeBudgeted ? 'pos' : 'neg') : '',
    spendingTone: hasSpending ? (spendingSpent <= spendingBudgeted ? 'pos' : 'neg') : '',
    varianceTone: cents(row.variance) >= 0 ? 'pos' : 'neg',
  }
}

// --- detail ---------------------------------------------------------------

export interface BudgetFigures {
  incomeOnly: boolean
  mixed: boolean
  remaining: number
  usedPercent: number
  incomeBudgeted: number
  incomeActual: number
  incomeVariance: number
  spendingBudgeted: number
  spendingActual: number
  netVariance: number
}

/** The detail's derived figures from the budget's totals and items. */
export function budgetFigures(data: BudgetWithItems): BudgetFigures {
  const { budget, items } = data
  const income = items.filter((i) => i.is_income === true)
  const spending = items.filter((i) => i.is_income !== true)
  const incomeOnly = items.length > 0 && spending.length === 0
  const mixed = income.length > 0 && spending.length > 0
  const plain = budget.total_budgeted - budget.total_spent
  const sum = (list: BudgetItem[], f: (i: BudgetItem) => number) => list.reduce((s, i) => s + f(i), 0)
  return {
    incomeOnly,
    mixed,
    remaining: incomeOnly ? -plain : plain,
    usedPercent: budget.total_budgeted === 0 ? 0 : (budget.total_spent / budget.total_budgeted) * 100,
    incomeBudgeted: sum(income, (i) => i.budgeted_amount),
    incomeActual: sum(income, (i) => i.actual_amount),
    incomeVariance: sum(income, (i) => i.variance),
    spendingBudgeted: sum(spending, (i) => i.budgeted_amount),
    spendingActual: sum(spending, (i) => i.actual_amount),
    netVariance: sum(items, (i) => i.variance),
  }
}

export type BarTone = 'green' | 'yellow' | 'red'

/** The "Used" card's bar: income-only green at 100 % or more, else yellow;
 * otherwise green up to 80, yellow up to 100, red above. */
export function usedBarTone(percent: number, incomeOnly: boolean): BarTone {
  if (incomeOnly) return percent >= 100 ? 'green' : 'yellow'
  return percent <= 80 ? 'green' : percent <= 100 ? 'yellow' : 'red'
}

/** A line's share of its budget: actual / budgeted x 100, 0 when nothing is budgeted. */
export function linePercent(item: Pick<BudgetItem, 'budgeted_amount' | 'actual_amount'>): number {
  return item.budgeted_amount === 0 ? 0 : (item.actual_amount / item.budgeted_amount) * 100
}

/** A line's bar: income green at 100 or more, yellow at 80 or more, else red;
 * other lines green up to 80, yellow up to 100, else red. */
export function lineBarTone(percent: number, isIncome: boolean): BarTone {
  if (isIncome) return percent >= 100 ? 'green' : percent >= 80 ? 'yellow' : 'red'
  return percent <= 80 ? 'green' : percent <= 100 ? 'yellow' : 'red'
}

/** A bar's width in percent: the share, at most 100 and at least 0. */
export function barWidth(percent: number): number {
  return Math.max(0, Math.min(percent, 100))
}

// --- budget versus actual -------------------------------------------------

const CATEGORY_ORDER = ['asset', 'liability', 'equity', 'revenue', 'expense']

export interface VarianceGroup {
  category: string
  title: string
  lines: BudgetVsActualLine[]
  budgeted: number
  actual: number
  variance: number
  variancePercent: number
}

/** The report lines by account category: asset, liability, equity, revenue, expense
 * (without regard to case), then the others alphabetically; a missing category is "Other". */
export function groupByCategory(lines: BudgetVsActualLine[]): VarianceGroup[] {
  const groups = new Map<string, BudgetVsActualLine[]>()
  for (const line of lines) {
    const cat = line.account_category && line.account_category.trim() !== '' ? line.account_category : 'Other'
    const list = groups.get(cat)
    if (list) list.push(line)
    else groups.set(cat, [line])
  }
  const rank = (c: string) => {
    const i = CATEGORY_ORDER.indexOf(c.toLowerCase())
    return i < 0 ? CATEGORY_ORDER.length : i
  }
  return [...groups.entries()]
    .sort(([a], [b]) => rank(a) - rank(b) || (rank(a) === CATEGORY_ORDER.length ? a.localeCompare(b) : 0))
    .map(([category, list]) => {
      const budgeted = list.reduce((s, l) => s + l.budgeted_amount, 0)
      const actual = list.reduce((s, l) => s + l.actual_amount, 0)
      const variance = list.reduce((s, l) => s + l.variance, 0)
      return {
        category, title: capitalize(category), lines: list, budgeted, actual, variance,
        variancePercent: budgeted > 0 ? (variance / budgeted) * 100 : 0,
      }
    })
}

/** True when the report has both income and other lines (net figures). */
export function reportIsMixed(report: BudgetVsActualReport): boolean {
  return report.items.some((l) => l.is_income) && report.items.some((l) => !l.is_income)
}

/** Every over-budget line, most negative variance first (no limit). */
export function unfavorableLines(lines: BudgetVsActualLine[]): BudgetVsActualLine[] {
  return lines.filter((l) => l.is_over_budget).sort((a, b) => a.variance - b.variance)
}

/** Up to 5 lines not over budget with a variance above 0, largest first. */
export function favorableLines(lines: BudgetVsActualLine[]): BudgetVsActualLine[] {
  return lines.filter((l) => !l.is_over_budget && l.variance > 0).sort((a, b) => b.variance - a.variance).slice(0, 5)
}

/** The status word of a report line: income "Short"/"Ahead", others "Over"/"Under". */
export function lineStatusWord(line: Pick<BudgetVsActualLine, 'is_income' | 'is_over_budget'>): string {
  if (line.is_income) return line.is_over_budget ? 'Short' : 'Ahead'
  return line.is_over_budget ? 'Over' : 'Under'
}

/** A percent with one decimal: 130 -> "130.0". */
export function pct1(value: number): string {
  return (Number.isFinite(value) ? value : 0).toFixed(1)
}

/** The period of the line `id` among `items`, as the budget page names a line ("2026-01-01 to 2026-06-30"). */
export function budgetLinePeriod(items: BudgetItem[], id: number): string {
  const line = items.find((i) => i.id === id)
  return line ? `${line.period_start} to ${line.period_end}` : 'another line'
}

/**
 * What a line that overlaps an earlier one in part says of the part the
 * earlier line counts: its days, the class and location it is narrowed to
 * (named from whichever of the two lines names them) and that line's period.
 */
export function countedElsewhereNote(items: BudgetItem[], line: BudgetItem, part: BudgetLinePart): string {
  const holder = items.find((i) => i.id === part.line_id)
  const cls = part.class_id == null ? null : [line, holder].find((i) => i?.class_id === part.class_id)?.class_name
  const loc = part.location_id == null ? null : [line, holder].find((i) => i?.location_id === part.location_id)?.location_name
  const within = [cls ? `class ${cls}` : '', loc ? `location ${loc}` : ''].filter(Boolean).join(', ')
  return `${part.period_start} to ${part.period_end}${within ? ` (${within})` : ''} counted in the line of ${budgetLinePeriod(items, part.line_id)}`
}
