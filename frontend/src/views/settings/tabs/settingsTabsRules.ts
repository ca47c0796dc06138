// The rules of the tax-rate, e-mail, payments and check-printing tabs.
import { fieldNumber, formatCurrency } from '../../../composables/useMoneyFormat'

/** What the program sends in place of a stored secret; sent back unchanged it keeps the secret. */
export const SECRET_MASK = '\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022'

/** A secret field as saved: an empty field clears the secret (null); the mask keeps it; anything else replaces it. */
export function secretForSave(value: string | null | undefined): string | null {
  return value === null || value === undefined || value === '' ? null : value
}

/** "Payment Reminder" from "payment_reminder": the first underscore a space, each word capitalised. */
export function templateTitle(type: string): string {
  return type
    .replace('_', ' ')
    .split(' ')
    .map((w) => (w ? w[0].toUpperCase() + w.slice(1) : w))
    .join(' ')
}

/** "Edit payment reminder Template": the first underscore a space, not capitalised. */
export function templateDialogTitle(type: string): string {
  return `Edit ${type.replace('_', ' ')} Template`
}

/** An alignment offset nudged by `step` inches: to the hundredth, then held within one inch either way. */
export function nudgeOffset(value: number, step: number): number {
  const v = Math.round(((Number(value) || 0) + step) * 100) / 100
  const held = Math.min(1, Math.max(-1, v))
  return held === 0 ? 0 : held
}

export interface TaxRateRecord {
  id?: number
  name: string
  rate: number
  description: string
  is_default: boolean
  is_active: boolean
  jurisdiction_id?: number | null
  /** The edit version the rate was read with; the save sends it back. */
  row_version?: number
}

/** The jurisdiction choice that makes a new jurisdiction for the rate as it is saved. */
export const NEW_JURISDICTION = 'new' as const
export type JurisdictionChoice = number | typeof NEW_JURISDICTION

/** A new rate's fields; it reports to the first active jurisdiction, or to a new one when there is none. */
export function emptyTaxRate(): TaxRateRecord {
  return { name: '', rate: 0, description: '', is_default: false, is_active: true, jurisdiction_id: null }
}

/**
 * The jurisdiction a rate's dialog starts with: the rate's own when it is among the active ones, else the first active
 * one, else a new one. Every rate reports to a jurisdiction: there is no "none".
 */
export function initialJurisdictionChoice(id: number | null | undefined, active: { id: number }[]): JurisdictionChoice {
  if (typeof id === 'number' && active.some((j) => j.id === id)) return id
  return active[0]?.id ?? NEW_JURISDICTION
}

/** The jurisdiction made for a rate saved with "New jurisdiction": its name (else the rate's), the rate's percent. */
export function newJurisdictionFor(name: string, rate: TaxRateRecord) {
  return {
    name: name.trim() || rate.name.trim(),
    jurisdiction_type: 'state',
    tax_rate: Number(rate.rate) || 0,
    is_active: true,
    filing_frequency: 'monthly',
    freight_taxable: false,
  }
}

/** A rate that reports to no jurisdiction, with the sales tax the books hold on it (`get_unreported_tax_rates`). */
export interface UnreportedTaxRate {
  id: number
  name: string
  rate: number
  description: string | null
  is_default: boolean
  is_active: boolean
  tax_held: number
}

/**
 * The warning on a rate that reports to no jurisdiction, with the tax the books hold on it as the Sales Tax Report
 * counts it (`held`; left out while unknown); null for a rate that reports to one.
 */
export function unreportedRateNotice(id: number | null | undefined, held?: number | null): string | null {
  if (typeof id === 'number') return null
  const what = held === undefined || held === null ? 'its tax is' : `${formatCurrency(fieldNumber(held))} of sales tax on the books is`
  return `Reports to no jurisdiction: ${what} in the Sales Tax Report's Tax Collected but in no return. ` +
    'Edit the rate and choose its jurisdiction — its past sales go with it.'
}

/** The tax each unreported rate holds, by rate id. */
export function heldTaxByRate(rows: UnreportedTaxRate[]): Map<number, number> {
  return new Map(rows.map((r) => [r.id, r.tax_held]))
}

/** The jurisdiction's name when it is among the active ones, else "-". */
export function jurisdictionName(id: number | null | undefined, active: { id: number; name: string }[]): string {
  if (id === null || id === undefined) return '-'
  return active.find((j) => j.id === id)?.name ?? '-'
}
