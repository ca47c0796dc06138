import { addDays, parseIsoDate, todayIso } from '../composables/useDates'
import { US_STATES } from '../composables/usStates'
import { formatCurrency } from '../composables/useMoneyFormat'
import { formatRate } from './salesTax'
import type { Form940Reply } from '../forms/formValues'

// The pure rules of the payroll tax pages: routing numbers, banking days,
// year and period choices, the labels of tax types, the display rules of the
// federal forms, and the rate conversions of the state and local tax tables.

/** A routing number is acceptable when empty, or when its digits (all else
 * removed) are exactly nine and pass the 3-7-1 weighted checksum. */
export function routingValid(text: string | null | undefined): boolean {
  const raw = (text ?? '').trim()
  if (raw === '') return true
  const d = raw.replace(/\D/g, '')
  if (d.length !== 9) return false
  const w = [3, 7, 1, 3, 7, 1, 3, 7, 1]
  const sum = [...d].reduce((s, c, i) => s + Number(c) * (w[i] ?? 0), 0)
  return sum % 10 === 0
}

/** The first weekday after `today` (Saturday and Sunday skipped). */
export function nextWeekday(today: string = todayIso()): string {
  let day = addDays(today, 1)
  for (;;) {
    const wd = parseIsoDate(day).getDay()
    if (wd !== 0 && wd !== 6) return day
    day = addDays(day, 1)
  }
}

/** The current year and the four before it, newest first. */
export function yearChoices(today: string = todayIso()): number[] {
  const y = Number(today.slice(0, 4))
  return [y, y - 1, y - 2, y - 3, y - 4]
}

/**
 * The year the W-2 page opens on: the latest of `years` (newest first) whose
 * report has an employee with pay, with that report so it is not read twice.
 * When no year has pay, the page's usual default, the year before the first.
 * A report that cannot be read stops the search on its year (the page then
 * shows the failure rather than skipping past it).
 */
export async function openingW2Year<R extends { employees: unknown[] }>(
  years: number[], read: (year: number) => Promise<R>,
): Promise<{ year: number; report: R | null; failed: boolean }> {
  const reports = new Map<number, R>()
  for (const y of years) {
    let report: R
    try {
      report = await read(y)
    } catch {
      return { year: y, report: null, failed: true }
    }
    if (report.employees.length > 0) return { year: y, report, failed: false }
    reports.set(y, report)
  }
  const fallback = years[1] ?? years[0]
  return { year: fallback, report: reports.get(fallback) ?? null, failed: false }
}

/** The quarter (1–4) a day falls in. */
export function quarterOf(today: string = todayIso()): number {
  return Math.ceil(Number(today.slice(5, 7)) / 3)
}

/**
 * The return period next due on `today`: a quarter's returns (941, the
 * states' quarterly ones) fall due by the last day of the month after it
 * ends and the year's (940, W-2, the states' annual ones) by January 31, so
 * in a quarter's first month the quarter before (in January, the fourth of
 * last year), else the quarter under way; `year` is that quarter's year.
 */
export function nextDueReturnPeriod(today: string = todayIso()): { year: number; quarter: number } {
  const y = Number(today.slice(0, 4))
  const m = Number(today.slice(5, 7))
  const q = Math.ceil(m / 3)
  if (m % 3 !== 1) return { year: y, quarter: q }
  return q === 1 ? { year: y - 1, quarter: 4 } : { year: y, quarter: q - 1 }
}

export const MONTH_NAMES = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December']

/** The withholding period choices: "year", "q1".."q4", "m1".."m12", with their labels. */
export const PERIOD_CHOICES: ReadonlyArray<{ value: string; label: string }> = [
  { value: 'year', label: 'Whole year' },
  ...[1, 2, 3, 4].map((q) => ({ value: `q${q}`, label: `Quarter ${q}` })),
  ...MONTH_NAMES.map((m, i) => ({ value: `m${i + 1}`, label: m })),
]

function lastDay(year: number, month: number): string {
  const d = new Date(year, month, 0).getDate()
  return `${year}-${String(month).padStart(2, '0')}-${String(d).padStart(2, '0')}`
}
function firstDay(year: number, month: number): string {
  return `${year}-${String(month).padStart(2, '0')}-01`
}

/** The first and last day of a period choice in `year`. */
export function periodRange(year: number, choice: string): { start: string; end: string } {
  const n = Number(choice.slice(1))
  if (choice.startsWith('q') && n >= 1 && n <= 4) return { start: firstDay(year, 3 * n - 2), end: lastDay(year, 3 * n) }
  if (choice.startsWith('m') && n >= 1 && n <= 12) return { start: firstDay(year, n), end: lastDay(year, n) }
  return { start: `${year}-01-01`, end: `${year}-12-31` }
}

/** A balance counts as owed above half a cent. */
export function isOwed(amount: number | null | undefined): boolean {
  return (amount ?? 0) > 0.005
}

