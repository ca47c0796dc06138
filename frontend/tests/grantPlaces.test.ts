import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { createSSRApp, defineComponent, h, withDirectives, type Component } from 'vue'
import { renderToString } from 'vue/server-renderer'
import { createMemoryHistory, createRouter } from 'vue-router'
import { BridgeError } from '../src/bridge/bridgeError'
import { grantRefusal } from '../src/composables/errorText'
import { changeGate } from '../src/composables/useCanChange'
import { vChange } from '../src/directives/change'
import { screenNeed } from '../src/navigation/screenAreas'
import { ADMIN_ONLY_TEXT, useGrantsStore, WHO_GRANTS_TEXT, type HostGrants } from '../src/stores/grants'
import {
  activityWithheldText, notShownText, projectionWithheldText, refusedCardText, runPinned, type ReportResult, type SavedReport,
} from '../src/views/ledger/dashboardRules'

const alerts: string[] = []
vi.mock('../src/stores/ledgerFormat', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../src/stores/ledgerFormat')>()),
  showAlert: async (text: string) => { alerts.push(text) },
}))

const NARROW: HostGrants = { is_admin: false, read_areas: ['sales', 'books'], write_areas: [] }
const ADMIN: HostGrants = { is_admin: true, read_areas: ['sales', 'purchasing', 'banking', 'payroll', 'books'],
  write_areas: ['sales', 'purchasing', 'banking', 'payroll', 'books'] }

describe('what only an administrator may change', () => {
  beforeEach(() => setActivePinia(createPinia()))

  // [grants (null: this machine's own books), need, path, allowed, hint]
  const cases: Array<[string, HostGrants | null, 'admin' | 'books' | 'banking', string, boolean, string]> = [
    ['own books', null, 'admin', '/settings', true, ''],
    ['an administrator', ADMIN, 'admin', '/settings', true, ''],
    ['a narrow user', NARROW, 'admin', '/settings', false, ADMIN_ONLY_TEXT],
    ['a narrow user, classes', NARROW, 'books', '/settings/classes', false, 'You can look at books, but not change it.'],
    ['a narrow user, check printing', NARROW, 'banking', '/settings', false, "You don't have access to banking."],
    ['an administrator, classes', ADMIN, 'books', '/settings/classes', true, ''],
  ]
  it.each(cases)('%s', (_who, grants, need, path, allowed, reason) => {
    const g = useGrantsStore()
    if (grants) g.setFromHost(grants)
    expect(changeGate(g, need, path)).toEqual({ allowed, reason })
  })
})

describe('the reports of one area outside the report list', () => {
  it.each([
    ['/reports/workers-comp', 'payroll'], ['/reports/new-hires', 'payroll'], ['/reports/prevailing-wage', 'payroll'],
    ['/reports/profit-loss-by-location', 'books'], ['/reports/sales-tax', 'books'], ['/reports/sales-tax-filings', 'books'],
    ['/reports/budget-vs-actual', 'books'], ['/reports/profit-loss', 'books'], ['/reports/builder', null], ['/reports/audit-trail', null],
  ])('%s needs %s', (path, area) => {
    expect(screenNeed(path)?.area ?? null).toBe(area)
  })
})

describe('v-change on what it may stand on', () => {
  async function rendered(tag: string, need?: 'admin'): Promise<string> {
    const pinia = createPinia()
    const Screen = defineComponent({
      render: () => withDirectives(h(tag, {}, 'Create your first bill'), [[vChange, need]]),
    })
    const app = createSSRApp(Screen as Component)
    app.use(pinia)
    app.config.globalProperties.$route = { path: '/bills' } as never
    setActivePinia(pinia)
    useGrantsStore().setFromHost({ is_admin: false, read_areas: ['purchasing'], write_areas: [] })
    return renderToString(app)
  }

  it('hides the words inviting a change, disables a control with the reason', async () => {
    expect(await rendered('span')).toContain('display:none')
    expect(await rendered('p')).toContain('display:none')
    for (const control of ['input', 'select', 'button']) {
      const html = await rendered(control)
      expect(html, control).toContain('disabled')
      expect(html, control).toContain('title="You can look at purchasing, but not change it."')
    }
    expect(await rendered('button', 'admin')).toContain(`title="${ADMIN_ONLY_TEXT}"`)
  })
})

