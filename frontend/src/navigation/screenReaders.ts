// How the routed screen follows a change notice. A screen that reads its own
// records again (useScreenFollow) registers its reader with the frame and
// stays mounted, so what the user set on it (search, filters, sort, page,
// ticked rows, toggles, scroll) is kept; a notice of a table none of its
// readers shows leaves it alone. A screen with no reader is mounted again,
// which reads everything anew but starts it from its defaults.
import type { InjectionKey, Ref } from 'vue'

/** One reader of the routed screen: the tables it shows (null: any) and how it reads them again. */
export interface ScreenReader {
  tables: ReadonlySet<string> | null
  reread: () => unknown
}

/** Registers a reader with the frame; the returned function takes it back. */
export type RegisterReader = (reader: ScreenReader) => () => void

/** The frame provides its registration under this key to the routed screen's tree. */
export const SCREEN_READERS: InjectionKey<RegisterReader> = Symbol('screen-readers')

/**
 * The failure of the routed record page's last read again for a reason other than its record being gone (the
 * host out of reach, a database error), or null: the frame says it above the page, whose last read stays shown.
 */
export const REREAD_FAILURE: InjectionKey<Ref<unknown>> = Symbol('reread-failure')

/**
 * The frame's readers of the routed screen. `note` records a notice of `table` (null: everything changed) and says
 * whether it asks anything of the screen; `run` then does what the noted notices asked, once: each reader whose
 * tables a notice named reads again, or, when the screen registered no reader, `remount` is called.
 */
export function screenReaders(): {
  register: RegisterReader
  note: (table: string | null) => boolean
  run: (remount: () => void) => void
} {
  const readers = new Set<ScreenReader>()
  const due = new Set<ScreenReader>()
  let remountDue = false
  function register(reader: ScreenReader) {
    readers.add(reader)
    return () => {
      readers.delete(reader)
      due.delete(reader)
    }
  }
  function note(table: string | null): boolean {
    if (readers.size === 0) {
      remountDue = true
      return true
    }
    let asked = false
    for (const r of readers) {
      if (table === null || r.tables === null || r.tables.has(table)) {
        due.add(r)
        asked = true
      }
    }
    return asked
  }
  function run(remount: () => void) {
    const now = [...due].filter((r) => readers.has(r))
    const wasRemount = remountDue
    due.clear()
    remountDue = false
    if (now.length > 0) {
      for (const r of now) void r.reread()
    } else if (wasRemount && readers.size === 0) {
      remount()
    }
  }
  return { register, note, run }
}
