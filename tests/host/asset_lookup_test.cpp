#include "assets/asset_lookup.h"

#include <gtest/gtest.h>

#include <random>

#include "fixture.h"

namespace agrolik {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Decompress, GrowsTheBufferFarBeyondTheStreamSize) {
  // 4 MiB of one letter compresses to a few bytes: the output buffer starts at
  // the stream's size and must grow many times.
  const std::string big(4u << 20, 'a');
  const std::string stream = compressForEmbedding(big);
  ASSERT_LT(stream.size(), 100u);
  const auto out = decompressBrotli(bytesOf(stream));
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, big);
}

TEST(Decompress, IncompressibleDataRoundTrips) {
  std::mt19937 rng(7);
  std::string noise(300000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  const auto out = decompressBrotli(bytesOf(compressForEmbedding(noise)));
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, noise);
}

TEST(Decompress, BrokenStreamsYieldNothing) {
  std::mt19937 rng(11);
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "pole " + std::to_string(rng() % 1000) + "; ";
  const std::string stream = compressForEmbedding(text);

  EXPECT_FALSE(decompressBrotli({}));
  EXPECT_FALSE(decompressBrotli(bytesOf(stream.substr(0, stream.size() - 1))));
  EXPECT_FALSE(decompressBrotli(bytesOf(stream.substr(0, stream.size() / 2))));
  EXPECT_FALSE(decompressBrotli(bytesOf(stream + "x")));  // stray bytes after the end
  std::string flipped = stream;
  flipped[flipped.size() / 3] ^= 0x5A;
  const auto out = decompressBrotli(bytesOf(flipped));
  EXPECT_TRUE(!out || *out != text);
  EXPECT_FALSE(decompressBrotli(bytesOf(std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6))));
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
