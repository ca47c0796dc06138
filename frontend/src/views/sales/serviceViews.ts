// The pure rules of the service list, form and detail page.
import type { Service } from '../../stores/service'
import { formatDay } from '../../composables/useDates'

/** A new service form's values; no income account chosen (its lines then credit the company's default), no tax rate. */
export function emptyService(): Service {
  return { code: '', name: '', description: '', default_price: 0, income_account_id: null, tax_rate_id: null, is_taxable: true, is_active: true }
}

/** An account as the form's income account select lists it. */
export interface ServiceAccountOption { id: number; account_number: string; name: string; category?: string | null; is_active?: boolean }

/**
 * The income accounts the form offers: the active revenue accounts in the order given, and the service's own
 * account (`chosenId`) even when it has since been deactivated, so an edit shows and keeps what is stored.
 */
export function incomeAccountChoices(accounts: ReadonlyArray<ServiceAccountOption>, chosenId: number | null | undefined): ServiceAccountOption[] {
  return accounts.filter((a) => (a.category ?? '').toLowerCase() === 'revenue' && (a.is_active !== false || a.id === chosenId))
}

export type ServiceStatusChoice = 'all' | 'active' | 'inactive'

/** The status select's choice on opening: what the first load lists. */
export const INITIAL_SERVICE_STATUS: ServiceStatusChoice = 'active'

/** The list filter: `search` when not blank, `is_active` for Active Only / Inactive Only, always `per_page`. */
export function serviceListFilter(search: string, status: ServiceStatusChoice, perPage: number): Record<string, unknown> {
  const filter: Record<string, unknown> = { per_page: perPage }
  if (search.trim() !== '') filter.search = search.trim()
  if (status === 'active') filter.is_active = true
  else if (status === 'inactive') filter.is_active = false
  return filter
}

/** The service as the commands take it: a blank code is sent as null so the program numbers it. */
export function serviceForSave(form: Service): Service {
  const copy: Service = { ...form }
  if ((copy.code ?? '').trim() === '') copy.code = null
  if (typeof copy.default_price !== 'number' || !Number.isFinite(copy.default_price)) copy.default_price = 0
  if (typeof copy.income_account_id !== 'number') copy.income_account_id = null
  return copy
}

/** The refusal before saving, or null: a name blank after trimming is refused here. */
export function serviceSaveRefusal(form: Pick<Service, 'name'>): string | null {
  return (form.name ?? '').trim() === '' ? 'Please enter a service name' : null
}

/** The quick-entry tip of the detail page. */
export function quickEntryTip(code: string | null | undefined): string {
  const shown = (code ?? '').trim() !== '' ? code : '(set a code first)'
  return `When adding line items to an invoice or estimate, type the service code ${shown} to quickly add this service.`
}

/** The date part of a stored time stamp ("2026-03-03 10:00:00" -> "2026-03-03"). */
export function stampDate(stamp: string | null | undefined): string {
  return formatDay(stamp)
}
