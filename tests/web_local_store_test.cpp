// The browser's saved game (platform/web/local_store.h), built natively over a page storage
// of the test's own: entries read as the file store reads a value, a refused write keeps its
// value for the visit and is tried again with every later write and save, and the page hears
// when progress stops and starts being kept; an import reaches storage whole or not at all,
// and every try that writes hands its values, numbered, to the page's lasting copy.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/web/local_store.h"

namespace {

// localStorage as the page's script meets it: a quota over the bytes of keys and values, and
// storage that can be off altogether (every call throws).
struct PageStorage {
  std::map<std::string, std::string> items;
  size_t quota = std::numeric_limits<size_t>::max();
  bool off = false;
  std::string refused;  // one key every write of which is refused
  int writes = 0;  // setItem calls that worked, the store's own entries (heartwood.__*) left out
  struct Kept {
    std::string key;
    int32_t value;
    double seq;
    bool operator==(const Kept&) const = default;
  };
  std::vector<Kept> kept;  // what the lasting copy (Module.keep) was handed

  static bool own(const std::string& key) { return key.starts_with("heartwood.__"); }
  // The game's values, without the store's own entries.
  std::map<std::string, std::string> values() const {
    std::map<std::string, std::string> v;
    for (const auto& [key, value] : items)
      if (!own(key)) v[key] = value;
    return v;
  }

  size_t bytes() const {
    size_t n = 0;
    for (const auto& [key, value] : items) n += key.size() + value.size();
    return n;
  }
  bool set(const std::string& key, const std::string& value) {
    if (off || key == refused) return false;
    const auto it = items.find(key);
    const size_t before = it == items.end() ? 0 : key.size() + it->second.size();
    if (bytes() - before + key.size() + value.size() > quota) return false;
    items[key] = value;
    if (!own(key)) ++writes;
    return true;
  }
  // The room left now, taken away: nothing longer than what is there fits.
  void fill() { quota = bytes(); }
};

PageStorage page;

}  // namespace

// What local_store.cpp declares with EM_JS, answered from `page` as the script answers.
extern "C" int js_store_usable() {
  if (!page.set("heartwood.__probe", "1")) return 0;
  page.items.erase("heartwood.__probe");
  return 1;
}

extern "C" int js_store_read(const char* key, char* out, int size) {
  if (page.off) return -1;
  const auto it = page.items.find(key);
  if (it == page.items.end()) return -1;
  const int length = static_cast<int>(it->second.size());
  if (length < size) std::memcpy(out, it->second.c_str(), it->second.size() + 1);
  return length;
}

extern "C" int js_store_write(const char* key, const char* value) {
  return page.set(key, value) ? 1 : 0;
}

extern "C" void js_store_remove(const char* key) {
  if (!page.off) page.items.erase(key);
}

extern "C" void js_store_keep(const char* key, int value, double seq) {
  page.kept.push_back({key, value, seq});
}

namespace {

using hw::web::LocalStore;

class WebLocalStore : public ::testing::Test {
 protected:
  void SetUp() override { page = {}; }
  LocalStore open() {
    return LocalStore([this](bool saving) { heard.push_back(saving); });
  }
  std::vector<bool> heard;
};

TEST_F(WebLocalStore, AnEntryReadsAsTheFileStoreReadsAValue) {
  struct Case {
    std::string key, text;
    int32_t value;
  };
  const Case cases[] = {
      {"heartwood.Heart", "120", 120},
      {"heartwood.Heart", "-3.75", -3},
      {"heartwood.Heart", "4e12", std::numeric_limits<int32_t>::max()},
      {"heartwood.Heart", "-Infinity", std::numeric_limits<int32_t>::min()},
      {"heartwood.Heart", "NaN", 0},
      {"heartwood.Heart", "12 hearts", 0},
      {"heartwood.Heart", "7." + std::string(60, '0') + "1", 7},  // longer than the first read
      {"heartwood.Heart", std::string(40, '0') + "42", 42},
      {"Heart", "120", 0},  // another page's entry, without the game's prefix
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " = " + c.text);
    page = {};
    page.items[c.key] = c.text;
    EXPECT_EQ(open().getInt("Heart"), c.value);
  }
}

TEST_F(WebLocalStore, AValueIsWrittenOnceUnderTheGamesPrefix) {
  LocalStore store = open();
  EXPECT_TRUE(store.saving());
  EXPECT_TRUE(heard.empty()) << "a store that saves says nothing at the start";
  const int probe = page.writes;
  store.setInt("Heart", 120);
  store.setInt("Level", -2);
  EXPECT_EQ(page.values(), (std::map<std::string, std::string>{{"heartwood.Heart", "120"},
                                                               {"heartwood.Level", "-2"}}));
  store.setInt("Heart", 120);
  store.save();
  EXPECT_EQ(page.writes, probe + 2) << "the same value again, and a save with nothing waiting";
  page.items["heartwood.Heart"] = "999";  // another tab
  EXPECT_EQ(store.getInt("Heart"), 120) << "the visit's own value";
}

