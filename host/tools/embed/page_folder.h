// Reading the page folder and compressing it the way it is compiled in. Used by
// the build step (agrolik-embed) and by `agrolik-serve --www`, so a page built
// from a test catalog is served exactly as the shipped one would be.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embedded_file.h"

namespace agrolik {

inline constexpr int kBrotliQuality = 11;
inline constexpr int kBrotliWindowBits = 22;

struct PageFile {
  std::string path;          // key in the table: "/index.html", "/dzwieki/kogut.mp3"
  std::filesystem::path source;
};

// index.html, the sounds in dzwieki/ and the item pictures in ikony/ (either folder
// may be missing or empty), in table order: the sounds in reverse name order (krowa
// before kogut), then the page, then the pictures (*.png) in name order. Throws
// std::runtime_error when index.html is missing.
std::vector<PageFile> listPageFolder(const std::filesystem::path& www);

// Whole-file read; throws std::runtime_error naming the file on failure.
std::string readFile(const std::filesystem::path& file);

// One Brotli stream declaring a 2^22-byte window. Any quality decodes to the
// same bytes; the build always uses 11, the smallest.
std::string compressForEmbedding(std::string_view bytes, int quality = kBrotliQuality);

// A table built at run time; owns the paths and streams its entries point into.
class OwnedFileTable {
 public:
  // `size`: the number of bytes `stream` decodes to.
  void add(std::string path, std::string stream, std::size_t size);
  EmbeddedFileTable table() const { return EmbeddedFileTable{entries_}; }

 private:
  std::deque<std::string> paths_;    // deque: growing it never moves earlier strings
  std::deque<std::string> streams_;
  std::vector<EmbeddedFile> entries_;
};

// Runs work(0) ... work(count - 1) on a few threads (one per core, at most `count`):
// a page folder holds a couple of thousand pictures, which must not become as many
// threads. The first exception thrown by any call is rethrown once all have ended.
void inParallel(std::size_t count, const std::function<void(std::size_t)>& work);

// Reads and compresses the page folder into a table, as the build step does.
OwnedFileTable packPageFolder(const std::filesystem::path& www, int quality = kBrotliQuality);

}  // namespace agrolik
