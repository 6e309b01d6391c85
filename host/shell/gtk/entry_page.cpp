/*
 * Decodes one entry of the embedded table on its own thread from construction on, and hands each
 * request whose URL maps to the same key a new reference to that one GBytes. answer() waits for an
 * unfinished decode, and returns nullptr when no thread started or the status was not 200.
 */
#include "shell/gtk/entry_page.h"

#include <system_error>
#include <utility>

namespace agrolik {

EntryPage::EntryPage(const EmbeddedFileTable& table, std::string_view origin, std::string key)
    : table_(table), origin_(origin), key_(std::move(key)) {
  auto decode = [this]() {
    Ready ready;
    Response r = agrolik::answer(table_, origin_ + key_, origin_);
    if (r.status != 200) return ready;
    auto* body = new std::string(std::move(r.body));
    ready.body = g_bytes_new_with_free_func(body->data(), body->size(),
                                            [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    r.body.clear();
    ready.head = std::move(r);
    return ready;
  };
  try {
    ready_ = std::async(std::launch::async, decode).share();
  } catch (const std::system_error&) {
    // No thread: every request is answered as it comes, as without this.
  }
}

EntryPage::~EntryPage() {
  // get() waits for an unfinished decode; the buffer lives on while responses hold references.
  if (ready_.valid() && ready_.get().body) g_bytes_unref(ready_.get().body);
}

GBytes* EntryPage::answer(std::string_view url, Response& head) {
  if (!ready_.valid()) return nullptr;
  if (request::firstPresentKey(table_, request::wanted(url, origin_)) != key_) return nullptr;
  const Ready& ready = ready_.get();
  if (!ready.body) return nullptr;
  head = ready.head;
  return g_bytes_ref(ready.body);
}

}  // namespace agrolik
