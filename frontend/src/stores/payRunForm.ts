import { addDays, parseIsoDate, toIsoDate } from '../composables/useDates'
import { fieldNumber, roundCents } from '../composables/useMoneyFormat'
import type { Employee } from './payrollEmployees'

// The rules of the four-step pay run form: date presets, who is offered and
// selected, the hours table's columns, the input a row sends, prevailing-wage
// package rates, class split totals and the tax summary sums. Every wage, tax
// and deduction figure is the commands'; these only add up.

export interface PayrollItem {
  id?: number
  employee_id: number
  employee_name: string
  work_state?: string | null
  regular_hours: number
  overtime_hours: number
  double_time_hours: number
  vacation_hours: number
  sick_hours: number
  bonus_pay: number
  commission_pay: number
  tips: number
  cash_tips: number
  reimbursements: number
  advance_amount: number
  advance_repayment: number
  gross_pay: number
  total_deductions: number
  net_pay: number
  supplemental_flat?: boolean
  local_tax_employee_total?: number
  local_tax_employer_total?: number
  check_number?: string | null
  check_bank_account_id?: number | null
  direct_deposit_file_id?: number | null
  [field: string]: unknown
}

export interface PayRun {
  id: number
  pay_run_number: string
  pay_period_start: string
  pay_period_end: string
  pay_date: string
  total_gross_pay: number
  total_deductions: number
  total_net_pay: number
  total_employer_taxes: number
  /** Computed by the program from the paychecks, never summed here: the plans' share and the run's whole cost. */
  total_employer_contributions: number
  total_cost: number
  run_type?: string
  status: string
  posting_version?: number
  voided_at?: string | null
  void_reason?: string | null
  items: PayrollItem[]
}

export interface PeriodDates { start: string; end: string; payDate: string }

/** The Monday the week presets count from: today minus (weekday − 1), Sunday being 0 (so the next day). */
function mondayOf(today: Date): Date {
  const d = new Date(today.getFullYear(), today.getMonth(), today.getDate())
  d.setDate(d.getDate() - (d.getDay() - 1))
  return d
}

export const PRESETS = ['This Week', 'Last Week', 'Current Biweekly', 'This Month', '1st-15th', '16th-End'] as const
export type Preset = (typeof PRESETS)[number]

/** A preset's period and pay date on the local calendar of `today`. */
export function presetDates(preset: Preset, today: Date): PeriodDates {
  const monday = toIsoDate(mondayOf(today))
  const y = today.getFullYear()
  const m = today.getMonth()
  const first = toIsoDate(new Date(y, m, 1))
  const last = toIsoDate(new Date(y, m + 1, 0))
  const week = (start: string, end: string) => ({ start, end, payDate: addDays(end, 5) })
  switch (preset) {
    case 'This Week':
      return week(monday, addDays(monday, 6))
    case 'Last Week':
      return week(addDays(monday, -7), addDays(monday, -1))
    case 'Current Biweekly': {
      const start = parseIsoDate(monday).getDate() % 14 < 7 ? addDays(monday, -7) : monday
      return week(start, addDays(start, 13))
    }
    case 'This Month':
      return { start: first, end: last, payDate: addDays(last, 5) }
    case '1st-15th':
      return { start: first, end: toIsoDate(new Date(y, m, 15)), payDate: toIsoDate(new Date(y, m, 20)) }
    case '16th-End':
      return { start: toIsoDate(new Date(y, m, 16)), end: last, payDate: toIsoDate(new Date(y, m + 1, 5)) }
  }
}

/** An employee has left: terminated and inactive, or terminated before the period starts. */
export function hasLeft(e: Employee, periodStart: string): boolean {
  if (!e.termination_date) return false
  return !e.is_active || (periodStart !== '' && e.termination_date < periodStart)
}

/** The employees a run offers: no contractors; a regular run the active who haven't left, an off-cycle run the active or departed. */
export function offeredEmployees(all: Employee[], offCycle: boolean, periodStart: string): Employee[] {
  return all.filter((e) => {
    if (e.employment_type === 'contractor') return false
    const left = hasLeft(e, periodStart)
    return offCycle ? e.is_active || left : e.is_active && !left
  })
}

/** Active or departed employees the run does not offer, by name. */
export function notListed(all: Employee[], offered: Employee[]): string[] {
  const ids = new Set(offered.map((e) => e.id))
  return all.filter((e) => !ids.has(e.id) && (e.is_active || !!e.termination_date)).map((e) => e.full_name ?? `${e.first_name} ${e.last_name}`)
}

// Monthly before Semimonthly, so typing "Mon" in the list picks Monthly.
export const FREQUENCIES: ReadonlyArray<[string, string]> = [['weekly', 'Weekly'], ['biweekly', 'Biweekly'], ['monthly', 'Monthly'], ['semimonthly', 'Semimonthly']]

export function frequencyOf(e: Employee): string {
  return e.pay_frequency || 'biweekly'
}

export function frequencyLabel(f: string | null | undefined): string {
  return FREQUENCIES.find(([v]) => v === (f || 'biweekly'))?.[1] ?? String(f)
}

