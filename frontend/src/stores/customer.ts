import { statusWord } from '../composables/statusWords'
import type { Ref } from 'vue'
import { defineStore } from 'pinia'
import { createEntityStore, type RemoveManyResult } from './entityStore'
import { roundCents } from '../composables/useMoneyFormat'
import { invokeCommand } from '../bridge/invoke'
import { partyBalanceOf } from './partyBalance'

// The customer store (shared by every sales screen that picks a customer) and
// the pure rules of the customer list, form and detail page.

export interface Customer {
  id?: number
  customer_number?: string | null
  company_name?: string | null
  first_name?: string | null
  last_name?: string | null
  email?: string | null
  phone?: string | null
  mobile?: string | null
  billing_address_line1?: string | null
  billing_address_line2?: string | null
  billing_city?: string | null
  billing_state?: string | null
  billing_postal_code?: string | null
  billing_country?: string | null
  shipping_contact_name?: string | null
  shipping_address_line1?: string | null
  shipping_address_line2?: string | null
  shipping_city?: string | null
  shipping_state?: string | null
  shipping_postal_code?: string | null
  shipping_country?: string | null
  shipping_same_as_billing: boolean
  payment_terms?: number | null
  credit_limit?: number | null
  tax_rate_id?: number | null
  tax_exempt: boolean
  is_active: boolean
  notes?: string | null
  created_at?: string | null
  updated_at?: string | null
}

/** One row of `get_customers`. */
export interface CustomerRow {
  id: number
  customer_number?: string | null
  display_name: string
  email?: string | null
  phone?: string | null
  balance_due: number
  is_active: boolean
}

export interface CustomerContact {
  id?: number
  customer_id: number
  name: string
  title?: string | null
  email?: string | null
  phone?: string | null
  notes?: string | null
  is_primary: boolean
  /** The edit version the contact was read with; a save sends it back. */
  row_version?: number
}

export const useCustomerStore = defineStore('customer', () => {
  const base = createEntityStore<Customer>(
    { list: 'get_customers', get: 'get_customer', create: 'create_customer', update: 'update_customer', remove: 'delete_customer' },
    'customer',
    // The reload after a change asks for one page, never the whole book of customers.
    { per_page: CUSTOMER_PAGE },
  )
  return {
    // The list holds list rows (`get_customers`), the current record a whole customer.
    customers: base.items as unknown as Ref<CustomerRow[]>,
    currentCustomer: base.currentItem,
    loading: base.loading,
    error: base.error,
    failure: base.failure,
    fetchCustomers: (filter?: Record<string, unknown>) => base.fetchItems(filter),
    fetchCustomer: (id: number) => base.fetchItem(id),
    fetchCustomerBalance: async (id: number): Promise<number | null> =>
      partyBalanceOf(await invokeCommand<CustomerRow[]>('get_customers', { filter: { id } })),
    createCustomer: (customer: Customer) => base.create<Customer>(customer),
    updateCustomer: (customer: Customer) => base.update<Customer>(customer),
    deleteCustomer: (id: number) => base.remove(id),
    deleteCustomers: (ids: number[]): Promise<RemoveManyResult> => base.removeMany(ids),
  }
})

/** A new customer form's values. */
export function emptyCustomer(): Customer {
  return {
    company_name: '', first_name: '', last_name: '', email: '', phone: '', mobile: '',
    billing_address_line1: '', billing_address_line2: '', billing_city: '', billing_state: '', billing_postal_code: '',
    billing_country: 'US', shipping_same_as_billing: true, shipping_contact_name: '', shipping_address_line1: '',
    shipping_address_line2: '', shipping_city: '', shipping_state: '', shipping_postal_code: '', shipping_country: '',
    payment_terms: 30, credit_limit: null, tax_rate_id: null, tax_exempt: false, is_active: true, notes: '',
  }
}

/** A loaded customer as the form edits it: an absent jurisdiction is null, so its picker shows "None". */
export function customerForForm(reply: Customer): Customer {
  return { ...reply, tax_rate_id: reply.tax_rate_id ?? null }
}

/** The form as the commands take it: a cleared number field is sent as null; list-only fields are dropped. */
export function customerForSave(form: Customer): Customer {
  const copy: Customer = { ...form }
  for (const key of ['payment_terms', 'credit_limit', 'tax_rate_id'] as const) {
    const v = copy[key] as unknown
    if (v === '' || v === undefined || (typeof v === 'number' && !Number.isFinite(v))) copy[key] = null
  }
  const loose = copy as unknown as Record<string, unknown>
  delete loose.display_name
  delete loose.balance_due
  return copy
}

/** Rows per page of the customer list; "Show more customers" adds as many again. */
export const CUSTOMER_PAGE = 100
/** Rows the merge picker asks for, with or without a search. */
export const MERGE_PICKER_LIMIT = 500

/** The list filter: `search` left out when blank, always `per_page`. */
export function customerListFilter(search: string, perPage: number): Record<string, unknown> {
  const text = search.trim()
  return text === '' ? { per_page: perPage } : { search: text, per_page: perPage }
}

