#include "assets/asset_lookup.h"

#include <brotli/decode.h>

#include <memory>

namespace agrolik {

std::optional<std::string> decompressBrotli(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  // The page compresses to roughly two thirds of its size, so starting at the
  // stream's own length and doubling costs at most one or two regrowths.
  std::string out;
  out.resize(stream.size() < 64 ? 64 : stream.size());
  const std::uint8_t* nextIn = stream.data();
  std::size_t availIn = stream.size();
  std::size_t written = 0;

  for (;;) {
    auto* nextOut = reinterpret_cast<std::uint8_t*>(out.data()) + written;
    std::size_t availOut = out.size() - written;
    BrotliDecoderResult r =
        BrotliDecoderDecompressStream(decoder.get(), &availIn, &nextIn, &availOut, &nextOut, nullptr);
    written = out.size() - availOut;
    switch (r) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (availIn != 0) return std::nullopt;  // bytes after the end of the stream
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        out.resize(out.size() * 2);
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream ends early
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

std::optional<std::string> lookUpAsset(const EmbeddedFileTable& table, std::string_view key) {
  const EmbeddedFile* file = table.find(key);
  if (!file) return std::nullopt;
  return decompressBrotli(file->data);
}

}  // namespace agrolik
