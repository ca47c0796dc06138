// The colour of a document's balance: red only for money that is late — a
// posted document (not a draft, not void) with something still owed past
// its due date ("YYYY-MM-DD", compared with today's). A balance not yet due,
// or a draft's, is plain; nothing owed reads as settled.

export interface BalanceState {
  balance_due: number | string
  due_date?: string | null
  status?: string | null
}

export function balanceTone(doc: BalanceState, today: string): 'tone-owed' | 'tone-settled' | '' {
  const status = String(doc.status ?? '')
  if (status === 'draft' || status === 'void') return ''
  if (!(Number(doc.balance_due) > 0.005)) return 'tone-settled'
  const late = status === 'overdue' || (!!doc.due_date && doc.due_date.slice(0, 10) < today)
  return late ? 'tone-owed' : ''
}
