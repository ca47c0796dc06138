// The rules of the returned-check dialog: which accounts take the bank's fee,
// which one is offered first, when the dialog may send, and what it sends.

export interface FeeAccountRow {
  id: number
  account_number: string
  name: string
  category?: string | null
  is_active?: boolean
}

/** The accounts a bank's fee can be charged to: active expense accounts. */
export function feeAccounts(accounts: FeeAccountRow[]): FeeAccountRow[] {
  return accounts.filter((a) => a.category === 'expense' && a.is_active !== false)
}

/** The first fee account named like a bank fee or charge, else the first naming "bank", else none. */
export function preselectedFeeAccount(fee: FeeAccountRow[]): number | null {
  const named = (re: RegExp) => fee.find((a) => re.test(a.name ?? ''))?.id
  return named(/bank\s*(fee|charge)/i) ?? named(/bank/i) ?? null
}

export interface ReturnCheckForm {
  returnDate: string
  bankFee: number | '' | null
  accountId: number | null
  customerFee: number | '' | null
}

const amount = (v: number | '' | null) => (typeof v === 'number' && Number.isFinite(v) ? v : 0)

/** A date is set and either there is no bank fee or an account takes it. */
export function canRecordReturn(form: ReturnCheckForm): boolean {
  return form.returnDate !== '' && (amount(form.bankFee) <= 0 || form.accountId !== null)
}

/** The `request` of `record_returned_check`. */
export function returnCheckRequest(sourceType: string, sourceId: number, form: ReturnCheckForm): Record<string, unknown> {
  const bankFee = amount(form.bankFee)
  const customerFee = amount(form.customerFee)
  return {
    source_type: sourceType,
    source_id: sourceId,
    return_date: form.returnDate,
    bank_fee: bankFee > 0 ? bankFee : 0,
    bank_fee_account_id: bankFee > 0 ? form.accountId : null,
    customer_fee: customerFee > 0 ? customerFee : 0,
  }
}

/** The phrase naming a payment in the dialog: "Check {ref} for {amount} dated {date}", or "The payment …" without a reference. */
export function returnedCheckLabel(reference: string | null | undefined, amountText: string, date: string): string {
  const r = (reference ?? '').trim()
  return `${r !== '' ? `Check ${r}` : 'The payment'} for ${amountText} dated ${date}`
}