describe('a refusal of a grant, told apart from other failures', () => {
  it.each([
    [new BridgeError('not_permitted', "You don't have access to payroll."), "You don't have access to payroll."],
    [new BridgeError('validation', 'End date must be after the start.'), null],
    [new BridgeError('transport', 'The connection to the host was lost.'), null],
    ['Validation error: Bad date', null],
    [new Error('disk full'), null],
  ])('%s', (e, text) => {
    expect(grantRefusal(e)).toBe(text)
  })
})

describe('a report refused for its area', () => {
  beforeEach(() => { alerts.length = 0 })

  it('is not alerted: its refusal is handed to the screen; another failure is alerted', async () => {
    const { reportFailed } = await import('../src/views/reports/reportFailure')
    const spy = vi.spyOn(console, 'error').mockImplementation(() => {})
    expect(await reportFailed('profit and loss', new BridgeError('not_permitted', "You don't have access to books.")))
      .toBe("You don't have access to books.")
    expect(alerts).toEqual([])
    expect(await reportFailed('profit and loss', new BridgeError('validation', 'End date must be after the start.'))).toBeNull()
    expect(alerts).toEqual(['End date must be after the start.'])
    spy.mockRestore()
  })

  async function frame(props: Record<string, unknown>): Promise<string> {
    const ReportFrame = (await import('../src/views/reports/ReportFrame.vue')).default
    const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/', component: { render: () => null } }] })
    const Screen = defineComponent({
      render: () => h(ReportFrame as Component, { view: 'profit-loss', title: 'Profit & Loss', stem: 'profit-loss', ...props },
        { default: () => h('table', { 'data-test': 'result' }) }),
    })
    const pinia = createPinia()
    setActivePinia(pinia)
    const app = createSSRApp(Screen as Component)
    app.use(pinia)
    app.use(router)
    return renderToString(app)
  }

  it('shows the refusal in place of the report, with who can grant it, and nothing to print', async () => {
    const refused = await frame({ refusal: "You don't have access to books.", loading: true, hasResult: true })
    expect(refused).toContain('data-test="access-refusal"')
    expect(refused).toContain(WHO_GRANTS_TEXT)
    expect(refused).not.toContain('Loading report')
    expect(refused).not.toContain('data-test="result"')
    expect(refused).not.toContain('data-test="print"')
    expect(refused.toLowerCase()).not.toContain('try again')
    const shown = await frame({ hasResult: true })
    expect(shown).toContain('data-test="result"')
    expect(shown).toContain('data-test="print"')
    expect(shown).not.toContain('access-refusal')
  })
})

describe('the dashboard’s cards of areas left out', () => {
  it.each([
    [[], '', '', ''],
    [['purchasing'], "Not shown: you don't have access to purchasing.", "Not shown: you don't have access to purchasing.",
      "Bills are not listed: you don't have access to purchasing."],
    [['sales'], "Not shown: you don't have access to sales.", "Not shown: you don't have access to sales.",
      "Invoices are not listed: you don't have access to sales."],
    [['sales', 'purchasing', 'books'], "Not shown: you don't have access to sales.",
      "Not shown: you don't have access to sales and purchasing.",
      "Invoices and bills are not listed: you don't have access to sales and purchasing."],
    [['books'], "Not shown: you don't have access to books.", '', ''],
  ])('withheld %j', (withheld, first, projection, activity) => {
    expect(withheld.length ? notShownText(withheld[0]) : '').toBe(first)
    expect(projectionWithheldText(withheld)).toBe(projection)
    expect(activityWithheldText(withheld)).toBe(activity)
  })

  it('keeps a pinned report its source’s grant refuses, with the refusal; drops other failures', async () => {
    const report = (id: number, source: string): SavedReport =>
      ({ id, name: `R${id}`, definition: JSON.stringify({ data_source: source }), on_dashboard: true }) as SavedReport
    const result: ReportResult = { columns: [], rows: [[1]], row_count: 1 }
    const run = async (q: unknown): Promise<ReportResult> => {
      const source = (q as { data_source: string }).data_source
      if (source === 'employees') throw new BridgeError('not_permitted', "You don't have access to payroll.")
      if (source === 'broken') throw new BridgeError('internal', 'Something went wrong on the host.')
      return result
    }
    const kept = await runPinned([report(1, 'invoices'), report(2, 'employees'), report(3, 'broken')], run)
    expect(kept.map((k) => [k.report.id, k.refused ?? null, k.result.rows.length])).toEqual([
      [1, null, 1], [2, "You don't have access to payroll.", 0]])
    expect(refusedCardText(kept[1].refused!)).toBe("Not shown: you don't have access to payroll.")
  })
})
