// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/copy_messages.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/candidates.h"
#include "run/escape_text.h"
#include "run/select/chosen_files.h"
#include "run/text_format.h"

namespace varevor {
namespace {

// A message box cannot show thousands of names; the rest are counted.
constexpr std::size_t kFailuresNamed = 20;

// Said of full copies made where clones were asked for.
constexpr const char* kCannotClone = " (the file system cannot clone)";

std::string Format(const char* format, int a, const std::string& text) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer + text;
}

// The words of the closing messages for each way of putting files in place;
// a copy keeps its long-standing texts.
struct ModeWords {
    const char* done;           // "copied"
    const char* completeTitle;  // "Copy Complete"
    const char* cancelTitle;    // "Copy Cancelled"
    const char* cancelText;     // "File copy cancelled - %d of %d files copied\n"; the
                                // others take "file" or "files" for a %s
    const char* declinedText;   // "File copy cancelled - no files copied"
    const char* how;            // what kind of entries were made, "" for copies
};

const ModeWords& WordsOf(TransferMode mode) {
    static const ModeWords copy{"copied",
                                "Copy Complete",
                                "Copy Cancelled",
                                "File copy cancelled - %d of %d files copied\n",
                                "File copy cancelled - no files copied",
                                ""};
    static const ModeWords hard{"linked",
                                "Link Complete",
                                "Link Cancelled",
                                "File linking cancelled - %d of %d %s linked\n",
                                "File linking cancelled - no files linked",
                                " (hard links)"};
    static const ModeWords soft{"linked",
                                "Link Complete",
                                "Link Cancelled",
                                "File linking cancelled - %d of %d %s linked\n",
                                "File linking cancelled - no files linked",
                                " (symbolic links)"};
    static const ModeWords clone{"cloned",
                                 "Clone Complete",
                                 "Clone Cancelled",
                                 "File cloning cancelled - %d of %d %s cloned\n",
                                 "File cloning cancelled - no files cloned",
                                 ""};
    switch (mode) {
        case TransferMode::HardLink:
            return hard;
        case TransferMode::SymbolicLink:
            return soft;
        case TransferMode::Reflink:
            return clone;
        case TransferMode::Copy:
            break;
    }
    return copy;
}

// The files put in place in the run's mode: all but the archive members,
// which are extracted whatever the mode.
int PutInMode(const CopyTally& tally) { return tally.copied - tally.members; }

// Clones asked for, and the destination's file system could make none:
// every file put in place is a full copy, and the message says so.
bool NoCloneMade(const CopyTally& tally) {
    return tally.mode == TransferMode::Reflink && tally.copiedInFull != 0 &&
           tally.copiedInFull == PutInMode(tally);
}

// The words of what actually happened.
const ModeWords& WordsOf(const CopyTally& tally) {
    return WordsOf(NoCloneMade(tally) ? TransferMode::Copy : tally.mode);
}

// "copied (the file system cannot clone)" where no clone could be made.
std::string DoneText(const CopyTally& tally) {
    return NoCloneMade(tally) ? std::string("copied") + kCannotClone : WordsOf(tally).done;
}

// Files counted in the head of a closing message: where some clones were
// made, the full copies beside them get a line of their own; where files
// were linked or cloned, so do the archive members, which were extracted.
int CountedInHead(const CopyTally& tally) {
    const int done = tally.mode == TransferMode::Copy ? tally.copied : PutInMode(tally);
    return NoCloneMade(tally) ? done : done - tally.copiedInFull;
}

// The program's own texts say "1 file", "2 files"; the texts the copy
// stage has always shown keep their words.
const char* Files(int count) { return count == 1 ? "file" : "files"; }

std::string ListFailures(const CopyTally& tally) {
    std::string text = std::string(tally.failures.size() == 1 ? "This file" : "These files") +
                       " could not be " + WordsOf(tally).done + ":\n";
    for (std::size_t k = 0; k < tally.failures.size() && k < kFailuresNamed; ++k) {
        text += "  " + tally.failures[k] + "\n";
    }
    if (tally.failures.size() > kFailuresNamed) {
        text += Format("  ... and %d more\n",
                       static_cast<int>(tally.failures.size() - kFailuresNamed), "");
    }
    return text;
}

// The lines after the head of a closing message: files left as they were,
// and full copies made beside clones.
std::string Notes(const CopyTally& tally) {
    std::string text;
    if (tally.alreadyInPlace != 0) {
        text += Format(tally.alreadyInPlace == 1
                           ? "%d file was already in place and was left as it is\n"
                           : "%d files were already in place and were left as they are\n",
                       tally.alreadyInPlace, "");
    }
    if (tally.skipped != 0) {
        text +=
            Format(tally.skipped == 1
                       ? "%d file was already identical in the destination and was skipped\n"
                       : "%d files were already identical in the destination and were skipped\n",
                   tally.skipped, "");
    }
    for (const std::string& line : tally.standIns) text += line + "\n";
    if (tally.copiedInFull != 0 && !NoCloneMade(tally)) {
        text += Format(tally.copiedInFull == 1 ? "%d file copied" : "%d files copied",
                       tally.copiedInFull, std::string(kCannotClone) + "\n");
    }
    return text;
}

// The members put in place that nothing could check (a plain tar records
// no checksum of its files), named, as the failures are.
std::string UnverifiedMembers(const CopyTally& tally) {
    if (tally.unverified.empty()) return {};
    std::string text = tally.unverified.size() == 1
                           ? "This archive member was extracted unverified: its archive records "
                             "no checksum of its data:\n"
                           : "These archive members were extracted unverified: their archives "
                             "record no checksum of their data:\n";
    for (std::size_t k = 0; k < tally.unverified.size() && k < kFailuresNamed; ++k) {
        text += "  " + tally.unverified[k] + "\n";
    }
    if (tally.unverified.size() > kFailuresNamed) {
        text += Format("  ... and %d more\n",
                       static_cast<int>(tally.unverified.size() - kFailuresNamed), "");
    }
    return text;
}

// "2 archive members were extracted, not linked": the line of a mode that
// links or clones, which cannot be done to a file inside an archive.
std::string MembersNotLinked(int members, TransferMode mode) {
    return CountOf(members, "archive member", "archive members") +
           (members == 1 ? " was" : " were") + " extracted, not " + WordsOf(mode).done + "\n";
}

// What the files put in place were, where some were more than a file: the
// discs with their track files, the game folders with their files, and
// the playlists that went along. Empty for a run of files alone, whose
// message stays as it always was.
std::string Composition(const CopyTally& tally) {
    std::string among;
    if (tally.discs != 0) {
        among = CountOf(tally.discs, "disc", "discs") +
                (tally.discs == 1 ? " with its " : " with their ") +
                CountOf(tally.trackFiles, "track file", "track files");
    }
    if (tally.folders != 0) {
        if (!among.empty()) among += " and ";
        among += CountOf(tally.folders, "game folder", "game folders") +
                 (tally.folders == 1 ? " with its " : " with their ") +
                 CountOf(tally.folderFiles, "file", "files");
    }
    // Members are extracted in every mode; where files were to be linked or
    // cloned, a line of their own says so.
    if (tally.members != 0 && tally.mode == TransferMode::Copy) {
        if (!among.empty()) among += " and ";
        among += CountOf(tally.members, "archive member", "archive members") + " extracted from " +
                 (tally.members == 1 ? "its archive" : "their archives");
    }
    std::string text = among.empty() ? std::string() : "Among them: " + among + "\n";
    if (tally.members != 0 && tally.mode != TransferMode::Copy) {
        text += MembersNotLinked(tally.members, tally.mode);
    }
    if (tally.playlists != 0) {
        text += CountOf(tally.playlists, "playlist", "playlists") + " went along with " +
                (tally.playlists == 1 ? "its" : "their") + " discs\n";
    }
    return text;
}

}  // namespace

