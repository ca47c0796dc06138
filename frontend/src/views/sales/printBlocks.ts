// The address blocks of the printed estimate: the company's header lines and
// the customer's name and billing lines, with only the parts that are set.

export interface CompanyBlock {
  company_name?: string | null
  address_line1?: string | null
  address_line2?: string | null
  city?: string | null
  state?: string | null
  postal_code?: string | null
  country?: string | null
  phone?: string | null
  email?: string | null
  website?: string | null
  [key: string]: unknown
}

export interface CustomerBlock {
  company_name?: string | null
  first_name?: string | null
  last_name?: string | null
  billing_address_line1?: string | null
  billing_address_line2?: string | null
  billing_city?: string | null
  billing_state?: string | null
  billing_postal_code?: string | null
  billing_country?: string | null
  email?: string | null
  [key: string]: unknown
}

const set = (s: string | null | undefined) => (s ?? '').trim()
const domestic = (country: string | null | undefined) => ['', 'US', 'USA'].includes(set(country).toUpperCase())

/** "{city}, {state}, {postal_code}" of the parts that are set. */
export function placeLine(city?: string | null, state?: string | null, postal?: string | null): string {
  return [city, state, postal].map(set).filter((s) => s !== '').join(', ')
}

/** The company header's lines under its name, the country left out when it is the US. */
export function companyLines(c: CompanyBlock | null | undefined): string[] {
  if (!c) return []
  return [
    set(c.address_line1), set(c.address_line2), placeLine(c.city, c.state, c.postal_code),
    domestic(c.country) ? '' : set(c.country), set(c.phone), set(c.email), set(c.website),
  ].filter((s) => s !== '')
}

/** The customer's printed name: the company name, else first and last name, else `fallback`. */
export function customerPrintName(c: CustomerBlock | null | undefined, fallback = ''): string {
  const company = set(c?.company_name)
  if (company !== '') return company
  const person = [set(c?.first_name), set(c?.last_name)].filter((s) => s !== '').join(' ')
  return person !== '' ? person : fallback
}

/** The customer's billing address lines, the country left out when it is the US. */
export function billingLines(c: CustomerBlock | null | undefined): string[] {
  if (!c) return []
  return [
    set(c.billing_address_line1), set(c.billing_address_line2),
    placeLine(c.billing_city, c.billing_state, c.billing_postal_code),
    domestic(c.billing_country) ? '' : set(c.billing_country),
  ].filter((s) => s !== '')
}
