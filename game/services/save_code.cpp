#include "game/services/save_code.h"

#include <array>
#include <utility>

#include "game/services/Data.h"

namespace game {

namespace {

constexpr uint8_t kVersion = 1;
constexpr size_t kCheckBytes = 3;
constexpr size_t kValueCount = 5;
constexpr size_t kLongestValue = 5;  // bytes of a 32-bit value, seven bits a byte
constexpr size_t kShortestCode = 1 + kValueCount + kCheckBytes;
constexpr size_t kLongestCode = 1 + kValueCount * kLongestValue + kCheckBytes;
constexpr size_t kLongestText = 4096;  // of what is handed in: a code or a small file
constexpr size_t kGroup = 4;
constexpr std::string_view kCodeLine = "code:";

// The order the values go into a code.
struct Slot {
  std::string_view key;
  int32_t SavedGame::*value;
};
constexpr std::array<Slot, kValueCount> kSlots{{
    {saved::kLevel, &SavedGame::level},
    {saved::kHeart, &SavedGame::hearts},
    {saved::kHideNum, &SavedGame::pages},
    {saved::kAfterTuto, &SavedGame::tutorial},
    {saved::kNeedsHeart, &SavedGame::nextCost},
}};

// 24-bit CRC (polynomial 0x864CFB): catches every error within 24 bits in a row, so any one
// letter (five bits) and any two neighbours (ten) that change are caught.
uint32_t check(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xB704CE;
  for (uint8_t b : bytes) {
    crc ^= static_cast<uint32_t>(b) << 16;
    for (int i = 0; i < 8; ++i) {
      crc <<= 1;
      if (crc & 0x1000000) crc ^= 0x1864CFB;
    }
  }
  return crc & 0xFFFFFF;
}

void putValue(std::vector<uint8_t>& out, int32_t value) {
  // Zigzag: small numbers either side of 0 take few bytes.
  const uint32_t u = value;
  uint32_t z = (u << 1) ^ (value < 0 ? 0xFFFFFFFFu : 0u);
  while (z >= 0x80) {
    out.push_back(static_cast<uint8_t>(z | 0x80));
    z >>= 7;
  }
  out.push_back(static_cast<uint8_t>(z));
}

// One value from `bytes` at `at`; false if it runs past the end or does not fit 32 bits.
bool takeValue(const std::vector<uint8_t>& bytes, size_t& at, size_t end, int32_t& value) {
  uint64_t z = 0;
  for (int shift = 0; at < end; shift += 7) {
    const uint8_t b = bytes[at++];
    z |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) {
      if (z > 0xFFFFFFFFu || (shift > 0 && b == 0)) return false;  // too wide, or not shortest
      const uint32_t u = static_cast<uint32_t>(z);
      value = static_cast<int32_t>((u >> 1) ^ (0u - (u & 1)));
      return true;
    }
    if (shift >= 28) return false;
  }
  return false;
}

// The letter's five bits; -1 for anything no code holds.
int letterValue(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == 'O') c = '0';
  if (c == 'I' || c == 'L') c = '1';
  const size_t at = kCodeLetters.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// One character of UTF-8 at `at`, moved past; -1 for a byte that starts none.
int32_t nextCodePoint(std::string_view text, size_t& at) {
  const auto b = static_cast<unsigned char>(text[at++]);
  if (b < 0x80) return b;
  const int more = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
  if (more < 0 || at + static_cast<size_t>(more) > text.size()) return -1;
  int32_t cp = b & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    const auto n = static_cast<unsigned char>(text[at + static_cast<size_t>(k)]);
    if ((n & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (n & 0x3F);
  }
  at += static_cast<size_t>(more);
  return cp;
}

// What a pasted code's other forms of the signs a code may hold stand for, as plain ASCII:
// the full-width letters, digits and signs of an East Asian keyboard, other spaces and dashes
// (a word processor's no-break space, en dash, minus). 0 for what is dropped (a byte order
// mark, a zero-width space, a soft hyphen); -1 for anything else.
int plainForm(int32_t cp) {
  if (cp >= 0xFF01 && cp <= 0xFF5E) return cp - 0xFF01 + 0x21;  // full-width ASCII
  switch (cp) {
    case 0xFEFF:
    case 0x200B:
    case 0x200C:
    case 0x200D:
    case 0x2060:
    case 0x00AD:
      return 0;
    case 0x00A0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return ' ';
    case 0x2028:
    case 0x2029:
      return '\n';
    case 0x2212:
    case 0xFE58:
    case 0xFE63:
      return '-';
    default:
      break;
  }
  if (cp >= 0x2000 && cp <= 0x200A) return ' ';
  if (cp >= 0x2010 && cp <= 0x2015) return '-';
  return -1;
}

// The text with every sign beyond ASCII that has a plain form put in it; the rest is left as
// it is, for the reading to refuse.
std::string plainSigns(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t from = at;
    const int32_t cp = nextCodePoint(text, at);
    const int form = cp >= 0x80 ? plainForm(cp) : -1;
    if (cp >= 0 && cp < 0x80) {
      plain += static_cast<char>(cp);
    } else if (form > 0) {
      plain += static_cast<char>(form);
    } else if (form < 0) {
      plain.append(text.substr(from, at - from));
    }
  }
  return plain;
}

bool ignored(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '-';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

bool startsWithCodeLine(std::string_view line) {
  if (line.size() < kCodeLine.size()) return false;
  for (size_t i = 0; i < kCodeLine.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kCodeLine[i]) return false;
  }
  return true;
}

// The code in a save file's text: what follows "code:" on its line; else the whole text.
std::string_view codePart(std::string_view text) {
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trimmed(text.substr(start, end - start));
    if (startsWithCodeLine(line)) return line.substr(kCodeLine.size());
    start = end + 1;
  }
  return text;
}

