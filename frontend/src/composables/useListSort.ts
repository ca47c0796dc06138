import { ref } from 'vue'
import { readStoredJson, writeStored } from './storage'

// A list's remembered sort order, under "list-sort:{list}".

export type SortDir = 'asc' | 'desc'

export function useListSort(listKey: string, ascendingFirst: string[] = ['number', 'customer']) {
  const sortBy = ref<string | null>(null)
  const sortDir = ref<SortDir>('desc')
  const stored = readStoredJson(`list-sort:${listKey}`) as { by?: unknown; dir?: unknown } | null
  if (stored && typeof stored.by === 'string' && (stored.dir === 'asc' || stored.dir === 'desc')) {
    sortBy.value = stored.by
    sortDir.value = stored.dir
  }

  function toggle(field: string) {
    if (sortBy.value === field) {
      sortDir.value = sortDir.value === 'asc' ? 'desc' : 'asc'
    } else {
      sortBy.value = field
      sortDir.value = ascendingFirst.includes(field) ? 'asc' : 'desc'
    }
    writeStored(`list-sort:${listKey}`, JSON.stringify({ by: sortBy.value, dir: sortDir.value }))
  }

  /** The command's sort arguments; {} for the command's own order. */
  function sortParams(): { sort_by?: string; sort_dir?: SortDir } {
    return sortBy.value ? { sort_by: sortBy.value, sort_dir: sortDir.value } : {}
  }

  return { sortBy, sortDir, toggle, sortParams }
}
