// The pure rules of the sales-order screens: badges, the order value, what is
// left to invoice on each line, the invoicing request, and the questions.
import type { DocumentLine } from '../../stores/estimate'
import { fieldNumber } from '../../composables/useMoneyFormat'
import { documentTotals, summarize } from '../../components/sales/lineItems'

export type SalesOrderStatus = 'open' | 'partially_invoiced' | 'closed' | 'cancelled'

export type SalesOrderLine = DocumentLine & {
  quantity_invoiced?: number | null
}

export interface SalesOrder {
  id?: number
  order_number: string
  customer_id: number
  estimate_id?: number | null
  customer_name?: string | null
  order_date: string
  expected_date?: string | null
  status: SalesOrderStatus | string
  customer_po_number?: string | null
  ship_via?: string | null
  bill_to?: string | null
  ship_to?: string | null
  freight_amount: number
  subtotal: number
  tax_amount: number
  discount_percent: number
  discount_amount: number
  total: number
  notes?: string | null
  terms?: string | null
  line_items: SalesOrderLine[]
  [key: string]: unknown
}

export interface SalesOrderSummary {
  id: number
  order_number: string
  customer_id: number
  customer_name: string
  order_date: string
  expected_date: string | null
  status: string
  total: number
  uninvoiced_total: number
}

/** [invoice id, invoice number], oldest invoice first. */
export type InvoiceRef = [number, string]

export const SALES_ORDER_INTRO =
  "What customers have committed to buy. An order doesn't touch your books — it's invoiced, once or in stages, as goods go out."

/** A new order's values, dated `today` (the local calendar date). */
export function emptySalesOrder(today: string): SalesOrder {
  return {
    order_number: '', customer_id: 0, order_date: today, expected_date: '', status: 'open', customer_po_number: '',
    ship_via: '', bill_to: '', ship_to: '', freight_amount: 0, subtotal: 0, tax_amount: 0, discount_percent: 0,
    discount_amount: 0, total: 0, notes: '', terms: '', line_items: [],
  }
}

const SO_BADGES: Record<string, { label: string; tone: string }> = {
  open: { label: 'Open', tone: 'blue' },
  partially_invoiced: { label: 'Partly Invoiced', tone: 'amber' },
  closed: { label: 'Closed', tone: 'green' },
  cancelled: { label: 'Cancelled', tone: 'grey' },
}

export function salesOrderBadge(status: string): { label: string; tone: string } {
  return SO_BADGES[status] ?? { label: status, tone: 'grey' }
}

/** The name of the one order figure the form, the page and the list show: what the customer will be invoiced in all. */
export const ORDER_TOTAL_LABEL = 'Order total (after tax)'

/**
 * The order total the form shows as it is typed: the lines less the order's discount, plus freight and the lines'
 * tax (documentTotals, the figures the save stores as the order's total, which its page shows).
 */
export function orderTotal(o: Pick<SalesOrder, 'line_items' | 'discount_percent' | 'freight_amount'>): number {
  return documentTotals(summarize(o.line_items), fieldNumber(o.discount_percent), fieldNumber(o.freight_amount)).total
}

/** A sales order's lines drafted from an estimate (the draft command's), ready for the line editor. */
export function draftedOrderLines(lines: SalesOrderLine[]): SalesOrderLine[] {
  return lines.map((l, i) => ({ ...l, id: undefined, line_order: i + 1, attributes: (l.attributes ?? []).map((a) => ({ ...a })) }))
}

/** What is still to invoice on a line, never below 0. */
export function remainingQty(line: Pick<SalesOrderLine, 'quantity' | 'quantity_invoiced'>): number {
  return Math.max(0, fieldNumber(line.quantity) - fieldNumber(line.quantity_invoiced))
}

/** Open or partly invoiced: the order can still be invoiced, closed short or cancelled. */
export function isLiveOrder(status: string): boolean {
  return status === 'open' || status === 'partially_invoiced'
}

