// Reading and writing save files behind the store's back, for the tests that damage them.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The first column of the first row, read straight from the file with a connection of its
// own: "<no row>", "<null>", the text of the value, or SQLite's message when it cannot be read.
inline std::string rawQuery(const std::filesystem::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result = "<no row>";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      result = sqlite3_errmsg(db);
    } else if (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(stmt, 0);
      result = text ? reinterpret_cast<const char*>(text) : "<null>";
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

// Why a line for the player's window is not plain enough, or "" when it is: it must say
// something, and name no file, hold no number (an error code, say) and tell nothing of how
// the game keeps its files.
inline std::string notPlain(const std::string& line) {
  if (line.empty()) return "it says nothing";
  if (line.find('/') != std::string::npos || line.find(".db") != std::string::npos) {
    return "it names a file";
  }
  if (std::any_of(line.begin(), line.end(), [](char c) { return std::isdigit(c & 0xff); })) {
    return "it has digits";
  }
  if (line.find('\n') != std::string::npos) return "it is more than one line";
  for (const char* workings : {"preference store", "SQLite", "database", "error", "errno"}) {
    if (line.find(workings) != std::string::npos) return std::string("it says ") + workings;
  }
  return "";
}

}  // namespace testsupport
