import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { effectScope, nextTick, ref } from 'vue'
import { useRemoteStore, type CatchUpAnswer } from '../src/stores/remote'
import { changedWhileOpenText, editingElsewhereText, useLease } from '../src/composables/useLease'
import { followChanges, followsNotices } from '../src/navigation/followNotices'
import { invokeCommand } from '../src/bridge/invoke'
import { useClosedPeriodStore } from '../src/stores/closedPeriod'

// A fake window shell for this machine's own books: hosted_catch_up answers
// from `notices`, the rest with nothing.
let ownAnswers: CatchUpAnswer[]
let calls: string[]

beforeEach(() => {
  setActivePinia(createPinia())
  vi.useFakeTimers()
  calls = []
  ownAnswers = []
  vi.stubGlobal('window', {
    dispatchEvent: () => true,
    __QUORVANE__: {
      invoke: async (name: string) => {
        calls.push(name)
        if (name === 'hosted_catch_up') return ownAnswers.shift() ?? { seen: 9, start_over: false, notices: [] }
        if (name === 'update_customer') throw STALE
        if (name === 'hold_hosted_record') return { held: true }
        return null
      },
    },
  })
})
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

const STALE = 'Business rule violation: This record changed while you were editing — someone else saved it first. Reload to see the latest before saving again.'
const busy = (seq: number, id: number, holder: string) => ({ seq, kind: 'record_busy', table: 'customers', id, holder })
const changed = (seq: number, id: number) => ({ seq, kind: 'row_changed', table: 'customers', id })

describe("this machine's own books' notices", () => {
  it('tell an open form who is editing its record over the network, and that and by whom it changed', async () => {
    const remote = useRemoteStore()
    // The first answer replays who is editing what, not the changes before the screens opened.
    ownAnswers = [
      { seen: 2, start_over: false, notices: [changed(1, 7), busy(2, 7, 'Ann')] },
      { seen: 4, start_over: false, notices: [changed(3, 8), changed(4, 7)] },
    ]
    const scope = effectScope()
    const hold = scope.run(() => useLease('customers', ref<number | null>(7)))!
    const rows: Array<[string, number]> = []
    remote.onRowChanged((t, id) => rows.push([t, id]))
    const stop = remote.followOwnBooks()
    await vi.advanceTimersByTimeAsync(0)
    expect(hold.editingElsewhere.value).toBe('Ann')
    expect(hold.changedBy.value).toBeNull()
    expect(rows).toEqual([])
    expect(editingElsewhereText('Ann')).toMatch(/^Ann is editing this record on another computer\./)

    await vi.advanceTimersByTimeAsync(3_000)
    expect(rows).toEqual([['customers', 8], ['customers', 7]])
    expect(hold.changedBy.value).toBe('Ann')
    expect(changedWhileOpenText('Ann')).toMatch(/^This record was changed by Ann since you opened it\. What you typed is kept/)
    expect(changedWhileOpenText('')).toMatch(/changed by another user/)
    stop()
    scope.stop()
    const asked = calls.filter((c) => c === 'hosted_catch_up').length
    await vi.advanceTimersByTimeAsync(10_000)
    expect(calls.filter((c) => c === 'hosted_catch_up').length).toBe(asked) // stopped with the frame
  })

  it("hold the host's lease while this machine hosts, and say only others' edits and changes, by name", async () => {
    const remote = useRemoteStore()
    const fromHost = { by: 'dev on the host computer', origin: 'host' }
    ownAnswers = [
      { seen: 0, start_over: false, notices: [], origin: 'host' },
      {
        seen: 2,
        start_over: false,
        notices: [{ ...busy(1, 7, 'dev on the host computer'), ...fromHost }, { ...changed(2, 7), ...fromHost }],
        origin: 'host',
      },
      { seen: 3, start_over: false, notices: [{ ...changed(3, 7), by: 'Bob', origin: 'lan-2' }], origin: 'host' },
    ]
    const stop = remote.followOwnBooks()
    await vi.advanceTimersByTimeAsync(0)
    const scope = effectScope()
    const hold = scope.run(() => useLease('customers', ref<number | null>(7)))!
    await vi.advanceTimersByTimeAsync(0)
    expect(calls).toContain('hold_hosted_record')
    await vi.advanceTimersByTimeAsync(3_000)
    // This window's own hold and its own save are no news to its form.
    expect(hold.editingElsewhere.value).toBeNull()
    expect(hold.changedBy.value).toBeNull()
    await vi.advanceTimersByTimeAsync(3_000)
    expect(hold.changedBy.value).toBe('Bob')
    const held = calls.filter((c) => c === 'hold_hosted_record').length
    await vi.advanceTimersByTimeAsync(20_000)
    expect(calls.filter((c) => c === 'hold_hosted_record').length).toBe(held + 1) // renewed
    scope.stop()
    await vi.advanceTimersByTimeAsync(0)
    expect(calls.at(-1)).toBe('release_hosted_record')
    stop()
  })

  it('say the change once: a save refused over it says it, and the notice gives way for good', async () => {
    const remote = useRemoteStore()
    ownAnswers = [
      { seen: 1, start_over: false, notices: [busy(1, 7, 'Ann')] },
      { seen: 2, start_over: false, notices: [changed(2, 7)] },
      { seen: 3, start_over: false, notices: [changed(3, 7)] },
    ]
    const scope = effectScope()
    const hold = scope.run(() => useLease('customers', ref<number | null>(7)))!
    const stop = remote.followOwnBooks()
    await vi.advanceTimersByTimeAsync(3_000)
    expect(hold.changedBy.value).toBe('Ann')
    await expect(invokeCommand('update_customer', { customer: { id: 7 } })).rejects.toBe(STALE)
    expect(hold.changedBy.value).toBeNull()
    // The notice of the change (or of another) coming after the refusal does not bring it back.
    await vi.advanceTimersByTimeAsync(3_000)
    expect(hold.changedBy.value).toBeNull()
    stop()
    scope.stop()
  })

  it('a freed record is no longer said to be edited; a start-over reads every screen again', async () => {
    const remote = useRemoteStore()
    ownAnswers = [
      { seen: 1, start_over: false, notices: [busy(1, 7, 'Ann')] },
      { seen: 2, start_over: false, notices: [{ seq: 2, kind: 'record_freed', table: 'customers', id: 7 }] },
      { seen: 0, start_over: true, notices: [] },
    ]
    const reloads = vi.fn()
    remote.onReload(reloads)
    const scope = effectScope()
    const hold = scope.run(() => useLease('customers', ref<number | null>(7)))!
    const stop = remote.followOwnBooks()
    await vi.advanceTimersByTimeAsync(0)
    expect(hold.editingElsewhere.value).toBe('Ann')
    await vi.advanceTimersByTimeAsync(3_000)
    expect(hold.editingElsewhere.value).toBeNull()
    await vi.advanceTimersByTimeAsync(3_000)
    expect(reloads).toHaveBeenCalledTimes(1)
    stop()
    scope.stop()
  })
})

