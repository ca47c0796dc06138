import { defineStore } from 'pinia'
import { createEntityStore } from './entityStore'
import { refusalText } from '../composables/errorText'
import { roundCents } from '../composables/useMoneyFormat'

// The employee store and the figures the employee screens work out: the
// roster's head figures, the pay preview, the routing-number check and the
// state withholding certificate's shape. Every other figure is the commands'.

export interface PayLine { class_id: number | null; account_id: number | null }

export interface Employee {
  id?: number
  employee_number?: string | null
  first_name: string
  last_name: string
  full_name?: string
  email?: string | null
  department?: string | null
  job_title?: string | null
  employment_type: string
  pay_type: string
  pay_rate: number
  pay_frequency: string
  is_active: boolean
  termination_date?: string | null
  hire_date?: string | null
  state?: string | null
  work_state?: string | null
  state_filing_status?: string | null
  ssn?: string
  ssn_last_four?: string | null
  bank_routing_number?: string
  bank_account_number?: string
  bank_account_last_four?: string | null
  bank_account_type?: string | null
  pay_lines?: PayLine[]
  class_id?: number | null
  wage_account_id?: number | null
  /** The service their time is billed as when its project names none. */
  service_id?: number | null
  [key: string]: unknown
}

/** A new employee's record: every field the form starts with. */
export function newEmployee(): Employee {
  return {
    first_name: '', last_name: '', bank_account_type: 'checking', employment_type: 'full_time', pay_type: 'salary',
    pay_rate: 0, pay_frequency: 'biweekly', filing_status: 'single', multiple_jobs: false, dependent_credit: 0,
    other_income: 0, deductions: 0, extra_withholding: 0, federal_allowances: 0, state_allowances: 0,
    additional_withholding: 0, state_extra_withholding: 0, state_reduced_withholding: 0, state_rate_table: null,
    state_withholding_rate: null, is_shareholder_owner: false, shareholder_health_insurance: 0, fica_exempt: false,
    futa_exempt: false, suta_exempt: false, retirement_plan_type: 'none', retirement_contribution_type: 'percent',
    retirement_contribution_value: 0, employer_match_percent: 0, employer_match_limit: 0, health_insurance_premium: 0,
    health_insurance_pretax: true, dental_insurance_premium: 0, vision_insurance_premium: 0, hsa_contribution: 0,
    overtime_multiplier: 1.5, double_time_multiplier: 2, overtime_rule: 'weekly_40', pto_accrual_rate: 0,
    pto_accrual_period: 'per_pay_period', pto_balance: 0, pto_max_accrual: 0, sick_balance: 0, is_international: false,
    work_country: 'US', is_active: true, country: 'USA', pay_lines: [],
  }
}

/** An employee as the form edits it: the secret entries empty, an empty account type read as checking, and
 * the "none" choices (no class, the default wage account, the residence state, the federal filing status)
 * held as the values their options carry. */
export function employeeForForm(loaded: Employee): Employee {
  const e: Employee = { ...loaded, pay_lines: [...(loaded.pay_lines ?? [])] }
  if (!e.bank_account_type) e.bank_account_type = 'checking'
  e.class_id = e.class_id || null
  e.wage_account_id = e.wage_account_id || null
  e.work_state = e.work_state || null
  for (const key of ['state', 'state_filing_status'] as const) if (!e[key]) delete e[key]
  delete e.ssn
  delete e.bank_routing_number
  delete e.bank_account_number
  return e
}

/** The record a save sends: a secret number only when typed (an empty one keeps what is stored). */
export function employeeForSave(form: Employee): Employee {
  const e: Employee = { ...form }
  for (const key of ['ssn', 'bank_routing_number', 'bank_account_number'] as const) {
    if (typeof e[key] !== 'string' || (e[key] as string).trim() === '') delete e[key]
  }
  return e
}

/**
 * Whether a name can go into the SSA wage file and a bank's ACH file as it reads: at least one
 * letter of the Latin script and no letter of another (modifier letters such as the ʻokina are marks).
 */
export function nameFitsFiles(name: string | null | undefined): boolean {
  const letters = [...String(name ?? '')].filter((c) => /\p{L}/u.test(c) && !/\p{Lm}/u.test(c))
  return letters.length > 0 && letters.every((c) => /\p{Script=Latin}/u.test(c))
}

