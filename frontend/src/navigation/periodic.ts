// The program's periodic work, run from the front end while the frame is
// shown: due Web Connector exchanges (first after 60 s, then every 60 s) and
// the scheduled-backup check (first after 60 s, then every 30 minutes counted
// from the start), both skipped while the previous call runs or in client
// mode. Their failures are only written to the console (the commands report
// their own problems).

export interface PeriodicDeps {
  invoke: (name: string) => Promise<unknown>
  isClientMode: () => boolean
  setTimer?: (fn: () => void, ms: number) => unknown
  setRepeat?: (fn: () => void, ms: number) => unknown
  clearTimer?: (handle: unknown) => void
  clearRepeat?: (handle: unknown) => void
}

export const QBWC_INTERVAL_MS = 60_000
export const BACKUP_FIRST_MS = 60_000
export const BACKUP_INTERVAL_MS = 1_800_000

/** Starts the timers; the returned function stops them. */
export function startPeriodicCalls(deps: PeriodicDeps): () => void {
  const setTimer = deps.setTimer ?? ((fn, ms) => setTimeout(fn, ms))
  const setRepeat = deps.setRepeat ?? ((fn, ms) => setInterval(fn, ms))
  const clearTimer = deps.clearTimer ?? ((h) => clearTimeout(h as ReturnType<typeof setTimeout>))
  const clearRepeat = deps.clearRepeat ?? ((h) => clearInterval(h as ReturnType<typeof setInterval>))

  const guarded = (command: string) => {
    let running = false
    return () => {
      if (running || deps.isClientMode()) return
      running = true
      deps
        .invoke(command)
        .catch((e) => console.debug(`${command} failed:`, e))
        .finally(() => {
          running = false
        })
    }
  }
  const qbwc = guarded('run_due_qbwc_connections')
  const backup = guarded('run_scheduled_backup_if_due')

  const timers: unknown[] = []
  const repeats: unknown[] = []
  repeats.push(setRepeat(qbwc, QBWC_INTERVAL_MS))
  timers.push(setTimer(backup, BACKUP_FIRST_MS))
  repeats.push(setRepeat(backup, BACKUP_INTERVAL_MS))

  return () => {
    timers.forEach(clearTimer)
    repeats.forEach(clearRepeat)
  }
}
