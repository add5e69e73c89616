// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Runs the fuzz targets over files and directories of inputs without libFuzzer, so that the
// seed corpora are a regression test in every build, the sanitizer build among them. The word
// "valmo" or "valmo-uci" among the arguments chooses the command loop for the paths after it
// (valmo's until one is given).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_target.h"

int main(int argc, char** argv) {
  using valmo::Dialect;
  std::vector<std::pair<Dialect, std::filesystem::path>> inputs;
  Dialect dialect = Dialect::VALMO;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "valmo") == 0 || std::strcmp(argv[i], "valmo-uci") == 0) {
      dialect = std::strcmp(argv[i], "valmo") == 0 ? Dialect::VALMO : Dialect::STANDARD;
      continue;
    }
    const std::filesystem::path p(argv[i]);
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(p)) {
      for (const auto& entry : std::filesystem::directory_iterator(p))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
      files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) inputs.emplace_back(dialect, f);
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs\n");
    return 2;
  }
  for (const auto& [d, f] : inputs) {
    std::ifstream in(f, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("%s %s\n", d == Dialect::VALMO ? "valmo" : "valmo-uci", f.filename().c_str());
    std::fflush(stdout);
    valmo::fuzz_one_input(d, reinterpret_cast<const uint8_t*>(data.data()), data.size());
  }
  std::printf("%zu inputs\n", inputs.size());
  return 0;
}
