import { ref, type Ref } from 'vue'
import { invokeCommand, STALE_SAVE_START } from '../bridge/invoke'
import { createCallState } from './callState'
import { errorText } from '../composables/errorText'
import { BridgeError } from '../bridge/bridgeError'

// The common part of the list-and-form stores: one kind of record, its list
// and its current record, and the five commands behind them. Used inside a
// Pinia setup store (defineStore('customer', () => { const base = createEntityStore(...) ... })).

export interface EntityCommands {
  list: string
  get: string
  create: string
  update: string
  remove: string
}

export interface RemoveManyResult {
  deleted: number
  failed: { id: unknown; error: string }[]
}

/**
 * The edit version to send with a save of `record`: `{ expectedRowVersion }`
 * when the record was read with one (`row_version`), else nothing. The host
 * refuses (`stale`) a save that names a version older than the stored one.
 */
export function versionArgs(record: unknown): { expectedRowVersion?: number } {
  const version = (record as { row_version?: unknown } | null | undefined)?.row_version
  return typeof version === 'number' && Number.isInteger(version) ? { expectedRowVersion: version } : {}
}

/** The opening words of the refusal of a save made over a later change (the same locally and from a host). */
export { STALE_SAVE_START }

// Fields that change with every save, or name the record, not what a person changed.
const NOT_NEWS = new Set(['id', 'row_version', 'created_at', 'updated_at', 'created_by', 'updated_by'])

/** A value as a person changes it: the keys that are not news left out at every depth (a save writes a
 * document's lines again, with new ids and times, though none of them changed). */
function asChanged(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(asChanged)
  if (value !== null && typeof value === 'object')
    return Object.fromEntries(Object.entries(value).filter(([k]) => !NOT_NEWS.has(k)).map(([k, v]) => [k, asChanged(v)]))
  return value ?? null
}

/**
 * The fields of a record whose stored value now differs from what was read when its form opened, as words
 * ("amount paid", "balance due", "status"), in the record's order; lists of lines count as one field each.
 */
export function changedFieldNames(read: unknown, stored: unknown): string[] {
  if (!read || !stored || typeof read !== 'object' || typeof stored !== 'object') return []
  const before = read as Record<string, unknown>
  const after = stored as Record<string, unknown>
  const out: string[] = []
  for (const key of Object.keys(after)) {
    if (NOT_NEWS.has(key) || !(key in before)) continue
    if (JSON.stringify(asChanged(before[key])) !== JSON.stringify(asChanged(after[key]))) out.push(key.replace(/_/g, ' '))
  }
  return out
}

/** The refusal of a stale save with what changed since the form read the record: "… Changed since: a, b and c." */
export function staleSaveText(refusal: string, changed: readonly string[]): string {
  if (changed.length === 0) return refusal
  const shown = changed.slice(0, 6)
  const more = changed.length - shown.length
  const list =
    more > 0
      ? `${shown.join(', ')} and ${more} more`
      : shown.length === 1
        ? shown[0]
        : `${shown.slice(0, -1).join(', ')} and ${shown[shown.length - 1]}`
  return `${refusal} Changed since you opened it: ${list}.`
}

export function createEntityStore<T>(commands: EntityCommands, entityArg: string, defaultFilter?: Record<string, unknown>) {
  const items = ref([]) as Ref<T[]>
  const currentItem = ref(null) as Ref<T | null>
  const { loading, error, failure, running, listing } = createCallState()

  const filterCopy = () => (defaultFilter ? { ...defaultFilter } : {})

  /** Loads the list; a failure is kept in `error` and `failure` and the list stays as it was. */
  function fetchItems(filter: Record<string, unknown> = filterCopy()): Promise<void> {
    return listing(async () => {
      items.value = await invokeCommand<T[]>(commands.list, { filter })
    })
  }

  function fetchItem(id: unknown): Promise<T> {
    return running(async () => {
      const item = await invokeCommand<T>(commands.get, { id })
      currentItem.value = item
      return item
    })
  }

  async function create<R = unknown>(record: T | Partial<T>, extra: Record<string, unknown> = {}): Promise<R> {
    const answer = await running(() => invokeCommand<R>(commands.create, { [entityArg]: record, ...extra }))
    await fetchItems(filterCopy())
    return answer
  }

  /**
   * Saves a changed record. A record read with its edit version (`row_version`)
   * sends it back as `expectedRowVersion`, so that the host refuses (`stale`) a
   * save over another person's later one.
   */
  async function update<R = unknown>(record: T | Partial<T>): Promise<R> {
    const read = currentItem.value
    let answer: R
    try {
      answer = await running(() => invokeCommand<R>(commands.update, { [entityArg]: record, ...versionArgs(record) }))
    } catch (e) {
      throw await withWhatChanged(e, read, (record as { id?: unknown }).id)
    }
    await fetchItems(filterCopy())
    return answer
  }

  /**
   * A stale refusal says which fields changed since the form read the record (the record as read, against
   * the stored one read now); any other failure, or one whose record can't be read again, as it came.
   */
  async function withWhatChanged(e: unknown, read: T | null, id: unknown): Promise<unknown> {
    const text = errorText(e)
    if (!text.startsWith(STALE_SAVE_START) || read === null || id === undefined || id === null) return e
    if ((read as { id?: unknown }).id !== id) return e
    let stored: unknown
    try {
      stored = await invokeCommand<T>(commands.get, { id })
    } catch {
      return e
    }
    const said = staleSaveText(text, changedFieldNames(read, stored))
    if (said === text) return e
    return e instanceof BridgeError ? new BridgeError(e.code, said) : e instanceof Error ? new Error(said) : said
  }

  async function remove(id: unknown): Promise<void> {
    await running(() => invokeCommand(commands.remove, { id }))
    await fetchItems(filterCopy())
  }

  /** Removes each id in turn, never stopping at a failure; then one reload. */
  async function removeMany(ids: unknown[]): Promise<RemoveManyResult> {
    const result: RemoveManyResult = { deleted: 0, failed: [] }
    for (const id of ids) {
      try {
        await invokeCommand(commands.remove, { id })
        result.deleted += 1
      } catch (e) {
        result.failed.push({ id, error: errorText(e) })
      }
    }
    await fetchItems(filterCopy())
    return result
  }

  return { items, currentItem, loading, error, failure, fetchItems, fetchItem, create, update, remove, removeMany }
}
