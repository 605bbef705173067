// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/collection.h"

#include <unordered_set>

#include "bench/random.h"

namespace varevor::bench {
namespace {

constexpr const char* kWords[] = {
    "Super",    "Mega",       "Ultra",    "Dragon",    "Quest",     "Fighter", "Street",  "Racing",
    "Soccer",   "Tennis",     "Golf",     "Adventure", "Legend",    "Hero",    "Ninja",   "Space",
    "Star",     "Galaxy",     "Warrior",  "Knight",    "Castle",    "Dungeon", "Island",  "Jungle",
    "City",     "Night",      "Shadow",   "Blaster",   "Rocket",    "Turbo",   "Puzzle",  "Tetris",
    "Pinball",  "Boxing",     "Baseball", "Hockey",    "Wrestling", "Karate",  "Tank",    "Army",
    "Commando", "Pilot",      "Bomber",   "Zone",      "World",     "Land",    "Kingdom", "Empire",
    "Saga",     "Chronicles", "Tales",    "Mystery",   "Magic",     "Wizard",  "Sword",   "Shield",
    "Crystal",  "Fire",       "Ice",      "Thunder",   "Storm",     "Wind",    "Earth",   "Metal",
    "Robot",    "Cyber",      "Laser",    "Alien",     "Monster",   "Ghost",   "Zombie",  "Pirate",
    "Treasure", "Gold",       "Silver",   "Diamond",   "Jet",       "Moto",    "Kart",    "Rally",
    "Derby",    "Champion",   "Pro",      "Deluxe",    "Classic",   "Arcade",  "Party",   "Family"};
constexpr const char* kRegions[] = {"U", "E",  "J", "UE", "JU", "F",    "G",   "S",
                                    "K", "PD", "4", "1",  "W",  "Beta", "Hack"};
constexpr const char* kOptions[] = {"!",  "a",  "a1", "b1", "b2", "h", "h1C",   "f",
                                    "f1", "o1", "p",  "t",  "t1", "x", "T+Eng", "T-Ger"};
constexpr const char* kRomExtensions[] = {"zip", "zip", "zip", "zip", "ZIP", "7z"};
constexpr const char* kOtherExtensions[] = {"txt", "nfo", "sfv", "jpg", "dat"};
constexpr const char* kArtExtensions[] = {"png", "jpg", "gif", "PNG"};

std::string Title(Random& random, int game) {
    std::string title;
    const int words = 1 + random.Below(4);
    for (int w = 0; w < words; ++w) {
        if (w > 0) title += ' ';
        title += random.Pick(kWords);
    }
    if (random.Chance(0.3)) title += " " + std::to_string(2 + random.Below(4));
    if (random.Chance(0.05)) title += " Demo";
    // Keep titles distinct without making them look generated.
    if (random.Chance(0.5)) title += " " + std::to_string(game);
    return title;
}

std::string Variant(Random& random, const std::string& title, const char* extension) {
    std::string name = title;
    if (!random.Chance(0.08)) {
        name += " (";
        name += random.Pick(kRegions);
        name += ")";
        if (random.Chance(0.1)) name += std::string(" (") + random.Pick(kRegions) + ")";
    }
    if (random.Chance(0.7)) {
        name += std::string(" [") + random.Pick(kOptions) + "]";
        if (random.Chance(0.15)) name += std::string("[") + random.Pick(kOptions) + "]";
    }
    name += '.';
    name += extension;
    if (random.Chance(0.03)) {
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

}  // namespace

Collection PlanCollection(const CollectionPlan& plan) {
    Random random(plan.seed);
    Collection collection;
    collection.artNames.resize(static_cast<std::size_t>(plan.artDirectories));
    std::unordered_set<std::string> taken;
    int game = 0;
    while (static_cast<int>(collection.romNames.size()) < plan.names) {
        const std::string title = Title(random, game++);
        const char* extension = random.Pick(kRomExtensions);
        const int variants = 2 + random.Below(7);
        for (int v = 0; v < variants && static_cast<int>(collection.romNames.size()) < plan.names;
             ++v) {
            std::string name = Variant(random, title, extension);
            if (!taken.insert(name).second) continue;
            const std::string base = name.substr(0, name.find('.'));
            for (auto& art : collection.artNames) {
                if (random.Chance(plan.artShare))
                    art.push_back(base + "." + random.Pick(kArtExtensions));
            }
            collection.romNames.push_back(std::move(name));
        }
    }
    for (int i = 0; i < plan.otherFiles; ++i) {
        collection.otherNames.push_back("readme " + std::to_string(i) + "." +
                                        random.Pick(kOtherExtensions));
    }
    return collection;
}

}  // namespace varevor::bench