/** Whether a paged list offers "Show more": the rows loaded fill the page. */
export function hasMoreRows(loaded: number, pageSize: number): boolean {
  return loaded >= pageSize
}

const plural = (n: number) => (n === 1 ? '' : 's')

/** The bulk delete question. */
export function customerDeleteQuestion(n: number): string {
  return `You're about to permanently delete ${n} customer${plural(n)}. This cannot be undone.\n\n`
    + "Customers that have invoices or other history can't be deleted and will be skipped — deactivate those instead."
}

/** The grey notice after a bulk delete. */
export function customerDeleteNotice(result: RemoveManyResult): string {
  const failed = result.failed.length
  if (failed === 0) return `Deleted ${result.deleted} customer${plural(result.deleted)}.`
  return `Deleted ${result.deleted}. ${failed} could not be deleted because they have invoices or other history — deactivate those instead.`
}

/** The detail heading: the company name, else "{first} {last}". */
export function customerHeading(c: Pick<Customer, 'company_name' | 'first_name' | 'last_name'>): string {
  const company = (c.company_name ?? '').trim()
  if (company !== '') return company
  return `${c.first_name ?? ''} ${c.last_name ?? ''}`.trim()
}

export interface InvoiceRowLite { status: string; total: number; balance_due: number; home_balance_due?: number | null; home_total?: number | null }
export interface PaymentRowLite { amount: number; home_amount?: number | null; voided_at?: string | null }

export interface CustomerFigures {
  outstanding: number | null
  invoiced: number
  paid: number
  openCount: number
}

/**
 * The four figures of the detail page. Outstanding is the customer's balance as the list reads it (`balance`, from
 * partyBalanceOf; null while unknown, shown as "—"): open invoices less open credits, never a second sum made here.
 * Invoiced and Paid add the home amounts as posted (`home_total`, `home_amount`; the own amount for a row without
 * one), never a foreign invoice's own figures.
 */
export function customerFigures(invoices: InvoiceRowLite[], payments: PaymentRowLite[], balance: number | null): CustomerFigures {
  const counted = invoices.filter((i) => i.status !== 'draft' && i.status !== 'void')
  const open = invoices.filter((i) => !['paid', 'void', 'draft'].includes(i.status))
  return {
    outstanding: balance === null ? null : roundCents(balance),
    invoiced: roundCents(counted.reduce((s, i) => s + (i.home_total ?? i.total ?? 0), 0)),
    paid: roundCents(payments.filter((p) => !p.voided_at).reduce((s, p) => s + (p.home_amount ?? p.amount ?? 0), 0)),
    openCount: open.length,
  }
}

/** The badge colour of a status in the related lists. */
export function relatedStatusTone(status: string): string {
  switch (status) {
    case 'paid': case 'accepted': return 'green'
    case 'partial': return 'yellow'
    case 'overdue': case 'declined': case 'rejected': return 'red'
    case 'void': return 'grey'
    case 'draft': return 'grey'
    case 'converted': return 'blue'
    default: return 'blue'
  }
}

/** A status as shown: underscores as spaces. */
export function statusText(status: string): string {
  return statusWord(status)
}

/** "What will move:" lines from `preview_customer_merge`'s (table, count) pairs. */
export function mergePreviewLines(pairs: ReadonlyArray<readonly [string, number]>): string[] {
  return pairs.map(([table, count]) => `${count} × ${table.replace(/_/g, ' ')}`)
}

/** The merge question for the chosen duplicate. */
export function mergeQuestion(displayName: string): string {
  return `Merge “${displayName}” into this customer? The duplicate is deactivated, not deleted.`
}

/** The merge picker's choices: every loaded customer except the kept one. */
export function mergeCandidates(rows: CustomerRow[], keptId: number): CustomerRow[] {
  return rows.filter((r) => r.id !== keptId)
}

/** A text prompt: the typed answer, or null when cancelled. */
export type TextPrompt = (question: string) => string | null

const optionalAnswer = (a: string | null): string | null => (a === null || a.trim() === '' ? null : a.trim())

/**
 * The contact "Add Contact" makes from four prompts, or null when the name is
 * cancelled or blank (nothing is asked after it then). The first contact of a
 * customer is its primary one.
 */
export function promptNewContact(prompt: TextPrompt, customerId: number, existingCount: number): CustomerContact | null {
  const name = prompt('Contact name')
  if (name === null || name.trim() === '') return null
  const title = optionalAnswer(prompt('Title (optional)'))
  const email = optionalAnswer(prompt('Email (optional)'))
  const phone = optionalAnswer(prompt('Phone (optional)'))
  return { customer_id: customerId, name: name.trim(), title, email, phone, is_primary: existingCount === 0 }
}

/** "Make primary": the contact unchanged but for `is_primary`. */
export function asPrimary(contact: CustomerContact): CustomerContact {
  return { ...contact, is_primary: true }
}
