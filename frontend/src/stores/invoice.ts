import { defineStore } from 'pinia'
import { computed, ref, type Ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { dueDateAfter } from '../composables/useDueDate'
import { addDays, calendarDaysBetween } from '../composables/useDates'
import type { EditorLine } from '../components/sales/lineItems'
import { createEntityStore } from './entityStore'
import { errorText } from '../composables/errorText'
import { fieldNumber, toCents } from '../composables/useMoneyFormat'

// The invoice store and the rules of the invoice form that do not need the screen.

export type InvoiceLine = EditorLine

export interface Invoice {
  id?: number
  invoice_number: string
  customer_id: number
  customer_name?: string | null
  project_id?: number | null
  tax_rate_id?: number | null
  invoice_date: string
  due_date: string
  status: string
  subtotal: number
  tax_amount: number
  discount_amount: number
  discount_percent: number
  total: number
  amount_paid: number
  balance_due: number
  freight_amount: number
  late_fee_amount: number
  late_fee_applied_at?: string | null
  reminder_count: number
  notes: string
  terms: string
  ship_via: string
  customer_po_number: string
  expected_date: string
  bill_to: string
  ship_to: string
  footer: string
  /** The value of goods or services given in return (an auction lot); null: not stated, the income accounts say. */
  goods_services_value?: number | null
  line_items: InvoiceLine[]
  currency_code: string
  exchange_rate: number
  [other: string]: unknown
}

/** A row of the invoice list. */
export interface InvoiceListRow {
  id: number
  invoice_number: string
  customer_id: number
  customer_name: string
  invoice_date: string
  due_date: string
  status: string
  total: number
  balance_due: number
  /** The invoice's own currency, which total and balance are in. */
  currency_code?: string
  /** What it leaves open in the home currency, as its postings have it (its share of Accounts Receivable). */
  home_balance_due?: number
}

/** A payment of an invoice, as `get_invoice_payments` answers it. */
export interface InvoicePayment {
  id?: number
  invoice_id: number
  payment_date: string
  amount: number
  payment_method: string
  reference_number?: string | null
  notes?: string | null
  bank_account_id?: number | null
  to_undeposited_funds?: boolean
  voided_at?: string | null
  deposit_id?: number | null
  deposit_number?: string | null
  returned?: boolean
  returns_payment_id?: number | null
  received_payment_id?: number | null
  /** The whole received payment this row is a share of. */
  received_payment_amount?: number | null
}

export const useInvoiceStore = defineStore('invoice', () => {
  const defaultFilter = { per_page: 100 }
  const base = createEntityStore<Invoice>(
    { list: 'get_invoices', get: 'get_invoice', create: 'create_invoice', update: 'update_invoice', remove: 'delete_invoice' },
    'invoice',
    defaultFilter,
  )
  const invoices = base.items as unknown as Ref<InvoiceListRow[]>
  const payments = ref<InvoicePayment[]>([])

  const totalOutstanding = computed(() => {
    try {
      return outstandingOf(invoices.value)
    } catch (e) {
      console.error('Error computing totalOutstanding:', e)
      return 0
    }
  })

  /** Records `payment`; the paid invoice (when it is the current one) and the list are loaded again. */
  async function recordPayment(payment: Record<string, unknown>): Promise<unknown> {
    let answer: unknown
    try {
      answer = await invokeCommand('record_payment', { payment })
    } catch (e) {
      base.error.value = errorText(e)
      throw e
    }
    // The payment is recorded: a reload that fails is logged, never reported
    // as a failed payment (the user would record it a second time).
    try {
      const current = base.currentItem.value
      if (current?.id !== undefined && current.id === payment.invoice_id) await base.fetchItem(current.id)
      await base.fetchItems({ ...defaultFilter })
    } catch (e) {
      console.warn('Failed to reload after recording a payment:', errorText(e))
    }
    return answer
  }

  async function fetchPayments(invoiceId: number): Promise<void> {
    try {
      payments.value = await invokeCommand<InvoicePayment[]>('get_invoice_payments', { invoiceId })
    } catch (e) {
      base.error.value = errorText(e)
      throw e
    }
  }

  return {
    invoices,
    currentInvoice: base.currentItem,
    payments,
    loading: base.loading,
    error: base.error,
    failure: base.failure,
    totalOutstanding,
    fetchInvoices: (filter: Record<string, unknown> = { ...defaultFilter }) => base.fetchItems(filter),
    fetchInvoice: (id: number) => base.fetchItem(id),
    createInvoice: (invoice: Partial<Invoice>, extra: Record<string, unknown> = {}) => base.create<Invoice>(invoice, extra),
    updateInvoice: (invoice: Partial<Invoice>) => base.update<Invoice>(invoice),
    deleteInvoice: (id: number) => base.remove(id),
    recordPayment,
    fetchPayments,
  }
})

/**
 * The home-currency total owed on invoices on the books (a status that is neither draft nor void), in cents added:
 * each row's `home_balance_due` (what it leaves open at home, as posted), or `balance_due` for a row without one (a
 * home invoice). A paid invoice counts too (what it has left, up to a cent, is still in Accounts Receivable), so the
 * figure equals the books. Invoices in other currencies are never added at their own amounts.
 */
export function outstandingOf(rows: Array<{ status?: string | null; balance_due: number; home_balance_due?: number | null }>): number {
  let cents = 0
  for (const r of rows) {
    if (!r.status || r.status === 'draft' || r.status === 'void') continue
    const home = r.home_balance_due ?? r.balance_due
    const b = Number(home)
    if (!Number.isFinite(b)) throw new Error(`balance_due of an invoice is not a number: ${String(home)}`)
    cents += toCents(b)
  }
  return cents / 100
}

/** The payment-terms choice: a number of days, or custom. */
export type TermsChoice = number | 'custom'

export const TERMS_CHOICES: ReadonlyArray<[TermsChoice, string]> = [
  [0, 'Due on Receipt'], [7, 'Net 7'], [15, 'Net 15'], [30, 'Net 30'], [45, 'Net 45'], [60, 'Net 60'], [90, 'Net 90'],
  ['custom', 'Custom (set due date)'],
]

/** The name of a number of days of terms: "Due on Receipt" or "Net N". */
export function termsName(days: number): string {
  return days === 0 ? 'Due on Receipt' : `Net ${days}`
}

/**
 * The form state an open starts with. A new invoice takes Net 30 and remembers
 * it for the customer; an edit starts at custom with "remember" off (until its
 * record is read: storedTerms), so opening and saving an old invoice keeps its
 * due date and the customer's terms.
 */
export function initialTerms(editing: boolean): { terms: TermsChoice; remember: boolean } {
  return editing ? { terms: 'custom', remember: false } : { terms: 30, remember: true }
}

/**
 * The terms an opened invoice was made with, read from its own dates: the choice whose days are the gap from its
 * date to its due date, else custom (a due date set by hand). With these the due date keeps following a date that
 * is moved on the form, as it did when the invoice was made.
 */
export function storedTerms(invoiceDate: string | null | undefined, dueDate: string | null | undefined): TermsChoice {
  const gap = calendarDaysBetween(invoiceDate, dueDate)
  const choice = TERMS_CHOICES.find(([days]) => days === gap)
  return choice ? choice[0] : 'custom'
}

/** The due date for a terms choice; null when it is left to the user (custom, or no invoice date). */
export function dueDateFor(invoiceDate: string, terms: TermsChoice): string | null {
  return dueDateAfter(invoiceDate, terms)
}

/** A new invoice's record on local calendar day `today`. */
export function newInvoiceForm(today: string, currency = 'USD'): Invoice {
  return {
    invoice_number: '', customer_id: 0, project_id: null, tax_rate_id: null, invoice_date: today, due_date: addDays(today, 30), status: 'draft',
    subtotal: 0, tax_amount: 0, discount_amount: 0, discount_percent: 0, total: 0, amount_paid: 0, balance_due: 0,
    freight_amount: 0, late_fee_amount: 0, reminder_count: 0, notes: '', terms: '', ship_via: '', customer_po_number: '',
    expected_date: '', bill_to: '', ship_to: '', footer: '', line_items: [], currency_code: currency, exchange_rate: 1,
  }
}

/** The record's figures from the editor's subtotal and tax, none rounded (freight is the commands' part). */
export function withFormTotals(form: Invoice, subtotal: number, totalTax: number): Invoice {
  const discount = (subtotal * fieldNumber(form.discount_percent)) / 100
  const total = subtotal - discount + totalTax
  return { ...form, subtotal, tax_amount: totalTax, discount_amount: discount, total, balance_due: total - fieldNumber(form.amount_paid) }
}

/** The save's first refusal, or null. */
export function invoiceSaveRefusal(form: Invoice): string | null {
  if (!form.customer_id) return 'Please select a customer'
  if (form.line_items.length === 0) return 'Please add at least one line item'
  return null
}

/** Whether freight is charged, taxed, and the counted lines mix taxed and untaxed ones. */
export function mixesTaxedLines(form: Invoice, freightTaxed: boolean): boolean {
  if (fieldNumber(form.freight_amount) === 0 || !freightTaxed) return false
  const counted = form.line_items.filter((l) => (l.description ?? '').trim() !== '' && Math.abs(fieldNumber(l.line_total)) > 0.005)
  const taxed = counted.filter((l) => fieldNumber(l.tax_amount) > 0.005).length
  return taxed > 0 && taxed < counted.length
}

export const MIXED_FREIGHT_WARNING =
  'This invoice mixes taxable and untaxed lines. Some states split freight tax between them; Quorvane taxes the whole freight charge. '
  + 'Check with your accountant if that applies to you.'

export interface TimeEntryHandOff {
  customer_id?: number
  project_id?: number
  line_items?: InvoiceLine[]
  time_entry_ids: number[]
}

/** The time-tracking hand-off text read as JSON; null when it is missing or unreadable. */
export function readTimeEntryHandOff(text: string | null): TimeEntryHandOff | null {
  if (text === null || text === '') return null
  let data: unknown
  try {
    data = JSON.parse(text)
  } catch {
    return null
  }
  if (typeof data !== 'object' || data === null || Array.isArray(data)) return null
  const d = data as Record<string, unknown>
  const out: TimeEntryHandOff = { time_entry_ids: [] }
  if (typeof d.customer_id === 'number' && Number.isFinite(d.customer_id)) out.customer_id = d.customer_id
  if (typeof d.project_id === 'number' && Number.isFinite(d.project_id)) out.project_id = d.project_id
  if (Array.isArray(d.line_items) && d.line_items.length > 0) out.line_items = d.line_items as InvoiceLine[]
  if (Array.isArray(d.time_entry_ids)) out.time_entry_ids = d.time_entry_ids.filter((x): x is number => typeof x === 'number' && Number.isFinite(x))
  return out
}

/** The list filter of a fetch: search and status only when set, the page size, and a chosen sort. */
export function invoiceListFilter(search: string, status: string, perPage: number, sortBy: string | null, sortDir: string): Record<string, unknown> {
  const filter: Record<string, unknown> = {}
  if (search.trim() !== '') filter.search = search.trim()
  if (status !== '') filter.status = status
  filter.per_page = perPage
  if (sortBy) {
    filter.sort_by = sortBy
    filter.sort_dir = sortDir
  }
  return filter
}

/** The rows shown: void invoices only with "Show voided" or the void filter. */
export function shownInvoices<T extends { status: string }>(rows: T[], showVoided: boolean, status: string): T[] {
  return showVoided || status === 'void' ? rows : rows.filter((r) => r.status !== 'void')
}

export const INVOICE_STATUSES: ReadonlyArray<[string, string]> = [
  ['', 'All Statuses'], ['draft', 'Draft'], ['sent', 'Sent'], ['partial', 'Partially Paid'], ['paid', 'Paid'], ['overdue', 'Overdue'],
  ['void', 'Void'],
]

const INVOICE_STATUS_WORDS: Record<string, string> = {
  draft: 'Draft', sent: 'Sent', viewed: 'Viewed', partial: 'Partially paid', paid: 'Paid', overdue: 'Overdue', void: 'Void',
}

/** An invoice status in words ("Draft", "Partially paid"); an unknown one with its first letter upper-cased. */
export function invoiceStatusLabel(status: string | null | undefined): string {
  const s = status ?? ''
  return INVOICE_STATUS_WORDS[s] ?? s.charAt(0).toUpperCase() + s.slice(1).replace(/_/g, ' ')
}

/** What the form says after storing a draft. */
export const DRAFT_SAVED_TEXT = "Saved as a draft. It isn't on the books until you send it."

/** The badge colour of an invoice status. */
export function invoiceStatusTone(status: string | null | undefined): string {
  const tones: Record<string, string> = { draft: 'grey', sent: 'blue', viewed: 'purple', partial: 'yellow', paid: 'green', overdue: 'red', void: 'void' }
  return tones[status ?? ''] ?? 'grey'
}

/** The line under the currency select: null for the company's own currency; grey with a rate, amber without. */
export function currencyNote(currency: string, companyCurrency: string, rate: number | null): { tone: 'grey' | 'amber'; text: string } | null {
  if (!currency || currency === companyCurrency) return null
  if (rate !== null && rate > 0) {
    return { tone: 'grey', text: `Converted at ${rate.toFixed(6)} ${companyCurrency} per ${currency} for the ledger. Totals below are in ${currency}.` }
  }
  return {
    tone: 'amber',
    text: `No ${currency} to ${companyCurrency} rate on file for this date — add one under Settings → Currencies, or this invoice cannot be saved.`,
  }
}

/** The "remember" tick's text. */
export function rememberTermsText(customerName: string | null | undefined, days: number): string {
  const who = (customerName ?? '').trim() !== '' ? String(customerName).trim() : 'this customer'
  return `Remember ${who} as ${termsName(days)} for future invoices`
}
