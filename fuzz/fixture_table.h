// A small embedded-file table made at start-up for the fuzz targets: the real page
// is 18 MB, and decoding it on every input would leave the fuzzer a few runs a
// second. The files mimic the real ones where the handler looks at them (the
// page's doctype, the sounds' ID3 tag, the paths) and add the awkward cases the
// build never produces: a stream that does not decode and a page that is not
// valid UTF-8.
#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embedded_file.h"
#include "assets/request_handler.h"

namespace agrolik::fuzz {

struct FixtureFile {
  std::string path;
  std::string plain;                 // what a good stream decodes to
  std::vector<std::uint8_t> stream;  // what the table holds
  bool decodes = true;
  std::string served;                // the body answered for it: pages with U+FFFD for bad UTF-8
  long sizeSkew = 0;                 // the table's size minus the real one (not 0: never decodes)
};

inline std::vector<std::uint8_t> compress(std::string_view plain) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                             out.data()))
    std::abort();
  out.resize(size);
  return out;
}

struct Fixture {
  std::vector<FixtureFile> files;
  std::vector<EmbeddedFile> entries;
  EmbeddedFileTable table{};

  // `withPage` false leaves out "/index.html", the only way to reach the 500 answer.
  explicit Fixture(bool withPage) {
    static constexpr char kId3[] =
        "ID3\x04\x00\x00\x00\x00\x00\x17TSSE\x00\x00\x00\x0D\x00\x00\x03Lavf60.3.100"
        "\xFF\xFB\x90\x64";
    const std::string id3(kId3, sizeof kId3 - 1);
    if (withPage)
      add("/index.html", "<!DOCTYPE html>\n<html lang=\"pl\"><title>Agrolik 2.0 — kalkulator</title>"
                         "<body>Żółty groszek, Pomieszczenie IV</body></html>\n");
    add("/dzwieki/kogut.mp3", id3 + std::string(300, '\x55'));
    add("/dzwieki/krowa.mp3", id3 + std::string(40, '\xAA'));
    add("/pomoc/index.html", "<!doctype html><p>pomoc</p>");
    add("/stara.html", std::string("<html>\xC3\x28 z\xF0\x9F\x8C karta \xED\xA0\x80</html>"));
    add("/ikona.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    add("/\xC5\xBC\xC3\xB3\xC5\x82w/plik.txt", "zwykly tekst");
    add("/dane", "{\"a\":1}");
    // A stream cut in the middle: a key that exists but never decodes.
    FixtureFile broken{"/zepsuty.html", std::string(2000, 'x'), compress(std::string(2000, 'x')), false};
    broken.stream.resize(broken.stream.size() / 2);
    files.push_back(std::move(broken));
    FixtureFile junk{"/dzwieki/smieci.mp3", "", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x13}, false};
    files.push_back(std::move(junk));
    // Good streams that the table gives one byte too few or too many.
    for (long skew : {-1L, 1L}) {
      FixtureFile f{skew < 0 ? "/dzwieki/dluzszy.mp3" : "/krotszy.html", id3 + "muu", compress(id3 + "muu"), false};
      f.sizeSkew = skew;
      files.push_back(std::move(f));
    }

    for (FixtureFile& f : files)
      f.served = f.path.ends_with(".html") ? request::validUtf8(f.plain) : f.plain;
    for (const FixtureFile& f : files)
      entries.push_back(EmbeddedFile{f.path, std::span<const std::uint8_t>(f.stream),
                                     static_cast<std::size_t>(static_cast<long>(f.plain.size()) + f.sizeSkew)});
    table.files = std::span<const EmbeddedFile>(entries);
  }

  const FixtureFile* byPath(std::string_view path) const {
    for (const FixtureFile& f : files)
      if (f.path == path) return &f;
    return nullptr;
  }

 private:
  void add(std::string path, std::string plain) {
    FixtureFile f{std::move(path), std::move(plain), {}, true};
    f.stream = compress(f.plain);
    files.push_back(std::move(f));
  }
};

}  // namespace agrolik::fuzz
