import { describe, expect, it, vi } from 'vitest'
import { createApp, effectScope, nextTick, ref } from 'vue'
import { REREAD_FAILURE, SCREEN_READERS, screenReaders } from '../src/navigation/screenReaders'
import { ticksStillShown, useRecordFollow, useReportFollow, useScreenFollow } from '../src/composables/useScreenFollow'
import { BridgeError } from '../src/bridge/bridgeError'
import { followChanges } from '../src/navigation/followNotices'

// The routed screen of a frame: `tables` is what its reader shows (undefined:
// a reader of any table; null: the screen registered no reader).
function frameWith(tables: readonly string[] | undefined | null) {
  const readers = screenReaders()
  const app = createApp({ render: () => null })
  app.provide(SCREEN_READERS, readers.register)
  const reread = vi.fn()
  const scope = effectScope()
  if (tables !== null) app.runWithContext(() => scope.run(() => useScreenFollow(reread, tables)))
  const remount = vi.fn()
  return { readers, reread, remount, scope }
}


// A record page's follower in a frame whose re-reads answer `answers` in turn ('ok': the read succeeds);
// `failure`, when given, is where the frame says a failed read again. `reread` notes a change and lets the
// read settle.
function recordPageWith(answers: unknown[], failure?: ReturnType<typeof ref<unknown>>) {
  const readers = screenReaders()
  const app = createApp({ render: () => null })
  app.provide(SCREEN_READERS, readers.register)
  if (failure) app.provide(REREAD_FAILURE, failure)
  const scope = effectScope()
  let turn = 0
  const read = () => {
    const a = answers[turn++]
    return a === 'ok' ? Promise.resolve() : Promise.reject(a)
  }
  const gone = app.runWithContext(() => scope.run(() => useRecordFollow(read)))!
  async function reread() {
    readers.note('invoices')
    readers.run(() => {})
    await new Promise((r) => setTimeout(r, 0))
  }
  return { gone, scope, reread }
}

describe('an open screen following a change notice', () => {
  it('reads again in place when it has a reader, is mounted again only when it has none, and skips tables it does not show', () => {
    // [screen's reader tables, notice's table (null: everything), asks anything, reads again, mounted again]
    const cases: Array<[readonly string[] | undefined | null, string | null, boolean, number, number]> = [
      [undefined, 'vendors', true, 1, 0],
      [undefined, null, true, 1, 0],
      [['customers', 'invoices'], 'customers', true, 1, 0],
      [['customers', 'invoices'], 'products', false, 0, 0],
      [['customers'], null, true, 1, 0],
      [null, 'products', true, 0, 1],
      [null, null, true, 0, 1],
    ]
    for (const [tables, table, asks, reads, remounts] of cases) {
      const name = `${JSON.stringify(tables)} on ${table}`
      const f = frameWith(tables)
      expect(f.readers.note(table), name).toBe(asks)
      f.readers.run(f.remount)
      expect(f.reread, name).toHaveBeenCalledTimes(reads)
      expect(f.remount, name).toHaveBeenCalledTimes(remounts)
      f.scope.stop()
    }
  })

  it('reads once for a burst, and a screen that has closed is not read nor mounted again', async () => {
    const f = frameWith(undefined)
    const follower = followChanges(() => '/invoices', () => f.readers.run(f.remount), () => false)
    for (const table of ['vendors', 'customers', 'products']) if (f.readers.note(table)) follower.changed()
    await nextTick()
    expect(f.reread).toHaveBeenCalledTimes(1)
    f.readers.note('customers')
    f.scope.stop()
    f.readers.run(f.remount)
    expect(f.reread).toHaveBeenCalledTimes(1)
    expect(f.remount).not.toHaveBeenCalled()
    follower.stop()
  })

  it('outside a frame registers nothing', () => {
    const reread = vi.fn()
    const scope = effectScope()
    expect(() => scope.run(() => useScreenFollow(reread))).not.toThrow()
    scope.stop()
  })

  it('keeps the ticks of the rows still shown', () => {
    const cases: Array<[number[], number[], number[]]> = [
      [[1, 2], [1, 2, 3], [1, 2]],
      [[1, 2], [2, 3], [2]],
      [[4], [1, 2], []],
      [[], [1], []],
    ]
    for (const [ticked, rows, kept] of cases) {
      expect([...ticksStillShown(new Set(ticked), rows.map((id) => ({ id })))], `${ticked} in ${rows}`).toEqual(kept)
    }
  })

  it('says a record is gone only when its read says it is not in the books, and not gone once it reads again', async () => {
    // [what the re-reads answer in turn, gone after each]
    const cases: Array<[unknown[], boolean[]]> = [
      [[new BridgeError('not_found', 'Invoice 7 not found')], [true]],
      [[new Error('Not found: Invoice 7 not found')], [true]],
      [[new BridgeError('transport', 'The host is out of reach'), 'ok'], [false, false]],
      [[new Error('Database error: disk I/O error')], [false]],
      [[new BridgeError('not_found', 'Bill 2 not found'), 'ok'], [true, false]],
    ]
    for (const [answers, goneAfter] of cases) {
      const { gone, scope, reread } = recordPageWith(answers)
      for (const [i, want] of goneAfter.entries()) {
        await reread()
        expect(gone.value, `${JSON.stringify(answers.map(String))} after read ${i + 1}`).toBe(want)
      }
      scope.stop()
    }
  })

  it('says a read again that failed for another reason than the record being gone, until a read succeeds', async () => {
    const transport = new BridgeError('transport', 'The host is out of reach')
    const database = new Error('Database error: disk I/O error')
    const notFound = new BridgeError('not_found', 'Invoice 7 not found')
    // [what the re-reads answer in turn, the failure the frame says after each (null: none), gone after each]
    const cases: Array<[unknown[], unknown[], boolean[]]> = [
      [[transport], [transport], [false]],
      [[database, 'ok'], [database, null], [false, false]],
      [[transport, database, 'ok'], [transport, database, null], [false, false, false]],
      [[notFound], [null], [true]],
      [[transport, notFound], [transport, null], [false, true]],
      [['ok'], [null], [false]],
    ]
    for (const [answers, saidAfter, goneAfter] of cases) {
      const name = JSON.stringify(answers.map(String))
      const failure = ref<unknown>(null)
      const { gone, scope, reread } = recordPageWith(answers, failure)
      for (const [i, want] of saidAfter.entries()) {
        await reread()
        expect(failure.value, `${name} after read ${i + 1}`).toBe(want)
        expect(gone.value, `${name} gone after read ${i + 1}`).toBe(goneAfter[i])
      }
      // Leaving the page takes its failure back with it.
      scope.stop()
      expect(failure.value, `${name} after leaving`).toBe(null)
    }
  })

  it('keeps a report\'s result shown while it runs again, and not after', async () => {
    const readers = screenReaders()
    const app = createApp({ render: () => null })
    app.provide(SCREEN_READERS, readers.register)
    const scope = effectScope()
    let finish: () => void = () => {}
    const run = () => new Promise<void>((r) => { finish = r })
    const rereading = app.runWithContext(() => scope.run(() => useReportFollow(run)))!
    expect(rereading.value).toBe(false)
    readers.note(null)
    readers.run(() => {})
    expect(rereading.value).toBe(true)
    finish()
    await new Promise((r) => setTimeout(r, 0))
    expect(rereading.value).toBe(false)
    scope.stop()
  })
})
