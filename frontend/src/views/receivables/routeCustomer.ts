import type { LocationQuery } from 'vue-router'

/** The customer a page was opened for (`?customer=`): a whole number above 0, else null. */
export function customerFromQuery(query: LocationQuery): number | null {
  const q = Number(query.customer)
  return query.customer !== undefined && Number.isInteger(q) && q > 0 ? q : null
}
