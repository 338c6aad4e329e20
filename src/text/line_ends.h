// The one line splitter of every reader of content and results: a line ends
// at CR LF, LF, a lone CR (old Macintosh editors), or the CR CR LF of a file
// converted to CR LF twice; where Ctrl-Z counts, it ends the file there.
// The configuration, the catalog, the topic files, the working file, the
// protocol, the journal and the check all split their lines here.
#pragma once

#include <cstddef>
#include <string_view>

namespace testoria {

// Ctrl-Z ends a content file wherever it stands, as the physical end does.
inline constexpr char ctrlZ = 26;

struct LineBreak {
    enum Kind {
        lineEnd,      // a line end: the next line starts at `next`
        fileEndMark,  // a Ctrl-Z at `end` (`next` is the byte after it)
        dataEnd,      // `bytes` ended without a line end; more may follow unless told otherwise
        unfinished,   // a CR at the end of `bytes` that may yet be part of CR LF or CR CR LF:
                      // look again with more bytes
    };
    Kind kind = dataEnd;
    std::size_t end = 0;   // one past the line's last byte
    std::size_t next = 0;  // where the following line starts
};

// Where the line that starts at bytes[from] ends. `more` says whether bytes
// may follow those given (a file read piece by piece); `stopAtCtrlZ` whether
// a Ctrl-Z ends the file.
LineBreak findLineBreak(std::string_view bytes, std::size_t from, bool more, bool stopAtCtrlZ);

// Calls `each(lineNumber, text)` for every line of a whole file, numbered
// from 1, and returns the line break that ended the last one (dataEnd, or
// fileEndMark when `stopAtCtrlZ` and a Ctrl-Z came).
template <typename Each>
LineBreak forEachLine(std::string_view bytes, bool stopAtCtrlZ, Each&& each) {
    std::size_t at = 0;
    long line = 1;
    while (true) {
        LineBreak b = findLineBreak(bytes, at, false, stopAtCtrlZ);
        if (b.kind == LineBreak::dataEnd && b.end == at && at == bytes.size()) return b;
        each(line, bytes.substr(at, b.end - at));
        if (b.kind != LineBreak::lineEnd) return b;
        at = b.next;
        ++line;
    }
}

}  // namespace testoria
