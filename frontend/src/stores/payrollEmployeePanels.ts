// The rules of the saved employee's panels: termination plan wording, the
// time-off ledger's words, local tax rates, garnishment presets and the
// quarter advice of opening balances. The figures themselves are the commands'.

export interface FinalPayPlan {
  period_start: string
  period_end: string
  regular_hours: number
  overtime_hours: number
  double_time_hours: number
  hours_from: string
  paid_through?: string | null
  termination_date: string
  vacation_balance: number
  vacation_payout: number
}

/** What is not yet paid, as the termination dialog says it. */
export function finalPayText(plan: FinalPayPlan): string {
  const period = plan.period_start !== plan.period_end ? `${plan.period_start} to ${plan.period_end}` : plan.period_start
  let hours: string
  if (plan.hours_from === 'workdays') {
    hours = `${plan.regular_hours} hours — the weekdays at 8 hours, at the salary's hourly rate`
  } else if (plan.hours_from === 'time_tracking') {
    hours = `${plan.regular_hours} hours from time tracking`
    if (plan.overtime_hours) hours += `, ${plan.overtime_hours} overtime`
    if (plan.double_time_hours) hours += `, ${plan.double_time_hours} double time`
  } else if (plan.period_start === plan.period_end && plan.regular_hours === 0 && (plan.paid_through ?? '') >= plan.termination_date) {
    hours = 'Already paid through their last day'
  } else {
    hours = 'No time tracked — enter the hours on the run'
  }
  return `Not yet paid: ${period} — ${hours}`
}

/** True for a whole "YYYY-MM-DD" date. */
export function isWholeDate(text: string | null | undefined): boolean {
  return /^\d{4}-\d{2}-\d{2}$/.test(text ?? '')
}

export interface PtoEntry { id: number; entry_date: string; leave_type: string; kind: string; hours: number; balance_after: number; note?: string | null }

export function ptoLeaveLabel(leave: string): string {
  return leave === 'sick' ? 'Sick' : 'Vacation'
}

export function ptoKindLabel(kind: string): string {
  return kind === 'accrual' ? 'Accrued' : kind === 'used' ? 'Used' : kind === 'reversal' ? 'Voided check' : 'Adjusted'
}

/** Hours to 2 decimals without trailing zeros. */
export function ptoHours(n: number): string {
  return String(Math.round(Number(n) * 100) / 100)
}

export interface LocalTaxAssignment { id: number; local_tax_id: number; tax_name: string; tax_jurisdiction?: string | null; rate_override?: number | null; default_rate?: number | null }

/** A local tax rate as a percentage with three decimals: the override, else the default, else 0. */
export function localTaxRate(a: Pick<LocalTaxAssignment, 'rate_override' | 'default_rate'>): string {
  const rate = a.rate_override ?? a.default_rate ?? 0
  return `${(Number(rate) * 100).toFixed(3)}%`
}

/** The override a custom percentage sends: null when empty or 0. */
export function rateOverride(percent: string | number | null | undefined): number | null {
  const n = Number(percent)
  return percent === '' || percent === null || percent === undefined || !Number.isFinite(n) || n === 0 ? null : n / 100
}

export interface Garnishment {
  id?: number
  employee_id: number
  garnishment_type: string
  description: string
  method: string
  amount: number
  percent: number
  max_percent: number
  priority: number
  is_active: boolean
}

export const GARNISHMENT_TYPES: ReadonlyArray<[string, string]> = [
  ['child_support', 'Child support'], ['creditor', 'Creditor'], ['tax_levy', 'Tax levy'], ['student_loan', 'Student loan'], ['other', 'Other'],
]

export function garnishmentTypeLabel(type: string): string {
  return GARNISHMENT_TYPES.find(([v]) => v === type)?.[1] ?? type
}

export function newGarnishment(employeeId: number): Garnishment {
  return { employee_id: employeeId, garnishment_type: 'creditor', description: '', method: 'fixed', amount: 0, percent: 0, max_percent: 25, priority: 100, is_active: true }
}

/** The ceiling and priority a type sets. */
export function garnishmentPreset(type: string): { max_percent: number; priority: number } {
  if (type === 'child_support') return { max_percent: 50, priority: 1 }
  if (type === 'tax_levy') return { max_percent: 100, priority: 2 }
  return { max_percent: 25, priority: 100 }
}

export const PRIOR_AMOUNTS: ReadonlyArray<[string, string]> = [
  ['gross_wages', 'Gross Wages (YTD)'], ['box1_wages', 'Federal Taxable Wages (W-2 Box 1)'], ['federal_tax', 'Federal Income Tax Withheld'],
  ['ss_taxable_wages', 'Social Security Wages (Box 3)'], ['employee_ss_tax', 'Social Security Tax Withheld (Box 4)'],
  ['ss_tips', 'Social Security Tips (Box 7)'], ['medicare_taxable_wages', 'Medicare Wages (Box 5)'],
  ['employee_medicare_tax', 'Medicare Tax Withheld (Box 6)'], ['state_wages', 'State Wages (Box 16)'],
  ['state_tax', 'State Income Tax Withheld (Box 17)'], ['employer_ss_tax', 'Employer Social Security (YTD)'],
  ['employer_medicare_tax', 'Employer Medicare (YTD)'], ['employer_futa', 'Employer FUTA (YTD)'],
]

export interface PriorPayroll { id?: number; employee_id: number; tax_year: number; as_of: string; [amount: string]: unknown }

export function newPriorPayroll(employeeId: number, year: number): PriorPayroll {
  const p: PriorPayroll = { employee_id: employeeId, tax_year: year, as_of: '' }
  for (const [k] of PRIOR_AMOUNTS) p[k] = 0
  return p
}

export interface QuarterAdvice { tone: 'green' | 'amber'; text: string }

/** The quarter advice under the last pay date; null for a date it cannot read. */
export function quarterAdvice(date: string | null | undefined): QuarterAdvice | null {
  const d = date ?? ''
  if (d.length < 10) return null
  const year = Number(d.slice(0, 4))
  const month = Number(d.slice(5, 7))
  if (!Number.isInteger(year) || year === 0 || !Number.isInteger(month) || month < 1 || month > 12) return null
  const q = Math.ceil(month / 3)
  const lastDay = `${String(year).padStart(4, '0')}-${['03-31', '06-30', '09-30', '12-31'][q - 1]}`
  const next = q === 4 ? 1 : q + 1
  const nextYear = q === 4 ? year + 1 : year
  if (d.slice(0, 10) === lastDay) {
    return {
      tone: 'green',
      text: `Your switch lands on a quarter boundary: Q${q} ${year}'s Form 941 files entirely from your previous system, and Quorvane's 941 is complete from Q${next} ${nextYear} on.`,
    }
  }
  return {
    tone: 'amber',
    text: `This date falls mid-quarter (Q${q} ${year}). If you run payroll here on or before ${lastDay} — most switchers do — plan to combine both systems' figures into the one Q${q} Form 941; your accountant can merge the two registers. If your first pay run here will be after ${lastDay}, file Q${q} entirely from your previous system instead. Either way, Quorvane's 941s are complete starting Q${next} ${nextYear}.`,
  }
}

/** The question asked when the opening balances don't tie. */
export function priorProblemsQuestion(problems: string[]): string {
  return `These figures don't tie arithmetically — please double-check them against the previous system's final register:\n\n${problems.map((p) => `• ${p}`).join('\n\n')}\n\nSave anyway?`
}
