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
  if (Module["storeClosed"]) return 0;  // the game moved to another tab: it writes no more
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

// The page's lasting copy (shell/durable.js) takes what storage took; without one, nothing
// happens.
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
    : saving_(std::move(saving)), pending_(*this) {
  if (js_store_usable() == 0) pending_.refuseAll();
  if (std::string text; readText(fullKey(kSeqKey), text)) seq_ = std::max(0, wholeFromText(text));
}

// Each value on its own: a full storage may still take one no longer than the one it
// replaces, though another before it is refused.
void LocalStore::write(std::vector<PendingWrites::Entry>& entries) {
  if (whole_) {
    writeWhole(entries);
  } else {
    for (PendingWrites::Entry& entry : entries) {
      entry.written =
          js_store_write(fullKey(entry.key).c_str(), std::to_string(entry.value).c_str()) != 0;
    }
  }
  numbered(entries);
}

// All of them or none: what this try wrote before a refusal is put back as it was.
void LocalStore::writeWhole(std::vector<PendingWrites::Entry>& entries) {
  std::vector<std::pair<std::string, std::optional<std::string>>> before;
  for (PendingWrites::Entry& entry : entries) {
    std::string name = fullKey(entry.key);
    std::optional<std::string> was;
    if (std::string text; readText(name, text)) was = std::move(text);
    if (!js_store_write(name.c_str(), std::to_string(entry.value).c_str())) {
      for (auto back = before.rbegin(); back != before.rend(); ++back) {
        if (back->second) {
          js_store_write(back->first.c_str(), back->second->c_str());
        } else {
          js_store_remove(back->first.c_str());
        }
      }
      for (PendingWrites::Entry& undone : entries) undone.written = false;
      return;
    }
    entry.written = true;
    before.emplace_back(std::move(name), std::move(was));
  }
  whole_ = false;
}

// The number of this try goes beside the values, in storage and in the page's lasting copy.
void LocalStore::numbered(const std::vector<PendingWrites::Entry>& entries) {
  if (std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.written; })) return;
  ++seq_;
  js_store_write(fullKey(kSeqKey).c_str(), std::to_string(seq_).c_str());
  for (const PendingWrites::Entry& entry : entries) {
    if (entry.written)
      js_store_keep(std::string(entry.key).c_str(), entry.value, static_cast<double>(seq_));
  }
}

void LocalStore::saving(bool saving) {
  if (saving_) saving_(saving);
}

int32_t LocalStore::getInt(std::string_view key) const {
  if (const int32_t* value = pending_.find(key)) return *value;
  // Tried even when writes fail: a full storage still holds the progress made before.
  std::string text;
  return readText(fullKey(key), text) ? wholeFromText(text) : 0;
}

void LocalStore::setInt(std::string_view key, int32_t value) {
  pending_.set({{key, value}});
}

void LocalStore::setInts(const Values& values) {
  whole_ = true;
  pending_.set(values);
  if (!pending_.anyWaiting()) whole_ = false;  // nothing new, or all written
}

void LocalStore::save() {
  pending_.flush();
}

}  // namespace hw::web