// A refusal keeps the value for the visit; every later write and save tries every waiting
// value, not only up to the first one still refused, and the page hears once each way.
TEST_F(WebLocalStore, RefusedWritesWaitAndAreAllTriedAgain) {
  LocalStore store = open();
  page.items["heartwood.Heart"] = "1000";
  page.fill();
  store.setInt("Book", 3);   // a new entry: no room
  store.setInt("Level", 4);  // nor here
  EXPECT_EQ(store.getInt("Book"), 3);
  EXPECT_EQ(store.getInt("Level"), 4);
  EXPECT_FALSE(store.saving());
  EXPECT_EQ(heard, std::vector<bool>{false}) << "told once, at the first refusal";

  store.setInt("Heart", 999);  // shorter than what it replaces: fits, though Book waits before it
  EXPECT_EQ(page.items["heartwood.Heart"], "999");
  EXPECT_FALSE(page.items.contains("heartwood.Book"));
  EXPECT_FALSE(store.saving());

  page.quota = std::numeric_limits<size_t>::max();
  store.save();
  EXPECT_EQ(page.values(),
            (std::map<std::string, std::string>{
                {"heartwood.Book", "3"}, {"heartwood.Heart", "999"}, {"heartwood.Level", "4"}}));
  EXPECT_TRUE(store.saving());
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));

  // Refused again, the next write that works takes the others with it.
  page.fill();
  store.setInt("Book", 40);  // longer than the 3 it replaces
  EXPECT_EQ(page.items["heartwood.Book"], "3");
  page.quota = std::numeric_limits<size_t>::max();
  store.setInt("Level", 5);
  EXPECT_EQ(page.items["heartwood.Book"], "40");
  EXPECT_EQ(heard, (std::vector<bool>{false, true, false, true}));
}

// Storage off (or full) at the start: the page hears it at once, progress already in storage
// still reads, and the first write that works again puts things right.
TEST_F(WebLocalStore, StorageThatTakesNothingAtTheStartIsToldAtOnce) {
  struct Case {
    const char* what;
    bool off;
    int32_t reads;  // the saved hearts as read at the start
  };
  const Case cases[] = {{"full", false, 500}, {"off", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page = {};
    heard.clear();
    page.items["heartwood.Heart"] = "500";
    page.fill();
    page.off = c.off;
    LocalStore store = open();
    EXPECT_FALSE(store.saving());
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_EQ(store.getInt("Heart"), c.reads);
    store.save();
    EXPECT_EQ(heard, std::vector<bool>{false}) << "nothing written yet";

    page.off = false;
    page.quota = std::numeric_limits<size_t>::max();
    store.setInt("Level", 2);
    EXPECT_EQ(page.items["heartwood.Level"], "2");
    EXPECT_TRUE(store.saving());
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  }
}

// An import's values go together: a refusal of any of them puts back what that try wrote
// (an entry that was not there goes again), they all wait, later writes wait with them, and
// once storage takes them they go in one try.
TEST_F(WebLocalStore, AnImportIsWrittenWholeOrNotAtAll) {
  const std::map<std::string, std::string> before{
      {"heartwood.Heart", "5"}, {"heartwood.Level", "1"}, {"heartwood.afterTuto", "1"}};
  const std::map<std::string, std::string> imported{{"heartwood.Book", "6"},
                                                    {"heartwood.Heart", "250"},
                                                    {"heartwood.Level", "3"},
                                                    {"heartwood.afterTuto", "1"}};
  for (const char* refused : {"heartwood.Book", "heartwood.Level", "heartwood.afterTuto"}) {
    SCOPED_TRACE(refused);
    page = {};
    heard.clear();
    page.items = before;
    LocalStore store = open();
    page.refused = refused;
    store.setInts({{"Heart", 250}, {"Level", 3}, {"afterTuto", 1}, {"Book", 6}});
    EXPECT_EQ(page.values(), before) << "nothing of the import in storage";
    EXPECT_EQ(store.getInt("Level"), 3) << "the game reads what it set";
    EXPECT_FALSE(store.saving());
    EXPECT_EQ(heard, std::vector<bool>{false});
    store.setInt("Heart", 260);
    store.save();
    EXPECT_EQ(page.values(), before) << "a later write waits with the import";
    EXPECT_TRUE(page.kept.empty()) << "nothing for the lasting copy either";

    page.refused.clear();
    store.save();
    auto now = imported;
    now["heartwood.Heart"] = "260";
    EXPECT_EQ(page.values(), now);
    EXPECT_TRUE(store.saving());
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    ASSERT_FALSE(page.kept.empty());
    for (const auto& kept : page.kept) EXPECT_EQ(kept.seq, page.kept.front().seq) << kept.key;
  }
}

// Each try that writes takes the next number after the one in storage, writes it beside the
// values and hands them with it to the lasting copy; a try that writes nothing takes none.
TEST_F(WebLocalStore, EveryTryThatWritesIsNumbered) {
  using Kept = PageStorage::Kept;
  page.items["heartwood.__seq"] = "41";
  {
    LocalStore store = open();
    store.setInt("Heart", 10);
    store.setInts({{"Level", 2}, {"Book", 3}});
    EXPECT_EQ(page.items["heartwood.__seq"], "43");
    page.refused = "heartwood.Heart";
    store.setInt("Heart", 20);
    EXPECT_EQ(page.items["heartwood.__seq"], "43") << "refused: no number taken";
    page.refused.clear();
    store.save();
  }
  EXPECT_EQ(
      page.kept,
      (std::vector<Kept>{{"Heart", 10, 42}, {"Book", 3, 43}, {"Level", 2, 43}, {"Heart", 20, 44}}));
  LocalStore again = open();
  again.setInt("Heart", 30);
  EXPECT_EQ(page.kept.back(), (Kept{"Heart", 30, 45})) << "the next visit counts on";
}

}  // namespace
