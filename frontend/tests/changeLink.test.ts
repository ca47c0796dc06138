import { describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { createSSRApp, h } from 'vue'
import { renderToString } from 'vue/server-renderer'
import { createMemoryHistory, createRouter } from 'vue-router'
import { ChangeAwareLink } from '../src/navigation/changeLink'
import { useGrantsStore, type HostGrants } from '../src/stores/grants'

const PURCHASING_READER: HostGrants = { is_admin: false, read_areas: ['purchasing'], write_areas: [] }
const PURCHASING_USER: HostGrants = { is_admin: false, read_areas: ['purchasing'], write_areas: ['purchasing'] }

async function shown(to: string, grants: HostGrants | null): Promise<string> {
  const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/:rest(.*)*', component: { render: () => null } }] })
  await router.push('/bills')
  const pinia = createPinia()
  setActivePinia(pinia)
  if (grants) useGrantsStore().setFromHost(grants)
  const app = createSSRApp({ render: () => h(ChangeAwareLink, { to, class: 'link' }, () => 'Go') })
  app.use(pinia)
  app.use(router)
  return renderToString(app)
}

describe('a link to a form', () => {
  // [link, grants (null: this machine's own books), shown]
  it.each([
    ['/bills/1/edit', PURCHASING_READER, false],
    ['/bills/new', PURCHASING_READER, false],
    ['/vendors/2/edit', PURCHASING_READER, false],
    ['/invoices/new', PURCHASING_READER, false],
    ['/bills/1', PURCHASING_READER, true],
    ['/bills/1/edit', PURCHASING_USER, true],
    ['/bills/new', null, true],
    ['/settings/companies', PURCHASING_READER, true],
  ] as Array<[string, HostGrants | null, boolean]>)('to %s is shown only where the grant lets its form save', async (to, grants, expected) => {
    const out = await shown(to, grants)
    expect(out.includes('>Go</a>')).toBe(expected)
    if (expected) expect(out).toContain(`href="${to}"`)
  })
})
