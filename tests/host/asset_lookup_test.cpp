#include "assets/asset_lookup.h"

#include <gtest/gtest.h>

#include <random>

#include "fixture.h"

namespace agrolik {
namespace {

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
  EXPECT_FALSE(decompressBrotli(bytesOf(stream.substr(0, stream.size() - 1)), n));
  EXPECT_FALSE(decompressBrotli(bytesOf(stream.substr(0, stream.size() / 2)), n));
  EXPECT_FALSE(decompressBrotli(bytesOf(stream + "x"), n));  // stray bytes after the end
  std::string flipped = stream;
  flipped[flipped.size() / 3] ^= 0x5A;
  const auto out = decompressBrotli(bytesOf(flipped), n);
  EXPECT_TRUE(!out || *out != text);
  EXPECT_FALSE(decompressBrotli(bytesOf(std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6)), n));
  EXPECT_FALSE(decompressBrotli(bytesOf(stream), static_cast<std::size_t>(-1)));
}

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
