#ifndef TESTS_SUPPORT_OTHER_PROCESS_H
#define TESTS_SUPPORT_OTHER_PROCESS_H

// Another process for the tests of ports and what is told of them: a job
// run as the unprivileged user nobody, and a second program holding a
// device the way a port's user does.

#include <functional>
#include <string>
#include <sys/types.h>

namespace testsupport {

// Runs `job` in a child process as the user nobody with the group `gid`
// and no others, and returns what it gave back ("could not become nobody"
// when the child could not change its user: run as root).
std::string asNobody(gid_t gid, const std::function<std::string()> &job);
// The group of the user nobody's own; -1 when there is no such user.
gid_t nobodysGroup();
// Gives `device` to root and the group dialout with mode 0660, as Debian
// gives its serial ports: nobody in its own group may then not open it.
// False when that could not be done (not run as root).
bool forDialoutOnly(const std::string &device);

// A second program ("kv-holder") holding the device with the port
// driver's lock, its exclusive mark, or both. Lets go when the object
// goes, clearing the mark as it should (a pseudo-terminal keeps it while
// its master end is open).
class Holder {
  public:
    Holder(const std::string &device, bool lock, bool exclusive);
    ~Holder();
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    pid_t pid = -1;
    bool held = false;  // it has the device as asked

  private:
    int release[2] = {-1, -1};
};

}  // namespace testsupport

#endif