/** The "… only" buttons: one per frequency present, when more than one is. */
export function frequencyButtons(offered: Employee[]): Array<{ frequency: string; label: string }> {
  const present = new Set(offered.map(frequencyOf))
  if (present.size < 2) return []
  return FREQUENCIES.filter(([f]) => present.has(f)).map(([f, l]) => ({ frequency: f, label: `${l} only` }))
}

export interface OptionalColumn { key: string; menu: string; field: string; heading: string; money: boolean; hint?: string }

export const OPTIONAL_COLUMNS: ReadonlyArray<OptionalColumn> = [
  { key: 'overtime', menu: 'Overtime hours', field: 'overtime_hours', heading: 'OT Hrs', money: false },
  { key: 'double_time', menu: 'Double-time hours', field: 'double_time_hours', heading: 'DT Hrs', money: false },
  { key: 'vacation', menu: 'Vacation hours', field: 'vacation_hours', heading: 'Vac Hrs', money: false },
  { key: 'sick', menu: 'Sick hours', field: 'sick_hours', heading: 'Sick Hrs', money: false },
  { key: 'bonus', menu: 'Bonus', field: 'bonus_pay', heading: 'Bonus', money: true, hint: 'A bonus paid on this check' },
  { key: 'commission', menu: 'Commission', field: 'commission_pay', heading: 'Commission', money: true, hint: 'Commission paid on this check' },
  { key: 'tips', menu: 'Tips', field: 'tips', heading: 'Tips', money: true, hint: 'Tips paid through this paycheck' },
  { key: 'cash_tips', menu: 'Cash tips', field: 'cash_tips', heading: 'Cash Tips', money: true, hint: 'Tips already received in cash — taxed but not paid out again' },
  { key: 'reimbursements', menu: 'Reimbursements', field: 'reimbursements', heading: 'Reimburse', money: true, hint: 'Non-taxable expense reimbursement paid this run (added to net, not taxed)' },
  { key: 'advance', menu: 'Advances', field: 'advance_amount', heading: 'Advance', money: true, hint: 'Cash advance paid this run (a loan added to net)' },
  { key: 'repay', menu: 'Advance repayments', field: 'advance_repayment', heading: 'Repay', money: true, hint: 'Repayment of a prior advance (deducted from net)' },
]

/** The optional columns shown: those not hidden, and a hidden one while any item has an amount in it. */
export function visibleColumns(hidden: string[], items: PayrollItem[]): OptionalColumn[] {
  return OPTIONAL_COLUMNS.filter((c) => !hidden.includes(c.key) || items.some((i) => fieldNumber(i[c.field]) !== 0))
}

export interface WageAllocation {
  project_id: number | null
  description: string
  work_state: string
  hours: number
  base_rate: number
  health_welfare_rate: number
  health_welfare_as_cash: boolean
  pension_rate: number
  pension_as_cash: boolean
  training_rate: number
  training_as_cash: boolean
  other_fringe_rate: number
  other_fringe_as_cash: boolean
}

export function newAllocation(): WageAllocation {
  return {
    project_id: null, description: '', work_state: '', hours: 0, base_rate: 0, health_welfare_rate: 0, health_welfare_as_cash: false,
    pension_rate: 0, pension_as_cash: false, training_rate: 0, training_as_cash: false, other_fringe_rate: 0, other_fringe_as_cash: false,
  }
}

const FRINGES = [['health_welfare_rate', 'health_welfare_as_cash'], ['pension_rate', 'pension_as_cash'], ['training_rate', 'training_as_cash'], ['other_fringe_rate', 'other_fringe_as_cash']] as const

/** An allocation's rates per hour and its total. */
export function allocationRates(a: WageAllocation): { pkg: number; taxable: number; employerFringe: number; total: number } {
  let pkg = fieldNumber(a.base_rate)
  let taxable = pkg
  let employerFringe = 0
  for (const [rate, cash] of FRINGES) {
    const r = fieldNumber(a[rate])
    pkg += r
    if (a[cash]) taxable += r
    else employerFringe += r
  }
  return { pkg: roundCents(pkg), taxable: roundCents(taxable), employerFringe: roundCents(employerFringe), total: roundCents(fieldNumber(a.hours) * pkg) }
}

/** The allocations a recalculation sends: those with hours and a base rate above 0. */
export function allocationsToSend(list: WageAllocation[]): WageAllocation[] {
  return list.filter((a) => fieldNumber(a.hours) > 0 && fieldNumber(a.base_rate) > 0)
}

/** The input `update_payroll_item` gets for a row. */
export function payrollInput(item: PayrollItem, supplementalFlat: boolean, allocations: WageAllocation[]): Record<string, unknown> {
  const n = (k: string) => fieldNumber(item[k])
  return {
    regular_hours: n('regular_hours'), overtime_hours: n('overtime_hours'), double_time_hours: n('double_time_hours'),
    bonus: n('bonus_pay'), commission: n('commission_pay'), supplemental_flat: supplementalFlat, tips: n('tips'),
    cash_tips: n('cash_tips'), reimbursements: n('reimbursements'), advance_amount: n('advance_amount'),
    advance_repayment: n('advance_repayment'), ytd_gross_wages: 0, vacation_hours: n('vacation_hours'), sick_hours: n('sick_hours'),
    wage_allocations: allocationsToSend(allocations), work_state: item.work_state || null,
  }
}

