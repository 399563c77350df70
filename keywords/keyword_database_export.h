// The key-words database written out: as a UTF-16 text file, and into an
// attached workbook (see keywords/workbook.h).
#pragma once

#include <string>
#include <vector>

namespace cv {

class TKWDBList;

// The lines of the database's text export, in the list's current order:
// the texts, the numbered words, then per word its line and the line of its
// "text (frequency)" pairs. Stops adding word blocks once panic_mode is above
// panic_stop_at_EOF.
std::vector<std::u16string> KWDBTextExportLines(TKWDBList& db);

// Reloads the database settings, sorts the database alphabetically ascending
// (it stays so) and writes KWDBTextExportLines as UTF-16 LE with a byte-order
// mark, CR LF after each line. True; a write error is raised to the caller.
// A stop still writes what was produced and answers true.
bool ExportAsText(TKWDBList& db, const std::u16string& fileName);

}  // namespace cv
