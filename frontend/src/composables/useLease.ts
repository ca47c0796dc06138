import { computed, getCurrentScope, onScopeDispose, ref, watch, type Ref } from 'vue'
import { useRemoteStore, type ChangeFrom } from '../stores/remote'
import { onStaleRefusal } from '../bridge/invoke'
import { notify } from './dialogs'
import { shellInvoke } from '../bridge/shell'

// The edit lease of one form's record while working in a hosted company: the
// host refuses another person's save while it is held, and lets it lapse after
// 60 s without renewal. On this machine's own books the form holds the host's
// lease while this machine hosts them (hold_hosted_record: a LAN user opening
// the record is told this machine's user is editing it), tries again each
// renewal while a LAN user holds it or hosting is off, and is told who of the
// LAN users is editing its record (the host's own books' notices). Either way
// the form is told when the record it shows is changed while it is open by
// anyone but itself (the host's window, another user, a command that takes no
// lease), and by whom when the notices name them.

/** How often a held lease is renewed, in ms. */
export const LEASE_RENEW_MS = 20_000
/** How often a form refused a record another person holds asks for it again, in ms. */
export const LEASE_RETRY_MS = 5_000

export interface LeaseHold {
  /** Why the lease was refused (the host names the holder), or null. */
  heldBy: Ref<string | null>
  /** A renewal failed: the hold may have passed to someone else. */
  lost: Ref<boolean>
  /** On this machine's own books: the LAN user editing the record now, or null. */
  editingElsewhere: Readonly<Ref<string | null>>
  /** The record was changed while the form is open: by whom ('' when not known), or null. */
  changedBy: Ref<string | null>
  acquire: () => Promise<boolean>
  release: () => Promise<void>
}

/**
 * Holds the lease on `table` record `id` (null: a new record, nothing to hold).
 * Watches the id: a change releases the old lease before acquiring the new one;
 * removing the form releases it. Lease calls never reject.
 */
