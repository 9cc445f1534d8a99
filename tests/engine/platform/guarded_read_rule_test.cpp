// Outside text is read only through engine/platform/guarded_read.h: this test fails when a
// raw file stream or a direct JSON parse appears anywhere else in the program's sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What reads a file or parses JSON without the size, kind and depth limits.
const char* const kRawReads[] = {
    "json::parse(", "::sax_parse",         "json::accept(",
    "from_cbor(",   "from_msgpack(",       "from_bson(",
    "from_ubjson(", "std::ifstream",       "std::fstream",
    "fopen(",       "istreambuf_iterator", "SDL_RWFromFile(",
    "stbi_load(",   "stbi_load_from_file", "TTF_OpenFont(",
    "Mix_LoadWAV(", "Mix_LoadMUS(",
};

// One exemption from the rule. An empty "what" exempts the whole file, otherwise just that one
// pattern. "why" is for the reader and takes no part in the check.
struct Allowed {
  const char* file;
  const char* what;
  const char* why;
};
const Allowed kAllowed[] = {
    {"engine/platform/guarded_read.cpp", "", "the guarded reader itself"},
    {"tools/levelcheck/main.cpp", "fopen(", "reads back the stderr file it gave its own child"},
};

std::string lower(std::string s) {
  // The cast to unsigned char is required: tolower is undefined for negative values, which the
  // bytes of non-ASCII text become where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool allowed(const std::string& rel, const std::string& what) {
  return std::any_of(std::begin(kAllowed), std::end(kAllowed), [&](const Allowed& a) {
    return rel == a.file && (a.what[0] == '\0' || what == a.what);
  });
}

}  // namespace

TEST(GuardedReadRule, NoRawReadOfOutsideInputOutsideTheGuardedReader) {
  const fs::path root = BEAMHAND_SOURCE_DIR;
  std::vector<std::string> found;
  size_t scanned = 0;
  // The tests directory is not in this list, so the patterns spelled out in this file are not
  // reported against it.
  for (const char* top : {"engine", "sdk", "game", "app", "tools"}) {
    // An absent directory is skipped without failing; the count of scanned files at the end
    // catches a wrong root.
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp")) continue;
      // Forward slashes on every platform, because the exemption table is compared with this text
      // exactly.
      const std::string rel = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      ++scanned;
      for (int n = 1; std::getline(in, line); ++n) {
        const std::string low = lower(line);
        for (const char* what : kRawReads) {
          // A plain substring search on single lines, so a mention in a comment counts as well.
          // Lowering both sides lets one pattern cover aliases: "Json::parse(" and
          // "ordered_json::parse(" both contain "json::parse(".
          if (low.find(lower(what)) != std::string::npos && !allowed(rel, what))
            found.push_back(rel + ":" + std::to_string(n) + ": " + what);
        }
      }
    }
  }
  // Without this, an empty scan would find nothing and pass.
  EXPECT_GT(scanned, 100u) << "the source tree was not found at " << root;
  std::ostringstream list;
  for (const auto& f : found) list << "\n  " << f;
  EXPECT_TRUE(found.empty()) << "read these through engine/platform/guarded_read.h:" << list.str();
}

// The check itself must see what it is meant to refuse.
TEST(GuardedReadRule, TheCheckMatchesTheRawForms) {
  for (const char* line : {"  auto j = nlohmann::json::parse(text);", "Json::parse(body)",
                           "nlohmann::ordered_json::parse(*t)", "std::ifstream in(file);",
                           "FILE* f = std::fopen(p, \"r\");"}) {
    const std::string low = lower(line);
    // The same matching as in the scan but without the exemptions, so a change to the patterns or
    // the lowering shows up here even when the source tree holds no raw read.
    bool hit = std::any_of(std::begin(kRawReads), std::end(kRawReads),
                           [&](const char* w) { return low.find(lower(w)) != std::string::npos; });
    EXPECT_TRUE(hit) << line;
  }
}
