// SPDX-License-Identifier: GPL-3.0-or-later
// The selection stages alone on a generated collection held in memory:
// sort, parse, art index and look-ups, best-of-set selection.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/collection.h"
#include "engine/art_points.h"
#include "engine/candidates.h"
#include "engine/grouping.h"
#include "engine/selection.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/art/art_listing.h"
#include "run/select/sort_names.h"

namespace fs = std::filesystem;
using namespace varevor;

namespace {

// One generated collection for every benchmark, its art written to a
// temporary directory once (the art index lists directories), and the
// default settings with every art directory enabled.
struct Fixture {
    bench::Collection collection;
    fs::path artRoot;
    SelectionSettings settings = DefaultSelectionSettings();

    Fixture() {
        bench::CollectionPlan plan;
        collection = bench::PlanCollection(plan);
        char pattern[] = "/tmp/varevor-selection-bench.XXXXXX";
        artRoot = ::mkdtemp(pattern);
        for (std::size_t dir = 0; dir < collection.artNames.size() && dir < ART_DIRS; ++dir) {
            const fs::path path = artRoot / ("art" + std::to_string(dir + 1));
            fs::create_directories(path);
            for (const std::string& name : collection.artNames[dir]) {
                const int fd = ::open((path / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd >= 0) ::close(fd);
            }
            settings.artOptionStruct.artDirEnabled[dir] = 1;
            SetFieldText(settings.artOptionStruct.artDirectory[dir], path.string());
        }
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(artRoot, ignored);
    }

    // The candidates in scan order.
    std::vector<Candidate> Candidates() const {
        std::vector<Candidate> candidates;
        candidates.reserve(collection.romNames.size());
        for (const std::string& name : collection.romNames) candidates.emplace_back(name);
        return candidates;
    }

    std::vector<Candidate> SortedCandidates() const {
        std::vector<Candidate> candidates = Candidates();
        SortFileNames(settings.releaseRules, candidates);
        return candidates;
    }

    // The art directories listed and matched against the candidates.
    std::unique_ptr<ArtSearch> SearchArt(const std::vector<Candidate>& candidates) const {
        auto search = std::make_unique<ArtSearch>(settings.artOptionStruct);
        search->CandidatesReady(candidates);
        search->Finish();
        return search;
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Every candidate's art points by the art search.
void LookUpArt(const Fixture& fixture, const ArtSearch& search,
               const std::vector<Candidate>& candidates, std::vector<RomRecord>& records) {
    const ArtSettings& art = fixture.settings.artOptionStruct;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::string& name = candidates[i].name;
        records[i].artPoints = GetArtRank(art, name, search.SlotsOf(name));
    }
}

void BM_SortNames(benchmark::State& state) {
    const Fixture& fixture = Shared();
    std::vector<Candidate> candidates;
    for (auto _ : state) {
        state.PauseTiming();
        candidates = fixture.Candidates();
        state.ResumeTiming();
        SortFileNames(fixture.settings.releaseRules, candidates);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(candidates.size()));
}

void BM_ParseFilenames(benchmark::State& state) {
    const Fixture& fixture = Shared();
    const std::vector<Candidate> candidates = fixture.SortedCandidates();
    std::vector<RomRecord> records;
    for (auto _ : state) ParseFilenames(fixture.settings, candidates, records);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(candidates.size()));
}

// The names of the collection with the first "e" of every title written
// as "é", composed in every other name and decomposed in the rest: names
// that are no ASCII, for the comparison as text.
std::vector<Candidate> AccentedCandidates(const Fixture& fixture) {
    std::vector<Candidate> candidates = fixture.Candidates();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::string& name = candidates[i].name;
        const std::size_t e = name.find('e');
        if (e < name.find('(')) name.replace(e, 1, i % 2 == 0 ? "\xC3\xA9" : "e\xCC\x81");
    }
    return candidates;
}

// Sort and parse by the names' bytes (range 0 = 0) or as text (1), on the
// ASCII names (range 1 = 0) or the accented ones (1).
void BM_SortAndParseNames(benchmark::State& state) {
    const Fixture& fixture = Shared();
    SelectionSettings settings = fixture.settings;
    settings.releaseRules.namesAsText = state.range(0) != 0;
    const std::vector<Candidate> unsorted =
        state.range(1) != 0 ? AccentedCandidates(fixture) : fixture.Candidates();
    std::vector<Candidate> candidates;
    std::vector<RomRecord> records;
    for (auto _ : state) {
        state.PauseTiming();
        candidates = unsorted;
        state.ResumeTiming();
        SortFileNames(settings.releaseRules, candidates);
        ParseFilenames(settings, candidates, records);
    }
    state.SetLabel(std::string(state.range(0) != 0 ? "as text" : "as bytes") +
                   (state.range(1) != 0 ? ", accented names" : ", ASCII names"));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(candidates.size()));
}

void BM_BuildArtIndex(benchmark::State& state) {
    const Fixture& fixture = Shared();
    const std::vector<Candidate> candidates = fixture.SortedCandidates();
    for (auto _ : state) benchmark::DoNotOptimize(fixture.SearchArt(candidates));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(candidates.size()));
}

void BM_ArtLookups(benchmark::State& state) {
    const Fixture& fixture = Shared();
    const std::vector<Candidate> candidates = fixture.SortedCandidates();
    const std::unique_ptr<ArtSearch> search = fixture.SearchArt(candidates);
    std::vector<RomRecord> records(candidates.size());
    for (auto _ : state) {
        LookUpArt(fixture, *search, candidates, records);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(candidates.size()));
}

void BM_FindBestRoms(benchmark::State& state) {
    const Fixture& fixture = Shared();
    const std::vector<Candidate> candidates = fixture.SortedCandidates();
    std::vector<RomRecord> records;
    ParseFilenames(fixture.settings, candidates, records);
    LookUpArt(fixture, *fixture.SearchArt(candidates), candidates, records);
    for (auto _ : state) {
        state.PauseTiming();
        for (RomRecord& record : records) {
            if (record.excludeFlag == EXCLUDE_LOW_POINTS) record.excludeFlag = 0;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(FindBestRoms(fixture.settings, candidates, records));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(candidates.size()));
}

}  // namespace

BENCHMARK(BM_SortNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFilenames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAndParseNames)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildArtIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtLookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBestRoms)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
