import { afterEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import {
  blankPoLine, canCreateBill, hasLeftToBill, itemsReceivedPercent, newPoForm, poFigures, poFormErrors, poForSave, poLate,
  poStatusBadge, productUnitPrice, receiveRequest, usePurchaseOrderStore, type PurchaseOrderLineItem, type PurchaseOrderSummary,
} from '../src/stores/purchaseOrder'

type PoImpl = (name: string, args: Record<string, unknown>) => Promise<unknown>
function stubPoShell(impl: PoImpl) {
  const invoke = vi.fn(impl)
  vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  return invoke
}
afterEach(() => vi.unstubAllGlobals())

const summary = (status: string, total: number): PurchaseOrderSummary => ({
  id: 1, po_number: 'PO-1', vendor_id: 1, vendor_name: 'Acme', order_date: '2026-03-01', status, total, items_received: 0, items_ordered: 1,
})
const poLine = (over: Partial<PurchaseOrderLineItem>): PurchaseOrderLineItem => ({ ...blankPoLine(0), ...over })

describe('purchase order figures', () => {
  it('counts draft, sent and partial orders and totals only what is still open', () => {
    const orders = ['draft', 'draft', 'sent', 'partial', 'received', 'cancelled'].map((s, i) => summary(s, [10, 20, 100.1, 50.2, 999, 888][i]))
    expect(poFigures(orders)).toEqual({ draft: 2, sent: 1, partial: 1, openValue: 150.3 })
    expect(poFigures([])).toEqual({ draft: 0, sent: 0, partial: 0, openValue: 0 })
  })

  it.each([
    ['draft', 'grey', 'Draft'], ['sent', 'blue', 'Sent'], ['partial', 'yellow', 'Partial'], ['received', 'green', 'Received'],
    ['cancelled', 'red', 'Cancelled'], ['odd', 'grey', 'Odd'],
  ])('status %s shows a %s badge "%s"', (status, tone, label) => {
    expect(poStatusBadge(status)).toEqual({ tone, label })
  })

  it('an expected date is late only before today on an order still awaiting goods', () => {
    expect(poLate({ expected_date: '2026-03-09', status: 'sent' }, '2026-03-10')).toBe(true)
    expect(poLate({ expected_date: '2026-03-09', status: 'partial' }, '2026-03-10')).toBe(true)
    expect(poLate({ expected_date: '2026-03-10', status: 'sent' }, '2026-03-10')).toBe(false)
    expect(poLate({ expected_date: '2026-03-09', status: 'received' }, '2026-03-10')).toBe(false)
    expect(poLate({ expected_date: null, status: 'sent' }, '2026-03-10')).toBe(false)
  })

  it('items received is a whole percentage over all lines, 0 with nothing ordered', () => {
    expect(itemsReceivedPercent([poLine({ quantity: 10, received_quantity: 3.333 })])).toBe(33)
    expect(itemsReceivedPercent([poLine({ quantity: 4, received_quantity: 4 }), poLine({ quantity: 6, received_quantity: 2 })])).toBe(60)
    expect(itemsReceivedPercent([poLine({ quantity: 0, received_quantity: 0 })])).toBe(0)
  })

  it('a line has something left to bill only above 0.0005; billing is offered outside draft and cancelled', () => {
    expect(hasLeftToBill(poLine({ quantity: 10, billed_quantity: 9.9996 }))).toBe(false)
    expect(hasLeftToBill(poLine({ quantity: 10, billed_quantity: 9.999 }))).toBe(true)
    expect(hasLeftToBill(poLine({ quantity: 2, billed_quantity: undefined }))).toBe(true)
    const order = { ...newPoForm('2026-03-01', 1), line_items: [poLine({ quantity: 10, billed_quantity: 10 }), poLine({ quantity: 1, billed_quantity: 0.9999 })] }
    expect(canCreateBill({ ...order, status: 'sent' })).toBe(false)
    order.line_items[1].billed_quantity = 0
    expect(['draft', 'sent', 'partial', 'received', 'cancelled'].map((status) => canCreateBill({ ...order, status }))).toEqual([false, true, true, true, false])
  })
})

describe('the purchase order form', () => {
  it('names its errors in order and saves only lines with a description, renumbered', () => {
    const form = newPoForm('2026-03-01')
    form.order_date = ''
    expect(poFormErrors(form)).toEqual([
      'Vendor is required', 'PO number is required', 'Order date is required', 'At least one line item with a description is required',
    ])
    form.vendor_id = 3
    form.po_number = 'PO-0001'
    form.order_date = '2026-03-01'
    form.line_items = [poLine({ description: '  ' }), poLine({ description: 'Widgets', line_order: 5 })]
    expect(poFormErrors(form)).toEqual([])
    expect(poForSave(form).line_items.map((l) => [l.description, l.line_order])).toEqual([['Widgets', 0]])
  })

  it('a product brings its cost price, or its sales price when it has none', () => {
    expect(productUnitPrice({ cost_price: 4.5, unit_price: 9 })).toBe(4.5)
    expect(productUnitPrice({ cost_price: 0, unit_price: 9 })).toBe(0)
    expect(productUnitPrice({ cost_price: null, unit_price: 9 })).toBe(9)
  })

  it('a receipt sends only quantities above zero, leaving out empty names and notes; none at all is no request', () => {
    expect(receiveRequest(7, '2026-03-03', '', ' ', [{ line_item_id: 1, quantity: 0 }, { line_item_id: 2, quantity: 4 }])).toEqual({
      purchase_order_id: 7, receipt_date: '2026-03-03', items: [{ line_item_id: 2, quantity_received: 4 }],
    })
    expect(receiveRequest(7, '2026-03-03', 'Sam', 'Dock 2', [{ line_item_id: 2, quantity: 1 }])).toMatchObject({ received_by: 'Sam', notes: 'Dock 2' })
    expect(receiveRequest(7, '2026-03-03', 'Sam', '', [{ line_item_id: 1, quantity: 0 }])).toBeNull()
  })
})

describe('purchaseOrderStore', () => {
  it('receiving reloads the open order and the list with its last filter; a failure is kept and re-raised', async () => {
    setActivePinia(createPinia())
    const calls: string[] = []
    stubPoShell(async (name, args) => {
      calls.push(`${name} ${JSON.stringify(args)}`)
      if (name === 'get_purchase_order') return { id: 7, status: 'partial', line_items: [] }
      if (name === 'get_purchase_orders') return []
      if (name === 'receive_purchase_order_items' && (args.request as { items: unknown[] }).items.length === 0) throw 'Validation error: nothing'
      return null
    })
    const store = usePurchaseOrderStore()
    await store.fetchPurchaseOrders({ status: 'sent' })
    await store.fetchPurchaseOrder(7)
    calls.length = 0
    await store.receiveItems({ purchase_order_id: 7, receipt_date: '2026-03-03', items: [{ line_item_id: 1, quantity_received: 4 }] })
    expect(calls.map((c) => c.split(' ')[0])).toEqual(['receive_purchase_order_items', 'get_purchase_order', 'get_purchase_orders'])
    expect(calls[2]).toBe('get_purchase_orders {"filter":{"status":"sent"}}')
    await expect(store.receiveItems({ purchase_order_id: 7, receipt_date: '2026-03-03', items: [] })).rejects.toBe('Validation error: nothing')
    expect(store.error).toBe('nothing')
    expect(store.loading).toBe(false)
  })

  it('a status change reloads the order only when it is the open one', async () => {
    setActivePinia(createPinia())
    const names: string[] = []
    stubPoShell(async (name) => {
      names.push(name)
      return name === 'get_purchase_order' ? { id: 7, status: 'sent', line_items: [] } : name === 'get_purchase_orders' ? [] : null
    })
    const store = usePurchaseOrderStore()
    await store.fetchPurchaseOrder(7)
    names.length = 0
    await store.updateStatus(8, 'sent')
    expect(names).toEqual(['update_purchase_order_status', 'get_purchase_orders'])
    names.length = 0
    await store.updateStatus(7, 'sent')
    expect(names).toEqual(['update_purchase_order_status', 'get_purchase_order', 'get_purchase_orders'])
  })
})
