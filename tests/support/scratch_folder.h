#ifndef TESTS_SUPPORT_SCRATCH_FOLDER_H
#define TESTS_SUPPORT_SCRATCH_FOLDER_H

// A folder of its own for one test, the current directory while the object
// lives, so that the files a test makes (write.hex, read.hex, ...) never
// meet those of tests running beside it. The folder and everything in it
// go with the object, and the previous directory comes back.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

class ScratchFolder {
  public:
    ScratchFolder()
    {
        std::error_code e;
        previous = std::filesystem::current_path(e);
        std::string pattern = (std::filesystem::temp_directory_path(e) / "kv4720-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!e && mkdtemp(name.data()) != nullptr) {
            folder = name.data();
            std::filesystem::current_path(folder, e);
            made = !e;
        }
    }
    ~ScratchFolder()
    {
        std::error_code e;
        std::filesystem::current_path(previous, e);
        if (!folder.empty())
            std::filesystem::remove_all(folder, e);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    // Whether the folder exists and is the current directory.
    bool ok() const { return made; }
    const std::string &path() const { return folder; }

  private:
    std::filesystem::path previous;
    std::string folder;
    bool made = false;
};

}  // namespace testsupport

#endif
