// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names that a disc sheet or a playlist lists, and the rule they must
// keep: each is a plain file name in the list's own directory. The files a
// list names are copied beside it under their own names, so a name that
// reaches elsewhere (an absolute path, "..", or even a subdirectory below
// the list, which the copy would flatten) is refused rather than followed.
// A backslash counts as a separator like "/": sheets made on Windows that
// name "Disc\Track 1.bin" mean a path, and taking the backslash as part of
// a Linux file name would look for a file that is not there.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace varevor {

// Bounds on what is read: real sheets and playlists are a few kilobytes and
// name at most 99 tracks or a handful of discs.
constexpr std::size_t MAX_LISTING_TEXT_BYTES = 1024 * 1024;
constexpr std::size_t MAX_LISTED_FILES = 999;
// The longest file name the usual Linux file systems store.
constexpr std::size_t MAX_FILE_NAME_BYTES = 255;

// The part of a path after its last "/" or backslash: a list's own file name.
// Checked byte by byte from the end: the scan asks this of every name of a
// directory, and a search for one of a set of bytes costs a call per byte.
inline std::string_view LastPathComponent(std::string_view path) {
    std::size_t start = path.size();
    while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\') --start;
    return path.substr(start);
}

// Why name cannot be taken as a file beside the list, as words that follow
// the quoted name in a message ("leaves the directory"); empty when it can.
std::string_view ListedNameProblem(std::string_view name);

// name in double quotes for a message: control bytes are written as \xNN
// and a very long name is cut, so a hostile list cannot flood a log.
std::string QuotedName(std::string_view name);

// "line N: " followed by what; what alone for a lineNumber below 1 (a name
// that comes from no line of the text).
std::string OnLine(int lineNumber, std::string_view what);

// Collects the names of one list in order, each once (byte for byte equal
// names are one file), checking each against the rule above, against the
// list's own name and against MAX_LISTED_FILES.
class ListedFiles {
public:
    // listFileName: the list's own file name (a leading directory is
    // ignored); a list that names itself is refused.
    explicit ListedFiles(std::string_view listFileName);

    // Takes name, read on lineNumber. False, with refusal set, when name is
    // refused or one name too many.
    bool Add(std::string_view name, int lineNumber, std::string& refusal);

    const std::vector<std::string>& Names() const { return names_; }

private:
    std::string ownName_;
    std::vector<std::string> names_;
    std::unordered_set<std::string> seen_;
};

}  // namespace varevor
