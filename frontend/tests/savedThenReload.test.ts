import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { NotRefreshedAfterSave, notRefreshedText, saveThenReload, savedButNotRefreshed } from '../src/stores/savedThenReload'
import { useBillStore } from '../src/stores/bill'
import { usePurchaseOrderStore } from '../src/stores/purchaseOrder'

type Impl = (name: string, args: Record<string, unknown>) => Promise<unknown>
function stubShell(impl: Impl) {
  const invoke = vi.fn(impl)
  vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  return invoke
}
afterEach(() => vi.unstubAllGlobals())
beforeEach(() => setActivePinia(createPinia()))

describe('a stored change whose reload fails', () => {
  it('is said as saved, never as failed', async () => {
    const cases: Array<[string, () => Promise<unknown>, () => Promise<unknown>, () => string | null, string | null, string | null]> = [
      ['save and reload pass', async () => 1, async () => {}, () => null, null, null],
      ['the save fails', async () => { throw 'Validation error: Amount must be positive' }, async () => {}, () => null, 'Validation error: Amount must be positive', null],
      ['the reload throws', async () => 1, async () => { throw 'Database is locked' }, () => null, null, "Saved. The list couldn't be refreshed: Database is locked"],
      ['the reload keeps its failure', async () => 1, async () => {}, () => 'Not found: Bill 4 not found', null, "Saved. The list couldn't be refreshed: Not found: Bill 4 not found"],
    ]
    for (const [name, save, reload, kept, raw, note] of cases) {
      let caught: unknown = null
      try {
        await saveThenReload(save, reload, kept)
      } catch (e) {
        caught = e
      }
      expect(savedButNotRefreshed(caught), name).toBe(note)
      if (raw !== null) expect(caught, name).toBe(raw)
      if (raw === null && note === null) expect(caught, name).toBeNull()
    }
    expect(new NotRefreshedAfterSave('x').reason).toBe('x')
    expect(notRefreshedText('gone')).toBe("Saved. The list couldn't be refreshed: gone")
  })

  it('a bill payment, received goods and a purchase-order status stored before the reload failed', async () => {
    let reloads = 'ok'
    stubShell(async (name, args) => {
      if (name === 'record_bill_payment' || name === 'receive_purchase_order_items' || name === 'update_purchase_order_status') return 11
      if (reloads === 'throw') throw 'The database is busy'
      if (name === 'get_bill') return { id: args.id, bill_number: 'BILL-1', balance_due: 0, line_items: [] }
      if (name === 'get_purchase_order') return { id: args.id, status: 'sent', line_items: [] }
      return []
    })
    const bills = useBillStore()
    const orders = usePurchaseOrderStore()
    await bills.fetchBill(4)
    await orders.fetchPurchaseOrder(7)
    reloads = 'throw'
    const payment = { bill_id: 4, payment_date: '2026-03-10', amount: 107, payment_method: 'check', reference_number: '', discount_amount: 0, bank_account_id: 1 }
    const steps: Array<[string, () => Promise<unknown>]> = [
      ['bill payment', () => bills.recordPayment(payment)],
      ['received goods', () => orders.receiveItems({ purchase_order_id: 7, receipt_date: '2026-03-03', items: [{ line_item_id: 1, quantity_received: 4 }] })],
      ['purchase-order status', () => orders.updateStatus(7, 'sent')],
    ]
    for (const [name, step] of steps) {
      const e = await step().then(() => null, (err: unknown) => err)
      expect(savedButNotRefreshed(e), name).toBe("Saved. The list couldn't be refreshed: The database is busy")
    }
    expect(bills.loading).toBe(false)
    expect(orders.loading).toBe(false)
  })
})
