import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { effectScope, nextTick, ref } from 'vue'
import { useRemoteStore, type CatchUpAnswer } from '../src/stores/remote'
import { holdStopsSave, LAPSED_HOLD_SAVE_TEXT, useLease } from '../src/composables/useLease'
import { dialogQueue, settleHead } from '../src/composables/dialogs'
import { useCustomerStore } from '../src/stores/customer'
import { isClientMode, setClientMode } from '../src/bridge/clientMode'
import { callHost } from '../src/bridge/clientRoute'
import { invokeCommand } from '../src/bridge/invoke'

// A fake window shell: the client commands answer at once; remote_invoke asks `host`.
type Call = { name: string; args: Record<string, unknown> }
let calls: Call[]
let host: (command: string, args: Record<string, unknown>) => unknown
let catchUp: () => unknown
let lostRequests: string[] = []

beforeEach(() => {
  setActivePinia(createPinia())
  vi.useFakeTimers()
  calls = []
  lostRequests = []
  catchUp = () => ({ ok: { seen: 0, start_over: false, notices: [] } })
  host = (command) => (command === 'catch_up' ? catchUp() : { ok: command === 'describe' ? {} : null })
  vi.stubGlobal('window', {
    __QUORVANE__: {
      invoke: async (name: string, args: Record<string, unknown>) => {
        calls.push({ name, args })
        if (name === 'client_sign_in') {
          if (args.password !== 'right-password') throw "Validation error: That name and password don't match."
          return { display_name: 'Ann', address: '127.0.0.1:4000', lost_requests: lostRequests }
        }
        if (name === 'remote_invoke') return host(args.command as string, args.args as Record<string, unknown>)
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

const hostCalls = () => calls.filter((c) => c.name === 'remote_invoke').map((c) => [c.args.command, c.args.args])

async function signedIn() {
  const remote = useRemoteStore()
  await remote.signIn('ann', 'right-password')
  return remote
}

function answer(a: CatchUpAnswer) {
  catchUp = () => ({ ok: a })
}

describe('the client session store', () => {
  it('keeps what the host said of the changes the lost connection left in doubt, until the next sign-in', async () => {
    lostRequests = ['Before the connection to the host was lost, your request “create invoice” reached it and was saved there.']
    const remote = await signedIn()
    expect(remote.lostRequests).toEqual(lostRequests)
    lostRequests = []
    await remote.signIn('ann', 'right-password')
    expect(remote.lostRequests).toEqual([])
  })

  it('signs in, switches client mode on and asks the host about maintenance', async () => {
    host = (c) => (c === 'describe' ? { ok: { maintenance_holder: null } } : catchUp())
    const remote = await signedIn()
    expect([remote.connected, remote.displayName, isClientMode()]).toEqual([true, 'Ann', true])
    expect(hostCalls()).toEqual([['describe', {}]])
    await remote.disconnect()
    expect([remote.connected, isClientMode()]).toEqual([false, false])
  })

  it('takes up, after a page reload, the session the program still holds: live, cut off, or none', async () => {
    const cases: Array<[string, unknown, boolean, boolean, boolean]> = [
      // [what, client_status, connected, cut off, client mode]
      ['a live session', { connected: true, display_name: 'Ann', address: '127.0.0.1:4000', cut_off: false }, true, false, true],
      ['a session cut off', { connected: false, address: '127.0.0.1:4000', cut_off: true, cut_off_words: 'The host stopped answering.' }, false, true, true],
      ['no session', { connected: false, cut_off: false }, false, false, false],
    ]
    for (const [what, status, connected, cutOff, clientMode] of cases) {
      setActivePinia(createPinia())
      setClientMode(false)
      const shell = (window as unknown as { __QUORVANE__: { invoke: (n: string, a: Record<string, unknown>) => Promise<unknown> } }).__QUORVANE__
      const invoke = shell.invoke
      shell.invoke = async (name, args) => (name === 'client_status' ? status : invoke(name, args))
      const remote = useRemoteStore()
      await remote.resume()
      expect([what, remote.connected, remote.cutOff, isClientMode()]).toEqual([what, connected, cutOff, clientMode])
      if (cutOff) expect(remote.lostWords).toBe('The host stopped answering.')
      if (connected) expect(remote.displayName).toBe('Ann')
      await remote.disconnect()
      shell.invoke = invoke
    }
  })

  it('changes nothing when the sign-in is refused', async () => {
    const remote = useRemoteStore()
    await expect(remote.signIn('ann', 'wrong')).rejects.toBe("Validation error: That name and password don't match.")
    expect([remote.connected, isClientMode()]).toEqual([false, false])
  })

  it('tracks busy records and maintenance from the notices', async () => {
    const remote = await signedIn()
    answer({
      seen: 3,
      start_over: false,
      notices: [
        { seq: 1, kind: 'record_busy', table: 'customers', id: 5, holder: 'Bob' },
        { seq: 2, kind: 'record_busy', table: 'invoices', id: 9, holder: 'Cy' },
        { seq: 3, kind: 'maintenance_on', table: null, id: null, holder: null },
      ],
    })
    await remote.poll()
    expect([remote.busyHolder('customers', 5), remote.busyHolder('invoices', 9)]).toEqual(['Bob', 'Cy'])
    expect(remote.maintenanceHolder).toBe('an administrator')
    answer({ seen: 4, start_over: false, notices: [{ seq: 4, kind: 'record_freed', table: 'customers', id: 5 }] })
    await remote.poll()
    expect([remote.busyHolder('customers', 5), remote.seen]).toEqual([null, 4])
    expect(hostCalls().at(-1)).toEqual(['catch_up', { seen: 3 }])
  })

  it('clears every busy badge on start_over, ignoring the notices that come with it', async () => {
    const remote = await signedIn()
    answer({ seen: 1, start_over: false, notices: [{ seq: 1, kind: 'record_busy', table: 'bills', id: 2, holder: 'Bob' }] })
    await remote.poll()
    const reloads = vi.fn()
    remote.onReload(reloads)
    answer({ seen: 9, start_over: true, notices: [{ seq: 9, kind: 'record_busy', table: 'bills', id: 3, holder: 'Cy' }] })
    await remote.poll()
    expect(remote.busy).toEqual({})
    expect(reloads).toHaveBeenCalledTimes(1)
  })

  it('polls every 5 seconds while connected', async () => {
    await signedIn()
    await vi.advanceTimersByTimeAsync(15_000)
    expect(hostCalls().filter(([c]) => c === 'catch_up')).toHaveLength(3)
  })

  it("after a revocation shows the host's message once; a later loss shows the generic text", async () => {
    const remote = await signedIn()
    host = () => ({ err: { code: 'device_revoked', message: "This machine's access to the host has been revoked." } })
    await remote.call('list_accounts', {}).catch(() => {})
    await remote.poll()
    expect([remote.lostConnection, remote.lostReason, remote.connected, remote.cutOff, isClientMode()]).toEqual([
      true,
      "This machine's access to the host has been revoked.",
      false,
      true,
      true,
    ])
    host = (c) => (c === 'catch_up' ? { err: { code: 'transport', message: 'the connection closed' } } : { ok: {} })
    await remote.signIn('ann', 'right-password')
    await remote.poll()
    expect([remote.lostConnection, remote.lostReason]).toEqual([true, null])
  })

  it("tells a lost host in the program's words, whichever call found it, until the next sign-in", async () => {
    const lostWords =
      'The host stopped answering: the connection to it was lost. Whether your last change was saved there shows once ' +
      'you are signed in again. Check that Quorvane is still running on the host computer and that this computer can ' +
      'reach it, then sign in to the host again from the company menu.'
    const stillLost =
      'The host stopped answering: the connection to it was lost. This computer is no longer connected to it, so ' +
      'nothing of this request was sent. Check that Quorvane is still running on the host computer and that this ' +
      'computer can reach it, then sign in to the host again from the company menu.'
    const cases: { name: string; lose: (remote: Awaited<ReturnType<typeof signedIn>>) => Promise<void> }[] = [
      {
        name: 'the poll itself',
        lose: async (remote) => {
          host = () => ({ err: { code: 'transport', message: lostWords } })
          await remote.poll()
        },
      },
      {
        name: 'a screen’s call through the bridge, then the refused poll',
        lose: async (remote) => {
          host = () => ({ err: { code: 'transport', message: lostWords } })
          await expect(callHost('create_invoice', {})).rejects.toMatchObject({ code: 'transport', message: lostWords })
          host = () => {
            throw stillLost
          }
          await remote.poll()
        },
      },
      {
        name: 'only the refused poll (the loss was before this window knew of it)',
        lose: async (remote) => {
          host = () => {
            throw stillLost
          }
          await remote.poll()
        },
      },
    ]
    for (const c of cases) {
      setActivePinia(createPinia())
      host = (command) => (command === 'catch_up' ? catchUp() : { ok: command === 'describe' ? {} : null })
      const remote = await signedIn()
      await c.lose(remote)
      const expected = c.name.startsWith('only') ? stillLost : lostWords
      expect([remote.lostConnection, remote.lostReason, remote.lostWords, remote.connected], c.name).toEqual([
        true,
        null,
        expected,
        false,
      ])
      host = (command) => (command === 'catch_up' ? catchUp() : { ok: command === 'describe' ? {} : null })
      await remote.signIn('ann', 'right-password')
      expect([remote.lostConnection, remote.lostWords], c.name).toEqual([false, null])
    }
  })
})

describe('a host lost mid-session', () => {
  // What the program answers every call for the host's books once the session ended by itself.
  const CUT_OFF =
    'The host stopped answering: the connection to it was lost. This computer is no longer connected to it, so ' +
    'nothing of this request was sent. Check that Quorvane is still running on the host computer and that this ' +
    "computer can reach it, then sign in to the host again from the company menu. Until then this computer's own " +
    "books stay closed, so that nothing is shown from them or saved into them in the host's place. To work in this " +
    "computer's own company instead, choose “Open this computer's company” on the red banner."

  async function cutOff() {
    const remote = await signedIn()
    host = () => {
      throw CUT_OFF
    }
    await remote.poll()
    calls = []
    return remote
  }

  it("leaves this machine cut off: the screens' reads and saves go to the host's side and are refused there in words", async () => {
    const remote = await cutOff()
    expect([remote.cutOff, remote.connected, remote.lostConnection, isClientMode()]).toEqual([true, false, true, true])
    const customers = useCustomerStore()
    await customers.fetchCustomers()
    expect([customers.failure, customers.customers]).toEqual([CUT_OFF, []])
    await expect(invokeCommand('create_customer', { customer: { company_name: 'Wrong File Traders' } })).rejects.toBe(CUT_OFF)
    await expect(invokeCommand('get_company_settings')).rejects.toBe(CUT_OFF)
    // Nothing was asked of this computer's own books; no poll runs on.
    expect(calls.map((c) => c.name)).toEqual(['remote_invoke', 'remote_invoke', 'remote_invoke'])
    await vi.advanceTimersByTimeAsync(15_000)
    expect(calls).toHaveLength(3)
  })

  it.each([
    ['a disconnect opens this computer’s own books', 'client_disconnect', false, 'get_customers'],
    ['a sign-in reaches the host again', 'client_sign_in', true, 'remote_invoke'],
  ])('ends when %s', async (_what, step, clientMode, listedBy) => {
    const remote = await cutOff()
    host = (command) => (command === 'catch_up' ? catchUp() : { ok: command === 'describe' ? {} : [] })
    if (step === 'client_disconnect') await remote.disconnect()
    else await remote.signIn('ann', 'right-password')
    expect([remote.cutOff, isClientMode()]).toEqual([false, clientMode])
    calls = []
    await useCustomerStore().fetchCustomers()
    expect(calls.map((c) => c.name)).toEqual([listedBy])
  })
})

describe('useLease', () => {
  function mount(id: ReturnType<typeof ref<number | null>>) {
    const scope = effectScope()
    const hold = scope.run(() => useLease('journal_entries', id as never))!
    return { hold, stop: () => scope.stop() }
  }

  it('releases record 5 before acquiring record 6 in the same form', async () => {
    await signedIn()
    calls = []
    const id = ref<number | null>(5)
    mount(id)
    await vi.advanceTimersByTimeAsync(0)
    id.value = 6
    await nextTick()
    await vi.advanceTimersByTimeAsync(0)
    expect(hostCalls()).toEqual([
      ['acquire_lease', { table: 'journal_entries', id: 5 }],
      ['release_lease', { table: 'journal_entries', id: 5 }],
      ['acquire_lease', { table: 'journal_entries', id: 6 }],
    ])
  })

  it('gives back a lease the host granted after the form moved to another record', async () => {
    await signedIn()
    let grant: (v: unknown) => void = () => {}
    host = (c, a) =>
      c === 'acquire_lease' && a.id === 5 ? new Promise((r) => (grant = r)) : c === 'catch_up' ? catchUp() : { ok: null }
    calls = []
    const id = ref<number | null>(5)
    mount(id)
    await vi.advanceTimersByTimeAsync(0)
    id.value = 6
    await vi.advanceTimersByTimeAsync(0)
    grant({ ok: null })
    await vi.advanceTimersByTimeAsync(0)
    expect(hostCalls()).toContainEqual(['release_lease', { table: 'journal_entries', id: 5 }])
    expect(hostCalls().at(-1)).toEqual(['release_lease', { table: 'journal_entries', id: 5 }])
  })

  it('never asks for a lease on a new form', async () => {
    await signedIn()
    calls = []
    const { hold } = mount(ref<number | null>(null))
    await vi.advanceTimersByTimeAsync(30_000)
    expect(hostCalls().filter(([c]) => c !== 'catch_up')).toEqual([])
    expect([hold.heldBy.value, hold.lost.value]).toEqual([null, false])
  })

  it('asks again every 5 s while another holds the record, and holds it once their hold has lapsed', async () => {
    await signedIn()
    let holder: string | null = 'Bob is editing this record.'
    host = (c) =>
      c === 'acquire_lease'
        ? holder ? { err: { code: 'record_busy', message: holder } } : { ok: { ttl_seconds: 60 } }
        : c === 'catch_up' ? catchUp() : { ok: null }
    const { hold, stop } = mount(ref<number | null>(7))
    await vi.advanceTimersByTimeAsync(0)
    expect(hold.heldBy.value).toBe('Bob is editing this record.')
    holder = 'Carol is editing this record.' // Bob's hold lapsed and Carol took the record
    await vi.advanceTimersByTimeAsync(5_000)
    expect(hold.heldBy.value).toBe('Carol is editing this record.')
    holder = null // Carol's program was killed: her hold lapsed
    calls = []
    await vi.advanceTimersByTimeAsync(5_000)
    expect(hold.heldBy.value).toBeNull()
    expect(hostCalls().filter(([c]) => c === 'acquire_lease')).toHaveLength(1)
    calls = []
    await vi.advanceTimersByTimeAsync(20_000)
    expect(hostCalls().map(([c]) => c).filter((c) => c !== 'catch_up')).toEqual(['renew_lease'])
    stop()
  })

  it('shows who holds the record, renews every 20 s and marks a failed renewal as lost', async () => {
    await signedIn()
    host = (c) =>
      c === 'acquire_lease' ? { err: { code: 'record_busy', message: 'Bob is editing this record.' } } : catchUp()
    const { hold } = mount(ref<number | null>(7))
    await vi.advanceTimersByTimeAsync(0)
    expect(hold.heldBy.value).toBe('Bob is editing this record.')
    host = (c) => (c === 'renew_lease' ? { err: { code: 'lease_lost', message: 'gone' } } : c === 'catch_up' ? catchUp() : { ok: null })
    await expect(hold.acquire()).resolves.toBe(true)
    calls = []
    await vi.advanceTimersByTimeAsync(40_000)
    expect(hostCalls().filter(([c]) => c === 'renew_lease')).toHaveLength(1)
    expect(hold.lost.value).toBe(true)
  })

  it("is told of every change of its record but its own save, naming who made it, whatever lease they held", async () => {
    const row = (seq: number, extra: Record<string, unknown>) => ({ seq, kind: 'row_changed', table: 'journal_entries', id: 4, ...extra })
    const cases: Array<{ what: string; notice: Record<string, unknown>; told: string | null; old?: boolean }> = [
      { what: "this session's own save", notice: row(1, { by: 'Ann', origin: 'lan-1' }), told: null },
      { what: "the host window's change", notice: row(1, { by: 'dev on the host computer', origin: 'host' }), told: 'dev on the host computer' },
      { what: "another user's lease-free payment", notice: row(1, { by: 'Bob', origin: 'lan-2' }), told: 'Bob' },
      { what: 'another session of a nameless writer', notice: row(1, { origin: 'lan-3' }), told: '' },
      { what: 'a change no session wrote', notice: row(1, {}), told: '' },
      { what: "an older host's notice, the lease held here", notice: row(1, {}), told: null, old: true },
    ]
    for (const c of cases) {
      setActivePinia(createPinia())
      const remote = await signedIn()
      const origin = c.old ? undefined : 'lan-1'
      answer({ seen: 0, start_over: false, notices: [], origin })
      await remote.poll()
      const { hold, stop } = mount(ref<number | null>(4))
      await vi.advanceTimersByTimeAsync(0)
      expect(hostCalls().at(-1), c.what).toEqual(['acquire_lease', { table: 'journal_entries', id: 4 }])
      answer({ seen: 1, start_over: false, notices: [c.notice as never], origin })
      await remote.poll()
      expect(hold.changedBy.value, c.what).toBe(c.told)
      stop()
    }
  })

  it("names no one else as editing the record this session holds", async () => {
    const remote = await signedIn()
    const busy = (origin: string, holder: string) => ({ seq: 1, kind: 'record_busy', table: 'customers', id: 2, holder, origin })
    answer({ seen: 1, start_over: false, notices: [busy('lan-1', 'Ann')], origin: 'lan-1' })
    await remote.poll()
    expect(remote.busyHolder('customers', 2)).toBeNull()
    answer({ seen: 2, start_over: false, notices: [{ ...busy('lan-2', 'Bob'), seq: 2 }], origin: 'lan-1' })
    await remote.poll()
    expect(remote.busyHolder('customers', 2)).toBe('Bob')
  })

  it('releases when the form is closed', async () => {
    await signedIn()
    const { stop } = mount(ref<number | null>(3))
    await vi.advanceTimersByTimeAsync(0)
    calls = []
    stop()
    await vi.advanceTimersByTimeAsync(0)
    expect(hostCalls()).toEqual([['release_lease', { table: 'journal_entries', id: 3 }]])
  })
})

describe('a save after the edit hold lapsed', () => {
  const stale = {
    code: 'stale',
    message: 'This record changed while you were editing — someone else saved it first. Reload to see the latest before saving again.',
  }

  it('sends the row version it read, and the host refuses it in words once another save came first', async () => {
    await signedIn()
    let stored = 4
    host = (c, a) => {
      if (c === 'catch_up') return catchUp()
      if (c === 'get_customer') return { ok: { id: 7, email: 'old@example.com', row_version: stored } }
      if (c === 'update_customer') {
        if (a.expected_row_version !== stored) return { err: stale }
        stored += 1
        return { ok: null }
      }
      return { ok: c === 'get_customers' ? [] : null }
    }
    const store = useCustomerStore()
    const mine = await store.fetchCustomer(7)
    const theirs = await store.fetchCustomer(7)
    calls = []
    await store.updateCustomer({ ...theirs, email: 'new@example.com' })
    expect(hostCalls().find(([c]) => c === 'update_customer')?.[1]).toMatchObject({ expected_row_version: 4 })
    await expect(store.updateCustomer({ ...mine, phone: '555-0100' })).rejects.toMatchObject(stale)
  })

  it('is stopped, told why, and never reaches the host', async () => {
    await signedIn()
    host = (c) => (c === 'renew_lease' ? { err: { code: 'lease_lost', message: 'gone' } } : c === 'catch_up' ? catchUp() : { ok: null })
    const scope = effectScope()
    const hold = scope.run(() => useLease('customers', ref<number | null>(7) as never))!
    await vi.advanceTimersByTimeAsync(0)
    await expect(holdStopsSave(hold)).resolves.toBe(false)
    await vi.advanceTimersByTimeAsync(25_000)
    expect(hold.lost.value).toBe(true)
    calls = []
    const stopped = holdStopsSave(hold)
    await vi.advanceTimersByTimeAsync(0)
    expect(dialogQueue.at(-1)?.message).toBe(LAPSED_HOLD_SAVE_TEXT)
    settleHead(true)
    await expect(stopped).resolves.toBe(true)
    expect(hostCalls().filter(([c]) => c !== 'catch_up' && c !== 'renew_lease')).toEqual([])
    scope.stop()
  })
})

import { cachedCompanySettings } from '../src/composables/companySettings'
import { useClosedPeriodStore } from '../src/stores/closedPeriod'

describe("a session's books", () => {
  it("reads the host's company settings and closed date once signed in, and this machine's again after", async () => {
    // This machine's books: no state, closed through June; the host's: Texas, closed through December.
    let own = true
    host = (command) => {
      if (command === 'catch_up') return catchUp()
      if (command === 'describe') return { ok: {} }
      if (command === 'get_company_settings') return { ok: { company_name: 'Harbor Bakery', state: 'TX' } }
      if (command === 'get_company_settings_version') return { ok: 1 }
      if (command === 'period_closed_through') return { ok: '2026-12-31' }
      return { ok: null }
    }
    const shell = window.__QUORVANE__!
    const local = shell.invoke
    shell.invoke = async (name: string, args: Record<string, unknown>) => {
      if (own && name === 'get_company_settings') return { company_name: 'Own Books', state: '' }
      if (own && name === 'get_period_closed_through') return '2026-06-30'
      return local(name, args)
    }
    const closed = useClosedPeriodStore()
    expect((await cachedCompanySettings()).company_name).toBe('Own Books')
    await closed.ensure()
    expect(closed.closedThrough).toBe('2026-06-30')

    const remote = await signedIn()
    own = false
    expect((await cachedCompanySettings()).state).toBe('TX')
    await closed.ensure()
    expect(closed.closedThrough).toBe('2026-12-31')

    own = true
    await remote.disconnect()
    expect((await cachedCompanySettings()).company_name).toBe('Own Books')
    await closed.ensure()
    expect(closed.closedThrough).toBe('2026-06-30')
  })
})
