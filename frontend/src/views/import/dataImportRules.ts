// Import Data's choices and its starting column mapping: the file's own
// suggestions when it was recognised as the chosen type, else the chosen
// program's template matched by header name; never the opening balance.

export const SOURCES = [
  { id: 'quickbooks', label: 'QuickBooks' },
  { id: 'freshbooks', label: 'FreshBooks' },
  { id: 'wave', label: 'Wave' },
  { id: 'sage', label: 'Sage' },
  { id: 'zoho', label: 'Zoho Books' },
  { id: 'other', label: 'Other / Generic' },
] as const

export interface TargetField { key: string; label: string; required: boolean }
export interface ColumnSuggestion { source_index: number; source_header?: string; target_field: string }
export interface ImportTemplate { vendor_name: string; entity_type: string; header_mappings: ColumnSuggestion[] }
export interface ParsedFile {
  headers: string[]
  rows: string[][]
  total_rows: number
  suggested_mappings: ColumnSuggestion[]
  suggested_source?: string | null
  suggested_entity?: string | null
}

/** Column index → target field key to start step 2 with. `sourceLabel` null for "Other / Generic". */
export function buildStartingMapping(
  file: ParsedFile, suggestedEntity: string | null, entity: string, sourceLabel: string | null, templates: ImportTemplate[],
): Record<number, string> {
  let out: Record<number, string> = {}
  const suggestions = () => Object.fromEntries(file.suggested_mappings.map((m) => [m.source_index, m.target_field]))
  if (file.suggested_mappings.length && suggestedEntity === entity) out = suggestions()
  else if (sourceLabel) {
    const template = templates.find((t) => t.vendor_name === sourceLabel && t.entity_type === entity)
    const headers = file.headers.map((h) => h.trim().toLowerCase())
    for (const m of template?.header_mappings ?? []) {
      const i = headers.indexOf((m.source_header ?? '').toLowerCase())
      if (i >= 0) out[i] = m.target_field
    }
    if (Object.keys(out).length === 0 && file.suggested_mappings.length) out = suggestions()
  }
  for (const [i, key] of Object.entries(out)) if (key === 'opening_balance') delete out[Number(i)]
  return out
}

/** The first three rows' non-empty values of column `i`, joined by " | ", or "—". */
export function sampleText(rows: string[][], i: number): string {
  const values = rows.slice(0, 3).map((r) => r[i] ?? '').filter((v) => v.trim() !== '')
  return values.length ? values.join(' | ') : '—'
}

export function missingRequired(fields: TargetField[], mapping: Record<number, string>): TargetField[] {
  const mapped = new Set(Object.values(mapping))
  return fields.filter((f) => f.required && !mapped.has(f.key))
}

/** The mapped target fields in the order of the field list. */
export function mappedTargets(fields: TargetField[], mapping: Record<number, string>): TargetField[] {
  const mapped = new Set(Object.values(mapping))
  return fields.filter((f) => mapped.has(f.key))
}
