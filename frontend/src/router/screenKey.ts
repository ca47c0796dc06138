// Which instance of a screen the frame shows. A screen opened at another path
// of its route (invoice 1, then invoice 2 by history or link) is a new
// screen, so it loads that record instead of keeping the old one; the few
// screens that follow their own parameters keep their instance.

/** Routes whose screen watches its parameters itself (Write Checks moves to the saved check and says "Saved."). */
const FOLLOW_OWN_PARAMS: ReadonlySet<string> = new Set(['register-check'])

/** The key of the routed screen: its path, or its route name when it follows its own parameters. */
export function screenKey(route: { name?: unknown; path: string }): string {
  const name = typeof route.name === 'string' ? route.name : ''
  return name !== '' && FOLLOW_OWN_PARAMS.has(name) ? `route:${name}` : route.path
}
