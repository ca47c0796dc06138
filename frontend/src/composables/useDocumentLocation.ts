import { ref } from 'vue'

// One location for all lines of a document; `mixed` while the lines disagree.

export interface LocatedLine {
  location_id?: number | null
  [key: string]: unknown
}

export function useDocumentLocation() {
  const location = ref<number | null>(null)
  const mixed = ref(false)

  function readFrom(lines: LocatedLine[]) {
    const ids = new Set(lines.map((l) => l.location_id ?? null))
    mixed.value = ids.size > 1
    location.value = ids.size === 1 ? [...ids][0] : null
  }

  function pick(id: number | null) {
    location.value = id
    mixed.value = false
  }

  function applyTo<T extends LocatedLine>(lines: T[]): T[] {
    if (mixed.value) return lines
    return lines.map((l) => {
      const copy = { ...l }
      if (location.value === null) delete copy.location_id
      else copy.location_id = location.value
      return copy
    })
  }

  return { location, mixed, readFrom, pick, applyTo }
}
