// Field maps of the wage statements: Form W-2 (every value on its six copies)
// and Form W-3, by the field names of the IRS fill-in forms.
import type { FieldMap } from '../fieldKinds'

const W2_COPIES = ['CopyA', 'Copy1', 'CopyB', 'CopyC', 'Copy2', 'CopyD'] as const
type W2Copy = (typeof W2_COPIES)[number]

/** "topmostSubform[0].{copy}[0].{place}{f|c}{p}_{n}[0]", p 1 on Copy A and 2 on the others. */
function w2Field(copy: W2Copy, place: string, letter: 'f' | 'c', n: string): string {
  const p = copy === 'CopyA' ? 1 : 2
  return `topmostSubform[0].${copy}[0].${place}${letter}${p}_${n}[0]`
}

type W2Row = [value: string, kind: 'fanout' | 'moneyFan' | 'checkFan', place: string | ((c: W2Copy) => string), n: string]

const BOX12 = (c: W2Copy) => (c === 'CopyA' ? 'Col_Right[0].Line12_ReadOrder[0].' : 'Col_Right[0].Box12_ReadOrder[0].')

const W2_ROWS: W2Row[] = [
  ['employeeSsn', 'fanout', 'BoxA_ReadOrder[0].', '01'],
  ['ein', 'fanout', 'Col_Left[0].', '02'],
  ['employerNameAddress', 'fanout', 'Col_Left[0].', '03'],
  ['employeeFirstName', 'fanout', 'Col_Left[0].FirstName_ReadOrder[0].', '05'],
  ['employeeLastName', 'fanout', 'Col_Left[0].LastName_ReadOrder[0].', '06'],
  ['employeeSuffix', 'fanout', 'Col_Left[0].', '07'],
  ['employeeAddress', 'fanout', 'Col_Left[0].', '08'],
  ['box1Wages', 'moneyFan', 'Col_Right[0].Box1_ReadOrder[0].', '09'],
  ['box2FederalTax', 'moneyFan', 'Col_Right[0].', '10'],
  ['box3SsWages', 'moneyFan', 'Col_Right[0].Box3_ReadOrder[0].', '11'],
  ['box4SsTax', 'moneyFan', 'Col_Right[0].', '12'],
  ['box5MedicareWages', 'moneyFan', 'Col_Right[0].Box5_ReadOrder[0].', '13'],
  ['box6MedicareTax', 'moneyFan', 'Col_Right[0].', '14'],
  ['box7SsTips', 'moneyFan', 'Col_Right[0].Box7_ReadOrder[0].', '15'],
  ['box8AllocatedTips', 'moneyFan', 'Col_Right[0].', '16'],
  ['box10DependentCare', 'moneyFan', 'Col_Right[0].Box10_ReadOrder[0].', '18'],
  ['box11NonqualifiedPlans', 'moneyFan', 'Col_Right[0].', '19'],
  ['box12aCode', 'fanout', BOX12, '20'],
  ['box12aAmount', 'moneyFan', BOX12, '21'],
  ['box12bCode', 'fanout', BOX12, '22'],
  ['box12bAmount', 'moneyFan', BOX12, '23'],
  ['box12cCode', 'fanout', BOX12, '24'],
  ['box12cAmount', 'moneyFan', BOX12, '25'],
  ['box12dCode', 'fanout', BOX12, '26'],
  ['box12dAmount', 'moneyFan', BOX12, '27'],
  ['box13Statutory', 'checkFan', 'Col_Right[0].Statutory_ReadOrder[0].', '2'],
  ['box13Retirement', 'checkFan', 'Col_Right[0].Retirement_ReadOrder[0].', '3'],
  ['box13ThirdPartySick', 'checkFan', 'Col_Right[0].', '4'],
  ['box14Other', 'fanout', 'Col_Right[0].', '28'],
  ['box15State', 'fanout', 'Boxes15_ReadOrder[0].Box15_ReadOrder[0].', '31'],
  ['box15EmployerStateId', 'fanout', 'Boxes15_ReadOrder[0].', '32'],
  ['box16StateWages', 'moneyFan', 'Box16_ReadOrder[0].', '35'],
  ['box17StateTax', 'moneyFan', 'Box17_ReadOrder[0].', '37'],
  ['box18LocalWages', 'moneyFan', 'Box18_ReadOrder[0].', '39'],
  ['box19LocalTax', 'moneyFan', 'Box19_ReadOrder[0].', '41'],
  ['box20LocalityName', 'fanout', '', '43'],
  // The second state and locality line of boxes 15 to 20.
  ['box15State2', 'fanout', 'Boxes15_ReadOrder[0].Box15_ReadOrder[0].', '33'],
  ['box15EmployerStateId2', 'fanout', 'Boxes15_ReadOrder[0].', '34'],
  ['box16StateWages2', 'moneyFan', 'Box16_ReadOrder[0].', '36'],
  ['box17StateTax2', 'moneyFan', 'Box17_ReadOrder[0].', '38'],
  ['box18LocalWages2', 'moneyFan', 'Box18_ReadOrder[0].', '40'],
  ['box19LocalTax2', 'moneyFan', 'Box19_ReadOrder[0].', '42'],
  ['box20LocalityName2', 'fanout', '', '44'],
]