CodeReading refused(std::string_view pattern, std::string sign = {}) {
  std::string problem(pattern);
  if (const size_t at = problem.find("%s"); at != std::string::npos) problem.replace(at, 2, sign);
  return {std::nullopt, std::move(problem), pattern, std::move(sign)};
}

}  // namespace

SavedGame readSavedGame(const hw::PreferenceStore& store) {
  SavedGame game;
  for (const Slot& s : kSlots) game.*s.value = store.getInt(s.key);
  return game;
}

void writeSavedGame(hw::PreferenceStore& store, const SavedGame& game) {
  hw::PreferenceStore::Values values;
  for (const Slot& s : kSlots) values.emplace_back(s.key, game.*s.value);
  store.setInts(values);
}

std::string encodeSaveCode(const SavedGame& game) {
  std::vector<uint8_t> bytes{kVersion};
  for (const Slot& s : kSlots) putValue(bytes, game.*s.value);
  return sealCode(std::move(bytes));
}

std::string sealCode(std::vector<uint8_t> bytes) {
  const uint32_t crc = check(bytes);
  for (int shift = 16; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(crc >> shift));

  std::string letters;
  uint32_t bits = 0;
  int held = 0;
  for (uint8_t b : bytes) {
    bits = (bits << 8) | b;
    held += 8;
    while (held >= 5) {
      held -= 5;
      letters += kCodeLetters[(bits >> held) & 31];
    }
  }
  if (held > 0) letters += kCodeLetters[(bits << (5 - held)) & 31];

  std::string code;
  for (size_t i = 0; i < letters.size(); ++i) {
    if (i > 0 && i % kGroup == 0) code += '-';
    code += letters[i];
  }
  return code;
}

CodeReading readSaveCode(std::string_view text) {
  if (text.size() > kLongestText) return refused("This is far too long to be a saved game's code.");
  const std::string plain = plainSigns(text);
  std::vector<int> letters;
  for (char c : codePart(plain)) {
    if (ignored(c)) continue;
    const int v = letterValue(c);
    if (v < 0) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte > 0x20 && byte < 0x7F)
        return refused("The code has \"%s\" in it, which no code has: check it letter by letter.",
                       std::string(1, c));
      return refused("The code has a sign in it that no code has: check it letter by letter.");
    }
    letters.push_back(v);
  }
  if (letters.empty()) return refused("There is no code here: paste or type the code you saved.");

  // Five bits a letter; the last letter's spare bits are 0. A count of letters that no number
  // of bytes gives means one was left out or added.
  const size_t count = letters.size() * 5 / 8;
  if (count < kShortestCode || count > kLongestCode || (count * 8 + 4) / 5 != letters.size())
    return refused("The code is not the right length: a letter is missing or one too many.");
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int held = 0;
  for (int v : letters) {
    bits = (bits << 5) | static_cast<uint32_t>(v);
    held += 5;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> held));
    }
  }
  const bool spareClear = (bits & ((1u << held) - 1)) == 0;

  const size_t body = bytes.size() - kCheckBytes;
  const uint32_t written = (static_cast<uint32_t>(bytes[body]) << 16) |
                           (static_cast<uint32_t>(bytes[body + 1]) << 8) | bytes[body + 2];
  bytes.resize(body);
  if (!spareClear || check(bytes) != written)
    return refused("The code has a mistake in it: check it letter by letter.");
  if (bytes[0] == 0) return refused("This code was not made by any version of Heartwood.");
  if (bytes[0] != kVersion)
    return refused("This code comes from a newer Heartwood: update the game to use it.");

  SavedGame game;
  size_t at = 1;
  for (const Slot& s : kSlots) {
    if (!takeValue(bytes, at, body, game.*s.value))
      return refused("This code was not made by Heartwood.");
  }
  if (at != body) return refused("This code was not made by Heartwood.");
  // No play goes below level 0 or 0 hearts; from there Upgrade would pay hearts out. Anything
  // else the game can save stays readable (a cost a reset left, a count a cut story left short).
  if (game.level < 0) return refused("This code holds a level below 0, which no game reaches.");
  if (game.hearts < 0)
    return refused("This code holds a heart count below 0, which no game reaches.");
  return {game, "", {}, {}};
}

std::string describeSavedGame(const SavedGame& game) {
  auto count = [](int32_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return "Level " + std::to_string(game.level) + ", " + count(game.hearts, "heart", "hearts") +
         ", " + count(game.pages, "page", "pages") + " read";
}

std::string saveFileText(const SavedGame& game) {
  return "Heartwood saved game\n" + describeSavedGame(game) + "\ncode: " + encodeSaveCode(game) +
         "\n";
}

}  // namespace game
