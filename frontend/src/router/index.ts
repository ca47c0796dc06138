import { createRouter, createWebHistory, type RouteRecordRaw } from 'vue-router'
import { ROUTE_TABLE, type RouteRow } from './routeTable'

// History-mode routes: the window shell answers every unknown path with
// index.html, so a reload of a deep path lands here and is routed again.
// Only rows with a built screen are routes; any other path shows the page
// "This page doesn't exist" with a way home.

/** The name of the route that catches the paths the table holds no screen for. */
export const NOT_IN_TABLE = 'not-in-table'

/** The title of the page shown for a path that leads to no screen. */
export const NOT_FOUND_TITLE = 'Page not found'

/** A redirect's path with the parameters of the path it came from: "/a/:id/edit" with id 7 is "/a/7/edit". */
export function fillParams(path: string, params: Record<string, string | string[] | undefined>): string {
  return path.replace(/:([A-Za-z]+)/g, (whole, name: string) => {
    const value = params[name]
    return value === undefined ? whole : encodeURIComponent(Array.isArray(value) ? value.join('/') : value)
  })
}

/** The router's records for the table's built rows, and the catch-all. */
export function routeRecords(table: ReadonlyArray<RouteRow> = ROUTE_TABLE): RouteRecordRaw[] {
  const built = table.filter((r) => r.view)
  const builtPaths = new Set(built.map((r) => r.path))
  const records: RouteRecordRaw[] = built.map((r) => ({
    path: r.path,
    name: r.name,
    component: r.view!,
    meta: { title: r.title },
  }))
  for (const r of table) {
    const target = r.redirect
    if (target && builtPaths.has(target)) records.push({ path: r.path, redirect: (to) => fillParams(target, to.params) })
  }
  records.push({
    path: '/:pathMatch(.*)*', name: NOT_IN_TABLE, component: () => import('../components/layout/PageNotFound.vue'),
    meta: { title: NOT_FOUND_TITLE },
  })
  return records
}

/** "{title} - Quorvane", or "Quorvane" for a route without a title. */
export function pageTitle(title: unknown): string {
  return typeof title === 'string' && title !== '' ? `${title} - Quorvane` : 'Quorvane'
}

export function makeRouter() {
  const router = createRouter({ history: createWebHistory('/'), routes: routeRecords() })
  router.beforeEach((to) => {
    document.title = pageTitle(to.meta.title)
  })
  return router
}

type AppRouter = ReturnType<typeof makeRouter>

// Each router's records of a path without parameters (screens and redirects,
// not the catch-all), made at its first question.
const fixedPaths = new WeakMap<AppRouter, Set<string>>()

function fixedPathsOf(router: AppRouter): Set<string> {
  let paths = fixedPaths.get(router)
  if (!paths) {
    paths = new Set(router.getRoutes().filter((r) => r.name !== NOT_IN_TABLE && !/[:*(]/.test(r.path)).map((r) => r.path))
    fixedPaths.set(router, paths)
  }
  return paths
}

/**
 * Whether `path` leads to a built screen of the table. A path that is a
 * record's own is answered from the records (the sidebar asks for each of its
 * entries while the first frame is built, and resolving each against every
 * route took longer than drawing it); any other path is resolved.
 */
export function isBuiltRoute(router: AppRouter, path: string): boolean {
  if (fixedPathsOf(router).has(path)) return true
  const resolved = router.resolve(path)
  return resolved.matched.length > 0 && resolved.matched[0].name !== NOT_IN_TABLE
}
