// Small tables built in the test from a handful of files, compressed exactly as
// the build compresses the page.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/embed/page_folder.h"

namespace agrolik::test {

inline const std::string kPage =
    "<!DOCTYPE html>\n<html lang=\"pl\"><head><meta charset=\"utf-8\"><title>t</title></head>"
    "<body>zażółć gęślą jaźń</body></html>\n";
// An ID3 tag, then bytes that are not UTF-8: a sound must pass through untouched.
inline const std::string kKogut = std::string("ID3\x04\x00\x00\x00\x00\x00\x00", 10) +
                                  std::string("\xFF\xFB\x90\x00\xC0\xFF\xFE kogut", 14);
inline const std::string kKrowa = std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + "krowa";

struct Source {
  std::string path;
  std::string bytes;
};

inline OwnedFileTable tableOf(const std::vector<Source>& files) {
  OwnedFileTable t;
  for (const Source& f : files) t.add(f.path, compressForEmbedding(f.bytes), f.bytes.size());
  return t;
}

inline OwnedFileTable standardTable() {
  return tableOf({{"/dzwieki/krowa.mp3", kKrowa}, {"/dzwieki/kogut.mp3", kKogut}, {"/index.html", kPage}});
}

}  // namespace agrolik::test
