// A count with its noun, the singular for one: "1 customer", "2 customers",
// "0 changes". The one way every screen words a count, so no list of one
// says "1 customers". `many` is given where the plural is not the noun and
// an "s" ("1 entry", "3 entries").

/** "{n} {noun}" with `one` for exactly 1 and `many` (default: `one` + "s") otherwise. */
export function countOf(n: number, one: string, many: string = `${one}s`): string {
  return `${n} ${n === 1 ? one : many}`
}
