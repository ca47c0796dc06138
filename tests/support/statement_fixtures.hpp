// Small bank statement files written the way banks write them, shared by the
// reader tests and the import tests: an OFX file that closes its elements in
// one transaction and not in the others, two monthly statements of one card
// in one file, and a Dutch bank's CSV export.
#pragma once

#include <string>

namespace qv::test {

// The OFX body of three transactions: the first with every leaf element
// closed, the other two in the SGML way. `xml_header`: under an OFX 2
// (VERSION:300) header instead of the OFX 1 one.
inline std::string mixed_closing_ofx(bool xml_header) {
    const std::string header =
        xml_header ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                     "<?OFX OFXHEADER=\"200\" VERSION=\"300\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
                     "NEWFILEUID=\"NONE\"?>\n"
                   : "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:UTF-8\nCHARSET:NONE\n"
                     "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n";
    return header +
           "<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20260305\n"
           "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1\n"
           "<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n<STMTRS><CURDEF>USD\n<BANKACCTFROM><BANKID>121000358\n"
           "<ACCTID>004455667788<ACCTTYPE>CHECKING</BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20260201\n"
           "<DTEND>20260228\n"
           "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20260203120000</DTPOSTED><TRNAMT>-12.40</TRNAMT>"
           "<FITID>MX-1</FITID><NAME>Caf\xC3\xA9 M\xC3\xBCller</NAME><MEMO>Card 4411</MEMO></STMTTRN>\n"
           "<STMTTRN>\n<TRNTYPE>CREDIT\n<DTPOSTED>20260210120000\n<TRNAMT>1500.00\n<FITID>MX-2\n"
           "<NAME>Payroll deposit\n<MEMO>February\n</STMTTRN>\n"
           "<STMTTRN>\n<TRNTYPE>CHECK\n<DTPOSTED>20260217\n<TRNAMT>-310.25\n<FITID>MX-3\n<CHECKNUM>1042\n"
           "<NAME>Harbor Rentals\n</STMTTRN>\n"
           "</BANKTRANLIST>\n<LEDGERBAL><BALAMT>1177.35\n<DTASOF>20260228\n</LEDGERBAL>\n</STMTRS>\n"
           "</STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n";
}

// One card's statements of February and March 2026 in one download, March
// repeating February's last line (the same FITID).
inline std::string two_monthly_card_statements() {
    const auto line = [](const char* id, const char* posted, const char* amount, const char* name) {
        return std::string("<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>") + posted + "\n<TRNAMT>" + amount + "\n<FITID>" +
               id + "\n<NAME>" + name + "\n</STMTTRN>\n";
    };
    const auto month = [](const char* start, const char* end, const std::string& lines) {
        return "<CCSTMTTRNRS><TRNUID>0\n<STATUS><CODE>0\n<SEVERITY>INFO\n</STATUS>\n<CCSTMTRS><CURDEF>USD\n"
               "<CCACCTFROM><ACCTID>371449635395555\n</CCACCTFROM>\n<BANKTRANLIST><DTSTART>" +
               std::string(start) + "\n<DTEND>" + end + "\n" + lines +
               "</BANKTRANLIST>\n<LEDGERBAL><BALAMT>-98.10\n<DTASOF>" + end + "\n</LEDGERBAL>\n</CCSTMTRS>\n"
               "</CCSTMTTRNRS>\n";
    };
    return "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
           "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0\n"
           "<SEVERITY>INFO\n</STATUS>\n<DTSERVER>20260402\n<LANGUAGE>ENG\n</SONRS></SIGNONMSGSRSV1>\n"
           "<CREDITCARDMSGSRSV1>\n" +
           month("20260201", "20260228",
                 line("320260203", "20260203", "-42.10", "TRAIN TICKETS") +
                     line("320260226", "20260226", "-31.00", "BOOKSHOP")) +
           month("20260301", "20260331",
                 line("320260226", "20260226", "-31.00", "BOOKSHOP") +
                     line("320260309", "20260309", "-25.00", "LUNCH") + line("320260320", "20260320", "30.00", "REFUND")) +
           "</CREDITCARDMSGSRSV1>\n</OFX>\n";
}

// A Dutch bank's export: Dutch column names, the amount unsigned with a
// decimal comma, its direction in the "Af Bij" column (Af out, Bij in).
inline std::string dutch_bank_csv() {
    return "\"Datum\",\"Naam / Omschrijving\",\"Rekening\",\"Tegenrekening\",\"Code\",\"Af Bij\",\"Bedrag (EUR)\","
           "\"MutatieSoort\",\"Mededelingen\"\n"
           "\"20260302\",\"Albert Heijn 1403\",\"NL20INGB0001234567\",\"\",\"BA\",\"Af\",\"23,45\",\"Betaalautomaat\","
           "\"Pasvolgnr:001 02-03-2026 17:21\"\n"
           "\"20260305\",\"Werkgever BV\",\"NL20INGB0001234567\",\"NL91ABNA0417164300\",\"GT\",\"Bij\",\"2.150,00\","
           "\"Overschrijving\",\"Salaris maart\"\n"
           "\"20260309\",\"Gemeente Utrecht\",\"NL20INGB0001234567\",\"NL12BNGH0285000123\",\"IC\",\"Af\",\"1,25\","
           "\"Incasso\",\"Parkeren\"\n";
}

}  // namespace qv::test
