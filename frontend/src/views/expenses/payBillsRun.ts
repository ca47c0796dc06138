// The one way a bill is paid by check or transfer outside its own page: a
// `pay_bills` run (one payment per vendor), then the offer to print the checks
// it numbered. Pay Bills and the bill list's Pay both go through here, so the
// two make the same payment and say the same afterwards.
import { invokeCommand } from '../../bridge/invoke'
import { CHECK_VIEWER_NOTICE, outputChecks, prepareCheckOutput } from '../../composables/useCheckOutput'
import { askConfirm, errorText, showAlert } from '../../stores/ledgerFormat'
import { afterPayMessage, payRequest, type PayPanel, type PayRow, type VendorPayment } from './PayBillsRows'

/** Pays the chosen rows by the panel's date, account, method, first check number and memo; fails with the refusal. */
export function runPayBills(rows: PayRow[], panel: PayPanel): Promise<VendorPayment[]> {
  return invokeCommand<VendorPayment[]>('pay_bills', { request: payRequest(rows, panel) })
}

/** Prints the checks of the payments `ids` into one file named for `paymentDate`; a failure is alerted, nothing thrown. */
export async function printVendorChecks(ids: number[], paymentDate: string): Promise<void> {
  try {
    const target = await prepareCheckOutput(`Checks-${paymentDate}.pdf`)
    if (!target) return
    const { notice, letters } = await outputChecks(target, (recordPrinted) =>
      invokeCommand('save_vendor_checks_pdf', { ids, filePath: target.path, recordPrinted }))
    if (letters) await showAlert(letters)
    if (notice === CHECK_VIEWER_NOTICE) await showAlert(notice)
  } catch (e) {
    await showAlert(`Could not print the checks: ${errorText(e)}`)
  }
}

/**
 * After a run: asks whether to print the checks it numbered now (a check left
 * unprinted waits among the payments, with "Print check") and prints them on
 * yes; a run without checks is only told. Answers whether checks were printed.
 */
export async function offerCheckPrinting(made: VendorPayment[], paymentDate: string): Promise<boolean> {
  const after = afterPayMessage(made)
  if (!after.ask) {
    await showAlert(after.text)
    return false
  }
  if (!(await askConfirm(after.text))) return false
  await printVendorChecks(after.checks, paymentDate)
  return true
}
