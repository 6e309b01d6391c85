// The files carried inside the executable: each one a Brotli stream under its path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace agrolik {

struct EmbeddedFile {
  std::string_view path;                 // UTF-8, starts with "/", case-sensitive
  std::span<const std::uint8_t> data;    // one Brotli stream (RFC 7932)
  // What the stream decodes to, known when it was packed: the body is allocated
  // once at this size, and a stream that would go on past it is malformed.
  std::size_t size = 0;
};

// Read-only for the life of the process. Small enough (the page and two sounds)
// that a linear exact match beats any hashing.
struct EmbeddedFileTable {
  std::span<const EmbeddedFile> files;

  const EmbeddedFile* find(std::string_view path) const {
    for (const EmbeddedFile& f : files)
      if (f.path == path) return &f;
    return nullptr;
  }
};

}  // namespace agrolik
