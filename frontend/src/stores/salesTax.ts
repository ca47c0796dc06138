import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { createCallState } from './callState'
import { versionArgs } from './entityStore'
import { withWhatChanged } from './staleSaveWords'
import { formatCurrency, roundCents } from '../composables/useMoneyFormat'
import { previousMonth, toIsoDate } from '../composables/useDates'

// Sales tax: jurisdictions, collected tax, filings and their payment, the
// sales tax report and the upcoming deadlines, for the Tax Jurisdictions,
// Sales Tax Filings and Sales Tax Report screens. The list reads keep a
// failure in `error` and return; every other action keeps it and passes it
// on. After a change the list is read again with an empty filter, whatever
// filter the screen used.

export type JurisdictionType = 'state' | 'county' | 'city' | 'special'
export type FilingFrequency = 'monthly' | 'quarterly' | 'annual'
export type FilingStatus = 'draft' | 'filed' | 'paid'

export interface TaxJurisdiction {
  id?: number
  name: string
  jurisdiction_type: JurisdictionType
  state_code?: string | null
  /** A percentage: 8.25 is 8.25 %. */
  tax_rate: number
  is_active: boolean
  filing_frequency: FilingFrequency
  next_filing_date?: string | null
  rate_updated_at?: string | null
  freight_taxable: boolean
  /** The edit version the jurisdiction was read with; a save sends it back. */
  row_version?: number
}

export interface TaxJurisdictionFilter {
  is_active?: boolean
  jurisdiction_type?: string
  state_code?: string
}

export interface SalesTaxFiling {
  id?: number
  jurisdiction_id: number
  period_start: string
  period_end: string
  gross_sales: number
  taxable_sales: number
  exempt_sales: number
  tax_collected: number
  tax_due: number
  adjustments: number
  status: FilingStatus
  filed_at?: string | null
  paid_at?: string | null
  confirmation_number?: string | null
  notes?: string | null
  jurisdiction_name?: string | null
}

export interface SalesTaxFilingListEntry {
  id: number
  jurisdiction_id: number
  jurisdiction_name: string
  period_start: string
  period_end: string
  gross_sales: number
  taxable_sales: number
  tax_collected: number
  tax_due: number
  status: FilingStatus
  filed_at?: string | null
  paid_at?: string | null
}

export interface SalesTaxFilingFilter {
  jurisdiction_id?: number
  status?: string
}

export interface SalesTaxCollected {
  id?: number
  invoice_id: number
  jurisdiction_id: number
  taxable_amount: number
  tax_amount: number
  invoice_date: string
  jurisdiction_name?: string | null
  invoice_number?: string | null
}

export interface UpcomingSalesTaxFiling {
  jurisdiction_id: number
  jurisdiction_name: string
  filing_frequency: FilingFrequency
  next_filing_date: string
  /** Whole local calendar days from today, as the command counts them. */
  days_until_due: number
  estimated_tax_due: number
}

export interface SalesTaxReportLine {
  jurisdiction_id: number
  jurisdiction_name: string
  jurisdiction_type: JurisdictionType
  state_code?: string | null
  tax_rate: number
  rates?: number[]  // its active rates' percentages; two or more: mixed
  total_taxable_sales: number
  total_tax_collected: number
  invoice_count: number
  /** Sales receipts with tax here, counted apart from the invoices. */
  receipt_count?: number | null
  zero_rate: boolean
  total_untaxed_sales: number
  gross_sales?: number | null
  exempt_sales?: number | null
}

/** Tax of the period charged on rates outside the report: no jurisdiction, or an inactive one. */
export interface UnreportedTax {
  taxable_sales: number
  tax_collected: number
  rates: string[]
  /** The number of sales documents that carried it, when the reply gives one. */
  document_count?: number | null
  invoice_count?: number | null
}

export interface SalesTaxReport {
  period_start: string
  period_end: string
  jurisdictions: SalesTaxReportLine[]
  total_gross_sales: number
  total_taxable_sales: number
  total_exempt_sales: number
  total_tax_collected: number
  total_zero_rate_sales: number
  /** The row of the sales no active jurisdiction holds; the totals include it. */
  other_sales?: SalesTaxReportLine | null
  unreported_tax?: UnreportedTax | null
}

export interface FilingPayment {
  bankAccountId: number | null
  paymentDate: string
  amount: number
}

export interface DateRange {
  start: string
  end: string
}

