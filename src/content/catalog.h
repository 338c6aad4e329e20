// The catalog and the topic choice. CATALOG.QZ holds sections, each ended by
// a line beginning with '#': section 0 lists the blocks, section k the topics
// of block k. chooseTopic shows the blocks, asks for a block digit, shows that
// block's topics, asks for a topic digit and leaves the topic file's name
// (block digit, topic digit, ".QZ") in topicFileName.
//
// A block is refused like 0 when the catalog has no section for it or its
// topic list cannot be read whole (an empty line in it, or the file ending
// before its closing '#' line): whatever the catalog holds after its block
// list, a student is never stopped by it; --check tells the teacher why.
// The block list itself is read at every start-up (confirmCatalog): a
// catalog that is missing or whose block list is broken stops the station
// there, before any student sits down, with the file and the line.
//
// Should the catalog still fail later (gone, unreadable), the error stops
// the station; while the trap is armed (a choice after a rejected topic
// file) an error after the block prompt has been reached beeps, raises
// abortFlag and starts the choice again from the block list, and an error
// before it disarms the trap and stops the station likewise.
#pragma once

#include <string>
#include <vector>

#include "console/open_file.h"
#include "state/file_numbers.h"
#include "state/station.h"

namespace testoria {

inline constexpr const char* catalogName = "CATALOG.QZ";
inline constexpr char sectionEnd = '#';
// The column the block and topic lists are written from.
inline constexpr int listColumn = 2;

void chooseTopic(Station& st);
// Shows the topic list of the chosen block.
void listBlockTopics(Station& st, const std::vector<std::string>& topics);
// Reads the catalog's block list: a StationError naming the file and the
// line when the catalog is missing or its block list cannot be read.
void confirmCatalog(Station& st);

}  // namespace testoria
