#include "platform/web/local_store.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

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

std::string fullKey(std::string_view key) {
  std::string k(kKeyPrefix);
  k += key;
  return k;
}

}  // namespace

LocalStore::LocalStore(std::function<void(bool)> saving)
    : saving_(std::move(saving)), pending_(*this) {
  if (js_store_usable() == 0) pending_.refuseAll();
}

// Each value on its own: a full storage may still take one no longer than the one it
// replaces, though another before it is refused.
void LocalStore::write(std::vector<PendingWrites::Entry>& entries) {
  for (PendingWrites::Entry& entry : entries) {
    entry.written =
        js_store_write(fullKey(entry.key).c_str(), std::to_string(entry.value).c_str()) != 0;
  }
}

void LocalStore::saving(bool saving) {
  if (saving_) saving_(saving);
}

int32_t LocalStore::getInt(std::string_view key) const {
  if (const int32_t* value = pending_.find(key)) return *value;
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
  pending_.set({{key, value}});
}

void LocalStore::save() {
  pending_.flush();
}

}  // namespace hw::web
