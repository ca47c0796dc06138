import { invokeCommand } from '../bridge/invoke'

// The fields of the company settings record that the shared composables read.
export interface CompanySettingsSummary {
  company_name?: string
  entity_type?: string
  fiscal_year_start_month?: number | null
  default_reporting_basis?: string
  [key: string]: unknown
}

/** Reads the company settings through the command bridge. */
export function getCompanySettings(): Promise<CompanySettingsSummary> {
  return invokeCommand<CompanySettingsSummary>('get_company_settings')
}

let cached: Promise<CompanySettingsSummary> | null = null

/**
 * The company settings read once per page for the shared composables (fiscal
 * year, wording): concurrent first uses share one call, a failed read is
 * tried again at the next use, and `forgetCachedCompanySettings` makes the
 * next use read them again (after they were saved).
 */
export function cachedCompanySettings(): Promise<CompanySettingsSummary> {
  if (!cached) {
    const reading = getCompanySettings()
    cached = reading
    reading.catch(() => {
      if (cached === reading) cached = null
    })
  }
  return cached
}

export function forgetCachedCompanySettings(): void {
  cached = null
}

/** The window event sent after the company settings were saved. */
export const COMPANY_SETTINGS_SAVED = 'company-settings-saved'

/** Tells the frame (sidebar card, wording, fiscal year) that the company settings changed. */
export function announceCompanySettingsSaved(): void {
  forgetCachedCompanySettings()
  window.dispatchEvent(new Event(COMPANY_SETTINGS_SAVED))
}
