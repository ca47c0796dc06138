import { createRouter, createWebHistory, type RouteRecordRaw } from 'vue-router'

// History-mode routes: the window shell answers every unknown path with
// index.html, so a reload of a deep path lands here and is routed again.
export const routes: RouteRecordRaw[] = [
  {
    path: '/',
    name: 'home',
    component: () => import('../views/PlaceholderView.vue'),
    meta: { title: 'Dashboard' },
  },
  {
    path: '/:pathMatch(.*)*',
    name: 'not-built',
    component: () => import('../views/PlaceholderView.vue'),
    meta: { title: 'Quorvane' },
  },
]

export function makeRouter() {
  const router = createRouter({ history: createWebHistory('/'), routes })
  router.afterEach((to) => {
    const title = typeof to.meta.title === 'string' ? to.meta.title : 'Quorvane'
    document.title = title === 'Quorvane' ? title : `${title} - Quorvane`
  })
  return router
}
