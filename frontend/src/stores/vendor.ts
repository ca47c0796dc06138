import { defineStore } from 'pinia'
import { threshold1099 } from '../composables/useTaxRules'
import { formatWholeCurrency } from '../composables/useMoneyFormat'
import { createEntityStore, type RemoveManyResult } from './entityStore'
import { invokeCommand } from '../bridge/invoke'
import { partyBalanceOf } from './partyBalance'
import { US_STATES } from '../composables/usStates'

// The vendor area store and the figures the vendor screens compute.

export interface Vendor {
  id?: number
  vendor_number?: string | null
  company_name: string
  contact_name?: string | null
  email?: string | null
  phone?: string | null
  website?: string | null
  address_line1?: string | null
  address_line2?: string | null
  city?: string | null
  state?: string | null
  postal_code?: string | null
  country?: string | null
  tax_id?: string | null
  tax_id_type: 'ein' | 'ssn' | string
  is_1099_eligible: boolean
  w9_received: boolean
  w9_received_date?: string | null
  default_expense_account_id?: number | null
  payment_terms?: number | null
  discount_percent?: number | null
  discount_days?: number | null
  notes?: string | null
  is_active: boolean
  balance_due?: number
}

export interface SubcontractorRow {
  vendor_id: number
  company_name: string
  contact_name?: string | null
  email?: string | null
  has_tax_id: boolean
  tax_id_type: string
  w9_received: boolean
  ytd_payments: number
  amount_1099?: number | null
  unpaid_balance: number
}

export const useVendorStore = defineStore('vendor', () => {
  const base = createEntityStore<Vendor>(
    { list: 'get_vendors', get: 'get_vendor', create: 'create_vendor', update: 'update_vendor', remove: 'delete_vendor' },
    'vendor',
  )
  return {
    vendors: base.items,
    currentVendor: base.currentItem,
    loading: base.loading,
    error: base.error,
    failure: base.failure,
    fetchVendors: (filter: Record<string, unknown> = {}) => base.fetchItems(filter),
    fetchVendor: (id: number) => base.fetchItem(id),
    /** The vendor's balance as the vendor list reads it (bills left open at home less open credits); null when unlisted. */
    fetchVendorBalance: async (id: number): Promise<number | null> =>
      partyBalanceOf(await invokeCommand<Array<{ balance_due: number }>>('get_vendors', { filter: { id } })),
    createVendor: (vendor: Partial<Vendor>) => base.create<number>(vendor),
    updateVendor: (vendor: Partial<Vendor>) => base.update(vendor),
    deleteVendor: (id: number) => base.remove(id),
    deleteVendors: (ids: number[]): Promise<RemoveManyResult> => base.removeMany(ids),
  }
})

/** A new vendor form's values. */
export function emptyVendor(): Vendor {
  return {
    company_name: '', contact_name: '', email: '', phone: '', website: '', address_line1: '', address_line2: '',
    city: '', state: '', postal_code: '', country: 'US', tax_id: '', tax_id_type: 'ein', payment_terms: 30,
    discount_percent: null, discount_days: null, default_expense_account_id: null, is_1099_eligible: false,
    w9_received: false, w9_received_date: null, is_active: true, notes: '',
  }
}

/** The list filter: search left out when empty; `status` 'all' | 'active' | 'inactive'. */
/** The rows the vendor list shows at a time; "Show more vendors" asks for one page more. */
export const VENDOR_PAGE = 100

/** The vendor list's filter and its first `perPage` vendors in name order. */
export function vendorPageFilter(search: string, status: string, perPage: number = VENDOR_PAGE): Record<string, unknown> {
  return { ...vendorFilter(search, status), page: 1, per_page: perPage }
}

export function vendorFilter(search: string, status: string): Record<string, unknown> {
  const filter: Record<string, unknown> = {}
  if (search !== '') filter.search = search
  if (status === 'active') filter.is_active = true
  else if (status === 'inactive') filter.is_active = false
  return filter
}

const plural = (n: number) => (n === 1 ? '' : 's')

