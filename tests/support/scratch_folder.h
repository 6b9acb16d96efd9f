#ifndef TESTS_SUPPORT_SCRATCH_FOLDER_H
#define TESTS_SUPPORT_SCRATCH_FOLDER_H

// A folder of its own for one test (under $TMPDIR, else /tmp), removed with
// the plain files and links in it when the object goes; and a stay in a
// folder that ends, back where the test was, when its object goes. Tests
// that run in parallel keep their files (write.hex, read.hex, ...) apart
// this way.

#include <string>

namespace testsupport {

class ScratchFolder {
  public:
    // The folder's name starts with `prefix`.
    explicit ScratchFolder(const char *prefix);
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    ~ScratchFolder();

    bool ok() const { return !dir.empty(); }
    const std::string &path() const { return dir; }

  private:
    std::string dir;
};

class WorkingFolder {
  public:
    explicit WorkingFolder(const std::string &dir);
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;
    ~WorkingFolder();

    // Whether the change into the folder worked.
    bool ok() const { return entered; }

  private:
    std::string previous;
    bool entered = false;
};

}  // namespace testsupport

#endif
