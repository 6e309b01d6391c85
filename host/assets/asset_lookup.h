// Decompressing an embedded file on demand. Nothing is cached: every call decodes
// the stream afresh, so memory is only held while a response is handed over.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assets/embedded_file.h"

namespace agrolik {

// The whole decoded stream, which must be exactly `size` bytes long; nothing when
// it is truncated, malformed, followed by stray bytes, or decodes to any other
// length. The output never grows beyond `size`, whatever the stream says.
std::optional<std::string> decompressBrotli(std::span<const std::uint8_t> stream, std::size_t size);

// The decoded bytes of the file stored under `key`, or nothing when the key is
// absent or its stream does not decode to the size the table gives.
std::optional<std::string> lookUpAsset(const EmbeddedFileTable& table, std::string_view key);

}  // namespace agrolik
