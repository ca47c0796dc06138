import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { versionArgs } from '../src/stores/entityStore'
import { useEstimateStore } from '../src/stores/estimate'
import { usePurchaseOrderStore } from '../src/stores/purchaseOrder'
import { useRecurringInvoiceStore, type RecurringInvoice } from '../src/stores/recurringInvoice'
import { useServiceStore } from '../src/stores/service'
import { useProductStore } from '../src/stores/product'
import { emptyBankAccount, submitBankAccount } from '../src/stores/bankAccounts'
import { useTrackingStore } from '../src/stores/tracking'
import { useTimeTrackingStore } from '../src/stores/timeTracking'
import { recordForSave, scheduleOf } from '../src/views/receivables/recurringInvoiceRules'

// A save names the edit version its form read, so that the host refuses one
// made on an older read ("stale") instead of replacing another person's save.

describe('the version a save sends', () => {
  it.each([
    [{ id: 1, row_version: 4 }, { expectedRowVersion: 4 }],
    [{ id: 1, row_version: 0 }, { expectedRowVersion: 0 }],
    [{ id: 1 }, {}],
    [{ id: 1, row_version: null }, {}],
    [{ id: 1, row_version: '4' }, {}],
    [{ id: 1, row_version: 4.5 }, {}],
    [null, {}],
  ])('%j sends %j', (record, args) => {
    expect(versionArgs(record)).toEqual(args)
  })
})

describe('each kind of record sends the version it was read at', () => {
  let invoke: ReturnType<typeof vi.fn>
  beforeEach(() => {
    setActivePinia(createPinia())
    invoke = vi.fn(async (name: string) => (name.startsWith('get_') && name.endsWith('s') ? [] : { id: 3 }))
    vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  })
  afterEach(() => vi.unstubAllGlobals())
  const sent = (command: string) => invoke.mock.calls.find((c) => c[0] === command)?.[1]

  it.each([
    ['update_estimate', () => useEstimateStore().updateEstimate({ id: 3, row_version: 6 } as never)],
    ['update_purchase_order', () => usePurchaseOrderStore().updatePurchaseOrder({ id: 3, row_version: 6 } as never)],
    ['update_service', () => useServiceStore().updateService({ id: 3, row_version: 6 } as never)],
    ['update_product', () => useProductStore().updateProduct({ id: 3, row_version: 6 } as never)],
    ['update_recurring_invoice', () => useRecurringInvoiceStore().updateRecurringInvoice({ id: 3, row_version: 6 } as never)],
    ['update_bank_account', () =>
      submitBankAccount({ editingId: 3, openingPending: false }, { ...emptyBankAccount(), id: 3, name: 'A', ledger_account_id: 5, row_version: 6 }, '2025-12-31')],
    ['update_class', () => useTrackingStore().updateClass({ id: 3, name: 'East', is_active: true }, 6)],
    ['update_location', () => useTrackingStore().updateLocation({ id: 3, name: 'Dock', is_active: true }, 6)],
    ['update_project', () => useTimeTrackingStore().updateProject({ id: 3, name: 'Roof', row_version: 6 } as never)],
    ['update_time_entry', () => useTimeTrackingStore().updateTimeEntry({ id: 3, entry_date: '2026-03-02', row_version: 6 } as never)],
  ])('%s', async (command, save) => {
    await save()
    expect(sent(command)).toMatchObject({ expectedRowVersion: 6 })
  })

  it('a recurring schedule keeps the version it was read at through the form', () => {
    const read: RecurringInvoice = {
      id: 3, customer_id: 1, frequency: 'monthly', interval_count: 1, start_date: '2026-01-01', next_run_date: '2026-02-01',
      template_data: '{"line_items":[]}', auto_send: false, is_active: true, row_version: 6,
    }
    const prepared = recordForSave(scheduleOf(read), { line_items: [{ description: 'Hosting', quantity: 1, unit_price: 25 }] } as never)
    expect(prepared.ok && versionArgs(prepared.record)).toEqual({ expectedRowVersion: 6 })
    const { row_version: _unread, ...fresh } = read
    expect('row_version' in scheduleOf(fresh)).toBe(false)
  })
})

describe('a save refused over a later change', () => {
  const REFUSAL =
    'This record changed while you were editing — someone else saved it first. Reload to see the latest before saving again.'

  it('says which fields changed since the form read the record', async () => {
    setActivePinia(createPinia())
    const read = { id: 5, invoice_number: 'INV-1080', status: 'sent', amount_paid: 0, balance_due: 120, row_version: 2, notes: '' }
    const stored = { ...read, status: 'paid', amount_paid: 120, balance_due: 0, row_version: 3 }
    let reads = 0
    vi.stubGlobal('window', {
      __QUORVANE__: {
        invoke: async (name: string) => {
          // The form's read, then the stored record as the refusal finds it (a payment came in).
          if (name === 'get_invoice') return structuredClone(reads++ === 0 ? read : stored)
          if (name === 'update_invoice') throw `Business rule violation: ${REFUSAL}`
          return []
        },
      },
    })
    const { useInvoiceStore } = await import('../src/stores/invoice')
    const store = useInvoiceStore()
    await store.fetchInvoice(5)
    let said = ''
    try {
      await store.updateInvoice({ ...read, notes: 'typed here' })
    } catch (e) {
      said = String(e)
    }
    expect(said).toBe(`${REFUSAL} Changed since you opened it: a payment of $120.00 came in, Status (now Paid) and Balance due (now $0.00).`)
    vi.unstubAllGlobals()
  })

  it('lists the changed fields in words, a long list cut short', async () => {
    const { changedFieldNames, staleSaveText } = await import('../src/stores/entityStore')
    expect(changedFieldNames({ id: 1, phone: '1', row_version: 1, lines: [1] }, { id: 1, phone: '2', row_version: 2, lines: [1, 2] })).toEqual(['Phone', 'Lines'])
    expect(changedFieldNames(null, { a: 1 })).toEqual([])
    // A save writes the lines again with new ids and times: only what a person changed is named.
    const line = { id: 11, description: 'Rolls', quantity: 2, created_at: '2026-03-03 10:00:00' }
    expect(changedFieldNames(
      { id: 1, notes: '', line_items: [line] },
      { id: 1, notes: 'Changed', line_items: [{ ...line, id: 12, created_at: '2026-03-03 10:05:00' }] },
    )).toEqual(['Notes'])
    expect(changedFieldNames({ id: 1, line_items: [line] }, { id: 1, line_items: [{ ...line, id: 12, quantity: 3 }] }))
      .toEqual(['Lines'])
    expect(staleSaveText('Refused.', [])).toBe('Refused.')
    expect(staleSaveText('Refused.', ['phone'])).toBe('Refused. Changed since you opened it: phone.')
    expect(staleSaveText('Refused.', ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'])).toBe(
      'Refused. Changed since you opened it: a, b, c, d, e, f and 2 more.',
    )
  })
})
