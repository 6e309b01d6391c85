#include "assets/asset_lookup.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace agrolik {

std::optional<std::string> decompressBrotli(std::span<const std::uint8_t> stream, std::size_t size) {
  if (size == static_cast<std::size_t>(-1)) return std::nullopt;  // no room for the one byte of slack
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  // One allocation of the stated size, written only by the decoder (an 18 MB page
  // is not zero-filled first). One byte more than the stated size is offered, so a
  // stream that goes on past it shows itself by filling that byte, or by asking
  // for still more room, instead of passing for a well-formed file.
  bool ok = false;
  std::string out;
  out.resize_and_overwrite(size + 1, [&](char* buffer, std::size_t room) {
    const std::uint8_t* nextIn = stream.data();
    std::size_t availIn = stream.size();
    auto* nextOut = reinterpret_cast<std::uint8_t*>(buffer);
    std::size_t availOut = room;
    const BrotliDecoderResult r =
        BrotliDecoderDecompressStream(decoder.get(), &availIn, &nextIn, &availOut, &nextOut, nullptr);
    // Anything but the end of the stream (it ends early, is malformed or wants
    // more room than the table gives it) and stray bytes after the end are failures.
    ok = r == BROTLI_DECODER_RESULT_SUCCESS && availIn == 0 && room - availOut == size;
    return ok ? size : 0;
  });
  if (!ok) return std::nullopt;
  return out;
}

BrotliPieces::BrotliPieces(std::span<const std::uint8_t> stream, std::size_t size)
    : nextIn_(stream.data()), availIn_(stream.size()), size_(size) {}

BrotliPieces::~BrotliPieces() {
  if (decoder_) BrotliDecoderDestroyInstance(decoder_);
}

bool BrotliPieces::fail() {
  failed_ = true;
  if (decoder_) BrotliDecoderDestroyInstance(decoder_);  // its window goes at once
  decoder_ = nullptr;
  return false;
}

std::optional<std::size_t> BrotliPieces::read(std::span<char> out) {
  if (failed_) return std::nullopt;
  if (!decoder_ && produced_ == 0 && !(decoder_ = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr))) {
    fail();
    return std::nullopt;
  }
  if (produced_ == size_) {
    // All the stated bytes are out: the stream must end right here, with no
    // byte more to give and none left over.
    if (decoder_) {
      std::uint8_t probe = 0;
      std::uint8_t* next = &probe;
      std::size_t room = 1;
      const BrotliDecoderResult r =
          BrotliDecoderDecompressStream(decoder_, &availIn_, &nextIn_, &room, &next, nullptr);
      if (r != BROTLI_DECODER_RESULT_SUCCESS || room != 1 || availIn_ != 0) {
        fail();
        return std::nullopt;
      }
      BrotliDecoderDestroyInstance(decoder_);
      decoder_ = nullptr;
    }
    return 0;
  }
  if (out.empty()) return 0;
  auto* next = reinterpret_cast<std::uint8_t*>(out.data());
  const std::size_t want = std::min(out.size(), size_ - produced_);
  std::size_t room = want;
  // A call may consume input without giving output; it is repeated until some
  // comes, so a caller never sees 0 before the end.
  while (room == want) {
    const BrotliDecoderResult r =
        BrotliDecoderDecompressStream(decoder_, &availIn_, &nextIn_, &room, &next, nullptr);
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT && room < want) break;  // `out` is full
    if (r == BROTLI_DECODER_RESULT_SUCCESS) {
      // The stream ended: fine only when it ended exactly at the stated size
      // (checked on the next call) and consumed all its bytes.
      if (availIn_ != 0 || produced_ + (want - room) != size_) {
        fail();
        return std::nullopt;
      }
      break;
    }
    fail();  // ends early, malformed, or wants room it already has
    return std::nullopt;
  }
  produced_ += want - room;
  return want - room;
}

std::optional<std::string> lookUpAsset(const EmbeddedFileTable& table, std::string_view key) {
  const EmbeddedFile* file = table.find(key);
  if (!file) return std::nullopt;
  return decompressBrotli(file->data, file->size);
}

}  // namespace agrolik
