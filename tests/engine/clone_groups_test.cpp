// SPDX-License-Identifier: GPL-3.0-or-later
// Which game a name belongs to by a clone list and the user's groups, and
// what grouping does to the sets and the choice: a group is one set, a
// title of a worse priority is chosen only without a better one, and the
// discs of two releases of one game never mix.

#include "engine/clone_groups.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/clone_list.h"
#include "engine/grouping.h"
#include "engine/selection.h"
#include "engine/selection_reason.h"
#include "engine_test_support.h"

namespace {

using varevor::CloneGroup;
using varevor::CloneGroupIndex;
using varevor::CloneList;
using varevor::CloneMatch;
using varevor::CloneNameType;
using varevor::CloneTitle;
using varevor::GameGroups;
using varevor::UserGroups;

// The defaults describe the common case, a plain title at priority 1. A larger number is a worse
// priority, so 2 and 3 mark titles that yield to a 1 in the same group.
CloneTitle Title(std::string term, CloneNameType type = CloneNameType::Title, int priority = 1) {
    CloneTitle title;
    title.searchTerm = std::move(term);
    title.nameType = type;
    title.priority = priority;
    return title;
}

// Each group here exercises one way of matching, and the cases in FindsTheGroupOfEveryKindOfTitle
// lean on the exact spellings and priorities. Changing a term can move a name to another group or
// to none.
CloneList SampleList() {
    CloneList list;
    list.name = "Nintendo - Super Nintendo Entertainment System (No-Intro)";
    list.groups.push_back(CloneGroup{"Contra III - The Alien Wars",
                                     {Title("Contra III - The Alien Wars"), Title("Contra Spirits"),
                                      Title("Super Probotector - Alien Rebels")}});
    list.groups.push_back(
        CloneGroup{"EarthBound", {Title("EarthBound"), Title("Mother 2 - Gyiyg no Gyakushuu")}});
    // One game under three titles with priorities 1, 2 and 3. The first term carries a tag of its
    // own, so "Angelique (Japan) (Premium Box)" has to reach priority 1 even though the region
    // stands between title and tag, while "Angelique (Japan)" falls to the bare title at priority
    // 3.
    list.groups.push_back(CloneGroup{"Angelique (Premium Box)",
                                     {Title("Angelique (Premium Box)"),
                                      Title("Angelique - Voice Fantasy", CloneNameType::Title, 2),
                                      Title("Angelique", CloneNameType::Title, 3)}});
    // The pattern overlaps the plain title on purpose and has the worse priority. "Lock's Quest
    // (USA) (Beta) (REV12)" fits both, so an answer of 1 instead of 2 shows which of them was
    // used.
    list.groups.push_back(CloneGroup{
        "Lock's Quest",
        {Title("Lock's Quest"),
         Title("^Lock's Quest \\(USA\\) \\(Beta\\) \\(REV[0-9]*\\)", CloneNameType::Regex, 2)}});
    // Spelled without the apostrophe, so the plain title "Lock's Quest" does not claim these
    // names. "LOCKS QUEST (Japan) (Beta) (REV3)" therefore gets as far as this pattern, which has
    // to match regardless of letter case.
    list.groups.push_back(CloneGroup{
        "Lock's Quest Beta",
        {Title("^Locks Quest \\(Japan\\) \\(Beta\\) \\(REV[0-9]*\\)", CloneNameType::Regex, 2)}});
    list.groups.push_back(
        CloneGroup{"Pop'n TwinBee", {Title("Pop'n Twin ?Bee.*", CloneNameType::Regex)}});
    // RegionFree terms are compared with the region tag taken out and the other tags kept:
    // "Aladdin (Europe) (Pirate)" becomes "Aladdin (Pirate)" and matches, while "Aladdin (Europe)"
    // is left as "Aladdin" and does not.
    list.groups.push_back(
        CloneGroup{"Aladdin (Pirate)",
                   {Title("Aladdin (Pirate)", CloneNameType::RegionFree),
                    Title("Aladdin (Hummer Team) (Pirate)", CloneNameType::RegionFree)}});
    // A Full term has to equal the name with its tags, so "Super Mario World (USA)" without
    // "(Demo)" stays outside the group.
    list.groups.push_back(
        CloneGroup{"Mario Demo", {Title("Super Mario World (USA) (Demo)", CloneNameType::Full)}});
    CloneTitle bomberman = Title("Bomberman GB");
    // A filter sends a title to another group by region. With the region Japan, "Bomberman GB"
    // belongs to the group named here; with "USA, Europe" it stays in the group that holds the
    // title. The target is given by name, so it is spelled exactly like the group added below.
    bomberman.filters.push_back({{"Japan"}, "Wario Blast Featuring Bomberman!"});
    list.groups.push_back(CloneGroup{"Bomberman GB 2", {bomberman}});
    list.groups.push_back(CloneGroup{"Wario Blast Featuring Bomberman!",
                                     {Title("Wario Blast Featuring Bomberman!")}});
    return list;
}

// The group's name a name is found in, "" for none.
std::string GroupOf(const CloneGroupIndex& index, const std::string& name) {
    // A match holds the group as an index, which GroupName turns into text. Returning "" for no
    // match lets one table column express both outcomes.
    const std::optional<CloneMatch> match = index.Find(name);
    return match ? index.GroupName(match->group) : std::string();
}

TEST(CloneGroupIndexTest, FindsTheGroupOfEveryKindOfTitle) {
    const CloneList list = SampleList();
    // The list goes in by pointer, since a null one is allowed. It is declared before the index
    // and so outlives it.
    const CloneGroupIndex index(&list, UserGroups{});
    // The priority is compared only when a match is found, so the 1 in rows with an empty group is
    // filler.
    struct Case {
        const char* name;
        const char* group;
        int priority;
    };
    const Case cases[] = {
        {"Contra III - The Alien Wars (USA).sfc", "Contra III - The Alien Wars", 1},
        {"Contra Spirits (Japan).sfc", "Contra III - The Alien Wars", 1},
        {"SUPER PROBOTECTOR - ALIEN REBELS (Europe).sfc", "Contra III - The Alien Wars", 1},
        {"Contra Spirits.sfc", "Contra III - The Alien Wars", 1},  // no tags
        {"Contra Spirits 2 (Japan).sfc", "", 1},                   // another title
        {"Contra (USA).nes", "", 1},
        {"Mother 2 - Gyiyg no Gyakushuu (Japan).sfc", "EarthBound", 1},
        {"Angelique (Japan) (Premium Box).sfc", "Angelique (Premium Box)", 1},
        {"Angelique (Japan).sfc", "Angelique (Premium Box)", 3},
        {"Angelique (Premium Box) (Japan).sfc", "Angelique (Premium Box)", 1},
        {"Angelique (Japan) (Premium Box) (Rev 1).sfc", "Angelique (Premium Box)", 1},
        {"Angelique - Voice Fantasy (Japan).sfc", "Angelique (Premium Box)", 2},
        // A plain title is found before any pattern is tried.
        {"Lock's Quest (USA) (Beta) (REV12).nds", "Lock's Quest", 1},
        {"Lock's Quest (USA) (Beta) (REV12) [b].nds", "Lock's Quest", 1},
        {"Lock's Quest (Europe).nds", "Lock's Quest", 1},
        {"LOCKS QUEST (Japan) (Beta) (REV3).nds", "Lock's Quest Beta", 2},
        {"Pop'n TwinBee - Rainbow Bell Adventures (Europe).sfc", "Pop'n TwinBee", 1},
        {"Aladdin (Europe) (Pirate).nes", "Aladdin (Pirate)", 1},
        {"Aladdin (Hummer Team) (USA, Asia) (Pirate).nes", "Aladdin (Pirate)", 1},
        {"Aladdin (Europe).nes", "", 1},
        {"Super Mario World (USA) (Demo).sfc", "Mario Demo", 1},
        {"Super Mario World (USA).sfc", "", 1},
        {"Bomberman GB (USA, Europe).gb", "Bomberman GB 2", 1},
        {"Bomberman GB (Japan).gb", "Wario Blast Featuring Bomberman!", 1},
        {"Bomberman GB (Japan) (SGB Enhanced).gb", "Wario Blast Featuring Bomberman!", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GroupOf(index, c.name), c.group) << c.name;
        const std::optional<CloneMatch> match = index.Find(c.name);
        if (match) {
            EXPECT_EQ(match->priority, c.priority) << c.name;
        }
    }
}

// Tags that are not regions are passed over: "(Rev 1)" is skipped, "USA, Europe" is returned
// whole, and the later "(Japan)" is ignored. Languages such as "(En,Fr)" do not count as regions.
// In "Dr. Mario.nes" the last dot alone starts the extension, so the title keeps its first one.
TEST(CloneGroupIndexTest, RegionTagIsTheFirstTagOfRegionNames) {
    EXPECT_EQ(varevor::RegionTagOf("Game (Rev 1) (USA, Europe) (Japan).sfc"), "USA, Europe");
    EXPECT_EQ(varevor::RegionTagOf("Game (En,Fr) (Proto).sfc"), "");
    EXPECT_EQ(varevor::RegionTagOf("Game (Hong Kong).sfc"), "Hong Kong");
    EXPECT_EQ(varevor::CloneTitleOf("Dr. Mario.nes"), "Dr. Mario");
    EXPECT_EQ(varevor::CloneTitleOf("Dr. Mario (World).nes"), "Dr. Mario");
}

TEST(CloneGroupIndexTest, TheUsersGroupsWinOverTheList) {
    const CloneList list = SampleList();
    UserGroups user;
    // Joins a title of the list with one the list lacks. The new group takes its first title as
    // its name and pulls "Contra Spirits" out of the list's group, whose other titles stay where
    // they are.
    user.same.push_back({"Contra Spirits", "Contra Force"});
    // A title set apart ends up in no group at all, and the rest of EarthBound is unaffected.
    user.apart.push_back({"Mother 2 - Gyiyg no Gyakushuu"});
    const CloneGroupIndex index(&list, user);
    EXPECT_EQ(GroupOf(index, "Contra Force (USA).nes"), "Contra Spirits");
    EXPECT_EQ(GroupOf(index, "Contra Spirits (Japan).sfc"), "Contra Spirits");
    EXPECT_EQ(GroupOf(index, "Contra III - The Alien Wars (USA).sfc"),
              "Contra III - The Alien Wars");
    EXPECT_EQ(GroupOf(index, "Mother 2 - Gyiyg no Gyakushuu (Japan).sfc"), "");
    EXPECT_EQ(GroupOf(index, "EarthBound (USA).sfc"), "EarthBound");
    // The one joined pair adds a group to those of the list; the title set apart adds none.
    EXPECT_EQ(index.ListGroupCount() + 1, index.GroupCount());

    // Without a list the user's groups alone join titles.
    const CloneGroupIndex alone(nullptr, user);
    EXPECT_EQ(GroupOf(alone, "Contra Force (USA).nes"), "Contra Spirits");
    EXPECT_EQ(GroupOf(alone, "EarthBound (USA).sfc"), "");
    const CloneGroupIndex none(nullptr, UserGroups{});
    EXPECT_TRUE(none.Empty());
    EXPECT_FALSE(none.Find("Contra Spirits (Japan).sfc"));
}

// A run's sorted names with their groups, as the grouping stage leaves them.
class GameSetsTest : public varevor_test::EngineTest {
protected:
    // USA scores 230 against 110 for Japan, so between otherwise equal names the USA one has more
    // points. The tests below rely on that gap.
    GameSetsTest() {
        varevor_test::SetText(settings.optionStruct.regionCode[0], "USA");
        settings.optionStruct.regionPoints[0] = 230;
        varevor_test::SetText(settings.optionStruct.regionCode[1], "Japan");
        settings.optionStruct.regionPoints[1] = 110;
    }

