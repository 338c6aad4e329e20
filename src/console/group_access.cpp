#include "console/group_access.h"

#include <sys/auxv.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testoria {

namespace {

bool active = false;
gid_t group = 0;
int raisedDepth = 0;

// A change of the effective group may make the process dumpable again
// (fs.suid_dumpable); it never should be while it holds the group.
void setEffectiveGroup(gid_t gid) {
    if (::setresgid(static_cast<gid_t>(-1), gid, static_cast<gid_t>(-1)) != 0) {
        // Neither holding the group where it must not nor running on
        // without it can be right: stop at once.
        std::fputs("testoria: cannot change the effective group\n", stderr);
        std::_Exit(1);
    }
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace

void startGroupAccess() {
    if (::getauxval(AT_SECURE) == 0 && ::getegid() == ::getgid()) return;
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    group = ::getegid();
    active = group != ::getgid();
    if (!active) return;
    ::umask(007);
    setEffectiveGroup(::getgid());
}

bool groupAccessActive() {
    return active;
}

gid_t stationGroup() {
    return group;
}

void dropGroupAccess() {
    if (!active) return;
    gid_t real = ::getgid();
    if (::setresgid(real, real, real) != 0) {
        std::fputs("testoria: cannot give up the station's group\n", stderr);
        std::_Exit(1);
    }
    active = false;
    raisedDepth = 0;
}

GroupRaised::GroupRaised() {
    if (active && raisedDepth++ == 0) setEffectiveGroup(group);
}

GroupRaised::~GroupRaised() {
    if (active && --raisedDepth == 0) setEffectiveGroup(::getgid());
}

}  // namespace testoria
