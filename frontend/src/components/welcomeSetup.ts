// The first-run set-up's choices and the settings it saves.

import { US_STATES as STATE_LIST } from '../composables/usStates'

/** The states' two-letter codes, in the order of their names. */
export const US_STATES: ReadonlyArray<string> = STATE_LIST.map(([code]) => code)

export const ENTITY_TYPES: ReadonlyArray<{ value: string; label: string }> = [
  { value: 'sole_proprietorship', label: 'Sole Proprietorship' },
  { value: 'llc', label: 'LLC' },
  { value: 'llc_s_corp', label: 'LLC (S-Corp Election)' },
  { value: 'llc_c_corp', label: 'LLC (C-Corp Election)' },
  { value: 's_corp', label: 'S-Corporation' },
  { value: 'c_corp', label: 'C-Corporation' },
  { value: 'partnership', label: 'Partnership' },
  { value: 'nonprofit', label: 'Non-profit' },
]

export interface SetupForm {
  company_name: string
  address_line1: string
  city: string
  state: string
  postal_code: string
  phone: string
  email: string
  tax_id: string
  entity_type: string
  nonprofit_chart: boolean
  default_reporting_basis: 'accrual' | 'cash'
}

const KEPT_WHEN_EMPTY = ['address_line1', 'city', 'state', 'postal_code', 'phone', 'email', 'tax_id'] as const

/**
 * The settings to save: the current ones with the trimmed name, each address
 * and contact field from the form when it is not empty (else as it was), and
 * the form's entity type and reporting basis.
 */
export function setupSettings(current: Record<string, unknown>, form: SetupForm): Record<string, unknown> {
  const out: Record<string, unknown> = { ...current, company_name: form.company_name.trim() }
  for (const key of KEPT_WHEN_EMPTY) {
    if (form[key] !== '') out[key] = form[key]
  }
  out.entity_type = form.entity_type
  out.default_reporting_basis = form.default_reporting_basis
  return out
}