/** The grey result line after a bulk delete. */
export function bulkDeleteMessage(result: RemoveManyResult): string {
  const failed = result.failed.length
  if (failed === 0) return `Deleted ${result.deleted} vendor${plural(result.deleted)}.`
  return `Deleted ${result.deleted}. ${failed} could not be deleted because they have transactions — deactivate those instead.`
}

/** The bulk delete question. */
export function bulkDeleteQuestion(n: number): string {
  return `You're about to permanently delete ${n} vendor${plural(n)}. This cannot be undone.\n\n`
    + 'Vendors that have bills or other transactions can\'t be deleted and will be skipped — deactivate those instead.'
}

export interface AddressParts {
  address_line1?: string | null
  address_line2?: string | null
  city?: string | null
  state?: string | null
  postal_code?: string | null
}

const filled = (s: string | null | undefined) => (s ?? '').trim() !== ''

/** "{city}, {state} {postal_code}" with empty parts left out. */
export function cityLine(a: AddressParts): string {
  const cityState = [a.city, a.state].filter(filled).map((s) => s!.trim()).join(', ')
  return [cityState, (a.postal_code ?? '').trim()].filter((s) => s !== '').join(' ')
}

/** The address lines that are not blank: line 1, line 2 and the city line. */
export function addressLines(a: AddressParts): string[] {
  return [a.address_line1 ?? '', a.address_line2 ?? '', cityLine(a)].map((s) => s.trim()).filter((s) => s !== '')
}

/** The country line of the detail page: shown when set and not "US". */
export function countryLine(country: string | null | undefined): string | null {
  const c = (country ?? '').trim()
  return c !== '' && c !== 'US' ? c : null
}

/** The badge of a bill status: its colour and its label with the first letter upper-cased. */
export function billStatusBadge(status: string | null | undefined): { tone: string; label: string } {
  const s = status ?? ''
  const tones: Record<string, string> = { unpaid: 'yellow', partial: 'blue', paid: 'green', void: 'grey' }
  return { tone: tones[s] ?? 'grey', label: s.charAt(0).toUpperCase() + s.slice(1) }
}

/** The amount the 1099 counts for a row: `amount_1099` when present, else the year's payments. */
export function amount1099(row: SubcontractorRow): number {
  return typeof row.amount_1099 === 'number' ? row.amount_1099 : row.ytd_payments
}

/** Whether the row needs a 1099 in `year` (its amount at least the year's threshold). */
export function requires1099(row: SubcontractorRow, year: number): boolean {
  return amount1099(row) >= threshold1099(year)
}

export interface SubcontractorFigures {
  total: number
  ytd: number
  w9Received: number
  required: number
  threshold: number
  thresholdText: string
  missingW9: string[]
}

/** The four figures and the W-9 warning of the subcontractor overview. */
export function subcontractorFigures(rows: SubcontractorRow[], year: number): SubcontractorFigures {
  const threshold = threshold1099(year)
  return {
    total: rows.length,
    ytd: rows.reduce((s, r) => s + (r.ytd_payments || 0), 0),
    w9Received: rows.filter((r) => r.w9_received).length,
    required: rows.filter((r) => requires1099(r, year)).length,
    threshold,
    thresholdText: formatWholeCurrency(threshold),
    missingW9: rows.filter((r) => !r.w9_received && r.ytd_payments > 0).map((r) => r.company_name),
  }
}

/** The current year and the four before it, newest first. */
export function taxYears(current: number): number[] {
  return [0, 1, 2, 3, 4].map((k) => current - k)
}

/** The 50 states and DC, ordered by name (the one list). */
export { US_STATES }

/** The form as the commands take it: a cleared number or date field is sent as null. */
export function vendorForSave(form: Vendor): Vendor {
  const copy: Vendor = { ...form }
  for (const key of ['payment_terms', 'discount_percent', 'discount_days', 'default_expense_account_id'] as const) {
    const v = copy[key] as unknown
    if (v === '' || v === undefined || (typeof v === 'number' && !Number.isFinite(v))) copy[key] = null
  }
  if (!copy.w9_received_date) copy.w9_received_date = null
  delete copy.balance_due
  return copy
}
