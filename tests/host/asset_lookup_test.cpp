/*
 * Tests decoding of embedded Brotli streams, whole with decompressBrotli and in pieces with
 * BrotliPieces, and exact-path lookup in a file table. Each stream comes from
 * compressForEmbedding. The decoders must give back exactly the stated number of bytes or nothing,
 * so streams that are cut, padded, corrupted or of another length than stated all fail.
 * readInPieces drives BrotliPieces until it reports an end or an error, so piece decoding can be
 * checked against the whole decode.
 */
#include "assets/asset_lookup.h"

#include <gtest/gtest.h>

#include <random>

#include "fixture.h"

namespace agrolik {
namespace {

// Views a string's bytes as the unsigned span the decoders take, without copying; the string must
// outlive the span.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Decompress, DecodesExactlyTheStatedSize) {
  // 4 MiB of one letter compresses to a few bytes: only the table's size bounds
  // what such a stream may produce.
  const std::string big(4u << 20, 'a');
  const std::string stream = compressForEmbedding(big);
  ASSERT_LT(stream.size(), 100u);
  const auto out = decompressBrotli(bytesOf(stream), big.size());
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, big);
  EXPECT_LE(out->capacity(), big.size() + 1);  // one allocation at the stated size

  // A stream that goes on past its stated size is malformed, however far; so is
  // one that ends before it.
  for (std::size_t stated : {std::size_t{0}, std::size_t{1024}, big.size() - 1, big.size() + 1, big.size() * 2})
    EXPECT_FALSE(decompressBrotli(bytesOf(stream), stated)) << stated;

  const std::string empty = compressForEmbedding("");
  EXPECT_EQ(decompressBrotli(bytesOf(empty), 0), "");
  EXPECT_FALSE(decompressBrotli(bytesOf(empty), 1));
}

TEST(Decompress, IncompressibleDataRoundTrips) {
  std::mt19937 rng(7);
  std::string noise(300000, '\0');
  // The fixed seed gives the same noise on every run; each char takes the low byte of a 32-bit
  // draw.
  for (char& c : noise) c = static_cast<char>(rng());
  const auto out = decompressBrotli(bytesOf(compressForEmbedding(noise)), noise.size());
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, noise);
}

TEST(Decompress, BrokenStreamsYieldNothing) {
  std::mt19937 rng(11);
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "pole " + std::to_string(rng() % 1000) + "; ";
  const std::string stream = compressForEmbedding(text);
  const std::size_t n = text.size();

  EXPECT_FALSE(decompressBrotli({}, n));
  EXPECT_FALSE(decompressBrotli({}, 0));
  // A missing last byte and a stream cut in half must both be refused, not returned as a short
  // result.
  EXPECT_FALSE(decompressBrotli(bytesOf(stream.substr(0, stream.size() - 1)), n));
  EXPECT_FALSE(decompressBrotli(bytesOf(stream.substr(0, stream.size() / 2)), n));
  EXPECT_FALSE(decompressBrotli(bytesOf(stream + "x"), n));  // stray bytes after the end
  std::string flipped = stream;
  flipped[flipped.size() / 3] ^= 0x5A;
  const auto out = decompressBrotli(bytesOf(flipped), n);
  // A flipped byte may still form a valid stream, so the test only demands that the original text
  // does not come back.
  EXPECT_TRUE(!out || *out != text);
  EXPECT_FALSE(decompressBrotli(bytesOf(std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6)), n));
  // A stated size of the largest size_t, which this stream never reaches, must be refused.
  EXPECT_FALSE(decompressBrotli(bytesOf(stream), static_cast<std::size_t>(-1)));
}

// Reads a whole stream through BrotliPieces in pieces of `piece` bytes.
std::optional<std::string> readInPieces(const std::string& stream, std::size_t size, std::size_t piece) {
  BrotliPieces pieces(bytesOf(stream), size);
  std::string out, buf(piece, '\0');
  for (;;) {
    // read yields nothing on error and zero once the stream is done; any other count is the number
    // of bytes written into buf.
    const auto n = pieces.read(buf);
    if (!n) return std::nullopt;
    if (*n == 0) return out;
    out.append(buf.data(), *n);
  }
}

TEST(Pieces, GiveTheSameBytesAsTheWholeDecodeInAnyPieceSize) {
  std::mt19937 rng(3);
  std::string text;
  for (int i = 0; i < 15000; ++i) text += "rzad " + std::to_string(rng() % 5000) + "\n";
  text += std::string(1u << 20, 'z');  // a long run: much output from little input
  const std::string stream = compressForEmbedding(text);
  // The sizes are 64 KiB, an odd 4093 and 4 MiB; the last is larger than the whole text, so one
  // read may hold everything.
  for (std::size_t piece : {std::size_t{1} << 16, std::size_t{4093}, std::size_t{1} << 22})
    EXPECT_EQ(readInPieces(stream, text.size(), piece), text) << piece;
  const std::string small = compressForEmbedding(test::kKogut);
  // One-byte pieces force one read call per output byte.
  EXPECT_EQ(readInPieces(small, test::kKogut.size(), 1), test::kKogut);
  EXPECT_EQ(readInPieces(compressForEmbedding(""), 0, 16), "");
}

TEST(Pieces, BrokenStreamsAndWrongSizesEndInAnError) {
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "pole " + std::to_string(i % 977) + "; ";
  const std::string stream = compressForEmbedding(text);
  const std::size_t n = text.size();
  struct {
    const char* what;
    std::string stream;
    std::size_t size;
  } cases[] = {
      {"cut short", stream.substr(0, stream.size() / 2), n},
      {"last byte missing", stream.substr(0, stream.size() - 1), n},
      {"stray byte after the end", stream + "x", n},
      {"longer than stated", stream, n - 1},
      {"shorter than stated", stream, n + 1},
      {"stated as empty", stream, 0},
      {"no stream at all", "", 0},
      {"not Brotli", std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6), 100},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(readInPieces(c.stream, c.size, 4096)) << c.what;
    EXPECT_FALSE(decompressBrotli(bytesOf(c.stream), c.size)) << c.what;
  }
  // After an error every further read fails too.
  BrotliPieces broken(bytesOf(cases[0].stream), n);
  std::string buf(1u << 20, '\0');
  while (auto got = broken.read(buf)) ASSERT_NE(*got, 0u);
  EXPECT_FALSE(broken.read(buf));
}

// Keys match byte for byte. A different case, a missing leading slash or an added trailing slash
// finds nothing, and so does an empty table.
TEST(LookUp, ExactByteWiseKeys) {
  const OwnedFileTable t = test::standardTable();
  EXPECT_EQ(lookUpAsset(t.table(), "/dzwieki/kogut.mp3"), test::kKogut);
  EXPECT_EQ(lookUpAsset(t.table(), "/index.html"), test::kPage);
  EXPECT_FALSE(lookUpAsset(t.table(), "/dzwieki/Kogut.mp3"));
  EXPECT_FALSE(lookUpAsset(t.table(), "dzwieki/kogut.mp3"));
  EXPECT_FALSE(lookUpAsset(t.table(), "/index.html/"));
  EXPECT_FALSE(lookUpAsset(EmbeddedFileTable{}, "/index.html"));
}

}  // namespace
}  // namespace agrolik
