// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a sorting run works on: the candidates, one scoring record per
// candidate, and the chosen candidates of the sets.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varevor {

// A flat run by the classic settings takes at most this many candidates
// (other runs take every one unless the settings say otherwise); it cuts
// between whole games and reports the names beyond it.
constexpr int MAX_ROM_FILES = 50000;
// A candidate name field holds any name a Linux file system allows
// (NAME_MAX is 255 bytes) and its terminator, so a name is never cut.
constexpr int FILE_NAME_FIELD_LEN = 256;
constexpr int MAX_FILE_NAME_LEN = FILE_NAME_FIELD_LEN - 1;

constexpr int32_t NO_MATCH_POINTS = -1000000;

enum ExcludeFlag : int32_t {
    EXCLUDE_NONE = 0,
    EXCLUDE_BY_TAG = 1,
    EXCLUDE_LOW_POINTS = 2,
};

enum ResultCode : int32_t {
    RESULT_EXCLUDED = 1,
    RESULT_LOW_POINTS = 2,
    RESULT_OUTRANKED = 3,
    RESULT_WILL_COPY = 4,
};

struct RomRecord {
    int32_t setNumber;
    int32_t regionPoints;
    int32_t optionPoints;
    int32_t textPoints;
    int32_t excludeFlag;
    int32_t artPoints;
    int32_t resultCode;
    int32_t totalPoints;
};
static_assert(sizeof(RomRecord) == 32, "RomRecord is eight 32-bit ints");

enum class CandidateKind {
    File,           // one file
    DiscSheet,      // a sheet file (cue, gdi, ccd) with the files it names
    GameFolder,     // a folder holding one game, copied whole
    ArchiveMember,  // one file inside a merged archive (the candidate's container)
};

// What only some candidates have: archive members, disc sheets, and
// candidates that cannot be put in the destination whole. A plain file has
// none of it, and a tree of a million files is nearly all plain files.
struct CandidateExtra {
    // For an archive member: the name of the archive, in `directory`,
    // that holds it; empty for everything else.
    std::string container;
    // For an archive member: its size and modification time (seconds since
    // 1970) as the archive's listing records them, when it does.
    std::optional<std::uint64_t> memberSize;
    std::optional<std::int64_t> memberModified;
    std::vector<std::string> companions;  // a sheet's track files, in sheet order
    // For a disc sheet that could be read: its size and its track files'
    // sizes, as the scan found them when it read the sheet, so that the
    // run's summary need not look them up again.
    std::optional<std::uint64_t> scannedBytes;
    // Why it cannot be put in the destination whole (a sheet naming a file
    // that is missing, or that leaves the directory, an encrypted archive
    // member); empty when it can.
    std::string problem;
};

// The track files of a sheet as a candidate shows them: a range over
// its CandidateExtra's list, empty for a candidate without one.
class CompanionNames {
public:
    CompanionNames() = default;
    explicit CompanionNames(const std::vector<std::string>& names)
        : first_(names.data()), last_(names.data() + names.size()) {}

    const std::string* begin() const { return first_; }
    const std::string* end() const { return last_; }
    std::size_t size() const { return static_cast<std::size_t>(last_ - first_); }
    bool empty() const { return first_ == last_; }
    const std::string& operator[](std::size_t k) const { return first_[k]; }
    std::vector<std::string> ToVector() const { return {first_, last_}; }
    bool operator==(const std::vector<std::string>& other) const {
        return size() == other.size() && std::equal(first_, last_, other.begin());
    }

private:
    const std::string* first_ = nullptr;
    const std::string* last_ = nullptr;
};

// What only some candidates have, as a candidate shows it: views into its
// CandidateExtra, or all empty for a candidate without one, so that no
// empty record needs to stand anywhere for the others.
struct CandidateExtraView {
    std::string_view container;
    std::optional<std::uint64_t> memberSize;
    std::optional<std::int64_t> memberModified;
    CompanionNames companions;
    std::optional<std::uint64_t> scannedBytes;
    std::string_view problem;
};

// One thing that may be chosen: its name, which is what is scored and
// matched against artwork, and where it lives: the directory below the
// collection's root ("" for the root itself, "/" between levels), what it
// is, and what only some candidates have (CandidateExtra), held apart so
// that a plain file's record stays small.
struct Candidate {
    Candidate() = default;
    Candidate(std::string name,
              std::string directory = std::string())  // NOLINT: a name is a candidate of the root
        : name(std::move(name)), directory(std::move(directory)) {}
    Candidate(const Candidate& other);
    Candidate& operator=(const Candidate& other);
    Candidate(Candidate&&) noexcept = default;
    Candidate& operator=(Candidate&&) noexcept = default;
    ~Candidate() = default;

    std::string name;
    std::string directory;
    CandidateKind kind = CandidateKind::File;

    // What only some candidates have; all empty for the others. The view
    // holds while the candidate is not changed.
    CandidateExtraView Extra() const;
    // The same to change, made when first asked for.
    CandidateExtra& EditExtra();

private:
    std::unique_ptr<CandidateExtra> extra_;
};

// The path below the collection's root of what the candidate is taken
// from: "dir/name", or the name for a candidate of the root; for an archive
// member, the path of its archive.
std::string RelativePath(const Candidate& candidate);

// Between an archive's path and a member's name where a member is named.
constexpr const char* MEMBER_SEPARATOR = " :: ";

// How a candidate is named to the user (the log, results.txt): its
// relative path; for an archive member, its archive's relative path, " :: "
// and its own name ("Aero Blasters.7z :: Aero Blasters (U).pce"). No path
// of a collection reads like that: ":" cannot be part of a name on the
// FAT, exFAT and NTFS disks collections are made and kept on, and no "/"
// follows the archive, so the member never looks like a file in a folder.
std::string DisplayName(const Candidate& candidate);

// What selection makes of a list of candidates: one record per candidate,
// in the same order, and the chosen candidates by index, one per set that
// keeps an eligible file (with the other discs of a chosen release).
struct Selection {
    std::vector<RomRecord> records;
    std::vector<int32_t> winners;
};

// The ten-character report label of a result code ("Unknown   " for any
// value that is not a result code).
const char* ResultLabel(int32_t resultCode);

}  // namespace varevor
