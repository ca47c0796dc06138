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
    path: '/ledger/accounts',
    name: 'chart-of-accounts',
    component: () => import('../views/ledger/ChartOfAccountsView.vue'),
    meta: { title: 'Chart of Accounts' },
  },
  {
    path: '/ledger/journal-entries',
    name: 'journal-entries',
    component: () => import('../views/ledger/JournalEntryListView.vue'),
    meta: { title: 'Journal Entries' },
  },
  {
    path: '/ledger/recurring-entries',
    name: 'recurring-journal-entries',
    component: () => import('../views/ledger/RecurringJournalEntriesView.vue'),
    meta: { title: 'Recurring Entries' },
  },
  {
    path: '/ledger/journal-entries/new',
    name: 'journal-entry-new',
    component: () => import('../views/ledger/JournalEntryFormView.vue'),
    meta: { title: 'New Journal Entry' },
  },
  {
    path: '/ledger/journal-entries/:id/edit',
    name: 'journal-entry-edit',
    component: () => import('../views/ledger/JournalEntryFormView.vue'),
    meta: { title: 'Edit Journal Entry' },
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
