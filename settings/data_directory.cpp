// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/data_directory.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <system_error>

#ifndef VAREVOR_INSTALL_BINDIR
#error "VAREVOR_INSTALL_BINDIR must name the directory the programs are installed to"
#endif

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

std::filesystem::path Canonical(const std::filesystem::path& path) {
    std::error_code code;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, code);
    return code ? path.lexically_normal() : canonical;
}

}  // namespace

bool IsInstalledProgramDirectory(const std::filesystem::path& programDirectory) {
    // /bin and /usr/bin are one directory on most systems today; comparing
    // canonical paths finds the program under either name.
    static const std::array<const char*, 6> kSystemDirectories{VAREVOR_INSTALL_BINDIR, "/usr/bin",
                                                               "/usr/local/bin",       "/usr/games",
                                                               "/usr/local/games",     "/bin"};
    const std::filesystem::path program = Canonical(programDirectory);
    for (const char* directory : kSystemDirectories) {
        if (Canonical(directory) == program) return true;
    }
    return false;
}

std::filesystem::path ExecutableDirectory() {
    std::error_code code;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", code);
    return code ? std::filesystem::current_path(code) : exe.parent_path();
}

DataDirectoryChoice ResolveDataDirectory(const std::string& explicitDirectory,
                                         const std::filesystem::path& programDirectory) {
    DataDirectoryChoice choice;
    if (!explicitDirectory.empty()) {
        // A relative name needs the working directory, which may have been
        // removed since the program started.
        std::error_code code;
        choice.directory = std::filesystem::absolute(explicitDirectory, code);
        if (code) {
            choice.directory.clear();
            choice.error = "Cannot use " + explicitDirectory +
                           " as the data directory: the working directory it is relative to cannot "
                           "be found (" +
                           code.message() + ") - give an absolute path";
            return choice;
        }
        EnsureDirectory(choice.directory, choice.error);
        return choice;
    }
    if (!IsInstalledProgramDirectory(programDirectory) &&
        ::access(programDirectory.c_str(), W_OK) == 0) {
        choice.directory = programDirectory;
        return choice;
    }
    const std::filesystem::path configHome = ConfigHome();
    if (configHome.empty()) {
        choice.error = "Neither the program's directory nor a configuration directory can be used";
        return choice;
    }
    choice.directory = configHome / "varevor";
    EnsureDirectory(choice.directory, choice.error);
    return choice;
}

}  // namespace varevor
