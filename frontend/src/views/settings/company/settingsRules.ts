// The rules and fixed lists of the settings screen's Company, Invoicing and
// Late Fees & Reminders tabs: the record's start values, the entity-type
// question, the next-number hints, the reminder bullets, the result texts of
// the manual actions and of the nonprofit chart set-up. No page needed.
import { formatCurrency } from '../../../composables/useMoneyFormat'
import { US_STATES as STATE_LIST } from '../../../composables/usStates'

/** The company settings record as the screen edits and saves it whole. */
export interface CompanySettingsRecord {
  id: number
  company_name: string
  address_line1: string | null
  address_line2: string | null
  city: string | null
  state: string | null
  postal_code: string | null
  country: string | null
  phone: string | null
  email: string | null
  website: string | null
  tax_id: string | null
  logo_path: string | null
  currency_code: string
  fiscal_year_start_month: number
  invoice_prefix: string
  estimate_prefix: string
  next_invoice_number: number
  next_estimate_number: number
  default_payment_terms: number
  late_fee_enabled: boolean
  late_fee_type: string
  late_fee_value: number
  late_fee_grace_days: number
  late_fee_repeat_days: number
  reminder_enabled: boolean
  reminder_days_before_due: number
  reminder_days_after_due: string
  reminder_auto_send: boolean
  entity_type: string
  auto_send_recurring_invoices: boolean
  default_reporting_basis: string
  federal_depositor_status: string | null
  state_employer_id?: string | null
  created_at?: string | null
  updated_at?: string | null
}

/** The values the screen shows before the stored record arrives. */
export function defaultCompanySettings(): CompanySettingsRecord {
  return {
    id: 1, company_name: '', address_line1: '', address_line2: '', city: '', state: '', postal_code: '', country: 'US',
    phone: '', email: '', website: '', tax_id: '', logo_path: '', currency_code: 'USD', fiscal_year_start_month: 1,
    invoice_prefix: 'INV-', estimate_prefix: 'EST-', next_invoice_number: 1000, next_estimate_number: 1000,
    default_payment_terms: 30, late_fee_enabled: false, late_fee_type: 'percent', late_fee_value: 0, late_fee_grace_days: 0,
    late_fee_repeat_days: 0, reminder_enabled: false, reminder_days_before_due: 3, reminder_days_after_due: '1,7,14',
    reminder_auto_send: false, entity_type: 'sole_proprietorship', auto_send_recurring_invoices: false,
    default_reporting_basis: 'accrual', federal_depositor_status: null,
  }
}

export const ENTITY_TYPES: ReadonlyArray<[string, string]> = [
  ['sole_proprietorship', 'Sole Proprietorship'], ['llc', 'LLC'], ['llc_s_corp', 'LLC (S-Corp Election)'],
  ['llc_c_corp', 'LLC (C-Corp Election)'], ['s_corp', 'S-Corporation'], ['c_corp', 'C-Corporation'],
  ['partnership', 'Partnership'], ['nonprofit', 'Non-profit'],
]

export const DEPOSITOR_STATUSES: ReadonlyArray<[string | null, string]> = [
  [null, 'Not set — leave line 16 blank'], ['under_2500', 'Line 12 under $2,500 — no deposit schedule'],
  ['monthly', 'Monthly schedule depositor'], ['semiweekly', 'Semiweekly schedule depositor (Schedule B)'],
]

export const PAYMENT_TERMS: ReadonlyArray<[number, string]> = [
  [0, 'Due on Receipt'], [7, 'Net 7'], [15, 'Net 15'], [30, 'Net 30'], [45, 'Net 45'], [60, 'Net 60'], [90, 'Net 90'],
]

export const CURRENCIES: ReadonlyArray<[string, string]> = [
  ['USD', 'USD - US Dollar'], ['EUR', 'EUR - Euro'], ['GBP', 'GBP - British Pound'], ['CAD', 'CAD - Canadian Dollar'],
  ['AUD', 'AUD - Australian Dollar'],
]

export const MONTHS: ReadonlyArray<string> = [
  'January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December',
]

/** The 50 states and the District of Columbia, by name. */
export const US_STATES: ReadonlyArray<{ code: string; name: string }> = STATE_LIST.map(([code, name]) => ({ code, name }))

const TO_NONPROFIT =
  'Your reports will be renamed to non-profit wording: Balance Sheet becomes Statement of Financial Position, Profit & Loss '
  + 'becomes Statement of Activities, Net Income becomes Change in Net Assets, and customers are called donors.\n\n'
  + 'Reports you have already printed keep their old titles, so a copy handed out before today will not match one produced '
  + 'now. Nothing about the figures changes.'
const FROM_NONPROFIT =
  'Your reports will go back to ordinary business wording: Statement of Financial Position becomes Balance Sheet again, and '
  + 'donors are called customers.\n\n'
  + 'Reports you have already printed keep the non-profit titles, so they will no longer match what the software produces. '
  + 'Nothing about the figures changes.'

