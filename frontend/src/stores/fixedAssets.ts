// The fixed-asset register screen: a new asset's defaults, the useful life
// in years as the form edits it, and the texts of the list and its actions.
import { formatMoney } from './ledgerFormat'

export type DepreciationMethod = 'straight_line' | 'declining_balance' | 'none'

export interface FixedAsset {
  id?: number | null
  name: string
  asset_account_id: number
  accumulated_account_id: number
  expense_account_id: number
  acquired_date: string
  in_service_date: string
  cost: number
  salvage_value: number
  useful_life_months: number
  method: DepreciationMethod
  prior_depreciation: number
  depreciation_start?: string | null
  status: 'active' | 'disposed'
  accumulated: number
  book_value: number
  depreciated_through?: string | null
  disposed_date?: string | null
}

export interface ScheduleRow {
  period_end: string
  amount: number
  accumulated: number
  book_value: number
  posted: boolean
}

export interface DepreciationRun {
  entries: { period_end: string }[]
  total: number
}

interface NumberedAccount { id: number; account_number: string }

function idOf(accounts: ReadonlyArray<NumberedAccount>, number: string): number {
  return accounts.find((a) => a.account_number === number)?.id ?? 0
}

/** A new asset: accounts 1500, 1510 and 6600 (0 when the chart lacks one),
 * bought and put into service `today`, 60 months, straight line. */
export function newAsset(accounts: ReadonlyArray<NumberedAccount>, today: string): FixedAsset {
  return {
    id: null,
    name: '',
    asset_account_id: idOf(accounts, '1500'),
    accumulated_account_id: idOf(accounts, '1510'),
    expense_account_id: idOf(accounts, '6600'),
    acquired_date: today,
    in_service_date: today,
    cost: 0,
    salvage_value: 0,
    useful_life_months: 60,
    method: 'straight_line',
    prior_depreciation: 0,
    depreciation_start: null,
    status: 'active',
    accumulated: 0,
    book_value: 0,
  }
}

export function lifeYears(months: number): number {
  return months / 12
}

/** The months sent for a life in years: years × 12 to the nearest month
 * (halves upward); 0 for an asset that is not depreciated. */
export function lifeMonths(years: number, method: DepreciationMethod): number {
  if (method === 'none') return 0
  return Math.floor(years * 12 + 0.5)
}

/** The life in years as listed: a whole number or one decimal. */
export function yearsText(months: number): string {
  const y = Math.round((months / 12) * 10) / 10
  return Number.isInteger(y) ? String(y) : y.toFixed(1)
}

export function methodSummary(a: Pick<FixedAsset, 'method' | 'useful_life_months'>): string {
  if (a.method === 'none') return 'Not depreciated'
  const name = a.method === 'declining_balance' ? 'Declining balance' : 'Straight line'
  return `${name}, ${yearsText(a.useful_life_months)} years`
}

export function previewSentence(rows: ReadonlyArray<ScheduleRow>): string {
  if (rows.length === 0) return ''
  const first = rows[0]
  const last = rows[rows.length - 1]
  return `${formatMoney(first.amount)} a month from ${first.period_end}, ending ${last.period_end} at ${formatMoney(last.book_value)}.`
}

export function postedMessage(run: DepreciationRun, through: string): string {
  const n = run.entries.length
  if (n === 0) return `Depreciation is already posted through ${through}.`
  return `Posted ${formatMoney(run.total)} of depreciation for ${n} month${n === 1 ? '' : 's'}, through ${run.entries[n - 1].period_end}.`
}

export function undoneMessage(date: string | null): string {
  return date ? `Depreciation for the month ending ${date} was taken back.` : 'No depreciation has been posted.'
}

export function throughText(a: Pick<FixedAsset, 'status' | 'disposed_date' | 'depreciated_through'>): string {
  if (a.status === 'disposed') return `Disposed ${a.disposed_date ?? ''}`
  return a.depreciated_through || '—'
}
