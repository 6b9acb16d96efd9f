#include "app/help_location.h"

#include <filesystem>

#include "platform/safe_file.h"

namespace fs = std::filesystem;

namespace {

const char HelpFileName[] = "kv4720.HLP";
fs::path programDir;

}  // namespace

void setProgramPath(const char *argv0)
{
    fs::path program(argv0 ? argv0 : "");
    // A bare name was found on PATH; only a path says where the program is.
    programDir = program.has_parent_path() ? program.parent_path() : fs::path();
}

std::string helpFilePath()
{
    fs::path candidates[] = {
        fs::path(HelpFileName),
        programDir.empty() ? fs::path() : programDir / HelpFileName,
        fs::path(KV_HELP_INSTALL_DIR) / HelpFileName,
    };
    for (const fs::path &c : candidates)
        if (!c.empty() && platform::isReadableRegularFile(c.c_str()))
            return c.string();
    return std::string();
}
