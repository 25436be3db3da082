#include "platform/web/local_store.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/stored_text.h"

namespace hw::web {

namespace {

// Reading and writing may throw in the browser (a SecurityError when storage is off, a
// QuotaExceededError when full); each call says whether it worked. A refusal's detail goes to
// Module.storageError, for the page to put in the console.
EM_JS(int, js_store_usable, (), {
  try {
    var probe = "heartwood.__probe";
    localStorage.setItem(probe, "1");
    localStorage.removeItem(probe);
    return 1;
  } catch (e) {
    Module["storageError"] = String(e);
    return 0;
  }
});

// The entry's text into `out` when it fits in `size` bytes with the terminator; its length in
// UTF-8 either way, so a longer one can be read again whole; -1 if there is none.
EM_JS(int, js_store_read, (const char* key, char* out, int size), {
  var value = null;
  try {
    value = localStorage.getItem(UTF8ToString(key));
  } catch (e) {
  }
  if (value == null) return -1;  // also when it could not be read
  var length = lengthBytesUTF8(value);
  if (length < size) stringToUTF8(value, out, size);
  return length;
});

EM_JS(int, js_store_write, (const char* key, const char* value), {
  try {
    localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    Module["storageError"] = String(e);
    return 0;
  }
});

EM_JS(void, js_store_remove, (const char* key), {
  try {
    localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
  }
});

// The page's lasting copy (durable.js) takes what storage took; without one, nothing happens.
EM_JS(void, js_store_keep, (const char* key, int value, double seq), {
  if (Module["keep"]) Module["keep"](UTF8ToString(key), value, seq);
});

constexpr std::string_view kSeqKey = "__seq";

// The entry's text, if there is one.
bool readText(const std::string& name, std::string& text) {
  text.assign(32, '\0');
  int length = js_store_read(name.c_str(), text.data(), static_cast<int>(text.size()));
  if (length < 0) return false;
  if (static_cast<size_t>(length) >= text.size()) {
    text.assign(static_cast<size_t>(length) + 1, '\0');
    length = js_store_read(name.c_str(), text.data(), static_cast<int>(text.size()));
    if (length < 0 || static_cast<size_t>(length) >= text.size())
      return false;  // changed meanwhile
  }
  text.resize(static_cast<size_t>(length));
  return true;
}

std::string fullKey(std::string_view key) {
  std::string k(kKeyPrefix);
  k += key;
  return k;
}

}  // namespace

LocalStore::LocalStore(std::function<void(bool)> saving)
    : saving_(std::move(saving)), refused_(js_store_usable() == 0), told_(!refused_) {
  if (std::string text; readText(fullKey(kSeqKey), text)) seq_ = std::max(0, wholeFromText(text));
  if (refused_ && saving_) saving_(false);
}

int32_t LocalStore::getInt(std::string_view key) const {
  if (auto it = written_.find(key); it != written_.end()) return it->second;
  // Tried even when writes fail: a full storage still holds the progress made before.
  std::string text;
  return readText(fullKey(key), text) ? wholeFromText(text) : 0;
}

void LocalStore::setInt(std::string_view key, int32_t value) {
  if (set(key, value)) save();
}

void LocalStore::setInts(const Values& values) {
  bool changed = false;
  for (const auto& [key, value] : values) changed = set(key, value) || changed;
  if (!changed) return;
  whole_ = true;
  save();
}

// Whether the value is new or still unsaved, and so has to be written.
bool LocalStore::set(std::string_view key, int32_t value) {
  auto it = written_.find(key);
  if (it != written_.end() && it->second == value && !unsaved_.contains(key)) return false;
  if (it == written_.end()) {
    it = written_.emplace(std::string(key), value).first;
  } else {
    it->second = value;
  }
  unsaved_.insert(it->first);
  return true;
}

// Every unsaved value is tried, not only up to the first refusal: a full storage may still
// take a value no longer than the one it replaces.
void LocalStore::save() {
  if (whole_) {
    saveWhole();
    return;
  }
  std::vector<std::string> done;
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    if (js_store_write(fullKey(*it).c_str(), std::to_string(written_.find(*it)->second).c_str())) {
      refused_ = false;
      done.push_back(*it);
      it = unsaved_.erase(it);
    } else {
      ++it;
    }
  }
  written(done);
  settle();
}

// All unsaved values or none: what this try wrote before a refusal is put back as it was.
void LocalStore::saveWhole() {
  std::vector<std::pair<std::string, std::optional<std::string>>> before;
  for (const std::string& key : unsaved_) {
    const std::string name = fullKey(key);
    std::string text;
    std::optional<std::string> was;
    if (readText(name, text)) was = text;
    if (!js_store_write(name.c_str(), std::to_string(written_.find(key)->second).c_str())) {
      for (auto back = before.rbegin(); back != before.rend(); ++back) {
        if (back->second) {
          js_store_write(back->first.c_str(), back->second->c_str());
        } else {
          js_store_remove(back->first.c_str());
        }
      }
      settle();
      return;
    }
    before.emplace_back(name, std::move(was));
  }
  refused_ = false;
  whole_ = false;
  const std::vector<std::string> done(unsaved_.begin(), unsaved_.end());
  unsaved_.clear();
  written(done);
  settle();
}

// The number of this try goes beside the values, in storage and in the page's lasting copy.
void LocalStore::written(const std::vector<std::string>& keys) {
  if (keys.empty()) return;
  ++seq_;
  js_store_write(fullKey(kSeqKey).c_str(), std::to_string(seq_).c_str());
  for (const std::string& key : keys)
    js_store_keep(key.c_str(), written_.find(key)->second, static_cast<double>(seq_));
}

void LocalStore::settle() {
  if (saving() == told_) return;
  told_ = saving();
  if (saving_) saving_(told_);
}

}  // namespace hw::web
