import type { IconName, NavGroup } from './navGroups'

// The command palette's entries and ranking.

export interface PaletteEntry {
  label: string
  route: string
  group: string
  icon: IconName
}

/** Every sidebar entry in sidebar order (labels as in the table, not reworded). */
export function paletteEntries(groups: ReadonlyArray<NavGroup>): PaletteEntry[] {
  return groups.flatMap((g) => g.entries.map((x) => ({ label: x.label, route: x.route, group: g.label, icon: g.icon })))
}

function inOrder(query: string, text: string): boolean {
  let i = 0
  for (const ch of text) {
    if (i < query.length && ch === query[i]) i++
  }
  return i === query.length
}

/** The entry's score against a trimmed, lower-cased query; 0 drops it. */
export function scoreEntry(entry: PaletteEntry, query: string): number {
  const label = entry.label.toLowerCase()
  const group = entry.group.toLowerCase()
  if (label === query) return 1000
  if (label.startsWith(query)) return 900
  if (label.includes(query)) return 600
  if (group.startsWith(query)) return 400
  if (group.includes(query)) return 300
  if (inOrder(query, label)) return 100
  return 0
}

/** The first 20 entries for an empty query; else the matches by score (ties in sidebar order), at most 30. */
export function searchPalette(entries: PaletteEntry[], rawQuery: string): PaletteEntry[] {
  const query = rawQuery.trim().toLowerCase()
  if (query === '') return entries.slice(0, 20)
  return entries
    .map((entry, index) => ({ entry, index, score: scoreEntry(entry, query) }))
    .filter((x) => x.score > 0)
    .sort((a, b) => b.score - a.score || a.index - b.index)
    .slice(0, 30)
    .map((x) => x.entry)
}
