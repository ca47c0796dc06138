import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { effectScope } from 'vue'
import { useRemoteStore, type CatchUpAnswer } from '../src/stores/remote'
import { useTableNotices } from '../src/composables/useTableNotices'
import { COMPANY_SETTINGS_SAVED } from '../src/composables/companySettings'
import { setClientMode } from '../src/bridge/clientMode'

// A screen showing shared tables reads them again when the host says another machine changed one.
let catchUp: CatchUpAnswer
let events: string[]

beforeEach(() => {
  setActivePinia(createPinia())
  vi.useFakeTimers()
  events = []
  catchUp = { seen: 0, start_over: false, notices: [] }
  vi.stubGlobal('window', {
    dispatchEvent: (e: Event) => events.push(e.type),
    __QUORVANE__: {
      invoke: async (name: string, args: Record<string, unknown>) => {
        if (name === 'client_sign_in') return { display_name: 'Sam', address: '127.0.0.1:4000' }
        if (name === 'remote_invoke') return { ok: args.command === 'catch_up' ? catchUp : {} }
        return null
      },
    },
  })
})
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
  setClientMode(false)
})

const changed = (seq: number, table: string) => ({ seq, kind: 'row_changed', table, id: 1 })

describe('change notices of the tables a screen shows', () => {
  it('read the screen again once per poll for its own tables, and not for others', async () => {
    const remote = useRemoteStore()
    await remote.signIn('sam', 'pw')
    const rates = vi.fn()
    const states = vi.fn()
    const scope = effectScope()
    scope.run(() => {
      useTableNotices(['tax_rates', 'tax_jurisdictions'], rates)
      useTableNotices(['state_tax_tables'], states)
    })
    catchUp = { seen: 3, start_over: false, notices: [changed(1, 'tax_rates'), changed(2, 'tax_jurisdictions'), changed(3, 'invoices')] }
    await remote.poll()
    await Promise.resolve()
    expect([rates.mock.calls.length, states.mock.calls.length]).toEqual([1, 0])
    catchUp = { seen: 4, start_over: false, notices: [changed(4, 'state_tax_tables')] }
    await remote.poll()
    await Promise.resolve()
    expect([rates.mock.calls.length, states.mock.calls.length]).toEqual([1, 1])
    // Starting over reads every screen again.
    catchUp = { seen: 9, start_over: true, notices: [] }
    await remote.poll()
    await Promise.resolve()
    expect([rates.mock.calls.length, states.mock.calls.length]).toEqual([2, 2])
    // A screen that is gone reads nothing.
    scope.stop()
    catchUp = { seen: 10, start_over: false, notices: [changed(10, 'tax_rates')] }
    await remote.poll()
    await Promise.resolve()
    expect(rates.mock.calls.length).toBe(2)
  })

  it("tell the window the company settings changed, as the host's own save does", async () => {
    const remote = useRemoteStore()
    await remote.signIn('sam', 'pw')
    // Signing in is itself a change of books: the screens read the host's settings afresh.
    expect(events).toEqual([COMPANY_SETTINGS_SAVED])
    events.splice(0)
    catchUp = { seen: 1, start_over: false, notices: [changed(1, 'company_settings')] }
    await remote.poll()
    expect(events).toEqual([COMPANY_SETTINGS_SAVED])
  })
})
