import { ref, type Ref } from 'vue'
import { invokeCommand, STALE_SAVE_START } from '../bridge/invoke'
import { withWhatChanged } from './staleSaveWords'
import { createCallState } from './callState'
import { errorText } from '../composables/errorText'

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

// What a stale refusal says changed is worded in one place for every kind of record (staleSaveWords.ts).
export { changedFieldNames, staleSaveText } from './staleSaveWords'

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
      throw await sayWhatChanged(e, read, (record as { id?: unknown }).id)
    }
    await fetchItems(filterCopy())
    return answer
  }

  /**
   * A stale refusal says what changed since the form read the record (the record as read, against the
   * stored one read now), in the words of its form (the record kind is its argument name); any other
   * failure, or one whose record can't be read again, as it came.
   */
  function sayWhatChanged(e: unknown, read: T | null, id: unknown): Promise<unknown> {
    if (read === null || id === undefined || id === null || (read as { id?: unknown }).id !== id) return Promise.resolve(e)
    return withWhatChanged(e, read, () => invokeCommand<T>(commands.get, { id }), entityArg)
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