describe('a close of the books', () => {
  it('reaches the open screens with the settings notice, not at their next save', async () => {
    const remote = useRemoteStore()
    const closed = useClosedPeriodStore()
    await closed.ensure()
    const before = calls.filter((c) => c === 'get_period_closed_through').length
    ownAnswers = [
      { seen: 1, start_over: false, notices: [] },
      { seen: 2, start_over: false, notices: [{ seq: 2, kind: 'row_changed', table: 'company_settings', id: 1 }] },
    ]
    const stop = remote.followOwnBooks()
    await vi.advanceTimersByTimeAsync(3_000)
    expect(calls.filter((c) => c === 'get_period_closed_through').length).toBe(before + 1)
    stop()
  })
})

describe('the frame following the notices', () => {
  it('reads again the lists and record pages of the areas, never a form', () => {
    const cases: Array<[string, boolean]> = [
      ['/invoices', true],
      ['/invoices/12', true],
      ['/inventory', true],
      ['/customers/3', true],
      ['/invoices/12/edit', false],
      ['/customers/new', false],
      ['/settings/multi-user', false],
      ['/', true],
      ['/settings/classes', true],
      ['/settings/locations', true],
      ['/settings/currencies', true],
      ['/settings/tax-jurisdictions', true],
      ['/settings', false],
    ]
    for (const [path, follows] of cases) expect(followsNotices(path), path).toBe(follows)
  })

  it('reads once per burst, and waits while an entry is under way', async () => {
    let entry = false
    const reread = vi.fn()
    const f = followChanges(() => '/invoices/12', reread, () => entry, 1_000)
    f.changed()
    f.changed()
    await nextTick()
    expect(reread).toHaveBeenCalledTimes(1)
    entry = true
    f.changed()
    await vi.advanceTimersByTimeAsync(2_500)
    expect(reread).toHaveBeenCalledTimes(1)
    entry = false
    await vi.advanceTimersByTimeAsync(1_000)
    expect(reread).toHaveBeenCalledTimes(2)
    await vi.advanceTimersByTimeAsync(5_000)
    expect(reread).toHaveBeenCalledTimes(2)
    const onForm = followChanges(() => '/invoices/12/edit', reread, () => false)
    onForm.changed()
    await nextTick()
    expect(reread).toHaveBeenCalledTimes(2)
    f.stop()
  })
})
