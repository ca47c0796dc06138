import { getCurrentScope, hasInjectionContext, inject, onScopeDispose } from 'vue'
import { SCREEN_READERS } from '../navigation/screenReaders'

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