    // Replaces candidates and groups completely, so a test may call it more than once. Each pair
    // is a file name and an index into groups.names, with -1 for no group. Priorities apply by
    // position and default to 1; there may be fewer of them than names, but not more.
    void Group(std::initializer_list<std::pair<std::string, int>> named,
               std::vector<int> priorities = {}) {
        candidates.clear();
        groups = GameGroups{};
        groups.names = {"Contra III - The Alien Wars", "Final Fantasy VII"};
        groups.lists = {"SNES", "PSX"};
        for (const auto& [name, group] : named) {
            candidates.push_back(varevor::Candidate{name});
            groups.groupOf.push_back(group);
            groups.priority.push_back(1);
        }
        for (std::size_t i = 0; i < priorities.size(); ++i) groups.priority[i] = priorities[i];
    }

    // Runs parsing and then the choice, which works on the records that parsing filled. Setting
    // artPoints to 0 in between puts every record on the same footing there. The result holds
    // indices into candidates, and the records keep their points and result codes for later
    // checks.
    std::vector<int32_t> Select() {
        varevor::ParseFilenames(settings, candidates, records, &groups);
        for (auto& record : records) record.artPoints = 0;
        return varevor::FindBestRoms(settings, candidates, records, &groups);
    }

    // The entries of groupOf and priority run parallel to candidates, those of names and lists are
    // addressed by group index.
    GameGroups groups;
};

TEST_F(GameSetsTest, AGroupIsOneSetAndNamesOutsideItAreSetsByTheirKeys) {
    Group({{"Contra (USA).nes", -1},
           {"Contra III - The Alien Wars (USA).sfc", 0},
           {"Contra Spirits (Japan).sfc", 0},
           {"Super Probotector - Alien Rebels (Europe).sfc", 0},
           {"Super Probotector - Alien Rebels (Europe) (Beta).sfc", -1},
           {"Super Probotector - Alien Rebels (Europe) (Rev 1).sfc", -1}});
    varevor::NumberSets(settings.releaseRules, candidates, records, &groups);
    std::vector<int> sets;
    for (const auto& record : records) sets.push_back(record.setNumber);
    // The first name is set 1 by its own key and the three names of group 0 share set 2. The last
    // two have no group, so they form set 3 by their common title, although a grouped name with
    // that title is in set 2.
    EXPECT_EQ(sets, (std::vector<int>{1, 2, 2, 2, 3, 3}));
    const std::vector<int32_t> winners = Select();
    // One winner for each of the three sets.
    EXPECT_EQ(winners.size(), 3u);

    // Without groups each title is a set of its own, as always.
    varevor::NumberSets(settings.releaseRules, candidates, records);
    sets.clear();
    for (const auto& record : records) sets.push_back(record.setNumber);
    EXPECT_EQ(sets, (std::vector<int>{1, 2, 3, 4, 4, 4}));
}

TEST_F(GameSetsTest, AWorsePriorityIsChosenOnlyWithoutABetterOne) {
    // The priority-2 title scores more (USA ranks above Japan) and still loses.
    Group({{"Contra III - The Alien Wars (USA).sfc", 0}, {"Contra Spirits (Japan).sfc", 0}},
          {2, 1});
    std::vector<int32_t> winners = Select();
    ASSERT_EQ(winners.size(), 1u);
    // The winner is the Japan name at index 1, the one with priority 1.
    EXPECT_EQ(winners[0], 1);
    // Proves that priority is weighed before points: the loser has the higher total.
    EXPECT_GT(records[0].totalPoints, records[1].totalPoints);
    // Asks about index 0, the name that lost, whose explanation has to give the priority as a
    // reason and point to the game it shares.
    const std::string why = varevor::ExplainSelection(settings, candidates, records, 0, &groups);
    EXPECT_NE(why.find("priority"), std::string::npos) << why;
    EXPECT_NE(why.find("the same game as"), std::string::npos) << why;

    // When the better title is excluded, the worse one is chosen.
    Group({{"Contra III - The Alien Wars (USA).sfc", 0}, {"Contra Spirits (Japan) [b].sfc", 0}},
          {2, 1});
    // Excludes the "[b]" name, which leaves the priority 2 title as the only one that can be
    // chosen. The setting does not leak into other tests, as each gets a fresh fixture.
    settings.optionStruct.optionExclude[9] = 1;  // the "b" row
    winners = Select();
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(winners[0], 0);
}

TEST_F(GameSetsTest, DiscsOfTwoReleasesOfOneGameNeverMix) {
    // Has to be set before Select, so that discs are chosen as whole releases.
    settings.releaseRules.wholeDiscReleases = true;
    Group({{"Final Fantasy VII (Japan) (Disc 1).cue", 1},
           {"Final Fantasy VII (Japan) (Disc 2).cue", 1},
           {"Final Fantasy VII (USA) (Disc 1).cue", 1},
           {"Final Fantasy VII (USA) (Disc 2).cue", 1},
           {"Final Fantasy VII International (Japan) (Disc 1).cue", 1},
           {"Final Fantasy VII International (Japan) (Disc 2).cue", 1}});
    const std::vector<int32_t> winners = Select();
    // One release whole: the USA discs (USA ranks first by default).
    EXPECT_EQ(winners, (std::vector<int32_t>{2, 3}));
    // Indices 0 and 1 are the Japan release, 4 and 5 the International one. International has a
    // different title, but it shares group 1 with the winner and so loses to it instead of winning
    // a set of its own.
    for (const int k : {0, 1, 4, 5}) EXPECT_EQ(records[k].resultCode, varevor::RESULT_OUTRANKED);
    // A disc of the chosen release has no stand-in from another release.
    EXPECT_TRUE(varevor::StandInsFor(settings, candidates, records, 2, &groups).empty());
}

}  // namespace
