// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/listed_file_name.h"

#include "engine/case_fold.h"

namespace varevor {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Enough of a name to recognise it in a message.
constexpr std::size_t kShownNameBytes = 160;

}  // namespace

std::string_view ListedNameProblem(std::string_view name) {
    if (name.empty()) return "is an empty file name";
    for (const char c : name) {
        if (IsControl(c)) return "holds a control character";
    }
    if (name.size() > MAX_FILE_NAME_BYTES) return "is longer than 255 bytes";
    // "C:..." is a drive path on Windows, whether or not a separator follows.
    if (IsSeparator(name.front()) ||
        (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':')) {
        return "is an absolute path";
    }
    bool hasSeparator = false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        if (name.substr(start, end - start) == "..") return "leaves the directory";
        if (end == name.size()) break;
        hasSeparator = true;
        start = end + 1;
    }
    if (hasSeparator) {
        return "is a path into a subdirectory; only files in the same directory are taken";
    }
    if (name == ".") return "names the directory itself";
    return {};
}

std::string QuotedName(std::string_view name) {
    bool cut = false;
    if (name.size() > kShownNameBytes) {
        std::size_t keep = kShownNameBytes;
        // Never end inside a UTF-8 sequence.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        name = name.substr(0, keep);
        cut = true;
    }
    std::string quoted = "\"";
    for (const char c : name) {
        if (IsControl(c)) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const auto u = static_cast<unsigned char>(c);
            quoted += "\\x";
            quoted += kHex[u >> 4];
            quoted += kHex[u & 0x0F];
        } else {
            quoted += c;
        }
    }
    quoted += cut ? "...\"" : "\"";
    return quoted;
}

std::string OnLine(int lineNumber, std::string_view what) {
    if (lineNumber <= 0) return std::string(what);
    std::string text = "line " + std::to_string(lineNumber) + ": ";
    text += what;
    return text;
}

ListedFiles::ListedFiles(std::string_view listFileName)
    : ownName_(LastPathComponent(listFileName)) {}

bool ListedFiles::Add(std::string_view name, int lineNumber, std::string& refusal) {
    const std::string_view problem = ListedNameProblem(name);
    if (!problem.empty()) {
        refusal = OnLine(lineNumber, QuotedName(name) + " " + std::string(problem));
        return false;
    }
    // Case aside: a list that names itself (or a file that differs from it
    // only in case) has nothing sensible to copy beside it.
    if (EqualsFolded(name, ownName_)) {
        refusal = OnLine(lineNumber, QuotedName(name) + " names the listing file itself");
        return false;
    }
    if (!seen_.emplace(name).second) return true;
    if (names_.size() == MAX_LISTED_FILES) {
        refusal = OnLine(lineNumber,
                         "more than " + std::to_string(MAX_LISTED_FILES) + " files are listed");
        return false;
    }
    names_.emplace_back(name);
    return true;
}

}  // namespace varevor
