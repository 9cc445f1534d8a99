// Cost of the stored settings' getters and setters on a real file (each setter commits).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/stored_settings.h"

namespace {

// Gives each benchmark its own database in a fresh temporary directory, deleted when the benchmark
// function returns.
class StoreFile {
 public:
  StoreFile() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bh-bench-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the path is copied only after the call.
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
    store = eng::StoredSettings::open(dir_ / "bench.sqlite");
  }
  ~StoreFile() {
    // The store is closed before its directory is deleted. The error code overload keeps a failed
    // removal from throwing out of the destructor.
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::unique_ptr<eng::StoredSettings> store;

 private:
  std::filesystem::path dir_;
};

void BM_SetInt(benchmark::State& state) {
  StoreFile f;
  int32_t i = 0;
  // The value changes each time, so no write repeats the one already stored.
  for (auto _ : state) benchmark::DoNotOptimize(f.store->setInt("coin", ++i));
}
BENCHMARK(BM_SetInt);

void BM_SetString(benchmark::State& state) {
  StoreFile f;
  std::string value = "1.2.3.4.5.6.7.8";
  // Here the same value is written every time, unlike in BM_SetInt.
  for (auto _ : state) benchmark::DoNotOptimize(f.store->setString("unlockedBrushes", value));
}
BENCHMARK(BM_SetString);

void BM_GetInt(benchmark::State& state) {
  StoreFile f;
  // The key is written first, so the loop measures reads of a value that exists.
  f.store->setInt("current_level", 12);
  for (auto _ : state) benchmark::DoNotOptimize(f.store->getInt("current_level"));
}
BENCHMARK(BM_GetInt);

void BM_GetAbsent(benchmark::State& state) {
  StoreFile f;
  for (auto _ : state) benchmark::DoNotOptimize(f.store->getInt("never_set", 1));
}
BENCHMARK(BM_GetAbsent);

}  // namespace
