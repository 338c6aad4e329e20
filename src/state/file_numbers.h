// The station's file numbers, one name space for every procedure that opens
// a file of the console. Each number stands for one role:
//   1  the content file being read in one pass: CONFIG.QZ at a start, the
//      catalog while the topic is chosen, the topic file while openTopic
//      copies it; never two of them at once;
//   2  the working file: written by openTopic while 1 holds the topic file,
//      then held open for reading through the question loop;
//   3  the protocol, appended once a test is over, with no other file open;
//   4  the results journal, appended after each question (the working file
//      open on 2 meanwhile) and at each end of a test.
// A procedure opens its file through an OpenFile, which closes it on every
// way out, so the next role finds its number free.
#pragma once

namespace testoria {

inline constexpr int configFile = 1;
inline constexpr int catalogFile = 1;
inline constexpr int topicFile = 1;
inline constexpr int workingFile = 2;
inline constexpr int protocolFileNumber = 3;
inline constexpr int journalFileNumber = 4;

}  // namespace testoria
