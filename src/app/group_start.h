// The start of a program installed set-group-ID to the group that owns the
// content folder (console/group_access.h): an environment cut down to what
// cannot redirect what the program opens or loads, and the content folder
// looked at before the group is used on it.
#pragma once

#include <filesystem>
#include <string>

namespace testoria {

// Keeps of the environment only the terminal's type and size and the
// locale, each only when it names no file (no '/'). The time zone is the
// machine's (/etc/localtime).
void keepOnlySafeEnvironment();

// Why the station's group may not be used on the content folder `dir`;
// empty when it may. The folder must belong to the station's group, be
// closed to every other user (so that nobody but the stations can read the
// answers or change a file in it) and not be the student's own (whose owner
// could open it again).
std::string contentFolderProblem(const std::filesystem::path& dir);

}  // namespace testoria
