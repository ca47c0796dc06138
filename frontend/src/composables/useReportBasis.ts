import { getCompanySettings } from './companySettings'
import { readStored, writeStored } from './storage'

// The basis a report opens in: the route's choice, else the last one chosen
// on that report, else the company's default.

export type ReportBasis = 'accrual' | 'cash'

function isBasis(v: unknown): v is ReportBasis {
  return v === 'accrual' || v === 'cash'
}

/** The company's default reporting basis; accrual unless it says cash or the read fails. */
export async function defaultReportBasis(): Promise<ReportBasis> {
  try {
    const s = await getCompanySettings()
    return s.default_reporting_basis === 'cash' ? 'cash' : 'accrual'
  } catch {
    return 'accrual'
  }
}

export async function initialReportBasis(reportKey: string, fromQuery: unknown): Promise<ReportBasis> {
  if (isBasis(fromQuery)) return fromQuery
  const stored = readStored(`report-basis:${reportKey}`)
  if (isBasis(stored)) return stored
  return defaultReportBasis()
}

export function rememberReportBasis(reportKey: string, basis: ReportBasis): void {
  writeStored(`report-basis:${reportKey}`, basis)
}

export function useDefaultBasis() {
  return { defaultReportBasis }
}

export function useReportBasis() {
  return { initialReportBasis, rememberReportBasis }
}
