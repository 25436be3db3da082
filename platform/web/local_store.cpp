#include "platform/web/local_store.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <string>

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

std::string fullKey(std::string_view key) {
  std::string k(kKeyPrefix);
  k += key;
  return k;
}

}  // namespace

LocalStore::LocalStore(std::function<void(bool)> saving)
    : saving_(std::move(saving)), refused_(js_store_usable() == 0), told_(!refused_) {
  if (refused_ && saving_) saving_(false);
}

int32_t LocalStore::getInt(std::string_view key) const {
  if (auto it = written_.find(key); it != written_.end()) return it->second;
  // Tried even when writes fail: a full storage still holds the progress made before.
  const std::string name = fullKey(key);
  std::string text(32, '\0');
  int length = js_store_read(name.c_str(), text.data(), static_cast<int>(text.size()));
  if (length < 0) return 0;
  if (static_cast<size_t>(length) >= text.size()) {
    text.assign(static_cast<size_t>(length) + 1, '\0');
    length = js_store_read(name.c_str(), text.data(), static_cast<int>(text.size()));
    if (length < 0 || static_cast<size_t>(length) >= text.size()) return 0;  // changed meanwhile
  }
  text.resize(static_cast<size_t>(length));
  return wholeFromText(text);
}

void LocalStore::setInt(std::string_view key, int32_t value) {
  auto it = written_.find(key);
  if (it != written_.end() && it->second == value && !unsaved_.contains(key)) return;
  if (it == written_.end()) {
    it = written_.emplace(std::string(key), value).first;
  } else {
    it->second = value;
  }
  unsaved_.insert(it->first);
  save();
}

// Every unsaved value is tried, not only up to the first refusal: a full storage may still
// take a value no longer than the one it replaces.
void LocalStore::save() {
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    if (js_store_write(fullKey(*it).c_str(), std::to_string(written_.find(*it)->second).c_str())) {
      refused_ = false;
      it = unsaved_.erase(it);
    } else {
      ++it;
    }
  }
  settle();
}

void LocalStore::settle() {
  if (saving() == told_) return;
  told_ = saving();
  if (saving_) saving_(told_);
}

}  // namespace hw::web
