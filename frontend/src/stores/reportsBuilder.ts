import { formatCurrency } from '../composables/useMoneyFormat'
import { AREAS, type Area, type ChangeNeed } from './grants'

// The report builder's query as the screen edits it, its output columns and
// the display of the answer's cells. The query itself runs in the program.

export type FieldKind = 'text' | 'number' | 'currency' | 'integer' | 'date' | string

export interface BuilderField {
  key: string
  label: string
  kind: FieldKind
  groupable: boolean
  filterable: boolean
  aggregatable: boolean
  lookup?: 'customers' | 'vendors' | null
  /** The area of the rows the field shows when it is not the source's (a host marks it); absent: the source's. */
  area?: string
}

export interface BuilderSource {
  key: string
  label: string
  description: string
  fields: BuilderField[]
  /** The area of the source's rows, as a host marks it; absent on this machine's own books. */
  area?: string
}

export type AggregateFunc = 'sum' | 'avg' | 'min' | 'max' | 'count'
export type FilterOp = 'eq' | 'ne' | 'gt' | 'lt' | 'gte' | 'lte' | 'contains' | 'starts_with'

export interface ReportQuery {
  data_source: string
  columns: string[]
  filters: { field: string; op: FilterOp; value: string }[]
  group_by: string[]
  aggregates: { field: string; func: AggregateFunc }[]
  sorts: { column: string; dir: 'asc' | 'desc' }[]
  start_date: string | null
  end_date: string | null
  limit: number | null
}

export interface RunColumn {
  key: string
  label: string
  kind: FieldKind
}

export interface RunAnswer {
  columns: RunColumn[]
  rows: unknown[][]
  row_count: number
  truncated: boolean
}

export interface SavedReport {
  id: number
  name: string
  description?: string | null
  definition: string
  on_dashboard: boolean
  created_at?: string | null
  updated_at?: string | null
  /** The edit version the report was read with; a save sends it back. */
  row_version?: number
}

export const DEFAULT_ROW_LIMIT = 1000

export const AGGREGATES: ReadonlyArray<{ func: AggregateFunc; name: string; label: string }> = [
  { func: 'sum', name: 'sum', label: 'Sum' },
  { func: 'avg', name: 'average', label: 'Average' },
  { func: 'min', name: 'min', label: 'Min' },
  { func: 'max', name: 'max', label: 'Max' },
  { func: 'count', name: 'count', label: 'Count' },
]

export const FILTER_OPS: ReadonlyArray<{ op: FilterOp; label: string; textOnly: boolean }> = [
  { op: 'eq', label: '=', textOnly: false },
  { op: 'ne', label: '≠', textOnly: false },
  { op: 'gt', label: '>', textOnly: false },
  { op: 'lt', label: '<', textOnly: false },
  { op: 'gte', label: '≥', textOnly: false },
  { op: 'lte', label: '≤', textOnly: false },
  { op: 'contains', label: 'contains', textOnly: true },
  { op: 'starts_with', label: 'starts with', textOnly: true },
]

/** An empty query on `source` with the default row limit. */
export function emptyQuery(source: string): ReportQuery {
  return { data_source: source, columns: [], filters: [], group_by: [], aggregates: [], sorts: [], start_date: null, end_date: null, limit: DEFAULT_ROW_LIMIT }
}

/** A summary groups or totals: at least one grouping or one aggregate. */
export function isSummary(q: Pick<ReportQuery, 'group_by' | 'aggregates'>): boolean {
  return q.group_by.length > 0 || q.aggregates.length > 0
}

/** The answer's columns as the query asks them: groupings then totals in summary mode, else the ticked columns. */
export function outputColumns(q: ReportQuery, source: BuilderSource | undefined): { key: string; label: string }[] {
  const field = (key: string) => source?.fields.find((f) => f.key === key)
  if (!isSummary(q)) return q.columns.map((key) => ({ key, label: field(key)?.label ?? key }))
  const out = q.group_by.map((key) => ({ key, label: field(key)?.label ?? key }))
  for (const a of q.aggregates) {
    const fn = AGGREGATES.find((x) => x.func === a.func) ?? AGGREGATES[0]
    out.push({ key: `${a.field}__${fn.name}`, label: `${fn.label} of ${field(a.field)?.label ?? a.field}` })
  }
  return out
}

const twoDecimals = new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 })

