import { describe, expect, it } from 'vitest'
import {
  NOT_HOSTING,
  accessText,
  canShowPairing,
  eventLabel,
  grantLevel,
  hostAddressText,
  isRefusal,
  renameCall,
  userSaveCall,
  withGrant,
  type UserForm,
} from '../src/views/settings/multiUser'

const read = (area: string) => ({ area, can_read: true, can_write: false })
const write = (area: string) => ({ area, can_read: true, can_write: true })

describe('Multi-User screen rules', () => {
  it.each([
    [{ is_admin: false, grants: [read('sales'), write('banking')] }, 'Sales (look only), Banking'],
    [{ is_admin: true, grants: [read('sales')] }, 'Administrator'],
    [{ is_admin: false, grants: [] }, 'No access'],
    [{ is_admin: false, grants: [{ area: 'books', can_read: false, can_write: false }] }, 'No access'],
    [{ is_admin: false, grants: [write('books'), read('fleet')] }, 'Books, fleet (look only)'],
  ])('describes access %#', (user, text) => {
    expect(accessText(user)).toBe(text)
  })

  it('sets one area at a time from the dialog select', () => {
    let grants = withGrant([], 'sales', 'read')
    grants = withGrant(grants, 'books', 'write')
    expect([grantLevel(grants, 'sales'), grantLevel(grants, 'books'), grantLevel(grants, 'payroll')]).toEqual([
      'read',
      'write',
      'none',
    ])
    expect(withGrant(grants, 'sales', 'none')).toEqual([write('books')])
  })

  it('sends an administrator with an empty grant list, whatever areas were chosen', () => {
    const form: UserForm = {
      id: 4,
      display_name: 'Ann',
      login: 'ann',
      password: '',
      is_admin: true,
      grants: [write('books')],
    }
    expect(userSaveCall(form)).toEqual({ name: 'set_company_user_grants', args: { userId: 4, isAdmin: true, grants: [] } })
    expect(userSaveCall({ ...form, id: null, password: 'long enough', is_admin: false })).toEqual({
      name: 'create_company_user',
      args: { login: 'ann', displayName: 'Ann', password: 'long enough', isAdmin: false, grants: [write('books')] },
    })
  })

  it('renames a machine only to a new, non-empty name', () => {
    const d = { id: 2, device_name: 'Front desk', created_at: null, last_seen_at: null, revoked: false }
    expect(renameCall(d, 'Front desk')).toBeNull()
    expect(renameCall(d, '  Front desk ')).toBeNull()
    expect(renameCall(d, '   ')).toBeNull()
    expect(renameCall(d, null)).toBeNull()
    expect(renameCall(d, ' Back office ')).toEqual({ id: 2, name: 'Back office' })
  })

  it('offers a pairing code only while hosting', () => {
    expect(canShowPairing(NOT_HOSTING)).toBe(false)
    expect(canShowPairing({ ...NOT_HOSTING, hosting: true, port: 46600 })).toBe(true)
  })

  it('labels the access log and the host address', () => {
    expect([eventLabel('signed_in'), eventLabel('sign_in_refused'), eventLabel('lease_taken')]).toEqual([
      'Signed in',
      'Sign-in refused',
      'lease_taken',
    ])
    expect([isRefusal('pairing_refused'), isRefusal('paired')]).toEqual([true, false])
    expect([hostAddressText('10.0.0.5', 46600), hostAddressText(null, 46600), hostAddressText('10.0.0.5', null)]).toEqual(
      ['10.0.0.5:46600', 'this machine:46600', '10.0.0.5'],
    )
  })
})