const char* DoneWord(TransferMode mode) { return WordsOf(mode).done; }

std::string StandInLine(const CopyTally& tally, std::string_view chosen, std::string_view putIn) {
    std::string line;
    AppendOnOneLine(line, chosen);
    line += " could not be read: ";
    AppendOnOneLine(line, putIn);
    return line + " " + WordsOf(tally).done + " instead";
}

CopyMessage DescribeCompletedCopy(const CopyTally& tally, const std::string& destination) {
    const ModeWords& words = WordsOf(tally);
    const std::string done = DoneText(tally);
    const int counted = CountedInHead(tally);
    if (tally.failures.empty()) {
        const std::string head =
            tally.mode == TransferMode::Copy
                ? Format("%d files copied have been copied to ", counted, destination + "\n")
                : Format("%d ", counted,
                         std::string(Files(counted)) + " " + done + " to " + destination +
                             words.how + "\n");
        return {words.completeTitle,
                head + Composition(tally) + Notes(tally) + UnverifiedMembers(tally)};
    }
    char head[96];
    std::snprintf(head, sizeof head, "%d of %d %s ", counted, tally.requested,
                  Files(tally.requested));
    return {"Error", head + done + " to " + destination + words.how + "\n" + Composition(tally) +
                         Notes(tally) + UnverifiedMembers(tally) + ListFailures(tally)};
}

CopyMessage DescribeCancelledCopy(const CopyTally& tally) {
    const ModeWords& words = WordsOf(tally);
    char text[128];
    std::snprintf(text, sizeof text, words.cancelText,
                  tally.copied + tally.alreadyInPlace + tally.skipped, tally.requested,
                  Files(tally.requested));
    std::string message = text;
    if (tally.members != 0 && tally.mode != TransferMode::Copy) {
        message += MembersNotLinked(tally.members, tally.mode);
    }
    message += UnverifiedMembers(tally);
    for (const std::string& line : tally.standIns) message += line + "\n";
    if (!tally.failures.empty()) message += ListFailures(tally);
    return {tally.failures.empty() ? words.cancelTitle : "Error", message};
}

CopyMessage DescribeDeclinedCopy(TransferMode mode) {
    const ModeWords& words = WordsOf(mode);
    return {words.cancelTitle, words.declinedText};
}

std::string DescribeDryRun(const RunTables& tables, TransferMode mode) {
    int setAside = 0;
    int members = 0;
    for (const int32_t winner : tables.winners) {
        const Candidate& candidate = tables.candidates[winner];
        setAside += candidate.Extra().problem == SAME_NAME_PROBLEM ? 1 : 0;
        members +=
            candidate.kind == CandidateKind::ArchiveMember && candidate.Extra().problem.empty() ? 1
                                                                                                : 0;
    }
    const int count = static_cast<int>(tables.winners.size()) - setAside;
    // The chosen files are the "WILL COPY" lines of the report.
    const char* done = WordsOf(mode).done;
    char text[128];
    std::snprintf(text, sizeof text, "Dry run - %d %s would be %s; nothing was %s\n", count,
                  Files(count), done, done);
    std::string message = text;
    if (setAside != 0) {
        message += CountOf(setAside, "chosen file", "chosen files") + " would not be " + done +
                   ": " + SAME_NAME_PROBLEM + "\n";
    }
    if (mode != TransferMode::Copy && members != 0) {
        message += CountOf(members, "archive member", "archive members") +
                   " would be extracted, not " + done + "\n";
    }
    return message;
}

}  // namespace varevor
