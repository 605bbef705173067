// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/report_path.h"

#include <sys/stat.h>

#include <array>
#include <system_error>
#include <utility>

#include "run/report/debug_log.h"
#include "run/report/results_report.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"

namespace varevor {
namespace {

namespace fs = std::filesystem;

// The path the kernel reaches: the directories that exist resolved (links
// and ".." followed), the rest taken lexically. The last name is left as it
// is, since a rename replaces that entry itself and never what a link in its
// place points to. Empty when the working directory of a relative path is
// gone.
fs::path Resolved(const fs::path& path) {
    std::error_code code;
    const fs::path absolute = fs::absolute(path, code);
    if (code) return {};
    const fs::path name = absolute.filename();
    const bool plainName = !name.empty() && name != "." && name != "..";
    const fs::path directory = plainName ? absolute.parent_path() : absolute;
    fs::path resolved = fs::weakly_canonical(directory, code);
    if (code) resolved = directory.lexically_normal();
    return plainName ? resolved / name : resolved;
}

// The directory as the kernel reaches it, links in the last name followed.
fs::path ResolvedDirectory(const fs::path& directory) {
    std::error_code code;
    const fs::path absolute = fs::absolute(directory, code);
    if (code) return {};
    fs::path resolved = fs::weakly_canonical(absolute, code);
    return code ? absolute.lexically_normal() : resolved;
}

// True when `path` is `directory` or lies anywhere below it.
bool IsWithin(const fs::path& path, const fs::path& directory) {
    auto part = path.begin();
    for (const fs::path& step : directory) {
        if (step.empty()) continue;  // the trailing "" of "dir/"
        if (part == path.end() || *part != step) return false;
        ++part;
    }
    return true;
}

const char* KindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

}  // namespace

std::string NotARegularFileRefusal(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return {};
    return std::string("it is ") + KindOf(status.st_mode) +
           " - a report only ever replaces a regular file";
}

std::string ReportPathRefusal(const fs::path& path, const RunPlaces& places) {
    if (path.empty()) return "no file is named";
    // "dir/" can only name a directory; saying so beats a failed write later.
    if (!path.native().empty() && path.native().back() == '/') return "it names a directory";
    const fs::path target = Resolved(path);
    if (target.empty()) {
        return "the working directory it is relative to no longer exists - give an absolute path";
    }
    // The run reads every file of the source and writes every entry of the
    // destination: a report in either would replace a file of the
    // collection.
    const std::array<std::pair<const fs::path*, const char*>, 2> directories{
        std::pair{&places.source, "source"}, std::pair{&places.destination, "destination"}};
    for (const auto& [directory, role] : directories) {
        if (directory->empty()) continue;
        const fs::path resolved = ResolvedDirectory(*directory);
        if (resolved.empty() || !IsWithin(target, resolved)) continue;
        return std::string(target == resolved ? "it is the " : "it is inside the ") + role +
               " directory " + resolved.string();
    }
    if (!places.dataDirectory.empty()) {
        const fs::path data = ResolvedDirectory(places.dataDirectory);
        const std::array<std::pair<const char*, const char*>, 4> files{
            std::pair{DEBUG_LOG_FILE_NAME, "the log this run writes"},
            std::pair{RESULTS_FILE_NAME, "the results report this run writes"},
            std::pair{SETTINGS_FILE_NAME, "the stored settings"},
            std::pair{SIDECAR_FILE_NAME, "the stored settings"}};
        for (const auto& [name, role] : files) {
            if (target == data / name) return std::string("it is ") + name + ", " + role;
        }
    }
    return NotARegularFileRefusal(path);
}

bool SameReportPath(const fs::path& a, const fs::path& b) {
    const fs::path first = Resolved(a);
    return !first.empty() && first == Resolved(b);
}

}  // namespace varevor