/** The Invoice Now quantities a loaded order starts with: each stored line's remaining quantity. */
export function startingInvoiceNow(lines: SalesOrderLine[]): Record<number, number> {
  const out: Record<number, number> = {}
  for (const l of lines) if (typeof l.id === 'number') out[l.id] = remainingQty(l)
  return out
}

/**
 * The Invoice Now quantities after the order was read again: what the user had on each line still on the order,
 * at most what is left of it (another user may have invoiced some meanwhile); a line new to the order starts at
 * what is left of it.
 */
export function invoiceNowKept(lines: SalesOrderLine[], typed: Record<number, number>): Record<number, number> {
  const out = startingInvoiceNow(lines)
  for (const l of lines) {
    if (typeof l.id !== 'number' || !(l.id in typed)) continue
    out[l.id] = Math.min(Number(typed[l.id]) || 0, remainingQty(l))
  }
  return out
}

/** The request lines of "Create Invoice": the lines with an Invoice Now quantity above 0. */
export function invoiceRequestLines(lines: SalesOrderLine[], now: Record<number, number>) {
  return lines
    .filter((l) => typeof l.id === 'number' && fieldNumber(now[l.id]) > 0)
    .map((l) => ({ sales_order_line_item_id: l.id as number, quantity: fieldNumber(now[l.id as number]) }))
}

export const NOTHING_TO_INVOICE = 'Enter a quantity to invoice on at least one line.'

/** Delete Order is offered while the order is not closed, no invoice names it and nothing on it is invoiced. */
export function canDeleteOrder(order: Pick<SalesOrder, 'status' | 'line_items'>, refs: InvoiceRef[]): boolean {
  return order.status !== 'closed' && refs.length === 0 && order.line_items.every((l) => fieldNumber(l.quantity_invoiced) <= 0)
}

/** The form's refusal before saving, or null when it may be sent. */
export function salesOrderFormError(o: Pick<SalesOrder, 'customer_id' | 'line_items'>): string | null {
  if (!o.customer_id) return 'Choose a customer.'
  if (o.line_items.length === 0) return 'Add at least one line.'
  return null
}

export const CLOSE_SHORT_QUESTION =
  'Close this order short? The remaining quantity stays uninvoiced and the order is marked complete. Invoicing it again later will reopen it.'

export function cancelRemainderQuestion(orderNumber: string): string {
  return 'Cancel whatever is still outstanding on this order?\n\n'
    + 'Invoices already raised stay as they are — those goods were delivered. Only the uninvoiced remainder is abandoned.\n\n'
    + `The order is renamed ${orderNumber}-CANCELLED, which frees the number and its import marker so a corrected order can be imported under it.`
}

export function deleteOrderQuestion(orderNumber: string): string {
  return `Delete order ${orderNumber}?\n\n`
    + 'Nothing has been invoiced from it and a sales order posts nothing to the books, so it is removed completely. '
    + 'Its number and import marker are freed, so a corrected file can be imported again.'
}

export function salesOrderFileName(orderNumber: string): string {
  return `SalesOrder-${orderNumber}.pdf`
}

/** The list's "Left to Invoice" cell: the amount in amber when above 0, "—" otherwise. */
export function leftToInvoice(uninvoiced: number): { owed: boolean; amount: number } {
  return { owed: fieldNumber(uninvoiced) > 0, amount: fieldNumber(uninvoiced) }
}

/** The rows the sales-order list shows at a time; "Show more orders" asks for one page more. */
export const SALES_ORDER_PAGE = 100

/** The list's filter: the open-only switch, the sort chosen and the first `perPage` orders. */
export function salesOrderPageFilter(openOnly: boolean, sort: { sort_by?: string; sort_dir?: string },
  perPage: number = SALES_ORDER_PAGE): Record<string, unknown> {
  return { open_only: openOnly, ...sort, page: 1, per_page: perPage }
}