/** A cell as shown: "—" for empty, money for currency, at most two decimals for number, plain text otherwise. */
export function cellText(value: unknown, kind: FieldKind): string {
  if (value === null || value === undefined || value === '') return '—'
  if (typeof value === 'number' && kind === 'currency') return formatCurrency(value)
  if (typeof value === 'number' && kind === 'number') return twoDecimals.format(value)
  return String(value)
}

export function isNumericKind(kind: FieldKind): boolean {
  return kind === 'number' || kind === 'currency' || kind === 'integer'
}

/** The query as it is run: empty dates and limit sent as null. */
export function queryForRun(q: ReportQuery): ReportQuery {
  const limit = typeof q.limit === 'number' && Number.isFinite(q.limit) ? q.limit : null
  return { ...q, start_date: q.start_date || null, end_date: q.end_date || null, limit }
}

/** The saved form of a query: JSON with its fields in a fixed order. */
export function definitionText(q: ReportQuery): string {
  const r = queryForRun(q)
  return JSON.stringify({
    data_source: r.data_source, columns: r.columns, filters: r.filters, group_by: r.group_by,
    aggregates: r.aggregates, sorts: r.sorts, start_date: r.start_date, end_date: r.end_date, limit: r.limit,
  })
}

/** The query a saved definition holds (missing lists empty, missing limit 1000); null when it is no JSON object. */
export function queryFromDefinition(text: string, fallbackSource: string): ReportQuery | null {
  let d: unknown
  try {
    d = JSON.parse(text)
  } catch {
    return null
  }
  if (!d || typeof d !== 'object' || Array.isArray(d)) return null
  const o = d as Record<string, unknown>
  const list = <T>(x: unknown): T[] => (Array.isArray(x) ? (x as T[]) : [])
  return {
    data_source: typeof o.data_source === 'string' ? o.data_source : fallbackSource,
    columns: list(o.columns), filters: list(o.filters), group_by: list(o.group_by),
    aggregates: list(o.aggregates), sorts: list(o.sorts),
    start_date: typeof o.start_date === 'string' ? o.start_date : '',
    end_date: typeof o.end_date === 'string' ? o.end_date : '',
    limit: typeof o.limit === 'number' ? o.limit : DEFAULT_ROW_LIMIT,
  }
}

const isArea = (a: unknown): a is Area => typeof a === 'string' && (AREAS as ReadonlyArray<string>).includes(a)

/**
 * The areas a query reads, as the schema marks them: its source's, and those of the fields it names (the
 * groupings and totals of a summary, else the columns; the filters either way). Empty when the schema marks
 * none (this machine's own books), or when the source is not in it.
 */
export function queryAreas(q: ReportQuery, sources: ReadonlyArray<BuilderSource>): Area[] {
  const source = sources.find((s) => s.key === q.data_source)
  if (!source || !isArea(source.area)) return []
  const areas = new Set<Area>([source.area])
  const add = (key: string) => {
    const a = source.fields.find((f) => f.key === key)?.area
    if (isArea(a)) areas.add(a)
  }
  if (isSummary(q)) {
    q.group_by.forEach(add)
    q.aggregates.forEach((a) => add(a.field))
  } else {
    q.columns.forEach(add)
  }
  q.filters.forEach((f) => add(f.field))
  return AREAS.filter((a) => areas.has(a))
}

interface GrantAnswers {
  canRead(area: Area): boolean
  canChange(area: Area): boolean
}

/**
 * What changing a saved report of `q` needs, as one change need for the grant rule: a saved report is changed by
 * whoever may read every area its query reads and change one of them. The first area not readable (its refusal
 * says so); else the first that may be changed (offered); else the source's (its refusal says it may only be
 * looked at). Null when the schema marks no areas: nothing is withheld.
 */
export function savedReportNeed(q: ReportQuery, sources: ReadonlyArray<BuilderSource>, grants: GrantAnswers): ChangeNeed | null {
  const areas = queryAreas(q, sources)
  if (areas.length === 0) return null
  // The source's area first, as the host names it first.
  const own = sources.find((s) => s.key === q.data_source)!.area as Area
  const ordered = [own, ...areas.filter((a) => a !== own)]
  return ordered.find((a) => !grants.canRead(a)) ?? ordered.find((a) => grants.canChange(a)) ?? own
}