/** The sum of one item field over the items. */
export function itemSum(items: PayrollItem[], field: string): number {
  return roundCents(items.reduce((s, i) => s + fieldNumber(i[field]), 0))
}

/** What a run withholds besides its deductions, so that gross − deductions − these = net on screen:
 * garnishments and repaid advances; 0 each when none. */
export function runWithheldBeyondDeductions(items: PayrollItem[]): { garnishments: number; advanceRepayments: number } {
  return { garnishments: itemSum(items, 'garnishment_amount'), advanceRepayments: itemSum(items, 'advance_repayment') }
}

/** An item's hours worked: regular + overtime + double time + vacation + sick, to 2 decimals. */
export function hoursWorked(i: PayrollItem): number {
  return roundCents(['regular_hours', 'overtime_hours', 'double_time_hours', 'vacation_hours', 'sick_hours'].reduce((s, k) => s + fieldNumber(i[k]), 0))
}

export interface SplitLine { class_id: number | null; account_id: number | null; hours: number | string }

/** The split's total against the hours worked; `differs` colours it amber. */
export function splitTotals(lines: SplitLine[], worked: number): { total: number; worked: number; differs: boolean } {
  const total = roundCents(lines.reduce((s, l) => s + fieldNumber(l.hours), 0))
  const w = roundCents(worked)
  return { total, worked: w, differs: total !== w }
}

/** The row's summary of a stored split: "Admin 30h · Field 10h". */
export function splitSummary(lines: SplitLine[], className: (id: number | null) => string): string {
  return lines.map((l) => `${className(l.class_id)} ${fieldNumber(l.hours)}h`).join(' · ')
}

/** What the tax summary shows: the plans' lines from the paychecks, the totals as the program computed them. */
export function employerCost(run: Pick<PayRun, 'total_employer_taxes' | 'total_employer_contributions' | 'total_cost'>, items: PayrollItem[]): { match: number; fringes: number; employerTotal: number; totalCost: number } {
  const match = itemSum(items, 'retirement_employer')
  const fringes = itemSum(items, 'employer_fringe_cost')
  const employerTotal = roundCents(fieldNumber(run.total_employer_taxes) + fieldNumber(run.total_employer_contributions))
  return { match, fringes, employerTotal, totalCost: fieldNumber(run.total_cost) }
}

/** The message after filling hours from time tracking. */
export function filledMessage(filled: number, notFilled: number): string {
  if (filled === 0) return 'No time is tracked for anyone on this run in the pay period.'
  return `Filled ${filled} ${filled === 1 ? 'employee' : 'employees'} from tracked time${notFilled > 0 ? `; ${notFilled} had no time tracked and kept their hours.` : '.'}`
}

/** The employee facts the hours step's notes read (a get_employees row). */
export interface HoursEmployee { id: number; pay_type: string; pay_frequency: string; employment_type: string }
/** An employee's time entries in the run's period (a get_tracked_hours row). */
export interface TrackedPeriodHours { employee_id: number; days_worked: number; split: { regular: number; overtime: number; double_time: number } }

const USUAL_HOURS: Record<string, number> = { weekly: 40, biweekly: 80, semimonthly: 86.67, monthly: 173.33 }

/**
 * Where an hourly paycheck's hours came from, said under them (short enough for the hours grid's cell): "From time
 * entries on 10 days" while they are the period's tracked hours, "Their full-time schedule's 80 h (no time entries
 * in the period)" for a full-time employee's usual hours, "Enter the hours worked" while there are none; '' for a salaried paycheck or hours typed in.
 */
export function hoursSourceNote(item: Pick<PayrollItem, 'regular_hours' | 'overtime_hours' | 'double_time_hours'>,
  employee: HoursEmployee | undefined, tracked: TrackedPeriodHours | undefined): string {
  if (!employee || employee.pay_type !== 'hourly') return ''
  const regular = fieldNumber(item.regular_hours)
  const overtime = fieldNumber(item.overtime_hours)
  const double = fieldNumber(item.double_time_hours)
  if (tracked && regular === tracked.split.regular && overtime === tracked.split.overtime && double === tracked.split.double_time)
    return `From time entries on ${tracked.days_worked} ${tracked.days_worked === 1 ? 'day' : 'days'}`
  const usual = USUAL_HOURS[employee.pay_frequency] ?? USUAL_HOURS.biweekly!
  if (!tracked && employee.employment_type === 'full_time' && regular === usual && overtime === 0 && double === 0)
    return `Their full-time schedule's ${usual} h (no time entries in the period)`
  if (regular === 0 && overtime === 0 && double === 0) return 'Enter the hours worked'
  return ''
}
