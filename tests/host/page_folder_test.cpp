/*
 * Tests how a page folder on disk is listed and packed into a file table. Each fixture test builds
 * files in its own temporary directory through write(). It then checks which files listPageFolder
 * keeps and in what order, and that packPageFolder's table gives back each file's bytes through
 * lookUpAsset. It also checks that a folder without index.html throws. A separate test checks the
 * first byte of every stream compressForEmbedding makes.
 */
#include "tools/embed/page_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/asset_lookup.h"

namespace agrolik {
namespace {

namespace fs = std::filesystem;

class PageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the run's random seed and the test's name, so no two tests share a
    // folder.
    dir_ = fs::temp_directory_path() /
           ("agrolik-page-folder-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that stopped before TearDown could remove it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const fs::path& rel, const std::string& bytes) {
    // Creating the parents first lets a nested path such as "dzwieki/kogut.mp3" be written in one
    // call.
    fs::create_directories((dir_ / rel).parent_path());
    // Binary mode keeps bytes such as \x89 as they are, so lookUpAsset can compare them exactly.
    std::ofstream(dir_ / rel, std::ios::binary) << bytes;
  }
  fs::path dir_;
};

TEST_F(PageFolder, SoundsThenThePageThenThePictures) {
  write("index.html", "<!DOCTYPE html>");
  write("dzwieki/kogut.mp3", "ID3kogut");
  write("dzwieki/krowa.mp3", "ID3krowa");
  write("dzwieki/notatki.txt", "not a sound");
  write("inne.css", "not part of the page folder");
  write("ikony/wheat.png", "\x89PNG wheat");
  write("ikony/chicken.png", "\x89PNG chicken");
  write("ikony/zrodla.txt", "not a picture");
  std::vector<std::string> paths;
  // Only the .mp3 files under dzwieki, index.html and the .png files under ikony are listed; the
  // .txt files and inne.css at the top level are left out.
  for (const PageFile& f : listPageFolder(dir_)) paths.push_back(f.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/dzwieki/krowa.mp3", "/dzwieki/kogut.mp3", "/index.html",
                                             "/ikony/chicken.png", "/ikony/wheat.png"}));

  const OwnedFileTable t = packPageFolder(dir_);
  EXPECT_EQ(lookUpAsset(t.table(), "/dzwieki/krowa.mp3"), "ID3krowa");
  EXPECT_EQ(lookUpAsset(t.table(), "/index.html"), "<!DOCTYPE html>");
  EXPECT_EQ(lookUpAsset(t.table(), "/ikony/wheat.png"), "\x89PNG wheat");
}

TEST_F(PageFolder, SoundsMayBeMissingOrTheFolderEmpty) {
  write("index.html", "<!DOCTYPE html>");
  // A missing dzwieki folder and an empty one both leave just the page: one listed file and one
  // table entry.
  EXPECT_EQ(listPageFolder(dir_).size(), 1u);
  fs::create_directories(dir_ / "dzwieki");
  EXPECT_EQ(packPageFolder(dir_).table().files.size(), 1u);
}

TEST_F(PageFolder, NoPageIsAnError) {
  write("dzwieki/kogut.mp3", "ID3");
  EXPECT_THROW(listPageFolder(dir_), std::runtime_error);
}

// RFC 7932 puts WBITS in the first bits: 1, then 5 (as three bits) for 22, so
// the low nibble of the first byte is 0b1011.
TEST(Compression, EveryStreamDeclaresA22BitWindow) {
  // The inputs are empty, one byte, a long run and page-like text; even the empty input must give
  // a non-empty stream.
  for (const std::string& s : {std::string(), std::string("x"), std::string(100000, 'q'),
                               std::string("<!DOCTYPE html>") + std::string(5000, ' ')}) {
    const std::string stream = compressForEmbedding(s);
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(static_cast<unsigned char>(stream[0]) & 0x0F, 0x0B) << s.size();
  }
}

}  // namespace
}  // namespace agrolik