export const TAX_TYPE_LABELS: Record<string, string> = {
  federal_941: 'Federal 941',
  futa_940: 'FUTA 940',
  state_withholding: 'State Withholding',
  suta: 'State Unemployment',
  local_tax: 'Local Tax',
  retirement_plan: 'Retirement plan',
  health_insurance: 'Health insurance',
  hsa: 'HSA',
  garnishment: 'Garnishment',
  other_deduction: 'Other deduction',
}

export function taxTypeLabel(type: string): string {
  return TAX_TYPE_LABELS[type] ?? type
}

export interface TaxPayment {
  id?: number
  tax_type: string
  payment_date: string
  amount: number
  period_start: string
  period_end: string
  reference_number?: string | null
  notes?: string | null
  bank_account_id: number | null
  journal_entry_id?: number | null
  /** State withholding and SUTA: the state paid (none: the company's own). */
  state_code?: string | null
  /** Local tax: the local tax paid. */
  local_tax_id?: number | null
}

/** One state's part of a period's state obligations (get_tax_liability_summary). */
export interface StateLiabilityLine {
  state_code: string
  employee_state_tax: number
  employee_county_tax: number
  suta: number
  total: number
  paid_withholding: number
  paid_suta: number
  owed: number
}

/** One local tax owed to its authority in a period. */
export interface LocalLiabilityLine {
  local_tax_id: number
  tax_name: string
  jurisdiction?: string | null
  is_employer_paid: boolean
  taxable_wages: number
  tax: number
  paid: number
  owed: number
}

/** A payment's kind with whom it was paid to: "State Withholding — KY", "Local Tax — Louisville". */
export function paymentKindText(p: Pick<TaxPayment, 'tax_type' | 'state_code' | 'local_tax_id'>, locals: LocalLiabilityLine[]): string {
  const kind = taxTypeLabel(p.tax_type)
  if (p.state_code) return `${kind} — ${p.state_code}`
  if (p.local_tax_id != null) return `${kind} — ${locals.find((l) => l.local_tax_id === p.local_tax_id)?.tax_name ?? `local tax ${p.local_tax_id}`}`
  return kind
}

/**
 * What is still due of one state's withholding or SUTA, or of one local tax,
 * by the lines of the period shown (never below 0, to cents); a payment
 * naming no state is the only state's when there is one. Null for any other
 * kind, or when no line matches.
 */
export function lineDue(
  type: string,
  payee: { state_code?: string | null; local_tax_id?: number | null },
  states: StateLiabilityLine[],
  locals: LocalLiabilityLine[],
): number | null {
  const cents = (v: number) => Math.max(0, Math.round(v * 100) / 100)
  if (type === 'local_tax') {
    const l = locals.find((x) => x.local_tax_id === payee.local_tax_id)
    return l ? cents(l.owed) : null
  }
  if (type !== 'state_withholding' && type !== 'suta') return null
  const s = payee.state_code
    ? states.find((x) => x.state_code === payee.state_code)
    : states.length === 1 ? states[0] : states.find((x) => x.state_code === '')
  if (!s) return null
  if (type === 'suta') return cents(s.suta - s.paid_suta)
  return cents(s.employee_state_tax + s.employee_county_tax - s.paid_withholding)
}

/** Where a payment was paid from: the account's name, "Bank" for an unknown
 * account, "Not posted" for a payment without a posting. */
export function paidFromText(p: Pick<TaxPayment, 'bank_account_id' | 'journal_entry_id'>, accounts: { id: number; name: string }[]): string {
  if (!p.journal_entry_id) return 'Not posted'
  return accounts.find((a) => a.id === p.bank_account_id)?.name ?? 'Bank'
}

/** An SSN as shown: "XXX-XX-XXXX" when missing, the last four behind "XXX-XX-"
 * for four or more characters, a shorter value as it is. */
export function maskSsn(ssn: string | null | undefined): string {
  const s = ssn ?? ''
  if (s === '') return 'XXX-XX-XXXX'
  return s.length >= 4 ? `XXX-XX-${s.slice(-4)}` : s
}

/** The Form 940 lines the screen shows, each the figure the program worked
 * out (`get_form_940`, the same figures the PDF prints); nothing is worked
 * again here. No reply shows zeros. */
export function form940Lines(f: Form940Reply | null | undefined) {
  const n = (v: number | null | undefined) => v ?? 0
  const q = f?.quarterly_futa ?? []
  return {
    line3: n(f?.total_payments),
    line4: n(f?.exempt_payments),
    line5: n(f?.excess_payments),
    line6: n(f?.subtotal),
    line7: n(f?.taxable_futa_wages),
    line8: n(f?.futa_tax),
    line12: n(f?.total_futa_after),
    quarters: [0, 1, 2, 3].map((i) => n(q[i])),
  }
}

/** Form 941 line 7 (fractions of cents) shows only when its size exceeds 0.004. */
export function showFractions(amount: number | null | undefined): boolean {
  return Math.abs(amount ?? 0) > 0.004
}

