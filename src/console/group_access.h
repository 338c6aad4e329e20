// The station's group, when the program is installed set-group-ID to the
// group that owns the content folder (the way games keep a shared score
// file). The program then holds that group only while it opens the content
// folder's files and its working files; everything else (the terminal, the
// locale, the sound libraries) runs with the student's own groups. A process
// in this set-up is kept out of reach of the student's debugger and of
// /proc, and creates its files without access for others.
#pragma once

#include <sys/types.h>

namespace testoria {

// Notes the group the program was started with and lowers the effective
// group to the real one; not dumpable, umask 007. Nothing happens when the
// program was not started set-group-ID. Call first thing in main.
void startGroupAccess();
// The program was started set-group-ID (and has not given the group up).
bool groupAccessActive();
// The group it was started with; meaningful while groupAccessActive().
gid_t stationGroup();
// Gives the group up for good: real, effective and saved group alike.
void dropGroupAccess();

// While it lives the effective group is the station's group (nothing
// happens when groupAccessActive() is false). Nests.
class GroupRaised {
public:
    GroupRaised();
    ~GroupRaised();
    GroupRaised(const GroupRaised&) = delete;
    GroupRaised& operator=(const GroupRaised&) = delete;
};

}  // namespace testoria