/** The name parts ("first name", "last name") that can't go into the wage and bank files. */
export function namesOutsideFiles(e: Pick<Employee, 'first_name' | 'last_name'>): string[] {
  const out: string[] = []
  if (String(e.first_name ?? '').trim() && !nameFitsFiles(e.first_name)) out.push('first name')
  if (String(e.last_name ?? '').trim() && !nameFitsFiles(e.last_name)) out.push('last name')
  return out
}

/** The form's messages, in the order they are shown. */
export function employeeErrors(e: Employee): string[] {
  const errors: string[] = []
  if (!String(e.first_name ?? '').trim()) errors.push('First name is required')
  if (!String(e.last_name ?? '').trim()) errors.push('Last name is required')
  if (!String(e.state ?? '').trim()) errors.push('State is required (needed for tax withholding calculations)')
  if (!String(e.hire_date ?? '').trim()) errors.push('Hire date is required')
  if (!(Number(e.pay_rate) > 0)) errors.push('Pay rate must be greater than zero')
  return errors
}

export interface RosterFigures { total: number; active: number; fullTime: number; monthlyPayroll: number; hoursUnknown: number }

/**
 * The roster's head figures over active rows. Monthly payroll is each
 * salary ÷ 12 plus each full-time hourly rate × 173.33 (40 hours a week, a
 * month's share of 2,080). Someone hourly and not full time has no known
 * hours: left out of the figure and counted in `hoursUnknown`, which the card
 * says beside it.
 */
export function rosterFigures(rows: Employee[]): RosterFigures {
  const active = rows.filter((r) => r.is_active)
  const known = active.filter((r) => r.pay_type !== 'hourly' || r.employment_type === 'full_time')
  const monthly = known.reduce((sum, r) => sum + (r.pay_type === 'hourly' ? Number(r.pay_rate) * 173.33 : Number(r.pay_rate) / 12), 0)
  return {
    total: rows.length,
    active: active.length,
    fullTime: active.filter((r) => r.employment_type === 'full_time').length,
    monthlyPayroll: roundCents(monthly),
    hoursUnknown: active.length - known.length,
  }
}

/** What the monthly payroll card adds, said under its figure. */
export function monthlyPayrollNote(f: Pick<RosterFigures, 'hoursUnknown'>): string {
  const base = 'Gross: salaries ÷ 12, full-time hourly at 173.33 h a month.'
  if (f.hoursUnknown === 0) return base
  return `${base} Not counted: ${f.hoursUnknown} part-time hourly ${f.hoursUnknown === 1 ? 'person' : 'people'}, paid by the hours worked.`
}

/** The roster's filters, all in the page. */
export function rosterRows(rows: Employee[], search: string, department: string, status: string): Employee[] {
  const q = search.trim().toLowerCase()
  return rows.filter((r) => {
    if (q && !(r.full_name ?? '').toLowerCase().includes(q) && !(r.email ?? '').toLowerCase().includes(q)) return false
    if (department && r.department !== department) return false
    if (status === 'active' && !r.is_active) return false
    if (status === 'inactive' && r.is_active) return false
    return true
  })
}

export function departments(rows: Employee[]): string[] {
  return [...new Set(rows.map((r) => r.department ?? '').filter((d) => d !== ''))].sort()
}

/** The first letters of the first two words of a name, in upper case. */
export function initials(name: string | undefined): string {
  return (name ?? '').trim().split(/\s+/).slice(0, 2).map((w) => w.charAt(0)).join('').toUpperCase()
}

const PERIODS: Record<string, number> = { weekly: 52, biweekly: 26, semimonthly: 24, monthly: 12 }
const HOURS: Record<string, number> = { weekly: 40, biweekly: 80, semimonthly: 86.67 }

export interface PayPreview { perPeriod: number; monthly: number; annual: number }

/** What the pay comes to a period, a month and a year. */
export function payPreview(payType: string, rate: number, frequency: string): PayPreview {
  const periods = PERIODS[frequency] ?? 26
  const perPeriod = payType === 'hourly' ? rate * (HOURS[frequency] ?? 173.33) : rate / periods
  return {
    perPeriod: roundCents(perPeriod),
    monthly: roundCents((perPeriod * periods) / 12),
    annual: roundCents(payType === 'hourly' ? rate * 2080 : rate),
  }
}

