// Field maps of the blank IRS fill-in forms and how a value becomes field
// assignments. A map names each value of a form with its kind and the full
// field names of its targets; `assignFields` turns a set of values into the
// list of (field, text or checkbox state) pairs the PDF step writes. Pure:
// nothing here touches a PDF.
import { roundCents } from '../composables/useMoneyFormat'

export type FormValue = string | number | boolean | null | undefined

export type FieldSpec =
  /** The value as text into one field. */
  | { kind: 'text'; field: string }
  /** The value as text into each field. */
  | { kind: 'fanout'; fields: string[] }
  /** Letters and digits only, cut into consecutive pieces of the given sizes. */
  | { kind: 'split'; parts: Array<{ field: string; size: number }> }
  /** Whole dollars with thousands separators and the two cent digits; a "-" only when signed. */
  | { kind: 'money'; dollars: string; cents: string; signed?: boolean }
  /** One checkbox per possible value (the value as text picks the box). */
  | { kind: 'oneOf'; boxes: Record<string, string> }
  /** The size of the amount with separators and 2 decimals, into each field. */
  | { kind: 'moneyFan'; fields: string[] }
  /** Each checkbox ticked when the value is true, 1, "1" or "true". */
  | { kind: 'checkFan'; boxes: string[] }

export type FieldMap = Record<string, FieldSpec>
export type FormValues = Record<string, FormValue>

/** One write: text for a text field, true/false for a checkbox. */
export interface FieldAssignment {
  field: string
  value: string | boolean
}

function isBlank(v: FormValue): boolean {
  return v === null || v === undefined || v === ''
}

/** The value as a finite number, or null for anything that is not one. */
function asNumber(v: FormValue): number | null {
  if (typeof v === 'number') return Number.isFinite(v) ? v : null
  if (typeof v === 'string' && v.trim() !== '') {
    const n = Number(v)
    return Number.isFinite(n) ? n : null
  }
  return null
}

/** Whole dollars with US thousands separators: 1234567 -> "1,234,567". */
function withSeparators(whole: number): string {
  return String(whole).replace(/\B(?=(\d{3})+(?!\d))/g, ',')
}

/**
 * The size of the amount in cents by the money rule, split as dollars with
 * US thousands separators and two cent digits; null for 0 (after rounding)
 * and for anything that is not a number.
 */
export function moneyParts(v: FormValue): { negative: boolean; dollars: string; cents: string } | null {
  const n = asNumber(v)
  if (n === null) return null
  const rounded = roundCents(n)
  if (rounded === 0) return null
  const cents = Math.round(Math.abs(rounded) * 100)
  return {
    negative: rounded < 0,
    dollars: withSeparators(Math.floor(cents / 100)),
    cents: String(cents % 100).padStart(2, '0'),
  }
}

/** "1,234,567.89" for 1234567.891 (no sign); null as moneyParts. */
export function moneyText(v: FormValue): string | null {
  const p = moneyParts(v)
  return p ? `${p.dollars}.${p.cents}` : null
}

function truthy(v: FormValue): boolean {
  return v === true || v === 1 || v === '1' || v === 'true'
}

/** The assignments of one value under its spec (none for a blank value). */
export function assignValue(spec: FieldSpec, v: FormValue): FieldAssignment[] {
  if (isBlank(v)) return []
  switch (spec.kind) {
    case 'text':
      return [{ field: spec.field, value: String(v) }]
    case 'fanout':
      return spec.fields.map((field) => ({ field, value: String(v) }))
    case 'split': {
      const clean = String(v).replace(/[^A-Za-z0-9]/g, '')
      const out: FieldAssignment[] = []
      let at = 0
      for (const part of spec.parts) {
        out.push({ field: part.field, value: clean.slice(at, at + part.size) })
        at += part.size
      }
      return out
    }
    case 'money': {
      const p = moneyParts(v)
      if (!p) return []
      const sign = spec.signed && p.negative ? '-' : ''
      return [
        { field: spec.dollars, value: sign + p.dollars },
        { field: spec.cents, value: p.cents },
      ]
    }
    case 'oneOf': {
      const box = spec.boxes[String(v)]
      return box ? [{ field: box, value: true }] : []
    }
    case 'moneyFan': {
      const text = moneyText(v)
      return text === null ? [] : spec.fields.map((field) => ({ field, value: text }))
    }
    case 'checkFan':
      return truthy(v) ? spec.boxes.map((field) => ({ field, value: true })) : []
  }
}

/** Every assignment of `values` under `map`, in the map's order; values the map lacks are dropped. */
export function assignFields(map: FieldMap, values: FormValues): FieldAssignment[] {
  const out: FieldAssignment[] = []
  for (const [name, spec] of Object.entries(map)) out.push(...assignValue(spec, values[name]))
  return out
}

/** Every field name a map can write (for checking a blank form against it). */
export function mapFieldNames(map: FieldMap): string[] {
  const names: string[] = []
  for (const spec of Object.values(map)) {
    switch (spec.kind) {
      case 'text':
        names.push(spec.field)
        break
      case 'fanout':
      case 'moneyFan':
        names.push(...spec.fields)
        break
      case 'split':
        names.push(...spec.parts.map((p) => p.field))
        break
      case 'money':
        names.push(spec.dollars, spec.cents)
        break
      case 'oneOf':
        names.push(...Object.values(spec.boxes))
        break
      case 'checkFan':
        names.push(...spec.boxes)
        break
    }
  }
  return names
}
