// The one list of US states the screens offer: the 50 states and the District
// of Columbia by two-letter code, in alphabetical order of name.

export const US_STATES: ReadonlyArray<readonly [code: string, name: string]> = [
  ['AL', 'Alabama'], ['AK', 'Alaska'], ['AZ', 'Arizona'], ['AR', 'Arkansas'], ['CA', 'California'], ['CO', 'Colorado'],
  ['CT', 'Connecticut'], ['DE', 'Delaware'], ['DC', 'District of Columbia'], ['FL', 'Florida'], ['GA', 'Georgia'],
  ['HI', 'Hawaii'], ['ID', 'Idaho'], ['IL', 'Illinois'], ['IN', 'Indiana'], ['IA', 'Iowa'], ['KS', 'Kansas'],
  ['KY', 'Kentucky'], ['LA', 'Louisiana'], ['ME', 'Maine'], ['MD', 'Maryland'], ['MA', 'Massachusetts'],
  ['MI', 'Michigan'], ['MN', 'Minnesota'], ['MS', 'Mississippi'], ['MO', 'Missouri'], ['MT', 'Montana'],
  ['NE', 'Nebraska'], ['NV', 'Nevada'], ['NH', 'New Hampshire'], ['NJ', 'New Jersey'], ['NM', 'New Mexico'],
  ['NY', 'New York'], ['NC', 'North Carolina'], ['ND', 'North Dakota'], ['OH', 'Ohio'], ['OK', 'Oklahoma'],
  ['OR', 'Oregon'], ['PA', 'Pennsylvania'], ['RI', 'Rhode Island'], ['SC', 'South Carolina'], ['SD', 'South Dakota'],
  ['TN', 'Tennessee'], ['TX', 'Texas'], ['UT', 'Utah'], ['VT', 'Vermont'], ['VA', 'Virginia'], ['WA', 'Washington'],
  ['WV', 'West Virginia'], ['WI', 'Wisconsin'], ['WY', 'Wyoming'],
]

/**
 * The state a place's text names, as its code: a state's whole name ("Maryland",
 * "Baltimore County, Maryland") or a two-letter code after a comma ("New York, NY");
 * null when it names none. Longer names are tried first ("West Virginia" before "Virginia").
 */
export function namedState(text: string | null | undefined): string | null {
  const t = (text ?? '').trim()
  if (t === '') return null
  const code = /,\s*([A-Za-z]{2})\s*$/.exec(t)
  if (code && US_STATES.some(([c]) => c === code[1].toUpperCase())) return code[1].toUpperCase()
  const lower = ` ${t.toLowerCase().replace(/[^a-z]+/g, ' ')} `
  const byLength = [...US_STATES].sort((a, b) => b[1].length - a[1].length)
  const hit = byLength.find(([, name]) => lower.includes(` ${name.toLowerCase()} `))
  return hit ? hit[0] : null
}

/** Whether a tax of the place `jurisdiction` is the company's concern: it names no state, or the company's own (any, when the company's state is not set). */
export function inCompanyState(jurisdiction: string | null | undefined, companyState: string | null | undefined): boolean {
  const own = namedState(companyState) ?? ((companyState ?? '').trim().toUpperCase() || null)
  if (!own) return true
  const named = namedState(jurisdiction)
  return named === null || named === own
}

/**
 * Whether a tax of the place `jurisdiction` concerns one of `states` (the
 * company's and an employee's, codes or names; blank ones are ignored): it
 * names no state, or one of them; any tax when none of them is set.
 */
export function inAnyOfStates(jurisdiction: string | null | undefined, states: ReadonlyArray<string | null | undefined>): boolean {
  const set = states.filter((s) => (s ?? '').trim() !== '')
  if (set.length === 0) return true
  return set.some((s) => inCompanyState(jurisdiction, s))
}
