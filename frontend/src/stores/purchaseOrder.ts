import { defineStore } from 'pinia'
import { ref, type Ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { fieldNumber, roundCents } from '../composables/useMoneyFormat'
import { createEntityStore, versionArgs } from './entityStore'
import { keptCalls } from './keptCalls'
import { saveThenReload } from './savedThenReload'

// The purchase order area store and the rules and figures of the order screens.

export interface PurchaseOrderLineItem {
  id?: number
  product_id?: number | null
  product_name?: string | null
  description: string
  vendor_item_number?: string | null
  quantity: number
  unit_price: number
  received_quantity: number
  /** Absent on older answers: read as 0. */
  billed_quantity?: number | null
  line_total: number
  line_order: number
  /** Carried to the bill line made from this one. */
  class_id?: number | null
  location_id?: number | null
}

export interface PurchaseOrder {
  id?: number
  po_number: string
  vendor_id: number
  vendor_name?: string | null
  order_date: string
  expected_date?: string | null
  status: string
  subtotal: number
  tax_amount: number
  total: number
  shipping_address?: string | null
  shipping_method?: string | null
  terms?: string | null
  notes?: string | null
  approved_by?: string | null
  approved_at?: string | null
  items_received?: number
  items_ordered?: number
  line_items: PurchaseOrderLineItem[]
  /** The edit version the order was read with; a save sends it back. */
  row_version?: number
  /** The project whose costs a bill made from the order counts in. */
  project_id?: number | null
}

export interface PurchaseOrderSummary {
  id: number
  po_number: string
  vendor_id: number
  vendor_name: string
  order_date: string
  expected_date?: string | null
  status: string
  total: number
  items_received: number
  items_ordered: number
}

export interface ReceiptItem { id: number; description: string; quantity_received: number }
export interface PurchaseOrderReceipt {
  id: number
  receipt_date: string
  received_by?: string | null
  notes?: string | null
  bill_id?: number | null
  items: ReceiptItem[]
}

export interface ReceiveRequest {
  purchase_order_id: number
  receipt_date: string
  received_by?: string
  notes?: string
  items: { line_item_id: number; quantity_received: number }[]
}

export interface BillFromOrderRequest {
  purchase_order_id: number
  bill_date: string
  due_date: string
  reference_number: string | null
  lines: { line_item_id: number; quantity: number }[]
  receive: boolean
}

export const usePurchaseOrderStore = defineStore('purchaseOrder', () => {
  const base = createEntityStore<PurchaseOrder>(
    {
      list: 'get_purchase_orders', get: 'get_purchase_order', create: 'create_purchase_order',
      update: 'update_purchase_order', remove: 'delete_purchase_order',
    },
    'order',
  )
  const receipts = ref<PurchaseOrderReceipt[]>([])
  let lastFilter: Record<string, unknown> = {}

  const { kept, loadingWhile } = keptCalls(base.loading, base.error)

  function fetchPurchaseOrders(filter: Record<string, unknown> = {}): Promise<void> {
    lastFilter = { ...filter }
    return base.fetchItems(filter)
  }

  function getNextPoNumber(): Promise<string> {
    return kept(() => invokeCommand<string>('get_next_po_number'))
  }

  /** Receives goods; reloads the open order and the list; answers the command's result. */
  function receiveItems(request: ReceiveRequest): Promise<unknown> {
    return saveThenReload(
      () => loadingWhile(() => invokeCommand('receive_purchase_order_items', { request })),
      async () => {
        const current = base.currentItem.value
        if (current?.id !== undefined) await base.fetchItem(current.id)
        await base.fetchItems(lastFilter)
      },
      () => base.error.value,
    )
  }

  function fetchReceipts(poId: number): Promise<void> {
    return kept(async () => {
      receipts.value = await invokeCommand<PurchaseOrderReceipt[]>('get_purchase_order_receipts', { poId })
    })
  }

  /**
   * Sets the status word of the order read at edit version `version` (none:
   * unchecked); reloads the open order when it is this one, then the list.
   */
  async function updateStatus(id: number, status: string, version?: number): Promise<void> {
    await saveThenReload(
      () => loadingWhile(() => invokeCommand('update_purchase_order_status', { id, status, ...versionArgs({ row_version: version }) })),
      async () => {
        if (base.currentItem.value?.id === id) await base.fetchItem(id)
        await base.fetchItems(lastFilter)
      },
      () => base.error.value,
    )
  }

  return {
    // The list answers summaries, not whole orders.
    purchaseOrders: base.items as unknown as Ref<PurchaseOrderSummary[]>,
    currentOrder: base.currentItem,
    receipts,
    loading: base.loading,
    error: base.error,
    failure: base.failure,
    fetchPurchaseOrders,
    fetchPurchaseOrder: (id: number) => base.fetchItem(id),
    createPurchaseOrder: (order: Partial<PurchaseOrder>) => base.create<number>(order),
    updatePurchaseOrder: (order: Partial<PurchaseOrder>) => base.update(order),
    deletePurchaseOrder: (id: number) => base.remove(id),
    getNextPoNumber,
    receiveItems,
    fetchReceipts,
    updateStatus,
  }
})

/** The words the form's Status select offers; the others are reached by receiving. */
export const PO_FORM_STATUSES: ReadonlyArray<[string, string]> = [['draft', 'Draft'], ['sent', 'Sent'], ['cancelled', 'Cancelled']]
export const PO_FILTER_STATUSES: ReadonlyArray<[string, string]> = [
  ['', 'All'], ['draft', 'Draft'], ['sent', 'Sent'], ['partial', 'Partial'], ['received', 'Received'], ['cancelled', 'Cancelled'],
]

/** An order's badge: tone by status (grey for an unknown word), label with its first letter upper-cased. */
export function poStatusBadge(status: string | null | undefined): { tone: string; label: string } {
  const s = status ?? ''
  const tones: Record<string, string> = { draft: 'grey', sent: 'blue', partial: 'yellow', received: 'green', cancelled: 'red' }
  return { tone: tones[s] ?? 'grey', label: s.charAt(0).toUpperCase() + s.slice(1) }
}

export interface PoFigures { draft: number; sent: number; partial: number; openValue: number }

/** The list's four figures over the listed orders: counts and the value still open (sent + partial). */
export function poFigures(orders: PurchaseOrderSummary[]): PoFigures {
  const count = (s: string) => orders.filter((o) => o.status === s).length
  const open = orders.filter((o) => o.status === 'sent' || o.status === 'partial')
  return { draft: count('draft'), sent: count('sent'), partial: count('partial'), openValue: roundCents(open.reduce((t, o) => t + fieldNumber(o.total), 0)) }
}

/** Whether an order's expected date has passed on `today` while goods are still awaited. */
export function poLate(o: { expected_date?: string | null; status: string }, today: string): boolean {
  return !!o.expected_date && o.expected_date < today && (o.status === 'sent' || o.status === 'partial')
}

/** Whether everything ordered has arrived (the "Received" column turns green). */
export function fullyReceived(received: unknown, ordered: unknown): boolean {
  return fieldNumber(received) >= fieldNumber(ordered)
}

/** Whole percentage received over all lines; 0 when nothing is ordered (3.333 of 10 → 33). */
export function itemsReceivedPercent(lines: PurchaseOrderLineItem[]): number {
  const ordered = lines.reduce((t, l) => t + fieldNumber(l.quantity), 0)
  if (ordered <= 0) return 0
  return Math.round((lines.reduce((t, l) => t + fieldNumber(l.received_quantity), 0) / ordered) * 100)
}

/** The quantity of a line not billed yet (never below 0). */
export function leftToBill(line: PurchaseOrderLineItem): number {
  return Math.max(0, fieldNumber(line.quantity) - fieldNumber(line.billed_quantity))
}

/** The quantity of a line not received yet (never below 0). */
export function leftToReceive(line: PurchaseOrderLineItem): number {
  return Math.max(0, fieldNumber(line.quantity) - fieldNumber(line.received_quantity))
}

/** A line has something left to bill when more than 0.0005 of it is unbilled. */
export function hasLeftToBill(line: PurchaseOrderLineItem): boolean {
  return fieldNumber(line.quantity) - fieldNumber(line.billed_quantity) > 0.0005
}

/** Whether the detail page offers "Create Bill". */
export function canCreateBill(order: PurchaseOrder): boolean {
  return order.status !== 'draft' && order.status !== 'cancelled' && order.line_items.some(hasLeftToBill)
}

/** Whether the order is awaiting goods (receiving is offered). */
export function canReceive(status: string): boolean {
  return status === 'sent' || status === 'partial'
}

export function blankPoLine(order = 0): PurchaseOrderLineItem {
  return {
    product_id: null, description: '', vendor_item_number: '', quantity: 1, unit_price: 0, received_quantity: 0,
    line_total: 0, line_order: order,
  }
}

/** A new order's form dated `today`, for vendor `vendorId` (0 for none). */
export function newPoForm(today: string, vendorId = 0): PurchaseOrder {
  return {
    po_number: '', vendor_id: vendorId, order_date: today, expected_date: null, status: 'draft', subtotal: 0, tax_amount: 0,
    total: 0, shipping_address: '', shipping_method: '', terms: '', notes: '', line_items: [blankPoLine(0)],
  }
}

/** The unit price a chosen product brings: its cost price, or its sales price when it has none. */
export function productUnitPrice(p: { cost_price?: number | null; unit_price?: number | null }): number {
  return p.cost_price !== null && p.cost_price !== undefined ? fieldNumber(p.cost_price) : fieldNumber(p.unit_price)
}

/** Line totals (quantity × unit price, not rounded here), subtotal and total, in place. */
export function recomputePoTotals(order: PurchaseOrder): PurchaseOrder {
  for (const l of order.line_items) l.line_total = fieldNumber(l.quantity) * fieldNumber(l.unit_price)
  order.subtotal = order.line_items.reduce((t, l) => t + fieldNumber(l.line_total), 0)
  order.total = order.subtotal + fieldNumber(order.tax_amount)
  return order
}

/** The form's errors, in the order they are shown. */
export function poFormErrors(order: PurchaseOrder): string[] {
  const errors: string[] = []
  if (!(order.vendor_id > 0)) errors.push('Vendor is required')
  if ((order.po_number ?? '').trim() === '') errors.push('PO number is required')
  if (!order.order_date) errors.push('Order date is required')
  if (!order.line_items.some((l) => (l.description ?? '').trim() !== '')) {
    errors.push('At least one line item with a description is required')
  }
  return errors
}

/** The order a save sends: only lines with a description, renumbered from 0. */
export function poForSave(order: PurchaseOrder): PurchaseOrder {
  const lines = order.line_items.filter((l) => (l.description ?? '').trim() !== '').map((l, i) => ({ ...l, line_order: i }))
  return { ...order, line_items: lines }
}

/** The receive request of the dialog's quantities (line id → quantity); null when none is above zero. */
export function receiveRequest(
  orderId: number, date: string, receivedBy: string, notes: string, quantities: { line_item_id: number; quantity: number }[],
): ReceiveRequest | null {
  const items = quantities.filter((q) => fieldNumber(q.quantity) > 0).map((q) => ({ line_item_id: q.line_item_id, quantity_received: fieldNumber(q.quantity) }))
  if (items.length === 0) return null
  const request: ReceiveRequest = { purchase_order_id: orderId, receipt_date: date, items }
  if (receivedBy.trim() !== '') request.received_by = receivedBy.trim()
  if (notes.trim() !== '') request.notes = notes.trim()
  return request
}