/** From the first to the last day of the month before the one holding `today`. */
export function lastMonthRange(today: Date): DateRange {
  const { from, to } = previousMonth(toIsoDate(today))
  return { start: from, end: to }
}

/** The calendar quarter before the one holding `today` (in January to March:
 * October 1 to December 31 of the year before). */
export function lastQuarterRange(today: Date): DateRange {
  const y = today.getFullYear()
  const first = Math.floor(today.getMonth() / 3) * 3
  return { start: toIsoDate(new Date(y, first - 3, 1)), end: toIsoDate(new Date(y, first, 0)) }
}

/** The first day of the month, of the quarter (months 1, 4, 7, 10) or of the year holding `today`. */
export function periodStart(today: Date, period: 'month' | 'quarter' | 'year'): string {
  const y = today.getFullYear()
  const m = period === 'year' ? 0 : period === 'quarter' ? Math.floor(today.getMonth() / 3) * 3 : today.getMonth()
  return toIsoDate(new Date(y, m, 1))
}

/** A deadline is shown with its days in warning colour when 7 or fewer days are left. */
export function isDueSoon(daysUntilDue: number): boolean {
  return daysUntilDue <= 7
}

/** A published percentage with 3 decimals: 8.25 -> "8.250%". */
/** A report line's rate: its one rate, or its rates listed when they are mixed (the line is at none of them). */
export function reportLineRate(line: { tax_rate: number; rates?: number[] | null }): string {
  const rates = line.rates ?? []
  return rates.length > 1 ? `mixed: ${rates.map(formatRate).join(', ')}` : formatRate(line.tax_rate)
}

