import { defineStore } from 'pinia'
import { invokeCommand } from '../bridge/invoke'
import { roundCents } from '../composables/useMoneyFormat'
import { addDays } from '../composables/useDates'
import { createEntityStore } from './entityStore'
import type { EditorLine, LineAttribute } from '../components/sales/lineItems'
import { errorText } from '../composables/errorText'

// The estimate (quote) store and the pure rules of the estimate screens.

/** A line detail printed under the description. */
export type LineDetail = LineAttribute

/** One priced line of an estimate, sales order or invoice, as the line editor keeps it. */
export type DocumentLine = EditorLine

export type EstimateStatus = 'draft' | 'sent' | 'accepted' | 'rejected' | 'converted' | 'expired' | 'void'

export interface Estimate {
  id?: number
  estimate_number: string
  customer_id: number
  customer_name?: string | null
  estimate_date: string
  expiry_date?: string | null
  status: EstimateStatus | string
  subtotal: number
  tax_amount: number
  discount_amount: number
  discount_percent: number
  total: number
  notes?: string | null
  terms?: string | null
  footer?: string | null
  line_items: DocumentLine[]
  converted_to_invoice_id?: number | null
  /** What a conversion made of the estimate that still stands: an order (its id here) or an invoice, by number. */
  converted_to_sales_order_id?: number | null
  converted_to_number?: string | null
  [key: string]: unknown
}

/** The first page of the list, and how much each "Show more estimates" adds. */
export const ESTIMATE_PAGE_SIZE = 100

export const useEstimateStore = defineStore('estimate', () => {
  const base = createEntityStore<Estimate>(
    { list: 'get_estimates', get: 'get_estimate', create: 'create_estimate', update: 'update_estimate', remove: 'delete_estimate' },
    'estimate',
    { per_page: ESTIMATE_PAGE_SIZE },
  )

  /** Converts the estimate into a draft invoice, then reloads the list; the reply is the new invoice. */
  async function convertToInvoice<R = unknown>(estimateId: number): Promise<R> {
    try {
      const invoice = await invokeCommand<R>('convert_to_invoice', { estimateId })
      base.error.value = null
      await base.fetchItems({ per_page: ESTIMATE_PAGE_SIZE })
      return invoice
    } catch (e) {
      base.error.value = errorText(e)
      throw e
    }
  }

  return {
    estimates: base.items,
    currentEstimate: base.currentItem,
    loading: base.loading,
    error: base.error,
    failure: base.failure,
    fetchEstimates: (filter: Record<string, unknown> = { per_page: ESTIMATE_PAGE_SIZE }) => base.fetchItems(filter),
    fetchEstimate: (id: number) => base.fetchItem(id),
    createEstimate: (estimate: Estimate) => base.create<Estimate>(estimate),
    updateEstimate: (estimate: Estimate) => base.update<Estimate>(estimate),
    deleteEstimate: (id: number) => base.remove(id),
    convertToInvoice,
  }
})

/** A new estimate's values: dated `today` (local), expiring 30 days later. */
export function emptyEstimate(today: string): Estimate {
  return {
    estimate_number: '', customer_id: 0, estimate_date: today, expiry_date: addDays(today, 30), status: 'draft',
    subtotal: 0, tax_amount: 0, discount_amount: 0, discount_percent: 0, total: 0, notes: '', terms: '', footer: '',
    line_items: [],
  }
}

const ESTIMATE_TONES: Record<string, string> = {
  draft: 'grey', sent: 'blue', accepted: 'green', rejected: 'red', converted: 'purple', expired: 'yellow', void: 'dark',
}

/** The status badge: the status with its first letter in upper case, and its colour. */
export function estimateBadge(status: string): { label: string; tone: string } {
  const s = status ?? ''
  return { label: s.charAt(0).toUpperCase() + s.slice(1), tone: ESTIMATE_TONES[s] ?? 'grey' }
}

/**
 * What an estimate in `status` offers. An estimate is never voided (the
 * command refuses that status), so there is no Void button: "Mark Rejected"
 * retires a quote. A stored void estimate still offers nothing to change.
 */
export function estimateActions(status: string) {
  const live = status !== 'void'
  return {
    edit: live,
    convert: live && status !== 'converted',
    markSent: status === 'draft',
    markAcceptedOrRejected: status === 'sent',
  }
}

/**
 * The stored totals from the line editor's figures: the discount is taken
 * off the subtotal (before tax), the tax is added after it.
 */
export function estimateTotals(subtotal: number, totalTax: number, discountPercent: number) {
  const pct = Number.isFinite(discountPercent) ? discountPercent : 0
  const discount = roundCents((subtotal * pct) / 100)
  return {
    subtotal: roundCents(subtotal),
    tax_amount: roundCents(totalTax),
    discount_amount: discount,
    total: roundCents(subtotal - discount + totalTax),
  }
}

/** The form's refusal before saving, or null when it may be sent. */
export function estimateFormError(e: Pick<Estimate, 'customer_id' | 'line_items'>): string | null {
  if (!e.customer_id) return 'Please select a customer'
  if (e.line_items.length === 0) return 'Please add at least one line item'
  return null
}

export const CONVERT_QUESTION = 'Convert this estimate to an invoice?'
export const CONVERT_DETAIL_NOTE =
  'The new invoice is created as a draft — open it and choose "Mark Sent" (or record a payment) to post the revenue and bill the customer.'

/** The conversion question; the detail page adds how the draft invoice goes on. */
export function convertQuestion(fromDetail: boolean): string {
  return fromDetail ? `${CONVERT_QUESTION}\n\n${CONVERT_DETAIL_NOTE}` : CONVERT_QUESTION
}

/** The download's suggested file name: the number, else the id. */
export function estimateFileName(e: Pick<Estimate, 'id' | 'estimate_number'>): string {
  const n = (e.estimate_number ?? '').trim()
  return `Estimate-${n !== '' ? n : String(e.id ?? '')}.pdf`
}

/** The printed "Status" row's text; null for the statuses that print none. */
export function printedEstimateStatus(status: string): string | null {
  return ['accepted', 'rejected', 'converted', 'expired', 'void'].includes(status) ? status.toUpperCase() : null
}

/** A line's details that have a value, "{label}: {value}" (the value alone without a label). */
export function lineDetailTexts(attributes: LineDetail[] | null | undefined): string[] {
  return (attributes ?? [])
    .filter((a) => (a.value ?? '').trim() !== '')
    .map((a) => ((a.label ?? '').trim() !== '' ? `${a.label.trim()}: ${a.value.trim()}` : a.value.trim()))
}

/** The details as one line under the description, joined by a semicolon and two spaces. */
export function lineDetailLine(attributes: LineDetail[] | null | undefined): string {
  return lineDetailTexts(attributes).join(';  ')
}

/** Whether "Show more estimates" shows: a full page loaded and nothing loading. */
export function showMoreEstimates(loaded: number, pageSize: number, loading: boolean): boolean {
  return !loading && loaded >= pageSize
}
