// The replies of the payroll report pages and the little they work out
// themselves: masked numbers, address lines, the 1099 CSV, the new-hire
// overdue sentence and the fringe cells. Every figure comes from a command.
import { moneyEqual, roundCents } from '../composables/useMoneyFormat'
import { formatMoney } from './ledgerFormat'

export interface PayrollSummaryEmployee {
  employee_id: number
  employee_name: string
  regular_hours: number
  overtime_hours: number
  gross_pay: number
  federal_tax: number
  state_tax: number
  social_security: number
  medicare: number
  retirement?: number | null
  benefits?: number | null
  garnishments?: number | null
  other_deductions: number
  net_pay: number
  employer_taxes: number
  employer_retirement?: number | null
}

export interface PayrollSummaryPaycheck {
  payroll_item_id: number
  pay_date: string
  pay_run_id: number
  pay_run_number: string
  employee_name: string
  paid_by: string
  check_number?: string | number | null
  bank_account?: string | null
  gross_pay: number
  total_deductions: number
  net_pay: number
}

export interface PayrollSummaryReply {
  start_date: string
  end_date: string
  employees: PayrollSummaryEmployee[]
  paychecks: PayrollSummaryPaycheck[]
  totals: Partial<PayrollSummaryEmployee> & { total_deductions?: number }
}

/** "Check #1001", "Direct deposit", or "Not printed" for a check without a number. */
export function paidByText(p: Pick<PayrollSummaryPaycheck, 'paid_by' | 'check_number'>): string {
  if (p.paid_by === 'direct_deposit') return 'Direct deposit'
  if (p.check_number !== null && p.check_number !== undefined && String(p.check_number) !== '') return `Check #${p.check_number}`
  return 'Not printed'
}

export interface WorkersCompLine {
  class_id: number | null
  code: string | null
  description: string | null
  employee_count: number
  gross_wages: number
  overtime_premium: number
  tips: number
  reportable_payroll: number
  rate_per_100: number | null
  premium: number | null
}

export interface WorkersCompReport {
  lines: WorkersCompLine[]
  total_reportable: number
  total_premium: number
}

export interface WorkersCompClass {
  id: number | null
  code: string
  description: string
  state?: string | null
  rate_per_100: number
  is_active: boolean
}

/** A deduction column of the workers' comp table: "−$12.00", or "" for 0. */
export function minusMoney(v: number | null | undefined): string {
  return v && !moneyEqual(v, 0) ? `−${formatMoney(Math.abs(v))}` : ''
}

export interface NewHireRow {
  employee_id: number
  name: string
  ssn_last_four: string | null
  address: string | null
  hire_date: string
  work_state: string | null
  state: string | null
  due_date: string
  reported_on: string | null
  overdue: boolean
}

/** "1 new hire is past …" / "2 new hires are past …"; "" when none is overdue. */
export function overdueLine(rows: NewHireRow[]): string {
  const n = rows.filter((r) => r.overdue).length
  if (n === 0) return ''
  return `${n} new hire${n === 1 ? ' is' : 's are'} past the 20-day deadline and not marked reported. `
}

export interface FringeTotals {
  total_hours: number
  total_base_pay: number
  total_fringe_to_plan: number
  total_fringe_as_cash: number
  health_welfare_to_plan: number
  health_welfare_as_cash: number
  pension_to_plan: number
  pension_as_cash: number
  training_to_plan: number
  training_as_cash: number
  other_fringe_to_plan: number
  other_fringe_as_cash: number
}

export interface PrevailingWageProject {
  project_name: string
  work_state: string | null
  hours: number
  base_rate: number
  health_welfare_rate: number
  pension_rate: number
  training_rate: number
  other_fringe_rate: number
  health_welfare_to_plan: boolean
  pension_to_plan: boolean
  training_to_plan: boolean
  other_fringe_to_plan: boolean
  total_package_rate: number
  total_amount: number
}

export interface PrevailingWageEmployee extends Omit<FringeTotals, 'total_hours' | 'total_base_pay' | 'total_fringe_to_plan' | 'total_fringe_as_cash'> {
  employee_id: number
  employee_name: string
  total_hours: number
  total_package: number
  total_base_pay: number
  projects: PrevailingWageProject[]
}

export interface PrevailingWageReport {
  start_date: string
  end_date: string
  totals: FringeTotals
  employees: PrevailingWageEmployee[]
}

