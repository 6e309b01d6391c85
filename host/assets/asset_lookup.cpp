#include "assets/asset_lookup.h"

#include <brotli/decode.h>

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

std::optional<std::string> lookUpAsset(const EmbeddedFileTable& table, std::string_view key) {
  const EmbeddedFile* file = table.find(key);
  if (!file) return std::nullopt;
  return decompressBrotli(file->data, file->size);
}

}  // namespace agrolik
