// Decompressing an embedded file on demand. Nothing is cached: every call decodes
// the stream afresh, so memory is only held while a response is handed over.
#pragma once

#include <brotli/decode.h>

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

// Decodes one stream piece by piece, for a sender that passes the body on as it
// is made instead of holding all of it: only the decoder's window is kept. The
// same bound holds as for decompressBrotli: exactly `size` bytes or an error.
class BrotliPieces {
 public:
  BrotliPieces(std::span<const std::uint8_t> stream, std::size_t size);
  ~BrotliPieces();
  BrotliPieces(const BrotliPieces&) = delete;
  BrotliPieces& operator=(const BrotliPieces&) = delete;

  // Writes the next bytes into `out` (at least one while any are left) and says
  // how many; 0 once all `size` bytes have come and the stream ended there.
  // Nothing (and nothing ever after) when the stream is truncated, malformed,
  // followed by stray bytes or longer or shorter than `size`.
  std::optional<std::size_t> read(std::span<char> out);

  std::size_t produced() const { return produced_; }

 private:
  bool fail();

  const std::uint8_t* nextIn_;
  std::size_t availIn_;
  std::size_t size_;
  std::size_t produced_ = 0;
  bool failed_ = false;
  BrotliDecoderState* decoder_ = nullptr;
};

// The decoded bytes of the file stored under `key`, or nothing when the key is
// absent or its stream does not decode to the size the table gives.
std::optional<std::string> lookUpAsset(const EmbeddedFileTable& table, std::string_view key);

}  // namespace agrolik
