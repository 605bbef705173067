// SPDX-License-Identifier: GPL-3.0-or-later
// Archives and their members by name: which file names are archives, which
// members can be ROMs, how containers are ranked, and how a member is named
// to the user.

#include "engine/archive_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/archive_options.h"
#include "engine/candidates.h"

namespace {

TEST(ArchiveNames, TheLongestArchiveExtensionOfANameCounts) {
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {
        {"Aero Blasters.7z", "7z"},
        {"Aero Blasters (U).ZIP", "zip"},
        {"Aero Blasters.Rar", "rar"},
        {"PC Engine.tar", "tar"},
        {"PC Engine.tar.gz", "tar.gz"},
        {"PC Engine.TGZ", "tgz"},
        {"PC Engine.tar.xz", "tar.xz"},
        {"PC Engine.tar.zst", "tar.zst"},
        // No archive: a loose dump, a plain compressed file, a name that is
        // only an extension, and an extension without its dot.
        {"Aero Blasters (U).pce", ""},
        {"Aero Blasters (U).pce.gz", ""},
        {".zip", ""},
        {"zip", ""},
        {"Aero Blasters7z", ""},
        {"Aero Blasters.7z.part", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(varevor::ArchiveExtensionOf(c.name), c.extension) << c.name;
    }
}

TEST(ArchiveNames, OnlyFilesThatCanBeRomsAreMembersToChooseFrom) {
    const struct {
        const char* member;
        bool rom;
    } cases[] = {
        {"Aero Blasters (U) [!].pce", true},
        {"Aero Blasters (J) [b1].pce", true},
        {"Sonic the Hedgehog (UE) [!].SMS", true},
        {"Game (U).bin", true},
        {"Game (U).zip", true},  // a one-file zip inside a merged archive
        // What sets carry beside their dumps, in any letter case.
        {"Aero Blasters.nfo", false},
        {"README.TXT", false},
        {"file_id.diz", false},
        {"Aero Blasters (U).jpg", false},
        {"cover.PNG", false},
        {"manual.pdf", false},
        {"homepage.url", false},
        {"index.html", false},
        {"Aero Blasters.sfv", false},
        {"Aero Blasters.md5", false},
        {"Aero Blasters.sha1", false},
        {"NEC - PC Engine.dat", false},
        {"NEC - PC Engine.xml", false},
        {"desktop.ini", false},
        // No extension, or only a leading dot.
        {"README", false},
        {".DS_Store", false},
        // A directory part, as a member with a path is never written.
        {"Aero Blasters/Aero Blasters (U).pce", false},
        {"..\\Aero Blasters (U).pce", false},
        // Sheets and playlists keep their archive whole.
        {"Game (Disc 1).cue", false},
        {"Game.gdi", false},
        {"Game.m3u", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(varevor::CanBeRomMember(c.member), c.rom) << c.member;
    }
    EXPECT_TRUE(varevor::IsListMember("Game (Disc 1).CUE"));
    EXPECT_TRUE(varevor::IsListMember("Game.m3u"));
    EXPECT_FALSE(varevor::IsListMember("Game (Track 1).bin"));
}

TEST(ArchiveOptions, ContainersRankInTheOrderGivenAndTheOthersLast) {
    const std::vector<std::string> order = {"zip", "7z", ""};
    EXPECT_EQ(varevor::ContainerRank(order, "zip"), 0u);
    EXPECT_EQ(varevor::ContainerRank(order, "ZIP"), 0u);
    EXPECT_EQ(varevor::ContainerRank(order, "7z"), 1u);
    EXPECT_EQ(varevor::ContainerRank(order, ""), 2u);
    EXPECT_EQ(varevor::ContainerRank(order, "rar"), 3u);
    EXPECT_EQ(varevor::ContainerRank({}, "zip"), 0u);

    for (const char* container : {"", "zip", "7Z", "rar", "tar", "tar.gz", "tgz", "tar.bz2"}) {
        EXPECT_TRUE(varevor::IsContainerName(container)) << container;
    }
    for (const char* container : {"pce", "gz", ".zip", "zip.", "tar.", "*"}) {
        EXPECT_FALSE(varevor::IsContainerName(container)) << container;
    }

    varevor::ArchiveMode mode = varevor::ArchiveMode::Whole;
    EXPECT_TRUE(varevor::ParseArchiveMode("merged", mode));
    EXPECT_EQ(mode, varevor::ArchiveMode::Merged);
    EXPECT_FALSE(varevor::ParseArchiveMode("Whole", mode));
    EXPECT_EQ(mode, varevor::ArchiveMode::Merged);
}

// A member is named with its archive in one form; the path of what is taken
// is the archive's. Every other candidate keeps its path as its name.
TEST(CandidateNames, AMemberIsNamedWithItsArchiveAndTakenFromIt) {
    varevor::Candidate member{"Aero Blasters (U).pce", "NEC PC Engine"};
    member.kind = varevor::CandidateKind::ArchiveMember;
    member.EditExtra().container = "Aero Blasters.7z";
    EXPECT_EQ(varevor::RelativePath(member), "NEC PC Engine/Aero Blasters.7z");
    EXPECT_EQ(varevor::DisplayName(member),
              "NEC PC Engine/Aero Blasters.7z :: Aero Blasters (U).pce");

    member.directory.clear();
    EXPECT_EQ(varevor::RelativePath(member), "Aero Blasters.7z");
    EXPECT_EQ(varevor::DisplayName(member), "Aero Blasters.7z :: Aero Blasters (U).pce");

    const varevor::Candidate file{"Aero Blasters (U).zip", "NEC PC Engine"};
    EXPECT_EQ(varevor::DisplayName(file), "NEC PC Engine/Aero Blasters (U).zip");
    EXPECT_EQ(varevor::DisplayName(file), varevor::RelativePath(file));
}

}  // namespace