export function useLease(table: string, id: Readonly<Ref<number | null>>): LeaseHold {
  const remote = useRemoteStore()
  const heldBy = ref<string | null>(null)
  const lost = ref(false)
  const changedBy = ref<string | null>(null)
  const editingElsewhere = computed(() =>
    remote.connected || id.value === null ? null : remote.busyHolder(table, id.value),
  )
  let refusedStale = false // see stopStale below
  const stopRows = remote.onRowChanged((t, changed, from) => {
    if (t !== table || id.value === null || changed !== id.value) return
    if (ownChange(from, remote.connected && heldId === changed)) return
    if (refusedStale) return
    changedBy.value = from?.by ?? remote.busyHolder(table, changed) ?? remote.lastHolder(table, changed) ?? ''
  })
  // A save refused over the change says it itself, with what changed: the notice is not said beside it,
  // nor brought back by a notice of the change coming after the refusal (the form's copy is known to be out
  // of date until the record is opened again; a further save is refused again, saying what changed).
  const stopStale = onStaleRefusal(() => {
    refusedStale = true
    changedBy.value = null
  })
  let heldId: number | null = null
  let timer: ReturnType<typeof setInterval> | null = null

  function stopTimer() {
    if (timer !== null) clearInterval(timer)
    timer = null
  }

  // On this machine's own books: the host's lease, held while it hosts; a refusal (a LAN user holds it) or
  // no hosting leaves the form as it is, told who is editing by the notices, and tried again at the next renewal.
  async function holdOwn(target: number): Promise<void> {
    try {
      const answer = await shellInvoke<{ held?: boolean } | null>('hold_hosted_record', { table, id: target })
      if (id.value !== target) {
        if (answer?.held) shellInvoke('release_hosted_record', { table, id: target }).catch(() => {})
        return
      }
      heldId = answer?.held ? target : null
    } catch {
      heldId = null
    }
  }

  function ownBooks(): boolean {
    return !remote.connected && !remote.cutOff
  }

  async function renew() {
    if (ownBooks() && id.value !== null) return holdOwn(id.value)
    if (!remote.connected || heldId === null) return
    try {
      await remote.call('renew_lease', { table, id: heldId })
    } catch {
      lost.value = true
      stopTimer()
    }
  }

  async function acquire(): Promise<boolean> {
    heldBy.value = null
    lost.value = false
    const target = id.value
    if (target !== null && ownBooks()) {
      await holdOwn(target)
      stopTimer()
      timer = setInterval(() => void renew(), LEASE_RENEW_MS)
      return true
    }
    if (!remote.connected || target === null) return true
    try {
      await remote.call('acquire_lease', { table, id: target })
    } catch (e) {
      heldBy.value = e instanceof Error ? e.message : String(e)
      stopTimer()
      timer = setInterval(() => void tryAgain(target), LEASE_RETRY_MS)
      return false
    }
    if (id.value !== target) {
      // The form moved to another record while the host answered: give this one back.
      remote.call('release_lease', { table, id: target }).catch(() => {})
      return false
    }
    heldId = target
    stopTimer()
    timer = setInterval(() => void renew(), LEASE_RENEW_MS)
    return true
  }

  // Refused because another person holds the record: asked again every few seconds and as soon as a notice
  // frees it, so the form stops naming them within a poll of their leaving (a closed window's or a killed
  // program's hold lapses without a word from it). What the form says changes only with the answer.
  let asking = false
  async function tryAgain(target: number): Promise<void> {
    if (asking || heldBy.value === null || id.value !== target || !remote.connected) return
    asking = true
    try {
      await remote.call('acquire_lease', { table, id: target })
    } catch (e) {
      if (id.value === target) heldBy.value = e instanceof Error ? e.message : String(e)
      return
    } finally {
      asking = false
    }
    if (id.value !== target || heldBy.value === null) {
      remote.call('release_lease', { table, id: target }).catch(() => {})
      return
    }
    heldBy.value = null
    heldId = target
    stopTimer()
    timer = setInterval(() => void renew(), LEASE_RENEW_MS)
  }
  const stopFreed = watch(
    () => (id.value === null ? null : remote.busyHolder(table, id.value)),
    (holder, before) => {
      if (holder === null && before !== null && id.value !== null) void tryAgain(id.value)
    },
  )

  async function release(): Promise<void> {
    stopTimer()
    if (heldId !== null && ownBooks()) {
      const given = heldId
      heldId = null
      await shellInvoke('release_hosted_record', { table, id: given }).catch(() => {})
      return
    }
    if (!remote.connected || heldId === null) return
    const released = heldId
    heldId = null
    try {
      await remote.call('release_lease', { table, id: released })
    } catch {
      // The host lets an unrenewed lease lapse by itself.
    }
  }

  watch(
    id,
    async (next) => {
      await release()
      heldBy.value = null
      lost.value = false
      changedBy.value = null
      refusedStale = false
      if (next !== null) await acquire()
    },
    { immediate: true },
  )
  if (getCurrentScope())
    onScopeDispose(() => {
      stopRows()
      stopStale()
      stopFreed()
      void release()
    })

  return { heldBy, lost, editingElsewhere, changedBy, acquire, release }
}

/**
 * Whether a change of the form's record is this form's own save: the notice says whether it came from this
 * session; a host that names no origins (an older build) leaves it to whether the form holds the record's lease
 * there (`heldHere`).
 */
export function ownChange(from: ChangeFrom | undefined, heldHere: boolean): boolean {
  return from?.own ?? heldHere
}

/** What a form says while a LAN user edits its record on this machine's own books. */
export function editingElsewhereText(holder: string): string {
  return `${holder} is editing this record on another computer. A save here would have theirs refused as out of date — wait until they finish.`
}

/** What a form says when the record it shows was changed while it is open; what was typed stays on the form. */
export function changedWhileOpenText(by: string | null): string {
  const who = by ? `by ${by}` : 'by another user'
  return `This record was changed ${who} since you opened it. What you typed is kept here; open the record again to see the change before saving.`
}

/** Why a form whose hold lapsed does not send its save. */
export const LAPSED_HOLD_SAVE_TEXT =
  'Your edit hold expired while this machine was away, so this save was not sent: someone else may have changed ' +
  'the record since you opened it. Re-open the record to see it as it is now, then make your change again.'

/**
 * Called first by a form's save: true, after saying why, when the form's hold
 * lapsed (the save must not go, since it could replace another person's later
 * save); false otherwise.
 */
export async function holdStopsSave(hold: LeaseHold): Promise<boolean> {
  if (!hold.lost.value) return false
  await notify(LAPSED_HOLD_SAVE_TEXT)
  return true
}

/** The route's `id` parameter as a record id: null on a "new" form or when it is no number. */
export function routeRecordId(param: unknown): number | null {
  const n = Number(Array.isArray(param) ? param[0] : param)
  return param !== undefined && param !== null && param !== '' && Number.isInteger(n) && n > 0 ? n : null
}
