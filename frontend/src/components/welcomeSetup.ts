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

/** The name a new company is created with; such a company gets the set-up. */
export const NEW_COMPANY_NAME = 'My Company'

/** What the program says of this machine's client session (`client_status`), as far as the set-up reads it. */
export interface OwnBooksStatus {
  connected?: boolean
  cut_off?: boolean
}

/**
 * Whether the set-up is offered: for this machine's own company while it still has the new company's name, and
 * never while the window works in a company another machine hosts (signed in, or cut off from it but not
 * disconnected), whose settings are not this machine's to set up.
 */
export function offersSetup(settings: { company_name?: string } | null, client: OwnBooksStatus | null): boolean {
  if (client?.connected || client?.cut_off) return false
  return settings?.company_name === NEW_COMPANY_NAME
}

const ENTITY_VALUES = new Set(ENTITY_TYPES.map((t) => t.value))

/**
 * The form as it opens: empty contact fields, and the entity type and reporting basis the books hold (the
 * new company's defaults, sole proprietorship and accrual, only where the books hold none), so that what the
 * form shows is what Get Started keeps unless it is changed.
 */
export function openingForm(current: Record<string, unknown> | null): SetupForm {
  const entity = current?.entity_type
  const basis = current?.default_reporting_basis
  return {
    company_name: '',
    address_line1: '',
    city: '',
    state: '',
    postal_code: '',
    phone: '',
    email: '',
    tax_id: '',
    entity_type: typeof entity === 'string' && ENTITY_VALUES.has(entity) ? entity : 'sole_proprietorship',
    nonprofit_chart: true,
    default_reporting_basis: basis === 'cash' ? 'cash' : 'accrual',
  }
}

/**
 * The settings to save: the current ones with the trimmed name, each address and contact field from the form
 * when it is not empty (else as it was), and the entity type and reporting basis from the form when they were
 * changed from what it showed (`shown`, the form as it opened) or the books hold none; an untouched choice
 * keeps what the books hold now, also when it changed since the form opened.
 */
export function setupSettings(
  current: Record<string, unknown>,
  form: SetupForm,
  shown: SetupForm = openingForm(null),
): Record<string, unknown> {
  const out: Record<string, unknown> = { ...current, company_name: form.company_name.trim() }
  for (const key of KEPT_WHEN_EMPTY) {
    if (form[key] !== '') out[key] = form[key]
  }
  for (const key of ['entity_type', 'default_reporting_basis'] as const) {
    const held = current[key]
    if (form[key] !== shown[key] || typeof held !== 'string' || held === '') out[key] = form[key]
  }
  return out
}