/**
 * What the screen says under the payroll ledger's own figures for a form's period, whose total is the taxes as
 * booked on each paycheck: the form's total is the one the return carries; when the two differ by cents (each
 * paycheck's employer share rounded on its own, which the form's fractions-of-cents line takes up) the words say so.
 */
export function bookedTotalNote(formTotal: number | null | undefined, booked: number, line: string): string {
  const form = Math.round((formTotal ?? 0) * 100)
  const kept = Math.round(booked * 100)
  if (form === kept) return `The same as the form's total (${line}).`
  const diff = Math.abs(form - kept) / 100
  return `The form's total (${line}) is ${formatCurrency(formTotal ?? 0)}: ${formatCurrency(diff)} ${form > kept ? 'more' : 'less'}, `
    + 'because each paycheck books its employer share rounded on its own, and the form works the tax out on the '
    + "period's wages (its fractions-of-cents line takes up the difference). File the form's total."
}

/** An optional Form 941 line (5b, 5d) shows only when its tax is above 0. */
export function showTaxLine(amount: number | null | undefined): boolean {
  return (amount ?? 0) > 0
}

/** The non-zero days of one Schedule B month: [day number, amount]. */
export function scheduleDays(days: number[] | null | undefined): [number, number][] {
  return (days ?? []).map((a, i) => [i + 1, a] as [number, number]).filter(([, a]) => a !== 0)
}

export { countOf as plural } from '../composables/counts'

// --- state and local tax tables ----------------------------------------------

export const STATE_TAX_TYPES: Record<string, string> = {
  no_tax: 'No State Income Tax',
  flat_rate: 'Flat Rate',
  bracketed: 'Bracketed (Progressive)',
  federal_percentage: 'Percentage of Federal Tax',
}

export function stateTaxTypeLabel(type: string): string {
  return STATE_TAX_TYPES[type] ?? type
}

/** The 51 choices of the state selects: the states by name, then the District of Columbia. */
export const STATE_CHOICES: ReadonlyArray<readonly [string, string]> = [
  ...US_STATES.filter(([c]) => c !== 'DC'),
  ...US_STATES.filter(([c]) => c === 'DC'),
]

export function stateName(code: string): string {
  return US_STATES.find(([c]) => c === code)?.[1] ?? code
}

/** A state table's rate (a fraction) as a percentage with two decimals; "-" when absent. */
export function stateRate(rate: number | null | undefined): string {
  return typeof rate === 'number' && Number.isFinite(rate) ? `${(rate * 100).toFixed(2)}%` : '-'
}

const wholeDollars = new Intl.NumberFormat('en-US', { style: 'currency', currency: 'USD', minimumFractionDigits: 0, maximumFractionDigits: 2 })

/** A state table amount in dollars without forced cents ("$3,000"); "-" when absent. */
export function stateAmount(amount: number | null | undefined): string {
  return typeof amount === 'number' && Number.isFinite(amount) ? wholeDollars.format(amount) : '-'
}

/** A local tax rate (a fraction) as a percentage with three decimals ("3.800%"). */
export function localRate(rate: number | null | undefined): string {
  return formatRate(typeof rate === 'number' ? Math.round(rate * 100 * 1e6) / 1e6 : rate)
}

/** A typed percentage as a fraction (3.8 → 0.038); empty → 0; null when it is no finite number. */
export function percentToFraction(typed: unknown): number | null {
  if (typed === null || typed === undefined || (typeof typed === 'string' && typed.trim() === '')) return 0
  const n = typeof typed === 'number' ? typed : Number(String(typed).trim())
  if (!Number.isFinite(n)) return null
  return Math.round((n / 100) * 1e8) / 1e8
}

/** A stored fraction as the percentage the editor shows (0.038 → 3.8). */
export function fractionToPercent(rate: number | null | undefined): number {
  return Math.round((rate ?? 0) * 100 * 1e6) / 1e6
}

/** Where a new graduated bracket starts: the previous bracket's maximum, or 0. */
export function nextBracketMin(brackets: { max_income?: number | null }[]): number {
  const last = brackets[brackets.length - 1]
  return last?.max_income ?? 0
}

/** Which reader a tax table file goes to, by its lower-cased name; null for an unsupported one. */
export function tableFileReader(name: string): 'csv' | 'excel' | 'pdf' | null {
  const n = name.toLowerCase()
  if (n.endsWith('.csv')) return 'csv'
  if (n.endsWith('.xlsx') || n.endsWith('.xls') || n.endsWith('.ods')) return 'excel'
  if (n.endsWith('.pdf')) return 'pdf'
  return null
}

/** The direct-deposit settings as saved: the offset account number only when
 * one was typed, else null so the stored number is kept. */
export function depositSettingsForSave<T extends object>(settings: T, typedOffset: string): T & { offset_account: string | null } {
  const typed = typedOffset.trim()
  return { ...settings, offset_account: typed === '' ? null : typed }
}
