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

/** The window event sent after the company settings were saved. */
export const COMPANY_SETTINGS_SAVED = 'company-settings-saved'

/** Tells the frame (sidebar card, wording) that the company settings changed. */
export function announceCompanySettingsSaved(): void {
  window.dispatchEvent(new Event(COMPANY_SETTINGS_SAVED))
}