/** True unless the entry has digits that fail the routing number's check digit (an empty entry passes). */
export function routingNumberOk(entry: string | null | undefined): boolean {
  const digits = (entry ?? '').replace(/\D/g, '')
  if (digits === '') return true
  if (digits.length !== 9) return false
  const d = [...digits].map(Number)
  return (3 * (d[0] + d[3] + d[6]) + 7 * (d[1] + d[4] + d[7]) + (d[2] + d[5] + d[8])) % 10 === 0
}

/** The state whose certificate shapes the state section: the work state, else the residence state. */
export function certificateState(e: Pick<Employee, 'work_state' | 'state'>): string {
  return String(e.work_state || e.state || '').toUpperCase()
}

export interface Choice { value: string; label: string }
export interface CertificateField { field: string; label: string; help: string }
export interface StateCertificate {
  state: string
  has_income_tax: boolean
  form: string
  uses_federal_w4: boolean
  filing_statuses: Choice[]
  fields: CertificateField[]
  rate_tables: Choice[]
  elected_rates: number[]
  notes: string[]
}

export const DEFAULT_STATE_STATUSES: Choice[] = [
  { value: 'single', label: 'Single' },
  { value: 'married_filing_jointly', label: 'Married' },
  { value: 'married_filing_separately', label: 'Married filing separately' },
  { value: 'head_of_household', label: 'Head of household' },
]

export const DEFAULT_CERTIFICATE_FIELDS: CertificateField[] = [
  { field: 'allowances', label: 'State Allowances / Exemptions', help: 'The count from the state certificate.' },
]

/** The offered state filing statuses; a stored status missing from them is added at the end. */
export function stateFilingStatuses(cert: StateCertificate | null, stored: string | null | undefined): Choice[] {
  const list = cert && cert.filing_statuses?.length ? [...cert.filing_statuses] : [...DEFAULT_STATE_STATUSES]
  if (stored && !list.some((c) => c.value === stored)) {
    list.push({ value: stored, label: DEFAULT_STATE_STATUSES.find((c) => c.value === stored)?.label ?? stored })
  }
  return list
}

/** The record key a certificate field edits (null for a field shown only as text). */
export const CERTIFICATE_KEYS: Record<string, string> = {
  allowances: 'state_allowances',
  additional_allowances: 'state_additional_allowances',
  exemption_amount: 'state_exemption_amount',
  reduced_withholding: 'state_reduced_withholding',
  rate_table: 'state_rate_table',
  elected_rate: 'state_withholding_rate',
}

/** An elected rate as its choice reads. */
export function electedRateLabel(rate: number): string {
  return rate === 0 ? '0% (no Arizona tax expected)' : `${(rate * 100).toFixed(1)}%`
}

/** The opening sentence of the state section. */
export function stateSectionText(cert: StateCertificate | null, state: string): string {
  if (cert && !cert.has_income_tax) return `${state} has no state income tax, so nothing is withheld.`
  const lead = cert?.form
    ? `From the employee's ${cert.form} (${state}).`
    : cert?.uses_federal_w4
      ? `${state} withholds from the federal W-4 above.`
      : "From the employee's state withholding certificate, where their state has one."
  return `${lead} Without a state filing status, state withholding uses the federal one.`
}

/**
 * A failure line with the command's reason: the generic line, then the
 * command's own text (without its kind, "Business rule violation: " …) on a
 * second line when it has one. A refusal (a closed
 * period, a run not yet approved) says what to change, and retrying never helps.
 */
export function failureWithReason(generic: string, e: unknown): string {
  const reason = e === undefined || e === null ? '' : refusalText(e).trim()
  return reason ? `${generic}\n${reason}` : generic
}

export const useEmployeeStore = defineStore('payrollEmployees', () => {
  const base = createEntityStore<Employee>(
    { list: 'get_employees', get: 'get_employee', create: 'create_employee', update: 'update_employee', remove: 'delete_employee' },
    'employee',
    {},
  )
  return {
    employees: base.items,
    loading: base.loading,
    error: base.error,
    failure: base.failure,
    fetchEmployees: () => base.fetchItems({}),
    fetchEmployee: (id: number) => base.fetchItem(id),
    createEmployee: (e: Employee) => base.create(e),
    updateEmployee: (e: Employee) => base.update(e),
  }
})
