import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { createSSRApp } from 'vue'
import { renderToString } from 'vue/server-renderer'
import { ROUTE_TABLE } from '../src/router/routeTable'
import { screenNeed } from '../src/navigation/screenAreas'
import { useGrantsStore, WHO_GRANTS_TEXT } from '../src/stores/grants'
import AccessRefusal from '../src/components/shared/AccessRefusal.vue'
import { withheldAreas, withheldText } from '../src/views/ledger/dashboardRules'

describe('grants of a signed-in user', () => {
  beforeEach(() => setActivePinia(createPinia()))

  it('withholds nothing on this machine’s own books', () => {
    const g = useGrantsStore()
    for (const a of ['sales', 'purchasing', 'banking', 'payroll', 'books'] as const) {
      expect(g.readRefusal(a)).toBeNull()
      expect(g.changeRefusal(a)).toBeNull()
    }
  })

  it('refuses by area as the host words it, and forgets the grants on leaving', () => {
    const g = useGrantsStore()
    g.setFromHost({ is_admin: false, read_areas: ['sales', 'books'], write_areas: [] })
    expect(g.readRefusal('payroll')).toBe("You don't have access to payroll.")
    expect(g.readRefusal('sales')).toBeNull()
    expect(g.changeRefusal('sales')).toBe('You can look at sales, but not change it.')
    expect(g.changeRefusal('purchasing')).toBe("You don't have access to purchasing.")
    g.clear()
    expect(g.changeRefusal('purchasing')).toBeNull()
  })
})

describe('the area of each screen', () => {
  it('names the screens of the narrow user’s refused areas and the forms that change', () => {
    const cases: Array<[string, string | null, boolean]> = [
      ['/bills', 'purchasing', false], ['/vendors', 'purchasing', false], ['/payroll/employees', 'payroll', false],
      ['/payroll/pay-runs', 'payroll', false], ['/ledger/accounts', 'books', false], ['/ledger/journal-entries', 'books', false],
      ['/banking/accounts', 'banking', false], ['/inventory', 'books', false], ['/customers/new', 'sales', true],
      ['/invoices/7/edit', 'sales', true], ['/reports/profit-loss', 'books', false], ['/reports/ap-aging', 'purchasing', false],
      ['/', null, false], ['/settings', null, false], ['/reports/builder', null, false], ['/reports', null, false],
    ]
    for (const [path, area, change] of cases) {
      const need = screenNeed(path)
      expect(need?.area ?? null, path).toBe(area)
      if (need) expect(need.change, path).toBe(change)
    }
  })

  it('knows the area of every list of the route table that shows one area’s rows', () => {
    const lists = ['/customers', '/invoices', '/estimates', '/sales-orders', '/vendors', '/bills', '/purchase-orders',
      '/payroll/employees', '/payroll/pay-runs', '/ledger/accounts', '/ledger/journal-entries', '/banking/accounts',
      '/banking/register', '/inventory', '/services']
    for (const path of lists) {
      expect(ROUTE_TABLE.some((r) => r.path === path), path).toBe(true)
      expect(screenNeed(path), path).not.toBeNull()
    }
  })
})

describe('a refusal in the place of the content', () => {
  it('says what is missing and who can grant it, never to try again', async () => {
    const html = await renderToString(createSSRApp(AccessRefusal, { text: "You don't have access to purchasing." }))
    expect(html).toContain('You don&#39;t have access to purchasing.')
    expect(html).toContain(WHO_GRANTS_TEXT.replace('→', '→'))
    expect(html.toLowerCase()).not.toContain('try again')
  })

  it('says which figures the dashboard leaves out', () => {
    expect(withheldAreas({ withheld_areas: ['books', 'purchasing'] }, { withheld_areas: ['purchasing'] })).toEqual(['purchasing', 'books'])
    expect(withheldText(['purchasing'])).toBe("The figures of purchasing are not shown: you don't have access to it.")
    expect(withheldText(['sales', 'purchasing', 'books'])).toBe(
      "The figures of sales, purchasing and books are not shown: you don't have access to them.")
    expect(withheldText([])).toBe('')
  })
})

describe('a refusal is never told to try again', () => {
  it('says the refusal itself, with who can grant a missing grant; other failures keep their lead', async () => {
    const { BridgeError } = await import('../src/bridge/bridgeError')
    const { failureText } = await import('../src/composables/errorText')
    const refused = new BridgeError('not_permitted', 'Only an administrator can do that.')
    expect(failureText('Failed to save settings.', refused)).toBe(`Only an administrator can do that. ${WHO_GRANTS_TEXT}`)
    const closed = new BridgeError('maintenance', 'The books are closed for maintenance; changes must wait.')
    expect(failureText('Failed to save settings.', closed)).toBe('The books are closed for maintenance; changes must wait.')
    expect(failureText('Failed to save settings.', 'This record changed while you were editing — someone else saved it first.'))
      .not.toContain('Failed to save')
    expect(failureText('Failed to save settings.', new Error('disk full'))).toBe('Failed to save settings.\ndisk full')
    for (const e of [refused, closed]) expect(failureText('x', e).toLowerCase()).not.toContain('try again')
  })
})
