// SPDX-License-Identifier: GPL-3.0-or-later
// The selection stages alone on a generated collection held in memory:
// sort, parse, art index and look-ups, best-of-set selection.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/collection.h"
#include "engine/candidates.h"
#include "engine/grouping.h"
#include "engine/selection.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/art_index.h"
#include "run/sort_names.h"

namespace fs = std::filesystem;
using namespace varevor;

namespace {

// One generated collection for every benchmark, its art written to a
// temporary directory once (the art index lists directories).
struct Fixture {
    bench::Collection collection;
    fs::path artRoot;

    Fixture() {
        bench::CollectionPlan plan;
        collection = bench::PlanCollection(plan);
        char pattern[] = "/tmp/varevor-selection-bench.XXXXXX";
        artRoot = ::mkdtemp(pattern);
        InitOptions();
        for (std::size_t dir = 0; dir < collection.artNames.size() && dir < ART_DIRS; ++dir) {
            const fs::path path = artRoot / ("art" + std::to_string(dir + 1));
            fs::create_directories(path);
            for (const std::string& name : collection.artNames[dir]) {
                const int fd = ::open((path / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd >= 0) ::close(fd);
            }
            artOptionStruct.artDirEnabled[dir] = 1;
            SetFieldText(artOptionStruct.artDirectory[dir], path.string());
        }
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(artRoot, ignored);
    }

    int LoadNames() const {
        const int count = static_cast<int>(collection.romNames.size());
        for (int i = 0; i < count; ++i) SetFieldText(fileNameArray[i], collection.romNames[i]);
        return count;
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_SortNames(benchmark::State& state) {
    const Fixture& fixture = Shared();
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        count = fixture.LoadNames();
        state.ResumeTiming();
        SortFileNames(count);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ParseFilenames(benchmark::State& state) {
    const int count = Shared().LoadNames();
    SortFileNames(count);
    for (auto _ : state) ParseFilenames(count);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_BuildArtIndex(benchmark::State& state) {
    const int count = Shared().LoadNames();
    SortFileNames(count);
    for (auto _ : state) BuildArtIndex(count);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ArtLookups(benchmark::State& state) {
    const int count = Shared().LoadNames();
    SortFileNames(count);
    BuildArtIndex(count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) romStructArray[i].artPoints = GetArtRank(fileNameArray[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FindBestRoms(benchmark::State& state) {
    const int count = Shared().LoadNames();
    SortFileNames(count);
    ParseFilenames(count);
    BuildArtIndex(count);
    for (int i = 0; i < count; ++i) romStructArray[i].artPoints = GetArtRank(fileNameArray[i]);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < count; ++i) {
            if (romStructArray[i].excludeFlag == EXCLUDE_LOW_POINTS) romStructArray[i].excludeFlag = 0;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(FindBestRoms(count));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_SortNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFilenames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildArtIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtLookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBestRoms)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