/** The question before saving a change of entity type to or from non-profit; null when none is asked. */
export function entityChangeQuestion(remembered: string, chosen: string): string | null {
  if (remembered === chosen) return null
  if (chosen === 'nonprofit') return `Change the entity type?\n\n${TO_NONPROFIT}`
  if (remembered === 'nonprofit') return `Change the entity type?\n\n${FROM_NONPROFIT}`
  return null
}

/** The hint under a next-number field: " Your next invoice will be INV-1005. This counter ... " */
export function nextNumberHint(kind: 'invoice' | 'estimate', prefix: string, next: number | string): string {
  return ` Your next ${kind} will be ${prefix ?? ''}${next ?? ''}. This counter advances by one each time an ${kind} is created. `
}

/** The "How Reminders Work" bullets: the days before (when above 0), then each non-blank entry after. */
export function reminderBullets(daysBefore: number, daysAfter: string): string[] {
  const out: string[] = []
  if (Number(daysBefore) > 0) out.push(`${daysBefore} day(s) before the due date`)
  for (const part of (daysAfter ?? '').split(',')) {
    const t = part.trim()
    if (t !== '') out.push(`${t} day(s) after the due date`)
  }
  return out
}

export interface LateFeeRunResult {
  applied: number
  total_fees_applied: number
  skipped?: string[] | null
}

/** The result line of "Apply Late Fees Now"; `asOf` is the date as shown. */
export function lateFeeResultText(r: LateFeeRunResult, asOf: string): string {
  const head = r.applied > 0
    ? `Applied late fees to ${r.applied} invoice(s). Total fees: ${formatCurrency(Number(r.total_fees_applied))}.`
    : `No invoices required late fees as of ${asOf}.`
  const skipped = r.skipped ?? []
  return skipped.length > 0 ? `${head} Not charged: ${skipped.join('; ')}` : head
}

export interface ReminderRunResult {
  sent: number
  failed: number
  results?: { invoice_number: string; success: boolean; message: string }[] | null
}

/** The result line of "Send Reminders Now". */
export function reminderResultText(r: ReminderRunResult): string {
  if (!(r.sent > 0) && !(r.failed > 0)) return 'No invoices required reminders at this time.'
  const failures = (r.results ?? []).filter((x) => !x.success).map((x) => `${x.invoice_number}: ${x.message}`)
  const head = `Emailed ${r.sent} reminder(s).`
  return r.failed > 0 && failures.length > 0 ? `${head} Not sent — ${failures.join('; ')}` : head
}

export interface NonprofitChartReply {
  renamed: string[]
  added: string[]
  hidden: string[]
  classes_added: string[]
  left_alone: string[]
}

/** The lines listing the chart set-up's reply; the "nothing to change" line when the first four lists are empty. */
export function nonprofitChartLines(r: NonprofitChartReply): string[] {
  const list = (x: string[] | null | undefined) => x ?? []
  const rows: [string, string[]][] = [
    ['Renamed: ', list(r.renamed)], ['Added: ', list(r.added)], ['Hidden: ', list(r.hidden)],
    ['Classes added: ', list(r.classes_added)], ['Left alone because they have been used: ', list(r.left_alone)],
  ]
  const out = rows.filter(([, names]) => names.length > 0).map(([head, names]) => head + names.join(', '))
  if (rows.slice(0, 4).every(([, names]) => names.length === 0)) {
    out.unshift('Nothing to change — your chart is already set up this way.')
  }
  return out
}

export interface GivingLabels {
  statement_title: string
  receipt_title: string
  donor: string
  intro: string
  acknowledgment: string
  closing: string
}

export function emptyGivingLabels(): GivingLabels {
  return { statement_title: '', receipt_title: '', donor: '', intro: '', acknowledgment: '', closing: '' }
}

/** The record with every member the screen shows as a text field made a text (a stored null shows empty). */
export function withStartValues(stored: Partial<CompanySettingsRecord> | null | undefined): CompanySettingsRecord {
  const base = defaultCompanySettings()
  if (!stored || typeof stored !== 'object') return base
  const out = { ...base, ...stored } as CompanySettingsRecord
  if (out.federal_depositor_status === undefined) out.federal_depositor_status = null
  return out
}

/** What is wrong with an EIN as typed, in words; '' when it is empty (not set) or
 *  nine digits with at most one hyphen among them ("12-3456789", "123456789").
 *  The same rule as the program's check where the settings are stored. */
export function einProblem(text: string | null | undefined): string {
  const t = (text ?? '').trim()
  if (t === '') return ''
  const fine = /^\d[\d-]*\d$/.test(t) && t.replace(/-/g, '').length === 9 && (t.match(/-/g) ?? []).length <= 1
  return fine ? '' : 'Enter the EIN as nine digits, such as 12-3456789, or leave it empty'
}
