#include "results/journal.h"

#include "text/csv.h"

namespace testoria {

std::string journalLine(const JournalFields& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        appendCsvField(line, fields[i]);
    }
    return line + "\r\n";
}

std::string journalHeaderLine() {
    std::string line;
    for (std::size_t i = 0; i < journalColumnNames.size(); ++i) {
        if (i) line += ',';
        line += journalColumnNames[i];
    }
    return line + "\r\n";
}

}  // namespace testoria
