#include "settings/data_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace varevor {
namespace {

bool EnsureDirectory(const std::filesystem::path& directory, std::string& error) {
    std::error_code code;
    std::filesystem::create_directories(directory, code);
    if (std::filesystem::is_directory(directory, code)) return true;
    error = "Cannot use " + directory.string() + " as the data directory";
    return false;
}

std::filesystem::path ConfigHome() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".config";
    }
    return {};
}

}  // namespace

std::filesystem::path ExecutableDirectory() {
    std::error_code code;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", code);
    return code ? std::filesystem::current_path(code) : exe.parent_path();
}

DataDirectoryChoice ResolveDataDirectory(const std::string& explicitDirectory) {
    DataDirectoryChoice choice;
    if (!explicitDirectory.empty()) {
        choice.directory = std::filesystem::absolute(explicitDirectory);
        EnsureDirectory(choice.directory, choice.error);
        return choice;
    }
    const std::filesystem::path programDirectory = ExecutableDirectory();
    if (::access(programDirectory.c_str(), W_OK) == 0) {
        choice.directory = programDirectory;
        return choice;
    }
    const std::filesystem::path configHome = ConfigHome();
    if (configHome.empty()) {
        choice.error = "Neither the program's directory nor a configuration directory can be written";
        return choice;
    }
    choice.directory = configHome / "varevor";
    EnsureDirectory(choice.directory, choice.error);
    return choice;
}

}  // namespace varevor
