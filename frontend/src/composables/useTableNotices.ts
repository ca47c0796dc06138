import { getCurrentScope, onScopeDispose } from 'vue'
import { useRemoteStore } from '../stores/remote'

// A screen showing rows of shared tables reads them again when another
// machine changes one: while working in a hosted company, each host notice
// that a row of one of `tables` changed (or that everything must be read
// again) calls `reload`, once for the notices of one poll. Outside client
// mode no notice comes and nothing is called. Ends with the calling scope.

export function useTableNotices(tables: readonly string[], reload: () => unknown): void {
  const remote = useRemoteStore()
  const watched = new Set(tables)
  let queued = false
  function soon() {
    if (queued) return
    queued = true
    queueMicrotask(() => {
      queued = false
      void reload()
    })
  }
  const stopRows = remote.onRowChanged((table) => {
    if (watched.has(table)) soon()
  })
  const stopReload = remote.onReload(soon)
  if (getCurrentScope()) {
    onScopeDispose(() => {
      stopRows()
      stopReload()
    })
  }
}
