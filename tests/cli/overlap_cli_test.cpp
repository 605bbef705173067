// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli sorting between a source and a destination that overlap: a
// source inside the destination and a destination that is (or lies inside)
// a game folder of the source are refused before anything is scored; a
// destination elsewhere inside the source is left out of the walk and said
// as passed over, and an entry there of a winner's name is never replaced
// by other data; the same directory (also through a link) keeps its files
// in place. In every mode, with and without recursion, with merged archives
// and game folders, and whichever way it ends, no source file changes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/text_field.h"
#include "settings/settings_file.h"
#include "settings/stored_settings.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/fixture_files.h"

#ifndef VAREVOR_CLI_PATH
#error "VAREVOR_CLI_PATH must name the varevor-cli executable"
#endif

namespace varevor_test {
namespace {

struct CliRun {
    int exitCode = -1;
    std::string err;
};

// One run without a terminal, its stderr kept; HOME points into the test's
// own folder.
CliRun RunCli(const fs::path& scratch, std::vector<std::string> args) {
    const fs::path errPath = scratch / "cli.stderr";
    const std::string home = "HOME=" + scratch.string();
    std::string program = VAREVOR_CLI_PATH;
    std::vector<char*> argv{program.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        ::putenv(const_cast<char*>(home.c_str()));
        ::unsetenv("XDG_CONFIG_HOME");
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    CliRun run;
    if (child <= 0 || ::waitpid(child, &status, 0) != child) return run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = ReadFile(errPath);
    return run;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The directories of one case, made by its set-up below `root`.
struct Layout {
    fs::path source;
    fs::path destination;        // as given on the command line (maybe a link)
    fs::path destinationFolder;  // where it leads, when that is inside the source
};

enum class Expect {
    Refused,  // one "Error" line, exit 1, nothing scored or written
    LeftOut,  // the destination is not walked, and is said so
    InPlace,  // the files are the destination's already
    Kept,     // the destination, inside the source, keeps its own file of a winner's name
};

struct OverlapCase {
    const char* name;
    std::vector<std::string> flags;
    std::function<Layout(const fs::path& root)> make;
    Expect expect;
    // Refused: the reason after "Could not use the destination directory D: ".
    std::function<std::string(const Layout&)> reason;
    // LeftOut, Kept: every file in the destination after the run, by
    // relative path.
    std::vector<std::string> destinationFiles;
    // Kept: the failure line ("name: reason"), and how the closing message
    // starts ("0 of 1 file").
    std::string failure = {};
    std::string head = {};
};

// Said of a winner whose name is taken by other data in a destination that
// lies inside the source.
const std::string kKept =
    ": a different file of that name is in the destination, which lies inside the source: left "
    "as it is";

// Contents of its own per path: two dumps of one name in two folders differ.
void Rom(const fs::path& path) { WriteFile(path, DistinctContents(path.string())); }

void Pack(const fs::path& archive, const std::vector<std::string>& members) {
    WriteArchive(archive, ArchiveMaker::LibarchiveZip, FilesNamed(members));
}

// Two dumps of a game at the root, one in "sub"; with `best`, an empty
// destination folder below the source.
Layout PlainTree(const fs::path& root) {
    const fs::path source = root / "roms";
    fs::create_directories(source / "sub");
    Rom(source / "G (U).zip");
    Rom(source / "G (E) [b1].zip");
    Rom(source / "sub" / "H (U).zip");
    fs::create_directories(source / "best");
    return {source, source / "best", source / "best"};
}

// The same with merged archives, whose winners are members.
Layout ArchiveTree(const fs::path& root) {
    const fs::path source = root / "roms";
    fs::create_directories(source / "sub");
    Pack(source / "A.zip", {"A (U).pce", "A (J) [b1].pce"});
    Pack(source / "sub" / "B.zip", {"B (U).pce", "B (E) [b1].pce"});
    fs::create_directories(source / "best");
    return {source, source / "best", source / "best"};
}

// A folder named as its game that wins it, with a file beside its dump,
// and a plain dump at the root; an empty destination folder below the
// source.
Layout GameFolderWinnerTree(const fs::path& root) {
    const fs::path source = root / "roms";
    fs::create_directories(source / "A (U)");
    Rom(source / "A (U)" / "A (U).zip");
    Rom(source / "A (U)" / "A (U) (Manual).zip");
    Rom(source / "C (U).zip");
    fs::create_directories(source / "best");
    return {source, source / "best", source / "best"};
}

// A disc of two tracks and a plain dump; an empty destination folder below
// the source.
Layout DiscTree(const fs::path& root) {
    const fs::path source = root / "roms";
    fs::create_directories(source / "best");
    WriteDisc(source, "D (U)", 2);
    Rom(source / "C (U).zip");
    return {source, source / "best", source / "best"};
}

// A root file and a folder named as its game holding one of its own name.
Layout GameFolderTree(const fs::path& root, const std::string& extension) {
    const fs::path source = root / "roms";
    fs::create_directories(source / "A (U)");
    Rom(source / ("A (U)" + extension));
    Rom(source / "A (U)" / ("A (U)" + extension));
    Rom(source / "C (U).zip");
    return {source, source / "A (U)", {}};
}

// The source as a folder of the destination, holding a folder of the
// destination's name beside its own dumps.
Layout SourceInsideDestination(const fs::path& root) {
    const fs::path destination = root / "collection";
    const fs::path source = destination / "collection";
    fs::create_directories(source / "collection");
    Rom(source / "G (U).zip");
    Rom(source / "G (E) [b1].zip");
    Rom(source / "collection" / "G (U).zip");
    return {source, destination, {}};
}

std::string GameFolderReason(const Layout& layout, const std::string& folder, bool itself) {
    return std::string(itself ? "it is" : "it lies inside") + " the game folder \"" + folder +
           "\" of the source directory " + layout.source.string() +
           ", which the run would copy into itself";
}

std::vector<OverlapCase> Cases() {
    return {
        {"RecursiveDestinationInsideTheSource",
         {"--recursive"},
         PlainTree,
         Expect::LeftOut,
         nullptr,
         {"G (U).zip", "sub/H (U).zip"}},
        {"DestinationFolderOfTheSource", {}, PlainTree, Expect::LeftOut, nullptr, {"G (U).zip"}},
        // A folder of dumps taken for the destination: it is not sorted, and
        // nothing of the collection around it changes.
        {"RecursiveDestinationHoldingDumps",
         {"--recursive"},
         [](const fs::path& root) {
             Layout layout = PlainTree(root);
             layout.destination = layout.destinationFolder = layout.source / "sub";
             return layout;
         },
         Expect::LeftOut,
         nullptr,
         {"G (U).zip", "H (U).zip"}},
        {"DestinationALinkToAFolderInsideTheSource",
         {"--recursive"},
         [](const fs::path& root) {
             Layout layout = PlainTree(root);
             layout.destination = root / "link";
             fs::create_directory_symlink(layout.destinationFolder, layout.destination);
             return layout;
         },
         Expect::LeftOut,
         nullptr,
         {"G (U).zip", "sub/H (U).zip"}},
        {"MergedArchivesIntoADestinationInsideTheSource",
         {"--recursive", "--archives", "merged"},
         ArchiveTree,
         Expect::LeftOut,
         nullptr,
         {"A (U).pce", "sub/B (U).pce"}},
        // A second run over the first's copies finds every one identical,
        // also a game folder and a disc, and leaves them as they are.
        {"GameFolderIntoADestinationInsideTheSource",
         {"--recursive"},
         GameFolderWinnerTree,
         Expect::LeftOut,
         nullptr,
         {"A (U)/A (U) (Manual).zip", "A (U)/A (U).zip", "C (U).zip"}},
        {"RepackedMembersIntoADestinationInsideTheSource",
         {"--recursive", "--archives", "merged", "--repack", "zip"},
         ArchiveTree,
         Expect::LeftOut,
         nullptr,
         {"A (U).zip", "sub/B (U).zip"}},
        {"DiscIntoADestinationInsideTheSource",
         {},
         DiscTree,
         Expect::LeftOut,
         nullptr,
         {"C (U).zip", "D (U) (Track 1).bin", "D (U) (Track 2).bin", "D (U).cue"}},
        // The user's only copy of a dump, of the root winner's name, in the
        // folder taken for the destination.
        {"RecursiveDestinationHoldingADifferentDump",
         {"--recursive"},
         [](const fs::path& root) {
             Layout layout = PlainTree(root);
             layout.destination = layout.destinationFolder = layout.source / "sub";
             Rom(layout.destination / "G (U).zip");
             return layout;
         },
         Expect::Kept,
         nullptr,
         {"G (U).zip", "H (U).zip"},
         "G (U).zip" + kKept,
         "0 of 1 file "},
        {"DestinationFolderHoldingADifferentDump",
         {},
         [](const fs::path& root) {
             Layout layout = PlainTree(root);
             Rom(layout.destination / "G (U).zip");
             return layout;
         },
         Expect::Kept,
         nullptr,
         {"G (U).zip"},
         "G (U).zip" + kKept,
         "0 of 1 file "},
        // Below the destination's root too, and of the same size.
        {"RecursiveDestinationHoldingADifferentDumpBelowIt",
         {"--recursive"},
         [](const fs::path& root) {
             Layout layout = PlainTree(root);
             fs::create_directories(layout.destination / "sub");
             WriteFile(layout.destination / "sub" / "H (U).zip", DistinctContents("mine"));
             return layout;
         },
         Expect::Kept,
         nullptr,
         {"G (U).zip", "sub/H (U).zip"},
         "sub/H (U).zip" + kKept,
         "1 of 2 files "},
        // A member of the same size, whose bytes tell it apart.
        {"MergedMemberOverADifferentFileOfItsSize",
         {"--recursive", "--archives", "merged"},
         [](const fs::path& root) {
             Layout layout = ArchiveTree(root);
             layout.destination = layout.destinationFolder = layout.source / "sub";
             WriteFile(layout.destination / "A (U).pce", DistinctContents("mine", 200));
             return layout;
         },
         Expect::Kept,
         nullptr,
         {"A (U).pce", "B.zip"},
         "A.zip :: A (U).pce" + kKept,
         "0 of 1 file "},
        {"MergedMemberOverADifferentFile",
         {"--archives", "merged"},
         [](const fs::path& root) {
             Layout layout = ArchiveTree(root);
             Rom(layout.destination / "A (U).pce");
             return layout;
         },
         Expect::Kept,
         nullptr,
         {"A (U).pce"},
         "A.zip :: A (U).pce" + kKept,
         "0 of 1 file "},
        // The folder of the game's name is refused whole: its missing file
        // is not added beside the user's dump.
        {"GameFolderOverAFolderHoldingADifferentDump",
         {},
         [](const fs::path& root) {
             Layout layout = GameFolderWinnerTree(root);
             fs::create_directories(layout.destination / "A (U)");
             Rom(layout.destination / "A (U)" / "A (U).zip");
             return layout;
         },
         Expect::Kept,
         nullptr,
         {"A (U)/A (U).zip", "C (U).zip"},
         "A (U): its file \"A (U).zip\" could not be copied" + kKept,
         "1 of 2 files "},
        // A track of other data: the disc's sheet and other track stay out.
        {"DiscOverADifferentTrack",
         {},
         [](const fs::path& root) {
             Layout layout = DiscTree(root);
             Rom(layout.destination / "D (U) (Track 2).bin");
             return layout;
         },
         Expect::Kept,
         nullptr,
         {"C (U).zip", "D (U) (Track 2).bin"},
         "D (U).cue: its track file \"D (U) (Track 2).bin\" could not be copied" + kKept,
         "1 of 2 files "},
        {"RecursiveSourceInsideTheDestination",
         {"--recursive"},
         SourceInsideDestination,
         Expect::Refused,
         [](const Layout& layout) {
             return "the source directory " + layout.source.string() +
                    " lies inside it, and the copies would be written over the source";
         },
         {}},
        {"SourceInsideTheDestination",
         {},
         SourceInsideDestination,
         Expect::Refused,
         [](const Layout& layout) {
             return "the source directory " + layout.source.string() +
                    " lies inside it, and the copies would be written over the source";
         },
         {}},
        {"MergedArchivesFromASourceInsideTheDestination",
         {"--recursive", "--archives", "merged"},
         [](const fs::path& root) {
             Layout layout = SourceInsideDestination(root);
             Pack(layout.source / "collection" / "A.zip", {"A (U).pce", "A (J) [b1].pce"});
             return layout;
         },
         Expect::Refused,
         [](const Layout& layout) {
             return "the source directory " + layout.source.string() +
                    " lies inside it, and the copies would be written over the source";
         },
         {}},
        // Resolved as the kernel resolves it: the source named through a
        // link still lies inside the destination.
        {"SourceThroughALinkInsideTheDestination",
         {"--recursive"},
         [](const fs::path& root) {
             const Layout layout = SourceInsideDestination(root);
             fs::create_directory_symlink(layout.source, root / "link");
             return Layout{root / "link", layout.destination, {}};
         },
         Expect::Refused,
         [](const Layout& layout) {
             return "the source directory " + layout.source.string() +
                    " lies inside it, and the copies would be written over the source";
         },
         {}},
        {"DestinationAFolderNamedAsItsGame",
         {},
         [](const fs::path& root) { return GameFolderTree(root, ".zip"); },
         Expect::Refused,
         [](const Layout& layout) { return GameFolderReason(layout, "A (U)", true); },
         {}},
        {"DestinationInsideAGameFolder",
         {"--recursive"},
         [](const fs::path& root) {
             Layout layout = GameFolderTree(root, ".zip");
             layout.destination = layout.source / "A (U)" / "out";
             fs::create_directories(layout.destination);
             return layout;
         },
         Expect::Refused,
         [](const Layout& layout) { return GameFolderReason(layout, "A (U)", false); },
         {}},
        {"DestinationAFolderWithFoldersAreGames",
         {"--folders-are-games"},
         PlainTree,
         Expect::Refused,
         [](const Layout& layout) { return GameFolderReason(layout, "best", true); },
         {}},
        // The winning member "A (U).pce" would take the place of the game
        // folder's own file.
        {"MergedMemberIntoAGameFolder",
         {"--archives", "merged"},
         [](const fs::path& root) {
             Layout layout = GameFolderTree(root, ".pce");
             fs::remove(layout.source / "A (U).pce");
             Pack(layout.source / "A.zip", {"A (U).pce", "A (J) [b1].pce"});
             return layout;
         },
         Expect::Refused,
         [](const Layout& layout) { return GameFolderReason(layout, "A (U)", true); },
         {}},
        {"DestinationALinkToTheSource",
         {"--recursive"},
         [](const fs::path& root) {
             Layout layout = PlainTree(root);
             layout.destination = root / "link";
             fs::create_directory_symlink(layout.source, layout.destination);
             return Layout{layout.source, layout.destination, {}};
         },
         Expect::InPlace,
         nullptr,
         {}},
        // Sorted into itself, a dump that is a link to a file of the folder
        // stays the link it is, and the file it leads to stays whole.
        {"IntoItselfWithALinkedDump",
         {},
         [](const fs::path& root) {
             const fs::path source = root / "roms";
             fs::create_directories(source / "stash");
             Rom(source / "stash" / "G (U).bin");
             fs::create_symlink("stash/G (U).bin", source / "G (U).zip");
             Rom(source / "G (E) [b1].zip");
             return Layout{source, source, {}};
         },
         Expect::InPlace,
         nullptr,
         {}},
        // The dump is a link into the destination: the file there is its
        // data, never replaced.
        {"LinkedDumpIntoTheDestination",
         {},
         [](const fs::path& root) {
             const fs::path source = root / "roms";
             const fs::path destination = root / "best";
             fs::create_directories(source);
             fs::create_directories(destination);
             Rom(destination / "G (U).zip");
             fs::create_symlink(destination / "G (U).zip", source / "G (U).zip");
             Rom(source / "G (E) [b1].zip");
             return Layout{source, destination, {}};
         },
         Expect::InPlace,
         nullptr,
         {}},
    };
}

void PrintTo(const OverlapCase& overlap, std::ostream* out) { *out << overlap.name; }

const char* const kModes[] = {"copy", "hardlink", "symlink", "reflink"};

// Every entry below `root` but those below `leftOut` (a path inside it).
Snapshot SnapshotWithout(const fs::path& root, const fs::path& leftOut) {
    Snapshot snapshot = TakeSnapshot(root);
    if (leftOut.empty()) return snapshot;
    const std::string below = leftOut.lexically_relative(root).string();
    for (auto it = snapshot.begin(); it != snapshot.end();) {
        const bool inside = it->first == below || it->first.rfind(below + "/", 0) == 0;
        it = inside ? snapshot.erase(it) : std::next(it);
    }
    return snapshot;
}

// The paths whose entry differs between two snapshots (added, removed or
// changed), so that a failure names them rather than their bytes.
std::vector<std::string> Changed(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> paths;
    for (const auto& [path, contents] : before) {
        const auto there = after.find(path);
        if (there == after.end() || there->second != contents) paths.push_back(path);
    }
    for (const auto& [path, contents] : after) {
        if (before.count(path) == 0) paths.push_back(path);
    }
    return paths;
}

using Paths = std::vector<std::string>;

// Every file and link below `root` by relative path, as which inode of
// which modification time: one put in place again, even of equal bytes,
// differs.
Snapshot Identities(const fs::path& root) {
    Snapshot identities;
    for (const auto& [path, contents] : TakeSnapshot(root)) {
        struct stat info {};
        if (::lstat((root / path).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
        identities[path] = std::to_string(info.st_ino) + "@" + std::to_string(info.st_mtim.tv_sec) +
                           "." + std::to_string(info.st_mtim.tv_nsec);
    }
    return identities;
}

// The paths of `before` whose entry is gone or differs in `after`.
std::vector<std::string> Lost(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> paths;
    for (const auto& [path, contents] : before) {
        const auto there = after.find(path);
        if (there == after.end() || there->second != contents) paths.push_back(path);
    }
    return paths;
}

// The files (not directories) below `root`, by relative path.
std::vector<std::string> FilesBelow(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& [path, contents] : TakeSnapshot(root)) {
        if (contents != "<dir>") files.push_back(path);
    }
    return files;
}

class OverlapCli : public ::testing::TestWithParam<std::tuple<OverlapCase, const char*>> {
protected:
    void SetUp() override {
        data = folder.Make("data");
        scratch = folder.Make("scratch");
        // The table takes zip files and PC Engine dumps.
        varevor::StoredSettings settings = varevor::DefaultStoredSettings();
        settings.selection.optionStruct.extEnabled[1] = 1;
        varevor::SetFieldText(settings.selection.optionStruct.extension[1], "pce");
        settings.selection.optionStruct.extEnabled[2] = 1;
        varevor::SetFieldText(settings.selection.optionStruct.extension[2], "cue");
        ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}, settings));
    }

    CliRun Sort(const Layout& layout) {
        const auto& [overlap, mode] = GetParam();
        std::vector<std::string> args{"--data-dir",
                                      data.string(),
                                      "sort",
                                      "--report",
                                      "--yes",
                                      "--mode",
                                      mode,
                                      "--source",
                                      layout.source.string(),
                                      "--destination",
                                      layout.destination.string()};
        args.insert(args.end(), overlap.flags.begin(), overlap.flags.end());
        return RunCli(scratch, args);
    }

    TempFolder folder;
    fs::path data;
    fs::path scratch;
};

TEST_P(OverlapCli, RefusedLeftOutOrInPlaceAndTheSourceUnchanged) {
    const OverlapCase& overlap = std::get<0>(GetParam());
    const Layout layout = overlap.make(folder.path() / "tree");
    const Snapshot sourceBefore = SnapshotWithout(layout.source, layout.destinationFolder);
    const Snapshot destinationBefore = TakeSnapshot(layout.destination);

    const CliRun first = Sort(layout);

    EXPECT_EQ(Changed(sourceBefore, SnapshotWithout(layout.source, layout.destinationFolder)),
              Paths{})
        << first.err;
    switch (overlap.expect) {
        case Expect::Refused:
            EXPECT_EQ(first.exitCode, 1) << first.err;
            EXPECT_TRUE(Contains(first.err, "Error: Could not use the destination directory " +
                                                layout.destination.string() + ": " +
                                                overlap.reason(layout) +
                                                " - nothing was scored or copied\n"))
                << first.err;
            EXPECT_EQ(Changed(destinationBefore, TakeSnapshot(layout.destination)), Paths{});
            EXPECT_FALSE(fs::exists(data / "varevor.log"));
            break;
        case Expect::LeftOut: {
            EXPECT_EQ(first.exitCode, 0) << first.err;
            EXPECT_TRUE(
                Contains(first.err, "1 folder that is the destination, which is never scanned"))
                << first.err;
            EXPECT_EQ(FilesBelow(layout.destinationFolder), overlap.destinationFiles);
            // A second run finds what the first put there, and no more, and
            // leaves it as it is.
            const Snapshot copies = TakeSnapshot(layout.destinationFolder);
            const Snapshot identities = Identities(layout.destinationFolder);
            const CliRun second = Sort(layout);
            EXPECT_EQ(second.exitCode, 0) << second.err;
            EXPECT_EQ(Changed(copies, TakeSnapshot(layout.destinationFolder)), Paths{})
                << second.err;
            EXPECT_EQ(Changed(identities, Identities(layout.destinationFolder)), Paths{})
                << second.err;
            EXPECT_TRUE(Contains(second.err, "already identical in the destination and w"))
                << second.err;
            EXPECT_EQ(
                Changed(sourceBefore, SnapshotWithout(layout.source, layout.destinationFolder)),
                Paths{});
            break;
        }
        case Expect::Kept:
            EXPECT_EQ(first.exitCode, 1) << first.err;
            EXPECT_TRUE(Contains(first.err, "Error: " + overlap.head)) << first.err;
            EXPECT_TRUE(Contains(first.err, "\n  " + overlap.failure + "\n")) << first.err;
            // The user's file byte for byte, and all else that was there.
            EXPECT_EQ(Lost(destinationBefore, TakeSnapshot(layout.destination)), Paths{})
                << first.err;
            EXPECT_EQ(FilesBelow(layout.destinationFolder), overlap.destinationFiles);
            break;
        case Expect::InPlace:
            EXPECT_EQ(first.exitCode, 0) << first.err;
            EXPECT_TRUE(Contains(first.err, "already in place and")) << first.err;
            EXPECT_EQ(Changed(destinationBefore, TakeSnapshot(layout.destination)), Paths{});
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlapCli,
                         ::testing::Combine(::testing::ValuesIn(Cases()),
                                            ::testing::ValuesIn(kModes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param);
                         });

}  // namespace
}  // namespace varevor_test
