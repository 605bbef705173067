// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan/archive_candidates.h"

#include <utility>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "run/scan/scan.h"

namespace varevor {
namespace {

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(FoldCase(c));
    return folded;
}

// The name without its last extension.
std::string_view StemOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

DirectoryArchives::DirectoryArchives(const SourceListing& listing, const ArchiveOptions& archives,
                                     ScanResult& result)
    : listing_(listing),
      result_(result),
      merged_(archives.mode == ArchiveMode::Merged),
      looking_(merged_ || !archives.containers.empty()) {}

const ArchiveContents& DirectoryArchives::ContentsOf(std::size_t k) {
    const auto known = opened_.find(k);
    if (known != opened_.end()) return known->second;
    ArchiveContents contents = ReadArchiveContents(listing_.PathOf(k));
    if (!contents.readable) {
        ++result_.unreadableArchives;
        result_.problems.push_back(UNREADABLE_ARCHIVE_TEXT + listing_.PathOf(k) + ": " +
                                   contents.reason + " - it is taken whole, as one file");
    } else if (merged_ && contents.IsMerged()) {
        result_.passedOver.otherMembers += contents.otherMembers;
    }
    return opened_.emplace(k, std::move(contents)).first->second;
}

void TakeArchiveMembers(const ArchiveContents& contents, std::string_view archive,
                        std::string_view extension, const std::string& relative, ScanResult& result,
                        std::vector<DumpPlace>& places) {
    for (const ArchiveMember& member : contents.roms) {
        Candidate candidate{member.name, relative};
        candidate.kind = CandidateKind::ArchiveMember;
        candidate.EditExtra().container = std::string(archive);
        candidate.EditExtra().memberSize = member.size;
        candidate.EditExtra().memberModified = member.modified;
        if (member.encrypted) candidate.EditExtra().problem = "the member is encrypted";
        places.push_back(DumpPlace{FoldedName(member.name), std::string(extension),
                                   candidate.Extra().container});
        result.candidates.push_back(std::move(candidate));
        ++result.stored;
    }
}

DumpPlace LooseFilePlace(std::string_view name) {
    return DumpPlace{FoldedName(name), std::string(), std::string(name)};
}

DumpPlace WholeArchivePlace(std::string_view archiveName, std::string_view extension,
                            const ArchiveContents& contents) {
    if (!contents.readable || contents.roms.size() != 1) return DumpPlace{};
    const std::string& member = contents.roms.front().name;
    const std::string_view archiveStem =
        archiveName.substr(0, archiveName.size() - extension.size() - 1);
    if (!EqualsFolded(StemOf(member), archiveStem)) return DumpPlace{};
    return DumpPlace{FoldedName(member), std::string(extension), std::string(archiveName)};
}

}  // namespace varevor
