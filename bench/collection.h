// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A repeatable, realistic ROM collection: games with several dumps each,
// tagged the way collectors' tools name them, plus artwork for a random
// part of the dumps.

#include <cstdint>
#include <string>
#include <vector>

namespace varevor::bench {

struct CollectionPlan {
    int names = 50000;     // ROM names in the source directory
    int otherFiles = 300;  // files of other extensions beside them
    int artDirectories = 8;
    double artShare = 0.6;  // chance that one art directory holds art for a dump
    uint64_t seed = 1;
};

struct Collection {
    std::vector<std::string> romNames;               // source directory, ROM files
    std::vector<std::string> otherNames;             // source directory, other files
    std::vector<std::vector<std::string>> artNames;  // per art directory
};

Collection PlanCollection(const CollectionPlan& plan);

}  // namespace varevor::bench
