/** The 1099-NEC reporting threshold of a tax year: 2000 from 2026 on, 600 before. */
export function threshold1099(taxYear: number): number {
  return taxYear >= 2026 ? 2000 : 600
}

export function useTaxRules() {
  return { threshold1099 }
}
