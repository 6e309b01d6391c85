// The entry document, decoded once on a thread of its own while the window is being
// set up, and then handed to every request that is answered with it as one shared,
// read-only buffer: no request decodes it again and no response copies it.
#pragma once

#include <glib.h>

#include <future>
#include <string>
#include <string_view>

#include "assets/embedded_file.h"
#include "assets/request_handler.h"

namespace agrolik {

class EntryPage {
 public:
  // Starts decoding `key` of `table` (answered as answer() answers it under `origin`).
  EntryPage(const EmbeddedFileTable& table, std::string_view origin, std::string key);
  ~EntryPage();
  EntryPage(const EntryPage&) = delete;
  EntryPage& operator=(const EntryPage&) = delete;

  // When `url` is answered with the entry document: its status and headers in `head`
  // (no body) and a new reference to the decoded body. Otherwise (another file, or the
  // document could not be decoded) nullptr, and the caller answers as usual.
  GBytes* answer(std::string_view url, Response& head);

 private:
  struct Ready {
    Response head;
    GBytes* body = nullptr;
  };
  const EmbeddedFileTable& table_;
  std::string origin_;
  std::string key_;
  std::shared_future<Ready> ready_;
};

}  // namespace agrolik
