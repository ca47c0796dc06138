// Field maps of Form 1099-NEC (every value on Copies A, 1, B and 2) and its
// transmittal, Form 1096, by the field names of the IRS fill-in forms.
import type { FieldMap } from '../fieldKinds'

const NEC_COPIES = ['CopyA', 'Copy1', 'CopyB', 'Copy2'] as const

/** "topmostSubform[0].{copy}[0].{place}f{p}_{n}[0]", p 1 on Copy A and 2 on the others. */
function necFields(place: string, n: number): string[] {
  return NEC_COPIES.map((c) => `topmostSubform[0].${c}[0].${place}f${c === 'CopyA' ? 1 : 2}_${n}[0]`)
}

const LEFT: Array<[string, number]> = [
  ['payerName', 2],
  ['payerStreet', 3],
  ['payerSuite', 4],
  ['payerCity', 5],
  ['payerPhone', 6],
  ['payerState', 7],
  ['payerZip', 9],
  ['payerTin', 10],
  ['recipientTin', 11],
  ['recipientName', 12],
  ['recipientStreet', 13],
  ['recipientApt', 14],
  ['recipientCity', 15],
  ['recipientState', 16],
  ['recipientZip', 18],
  ['accountNumber', 19],
]

function build1099NecMap(): FieldMap {
  const map: FieldMap = { calendarYear: { kind: 'fanout', fields: necFields('PgHeader[0].CalendarYear[0].', 1) } }
  for (const [value, n] of LEFT) map[value] = { kind: 'fanout', fields: necFields('LeftCol[0].', n) }
  map.box1aNonemployeeComp = { kind: 'moneyFan', fields: necFields('RightCol[0].', 20) }
  return map
}

export const FORM_1099NEC_MAP: FieldMap = build1099NecMap()

const P1 = 'topmostSubform[0].Page1[0].'
const NAME = `${P1}NameAddress_ReadOrder[0].`

export const FORM_1096_MAP: FieldMap = {
  filerName: { kind: 'text', field: `${NAME}f1_1[0]` },
  street: { kind: 'text', field: `${NAME}f1_2[0]` },
  suite: { kind: 'text', field: `${NAME}f1_3[0]` },
  city: { kind: 'text', field: `${NAME}f1_4[0]` },
  state: { kind: 'text', field: `${NAME}f1_5[0]` },
  zip: { kind: 'text', field: `${NAME}f1_7[0]` },
  contactPerson: { kind: 'text', field: `${NAME}f1_8[0]` },
  phone: { kind: 'text', field: `${NAME}f1_9[0]` },
  email: { kind: 'text', field: `${NAME}f1_10[0]` },
  box1Ein: { kind: 'text', field: `${P1}f1_12[0]` },
  box3TotalForms: { kind: 'text', field: `${P1}f1_14[0]` },
  box5TotalAmount: { kind: 'moneyFan', fields: [`${P1}f1_16[0]`] },
  form1099NEC: { kind: 'checkFan', boxes: [`${P1}F1099-NEC[0].c1_1[0]`] },
}
