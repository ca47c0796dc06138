import { getCurrentScope, hasInjectionContext, inject, onScopeDispose, ref, type Ref } from 'vue'
import { REREAD_FAILURE, SCREEN_READERS } from '../navigation/screenReaders'
import { isRecordGone } from './errorText'

// A list or record page that reads its records again when another user
// changes them, staying mounted so what the user set on it is kept. `reread`
// reads with the screen's current search, filters, sort and page (not its
// defaults); it is called after a notice of one of `tables` (all tables when
// none are given), once per burst and never while a dialog is open or a field
// is in use (the frame waits for those). Outside the frame nothing is
// registered. Ends with the calling scope.

export function useScreenFollow(reread: () => unknown, tables?: readonly string[]): void {
  const register = hasInjectionContext() ? inject(SCREEN_READERS, null) : null
  if (!register) return
  const stop = register({ tables: tables ? new Set(tables) : null, reread })
  if (getCurrentScope()) onScopeDispose(stop)
}

/** The ticked ids that are still among `rows`: a ticked row that is gone after a re-read is unticked. */
export function ticksStillShown<K>(ticked: ReadonlySet<K>, rows: readonly { id?: K | null }[]): Set<K> {
  const shown = new Set<unknown>(rows.map((r) => r.id))
  return new Set([...ticked].filter((id) => shown.has(id)))
}

/**
 * A record page's follower: `read` reads the record, and what the page shows with it, again (rejecting when the
 * record's own read fails). The returned flag turns true when that read says the record is no longer in the books
 * (deleted by another user), so the page says so in place of its stale figures and actions. A read failing for
 * another reason (the host out of reach, a database error) leaves the last read shown and hands its failure to the
 * frame, which says the record could not be read again and may be out of date. A read that succeeds clears both.
 */
export function useRecordFollow(read: () => Promise<unknown>, tables?: readonly string[]): Ref<boolean> {
  const gone = ref(false)
  const failure = hasInjectionContext() ? inject(REREAD_FAILURE, null) : null
  let mine = false
  const say = (e: unknown) => {
    if (!failure || (!mine && e === null)) return
    failure.value = e
    mine = e !== null
  }
  useScreenFollow(async () => {
    try {
      await read()
      gone.value = false
      say(null)
    } catch (e) {
      if (isRecordGone(e)) {
        gone.value = true
        say(null)
      } else say(e)
    }
  }, tables)
  if (getCurrentScope()) onScopeDispose(() => say(null))
  return gone
}

/**
 * A report's follower: another user's change runs the report again with its period and options as they are
 * (`run` reads them from the screen). The returned flag is true while that run is under way, so the frame keeps
 * the result shown (and its scroll) until the new one comes.
 */
export function useReportFollow(run: () => Promise<unknown>, tables?: readonly string[]): Ref<boolean> {
  const rereading = ref(false)
  useScreenFollow(async () => {
    rereading.value = true
    try {
      await run()
    } finally {
      rereading.value = false
    }
  }, tables)
  return rereading
}