export function formatRate(rate: number | null | undefined): string {
  const n = typeof rate === 'number' && Number.isFinite(rate) ? rate : 0
  return `${n.toFixed(3)}%`
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']

/** A stored day with a two-digit year, "Mar 5, 26", read from its first ten
 * characters; anything else is shown unchanged. */
export function shortPeriodDay(text: string | null | undefined): string {
  if (!text) return ''
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(text)
  if (!m || Number(m[2]) < 1 || Number(m[2]) > 12) return text
  return `${MONTHS[Number(m[2]) - 1]} ${Number(m[3])}, ${m[1].slice(2)}`
}

/** The ids of the jurisdictions at least one tax rate points at. */
export function chargedJurisdictions(rates: Array<{ jurisdiction_id?: number | null }>): Set<number> {
  const ids = new Set<number>()
  for (const r of rates) if (typeof r.jurisdiction_id === 'number') ids.add(r.jurisdiction_id)
  return ids
}

export interface JurisdictionForm {
  name: string
  jurisdiction_type: JurisdictionType
  state_code: string
  tax_rate: number | ''
  filing_frequency: FilingFrequency
  next_filing_date: string
  freight_taxable: boolean
  is_active: boolean
}

export function emptyJurisdictionForm(): JurisdictionForm {
  return {
    name: '', jurisdiction_type: 'state', state_code: '', tax_rate: 0, filing_frequency: 'monthly',
    next_filing_date: '', freight_taxable: false, is_active: true,
  }
}

export function formFromJurisdiction(j: TaxJurisdiction): JurisdictionForm {
  return {
    name: j.name,
    jurisdiction_type: j.jurisdiction_type,
    state_code: j.state_code ?? '',
    tax_rate: j.tax_rate,
    filing_frequency: j.filing_frequency,
    next_filing_date: (j.next_filing_date ?? '').slice(0, 10),
    freight_taxable: j.freight_taxable === true,
    is_active: j.is_active !== false,
  }
}

/** The record saved from the form: blank state code and next filing date absent. */
export function jurisdictionFromForm(form: JurisdictionForm, id: number | null): TaxJurisdiction {
  const record: TaxJurisdiction = {
    name: form.name.trim(),
    jurisdiction_type: form.jurisdiction_type,
    tax_rate: Number(form.tax_rate === '' ? 0 : form.tax_rate),
    filing_frequency: form.filing_frequency,
    freight_taxable: form.freight_taxable,
    is_active: form.is_active,
  }
  if (id !== null) record.id = id
  const code = form.state_code.trim()
  if (code !== '') record.state_code = code
  if (form.next_filing_date !== '') record.next_filing_date = form.next_filing_date
  return record
}

/** The filing created from the preview: `tax_due` is the preview's tax due (what
 * it collected less what earlier returns of the period filed) plus the
 * adjustments (rounded to cents); blank notes are absent. */
export function filingFromPreview(
  preview: SalesTaxFiling, jurisdictionId: number, adjustments: number | '', notes: string,
): SalesTaxFiling {
  const adj = adjustments === '' || !Number.isFinite(Number(adjustments)) ? 0 : Number(adjustments)
  const record: SalesTaxFiling = {
    ...preview,
    jurisdiction_id: jurisdictionId,
    adjustments: adj,
    tax_due: roundCents(preview.tax_due + adj),
  }
  if (notes.trim() !== '') record.notes = notes
  else delete record.notes
  return record
}

export interface PayableAccount {
  id?: number | null
  name: string
  account_type?: string | null
}

/** The account Mark Paid starts with: the first checking account, else the first one, else none. */
export function defaultPaidFrom(accounts: PayableAccount[]): number | null {
  const checking = accounts.find((a) => a.account_type === 'checking' && a.id != null)
  if (checking) return checking.id ?? null
  return accounts.find((a) => a.id != null)?.id ?? null
}

/** Record Payment is offered only for an amount above 0. */
export function canRecordPayment(amount: number | '' | null): boolean {
  return typeof amount === 'number' && Number.isFinite(amount) && amount > 0
}

function quotedList(names: string[]): string {
  const q = names.map((n) => `"${n}"`)
  return q.length <= 1 ? (q[0] ?? '') : `${q.slice(0, -1).join(', ')} and ${q[q.length - 1]}`
}

/**
 * The line under the report's table for tax collected that no jurisdiction's line holds (it is in the total); null
 * when there is none. The document count is named
 * only when the reply gives it.
 */
export function unreportedTaxText(u: UnreportedTax | null | undefined): string | null {
  if (!u || !(Math.abs(u.tax_collected ?? 0) >= 0.005)) return null
  const names = (u.rates ?? []).filter((n) => typeof n === 'string' && n !== '')
  const count = typeof u.invoice_count === 'number' ? u.invoice_count : typeof u.document_count === 'number' ? u.document_count : null
  const on = count === null ? '' : ` on ${count} ${count === 1 ? 'invoice' : 'invoices'}`
  const several = names.length > 1
  if (names.length === 0) {
    return `${formatCurrency(u.tax_collected)} of sales tax${on} is on lines whose rate has no jurisdiction, so it is in Tax `
      + 'Collected but in no jurisdiction\'s line or return. Give the rates a jurisdiction under Settings → Tax Rates.'
  }
  return `${formatCurrency(u.tax_collected)} of sales tax${on} used the ${several ? 'rates' : 'rate'} ${quotedList(names)}, `
    + `which ${several ? 'have' : 'has'} no jurisdiction, so it is in Tax Collected but in no jurisdiction's line or return. `
    + `Give the ${several ? 'rates' : 'rate'} a jurisdiction under Settings → Tax Rates.`
}

/** Whether the report needs its "Sales at 0%" column. */
export function hasZeroRateLine(report: SalesTaxReport | null): boolean {
  return !!report && report.jurisdictions.some((l) => l.zero_rate)
}

export const useSalesTaxStore = defineStore('salesTax', () => {
  const jurisdictions = ref<TaxJurisdiction[]>([])
  const currentJurisdiction = ref<TaxJurisdiction | null>(null)
  const currentFiling = ref<SalesTaxFiling | null>(null)
  const filings = ref<SalesTaxFilingListEntry[]>([])
  const collectedTaxes = ref<SalesTaxCollected[]>([])
  const report = ref<SalesTaxReport | null>(null)
  const upcomingFilings = ref<UpcomingSalesTaxFiling[]>([])
  const { loading, error, failure, running, listing } = createCallState()

  const fetchJurisdictions = (filter: TaxJurisdictionFilter = {}) =>
    listing(async () => {
      jurisdictions.value = await invokeCommand<TaxJurisdiction[]>('get_tax_jurisdictions', { filter })
    })

  const fetchJurisdiction = (id: number) =>
    running(async () => (currentJurisdiction.value = await invokeCommand<TaxJurisdiction>('get_tax_jurisdiction', { id })))

  async function createJurisdiction(jurisdiction: TaxJurisdiction): Promise<number> {
    const id = await running(() => invokeCommand<number>('create_tax_jurisdiction', { jurisdiction }))
    await fetchJurisdictions({})
    return id
  }

  /** Saves `jurisdiction` at the edit version `version` it was read with (none: unchecked). */
  async function updateJurisdiction(jurisdiction: TaxJurisdiction, version?: number): Promise<void> {
    await running(() => invokeCommand('update_tax_jurisdiction', { jurisdiction, ...versionArgs({ row_version: version }) }))
    await fetchJurisdictions({})
  }

  async function deleteJurisdiction(id: number): Promise<void> {
    await running(() => invokeCommand('delete_tax_jurisdiction', { id }))
    await fetchJurisdictions({})
  }

  const fetchCollectedTaxes = (periodStart: string, periodEnd: string, jurisdictionId?: number | null) =>
    listing(async () => {
      collectedTaxes.value = await invokeCommand<SalesTaxCollected[]>('get_sales_tax_collected_by_period', {
        periodStart, periodEnd, jurisdictionId: jurisdictionId ?? undefined,
      })
    })

  const recordCollectedTax = (collected: SalesTaxCollected) =>
    running(() => invokeCommand<number>('record_sales_tax_collected', { collected }))

  const fetchFilings = (filter: SalesTaxFilingFilter = {}) =>
    listing(async () => {
      filings.value = await invokeCommand<SalesTaxFilingListEntry[]>('get_sales_tax_filings', { filter })
    })

  const fetchFiling = (id: number) =>
    running(async () => (currentFiling.value = await invokeCommand<SalesTaxFiling>('get_sales_tax_filing', { id })))

  async function createFiling(filing: SalesTaxFiling): Promise<number> {
    const id = await running(() => invokeCommand<number>('create_sales_tax_filing', { filing }))
    await fetchFilings({})
    return id
  }

  /** Saves `filing`; refused over a later change, the refusal says what changed since `read`, the filing as its form read it. */
  async function updateFiling(filing: SalesTaxFiling, read: SalesTaxFiling | null = null): Promise<void> {
    try {
      await running(() => invokeCommand('update_sales_tax_filing', { filing, ...versionArgs(filing) }))
    } catch (e) {
      const id = filing.id
      throw await withWhatChanged(e, id == null ? null : read, () => invokeCommand('get_sales_tax_filing', { id }), 'sales_tax_filing')
    }
    await fetchFilings({})
  }

  async function deleteFiling(id: number): Promise<void> {
    await running(() => invokeCommand('delete_sales_tax_filing', { id }))
    await fetchFilings({})
  }

  async function markFilingFiled(id: number, confirmationNumber?: string | null): Promise<void> {
    await running(() =>
      invokeCommand('mark_sales_tax_filing_filed', { id, confirmationNumber: confirmationNumber || undefined }),
    )
    await fetchFilings({})
  }

  async function markFilingPaid(id: number, payment: FilingPayment): Promise<void> {
    await running(() =>
      invokeCommand('mark_sales_tax_filing_paid', {
        id,
        bankAccountId: payment.bankAccountId ?? undefined,
        paymentDate: payment.paymentDate,
        amount: payment.amount,
      }),
    )
    await fetchFilings({})
  }

  const generateFilingReport = (jurisdictionId: number, periodStart: string, periodEnd: string) =>
    running(() => invokeCommand<SalesTaxFiling>('generate_sales_tax_filing_report', { jurisdictionId, periodStart, periodEnd }))

  const fetchSalesTaxReport = (periodStart: string, periodEnd: string) =>
    running(async () => (report.value = await invokeCommand<SalesTaxReport>('get_sales_tax_report', { periodStart, periodEnd })))

  const fetchUpcomingFilings = (daysAhead = 30) =>
    listing(async () => {
      upcomingFilings.value = await invokeCommand<UpcomingSalesTaxFiling[]>('get_upcoming_sales_tax_filings', { daysAhead })
    })

  return {
    jurisdictions, currentJurisdiction, currentFiling, filings, collectedTaxes, report, upcomingFilings, loading, error, failure,
    fetchJurisdictions, fetchJurisdiction, createJurisdiction, updateJurisdiction, deleteJurisdiction,
    fetchCollectedTaxes, recordCollectedTax, fetchFilings, fetchFiling, createFiling, updateFiling, deleteFiling,
    markFilingFiled, markFilingPaid, generateFilingReport, fetchSalesTaxReport, fetchUpcomingFilings,
  }
})
