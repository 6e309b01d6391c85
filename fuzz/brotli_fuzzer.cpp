// Corrupted Brotli streams fed to the asset look-up. Our decoder writes into one
// buffer of the size the table states and must stop cleanly on a stream that is
// truncated, malformed, followed by stray bytes or longer or shorter than stated;
// a second, independent decode (the library's take-output interface, fixed-size
// steps) says what the answer should be.
#include <brotli/decode.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "assets/asset_lookup.h"
#include "assets/embedded_file.h"

namespace {

// Streams that expand beyond this are skipped: a few hundred input bytes can
// describe gigabytes, which only measures the machine's memory and time (an 8 MiB
// bomb decoded three times under ASan took seconds). A megabyte is far beyond
// anything the decoder's own buffering could hide.
constexpr std::size_t kOutputCap = 1u << 20;

void require(bool ok) {
  if (!ok) std::abort();
}

enum class Reference { Decoded, Failed, TooBig };

Reference referenceDecode(std::span<const std::uint8_t> in, std::string& out) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> st(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  const std::uint8_t* next = in.data();
  std::size_t avail = in.size();
  for (;;) {
    std::size_t availOut = 0;
    BrotliDecoderResult r = BrotliDecoderDecompressStream(st.get(), &avail, &next, &availOut, nullptr, nullptr);
    while (BrotliDecoderHasMoreOutput(st.get())) {
      std::size_t n = 4096;
      const std::uint8_t* chunk = BrotliDecoderTakeOutput(st.get(), &n);
      out.append(reinterpret_cast<const char*>(chunk), n);
      if (out.size() > kOutputCap) return Reference::TooBig;
    }
    if (r == BROTLI_DECODER_RESULT_SUCCESS) return avail == 0 ? Reference::Decoded : Reference::Failed;
    if (r != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return Reference::Failed;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> stream(data, size);
  std::string expected;
  const Reference ref = referenceDecode(stream, expected);
  if (ref == Reference::TooBig) return 0;

  // The table states what the reference decoded (or, for a stream that fails,
  // as much as it got before failing).
  std::string halfExpected;
  const Reference halfRef = referenceDecode(stream.first(size / 2), halfExpected);
  if (halfRef == Reference::TooBig) return 0;
  const agrolik::EmbeddedFile files[] = {
      {"/index.html", stream, expected.size()},
      {"/dzwieki/kogut.mp3", stream.first(size / 2), halfExpected.size()},  // the same stream cut short
  };
  const agrolik::EmbeddedFileTable table{files};

  const std::optional<std::string> got = agrolik::lookUpAsset(table, "/index.html");
  require(got.has_value() == (ref == Reference::Decoded));
  if (got) require(*got == expected);
  require(agrolik::decompressBrotli(stream, expected.size()) == got);
  // A stated size off by one either way is a malformed stream, never a cut or
  // padded body.
  require(!agrolik::decompressBrotli(stream, expected.size() + 1));
  if (!expected.empty()) require(!agrolik::decompressBrotli(stream, expected.size() - 1));

  // The same stream piece by piece, as agrolik-serve sends it: the same bytes, or
  // an error where the whole decode fails. The piece size varies with the input.
  agrolik::BrotliPieces pieces(stream, expected.size());
  std::string streamed;
  char buf[4099];
  const std::size_t piece = 1 + (size ? data[0] : 0) * 16;
  std::optional<std::size_t> n;
  while ((n = pieces.read(std::span<char>(buf, piece))) && *n != 0) streamed.append(buf, *n);
  require(n.has_value() == got.has_value());
  if (got) require(streamed == *got);

  // The second entry holds the first half of the same bytes: a truncation the
  // fuzzer did not have to find by itself.
  const std::optional<std::string> half = agrolik::lookUpAsset(table, "/dzwieki/kogut.mp3");
  require(half.has_value() == (halfRef == Reference::Decoded));
  if (half) require(*half == halfExpected);
  require(!agrolik::lookUpAsset(table, "/dzwieki/krowa.mp3"));
  return 0;
}
