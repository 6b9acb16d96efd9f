/*
 * Gives a test a temporary folder and a temporary change of working directory, both undone by
 * destructors. An empty dir or a false entered marks a failed start, and the destructor then does
 * nothing.
 */
#include "tests/support/scratch_folder.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

ScratchFolder::ScratchFolder(const char *prefix)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable, terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()))
        dir = buf.data();
}

ScratchFolder::~ScratchFolder()
{
    if (dir.empty())
        return;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                unlink((dir + '/').append(name).c_str());
        }
        closedir(d);
    }
    // Succeeds only on an empty folder; unlink above does not remove subfolders.
    rmdir(dir.c_str());
}

WorkingFolder::WorkingFolder(const std::string &dir)
{
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here))
        return;
    previous = here;
    entered = chdir(dir.c_str()) == 0;
}

WorkingFolder::~WorkingFolder()
{
    if (entered && chdir(previous.c_str()) != 0)
        std::abort();  // every later test would run in the wrong place
}

}  // namespace testsupport