export const FRINGE_CATEGORIES = [
  { key: 'health_welfare', label: 'Health & Welfare', short: 'H&W' },
  { key: 'pension', label: 'Pension / Retirement', short: 'Pension' },
  { key: 'training', label: 'Training / Education', short: 'Training' },
  { key: 'other_fringe', label: 'Other Fringe', short: 'Other' },
] as const
export type FringeKey = (typeof FRINGE_CATEGORIES)[number]['key']

/** "$12.00 plan / $3.00 cash", one of the two, or "$0.00" when both are 0. */
export function fringeCell(toPlan: number, asCash: number): string {
  const parts: string[] = []
  if (toPlan > 0.005) parts.push(`${formatMoney(toPlan)} plan`)
  if (asCash > 0.005) parts.push(`${formatMoney(asCash)} cash`)
  return parts.length ? parts.join(' / ') : '$0.00'
}

/** A project's fringe rate: "$4.50/hr", or "-" for 0. */
export function rateCell(rate: number): string {
  return rate && !moneyEqual(rate, 0) ? `${formatMoney(rate)}/hr` : '-'
}

export interface Vendor1099 {
  vendor_id: number
  company_name: string
  contact_name?: string | null
  tax_id_type?: string | null
  tax_id?: string | null
  address_line1?: string | null
  address_line2?: string | null
  city?: string | null
  state?: string | null
  postal_code?: string | null
  payment_count: number
  total_payments: number
  paid_total?: number | null
  not_counted?: number | null
}

export interface Report1099 {
  tax_year: number
  threshold?: number
  counts: string
  counted_accounts: string[]
  total_vendors: number
  vendors_above_threshold: number
  total_reportable_payments: number
  vendors: Vendor1099[]
}

export interface Account1099 {
  account_id: number
  account_number: string
  account_name: string
  paid: number
  selected: boolean
}

/** The two address lines and "city, state, ZIP" joined by ", "; "" when there is none. */
export function vendorAddress(v: Vendor1099): string {
  const cityLine = [v.city, v.state, v.postal_code].filter((p) => p).join(', ')
  return [v.address_line1, v.address_line2, cityLine].filter((p) => p).join(', ')
}

/** "***-**-6789" for 4 or more characters, a shorter value as it is, "Not provided" when empty. */
export function maskTaxId(taxId: string | null | undefined): string {
  const t = taxId ?? ''
  if (t === '') return 'Not provided'
  return t.length >= 4 ? `***-**-${t.slice(-4)}` : t
}

const cell = (v: string) => `"${v.replace(/"/g, '""')}"`

/** The report as CSV: every cell quoted (inner quotes doubled), rows ending with a line feed. */
export function report1099Csv(report: Report1099): string {
  const chosen = report.counts === 'selected'
  const header = ['Vendor Name', 'Tax ID Type', 'Tax ID', 'Address', 'Total Payments', 'Payment Count']
  if (chosen) header.push('Paid', 'Not Counted')
  const rows = [header]
  for (const v of report.vendors) {
    const row = [
      v.company_name,
      (v.tax_id_type ?? '').toUpperCase(),
      v.tax_id ?? '',
      vendorAddress(v),
      roundCents(v.total_payments).toFixed(2),
      String(v.payment_count),
    ]
    if (chosen) row.push(roundCents(v.paid_total ?? v.total_payments).toFixed(2), roundCents(v.not_counted ?? 0).toFixed(2))
    rows.push(row)
  }
  return rows.map((r) => r.map(cell).join(',') + '\n').join('')
}

/** The accounts the panel lists: those with payments and the ticked ones; every one when none has payments or `all`. */
export function shownAccounts(accounts: Account1099[], ticked: Set<number>, all: boolean): Account1099[] {
  const paid = accounts.filter((a) => Math.abs(a.paid) > 0.005)
  if (all || paid.length === 0) return accounts
  return accounts.filter((a) => Math.abs(a.paid) > 0.005 || ticked.has(a.account_id))
}

/**
 * The hours a payroll summary shows for an employee: worked hours for one paid
 * by the hour; "Salary" for a salaried employee, whose paychecks carry the
 * period's standard hours rather than hours worked.
 */
export function summaryHoursText(hours: number, salaried: boolean): string {
  return salaried ? 'Salary' : (Number(hours) || 0).toLocaleString('en-US')
}

/** The hours of the employees paid by the hour, added up for the totals row (rounded to hundredths). */
export function hourlyHoursTotal(rows: ReadonlyArray<Record<string, unknown> & { employee_id: number }>, key: string,
  salaried: ReadonlySet<number>): number {
  const sum = rows.filter((r) => !salaried.has(r.employee_id)).reduce((s, r) => s + (Number(r[key]) || 0), 0)
  return Math.round(sum * 100) / 100
}
