// The catalog and the topic choice. CATALOG.QZ holds sections, each ended by
// a line beginning with '#': section 0 lists the blocks, section k the topics
// of block k. chooseTopic shows the blocks, asks for a block digit, shows that
// block's topics, asks for a topic digit and leaves the topic file's name
// (block digit, topic digit, ".QZ") in topicFileName.
//
// A block that has no section in the catalog is refused like 0. A missing or
// malformed catalog stops the station with an error naming the file and the
// line. While the trap is armed (a choice after a rejected topic file), an
// error after the block prompt has been reached beeps, raises abortFlag and
// starts the choice again from the block list; an error before it (the
// catalog gone or its block list broken) could never reach a prompt again, so
// the trap is disarmed and the station stops as it does at a first choice.
#pragma once

#include "console/open_file.h"
#include "state/file_numbers.h"
#include "state/station.h"

namespace testoria {

inline constexpr const char* catalogName = "CATALOG.QZ";
inline constexpr char sectionEnd = '#';
// The column the block and topic lists are written from.
inline constexpr int listColumn = 2;

void chooseTopic(Station& st);
// Shows the section the open catalog is positioned at, then closes the file.
void listBlockTopics(Station& st, OpenFile& catalog);

}  // namespace testoria
