// The working file: the records of the drawn questions, copied unchanged from
// the topic file in its order, then the closing line "*999999" without a line
// end. Each station has one of its own (console.h: workingFilePath, and
// working_folder.h), outside the content directory, so stations never share
// one.
//
// copyDrawnQuestions and copyRecordBody copy in one forward pass over the
// topic file (file 1) into the working file (file 2), both opened and closed
// by their caller, with one line in memory; recordsCopied counts the records
// written.
#pragma once

#include "state/file_numbers.h"
#include "state/station.h"

namespace testoria {

// Removes the station's working file; nothing happens when there is none.
void deleteWorkingFile(Station& st);

// Passes over the topic file's lines, copying every record whose header
// number is among drawnNumbers[1..drawnCount].
void copyDrawnQuestions(Station& st);
// Where copyRecordBody stopped: at the next header (left in fileLine), at
// the end of the topic file (its last line not copied), or at an error the
// trap took.
enum class RecordEnd { nextHeader, topicEnd, failed };
// Copies the lines after a record header up to the next header or the end
// of the topic file.
RecordEnd copyRecordBody(Station& st);

}  // namespace testoria