function buildW2Map(): FieldMap {
  const map: FieldMap = {
    void: {
      kind: 'checkFan',
      boxes: (['CopyA', 'CopyD'] as const).map((c) => w2Field(c, 'Void_ReadOrder[0].', 'c', '1')),
    },
  }
  for (const [value, kind, place, n] of W2_ROWS) {
    const letter = kind === 'checkFan' ? 'c' : 'f'
    const fields = W2_COPIES.map((c) => w2Field(c, typeof place === 'string' ? place : place(c), letter, n))
    map[value] = kind === 'checkFan' ? { kind, boxes: fields } : { kind, fields }
  }
  return map
}

export const FORM_W2_MAP: FieldMap = buildW2Map()

const W3 = 'topmostSubform[0].Page1[0].'
const w3 = (place: string, name: string) => `${W3}${place}${name}[0]`

export const FORM_W3_MAP: FieldMap = {
  totalFormsW2: { kind: 'text', field: w3('BoxesC-H[0].', 'f1_02') },
  ein: { kind: 'text', field: w3('BoxesC-H[0].', 'f1_04') },
  employerName: { kind: 'text', field: w3('BoxesC-H[0].', 'f1_05') },
  employerAddress: { kind: 'text', field: w3('BoxesC-H[0].', 'f1_06') },
  box1Wages: { kind: 'moneyFan', fields: [w3('Boxes1-14[0].', 'f1_08')] },
  box2FederalTax: { kind: 'moneyFan', fields: [w3('Boxes1-14[0].', 'f1_09')] },
  box3SsWages: { kind: 'moneyFan', fields: [w3('Boxes1-14[0].', 'f1_10')] },
  box4SsTax: { kind: 'moneyFan', fields: [w3('Boxes1-14[0].', 'f1_11')] },
  box5MedicareWages: { kind: 'moneyFan', fields: [w3('Boxes1-14[0].', 'f1_12')] },
  box6MedicareTax: { kind: 'moneyFan', fields: [w3('Boxes1-14[0].', 'f1_13')] },
  box7SsTips: { kind: 'moneyFan', fields: [w3('Boxes1-14[0].', 'f1_14')] },
  box12aDeferredComp: { kind: 'moneyFan', fields: [w3('Boxes1-14[0].Line12_ReadOrder[0].', 'f1_19')] },
  box15State: { kind: 'text', field: w3('', 'f1_23') },
  box15EmployerStateId: { kind: 'text', field: w3('', 'f1_24') },
  box16StateWages: { kind: 'moneyFan', fields: [w3('', 'f1_25')] },
  box17StateTax: { kind: 'moneyFan', fields: [w3('', 'f1_26')] },
  contactPerson: { kind: 'text', field: w3('', 'f1_29') },
  phone: { kind: 'text', field: w3('', 'f1_30') },
  email: { kind: 'text', field: w3('', 'f1_32') },
}
