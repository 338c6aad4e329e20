// Opening a topic file and preparing one test from it. The topic file
// (topicFileName) holds: line 1 the question count N (1 to 32767), line 2 the
// title, then any non-empty lines up to the first record, then the records
// (a "*number" header, question text or a wording group, answer lines marked
// '$' correct or '?' incorrect), then a closing line that is never copied.
//
// openTopic arms the error trap for the rest of the visit, shows the title,
// draws min(N, testLength) question numbers, copies those records into the
// working file and leaves their number in recordsCopied. A missing or broken
// topic file raises abortFlag (with a beep, through the trap) and names the
// problem in topicProblem; both files are closed whatever happens.
#pragma once

#include "state/station.h"

namespace testoria {

void openTopic(Station& st);

}  // namespace testoria
