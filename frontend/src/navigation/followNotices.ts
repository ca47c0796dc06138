// Which screens the frame reads again when another user's change arrives (a
// change notice of the books the window works in): every screen of an area's
// records (its lists, record pages and the area's reports) and the few screens
// of no one area that show records (FOLLOWING_OUTSIDE_AREAS), not forms (a
// path ending in "/new" or "/edit" keeps what was typed and says that its
// record changed, useLease.ts). A screen with a dialog open or a field in use
// is read again once they are done, so nothing typed is lost.
import { screenNeed } from './screenAreas'

// Screens of no one area that show the books' records and read them again too: the dashboard's figures and the
// lists of classes, locations, currencies and tax jurisdictions.
const FOLLOWING_OUTSIDE_AREAS: ReadonlySet<string> = new Set([
  '/', '/settings/classes', '/settings/locations', '/settings/currencies', '/settings/tax-jurisdictions',
])

/** Whether the screen at `path` is read again on a change notice. */
export function followsNotices(path: string): boolean {
  if (FOLLOWING_OUTSIDE_AREAS.has(path)) return true
  const need = screenNeed(path)
  return !!need && !need.change
}

/** Whether the page is in the middle of an entry: a dialog open, or a text field, choice or box in use. */
export function entryUnderWay(doc: Document): boolean {
  if (doc.querySelector('[role=dialog], [aria-modal=true], dialog[open]')) return true
  const active = doc.activeElement
  return !!active && active.matches('input, textarea, select, [contenteditable=true]')
}

/**
 * Re-reads the screen when a change notice comes: `reread` once per burst of notices, at once when no entry is
 * under way, else at the first look (`lookMs` apart) when there is none any more. Returns the function the
 * notices call and one that stops the looking.
 */
export function followChanges(
  path: () => string,
  reread: () => void,
  underWay: () => boolean,
  lookMs = 1_000,
): { changed: () => void; stop: () => void } {
  let waiting: ReturnType<typeof setInterval> | null = null
  let queued = false
  function stop() {
    if (waiting !== null) clearInterval(waiting)
    waiting = null
  }
  function tryNow(): boolean {
    if (underWay()) return false
    stop()
    reread()
    return true
  }
  function changed() {
    if (!followsNotices(path()) || queued || waiting !== null) return
    queued = true
    queueMicrotask(() => {
      queued = false
      if (!tryNow()) waiting = setInterval(tryNow, lookMs)
    })
  }
  return { changed, stop }
}
