// Build step: compresses the page folder into the table that is linked into
// agrolik and agrolik-serve.
//
//   agrolik-embed --www build/www --out <dir> [--window-icon icon16.rgba] [--quality Q]
//
// writes <dir>/embedded_files.S (the streams, pulled in with .incbin so the
// compiler never parses megabytes of array literal), <dir>/embedded_table.cpp
// (paths and lengths, and the 16-pixel window icon: 1,024 bytes of RGBA, so every
// platform's build that compiles the table gets the icon with it) and
// <dir>/streams/*.br. Quality 11 on a full-size page
// takes tens of seconds, so a stream is compressed again only when the bytes of
// its source changed, and outputs are rewritten only when their text changed,
// which keeps the link step from rerunning needlessly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <future>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/embed/page_folder.h"

namespace fs = std::filesystem;
using agrolik::PageFile;

namespace {

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

void writeIfChanged(const fs::path& file, const std::string& text) {
  std::error_code ec;
  if (fs::exists(file, ec)) {
    try {
      if (agrolik::readFile(file) == text) return;
    } catch (const std::exception&) {
    }
  }
  const fs::path tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, file);
}

// A C++ string literal holding exactly these bytes.
std::string cppLiteral(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string asmString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string streamFileName(const std::string& path) {
  std::string name;
  for (char c : path.substr(1)) name += (c == '/' ? '-' : c);
  return name + ".br";
}

struct Stream {
  std::string path;
  fs::path file;        // the .br on disk
  std::size_t size;
  std::uint64_t hash;   // of the compressed bytes: a changed stream changes the .S text
  std::size_t decoded;  // the source's size, which the stream must decode to
  bool made = false;    // compressed now rather than taken from the cache
};

// The key file beside a cached stream says what it was made from and what it must
// look like: "<source fnv> <source size> q<quality> w<window> <stream fnv> <stream size>".
// A stream whose own bytes no longer match (cut short, damaged, replaced) is made
// again rather than linked into the program.
Stream compressCached(const PageFile& src, const fs::path& dir, int quality) {
  const std::string bytes = agrolik::readFile(src.source);
  const fs::path br = dir / streamFileName(src.path);
  const fs::path keyFile = dir / (streamFileName(src.path) + ".key");
  const std::string made = hex(fnv1a(bytes)) + " " + std::to_string(bytes.size()) + " q" +
                           std::to_string(quality) + " w" +
                           std::to_string(agrolik::kBrotliWindowBits) + " ";
  const auto keyOf = [&made](const std::string& stream) {
    return made + hex(fnv1a(stream)) + " " + std::to_string(stream.size()) + "\n";
  };
  std::error_code ec;
  if (fs::exists(br, ec) && fs::exists(keyFile, ec)) {
    const std::string key = agrolik::readFile(keyFile);
    if (key.starts_with(made)) {
      const std::string stream = agrolik::readFile(br);
      if (key == keyOf(stream)) return {src.path, br, stream.size(), fnv1a(stream), bytes.size()};
      std::cerr << "agrolik-embed: " << br.string() << " does not match its key; compressing again\n";
    }
  }
  const std::string stream = agrolik::compressForEmbedding(bytes, quality);
  writeIfChanged(br, stream);
  writeIfChanged(keyFile, keyOf(stream));
  // Pictures are many and small: they are counted, not listed.
  if (!src.path.starts_with("/ikony/"))
    std::cerr << "agrolik-embed: " << src.path << ": " << bytes.size() << " -> " << stream.size() << " bytes\n";
  return {src.path, br, stream.size(), fnv1a(stream), bytes.size(), true};
}

std::string assemblySource(const std::vector<Stream>& streams) {
  std::ostringstream s;
  s << "/* Written by agrolik-embed from the page folder; do not edit. */\n"
       "#if defined(_WIN32) && !defined(_WIN64)\n"
       "#define SYM(x) _##x\n"
       "#else\n"
       "#define SYM(x) x\n"
       "#endif\n"
       "#if defined(_WIN32)\n"
       "  .section .rdata,\"dr\"\n"
       "#elif defined(__APPLE__)\n"
       "  .const\n"
       "#else\n"
       "  .section .rodata\n"
       "#endif\n";
  for (std::size_t i = 0; i < streams.size(); ++i) {
    s << "  .balign 16\n"
      << "  .globl SYM(agrolik_embedded_" << i << ")\n"
      << "SYM(agrolik_embedded_" << i << "):\n"
      << "  .incbin " << asmString(fs::absolute(streams[i].file).string()) << "  /* "
      << streams[i].path << ", " << streams[i].size << " bytes, fnv " << hex(streams[i].hash)
      << " */\n";
  }
  s << "#if defined(__ELF__)\n"
       "  .section .note.GNU-stack,\"\",%progbits\n"
       "#endif\n";
  return s.str();
}

std::string tableSource(const std::vector<Stream>& streams, const std::string* icon) {
  std::ostringstream s;
  s << "// Written by agrolik-embed from the page folder; do not edit.\n"
       "#include <cstdint>\n\n"
       "#include \"assets/compiled_in_files.h\"\n";
  if (icon) s << "#include \"app/app_context.h\"\n";
  s << "\n";
  for (std::size_t i = 0; i < streams.size(); ++i)
    s << "extern \"C\" const std::uint8_t agrolik_embedded_" << i << "[];\n";
  s << "\nnamespace agrolik {\nnamespace {\n\nconstexpr EmbeddedFile kFiles[] = {\n";
  for (std::size_t i = 0; i < streams.size(); ++i)
    s << "    {" << cppLiteral(streams[i].path) << ", {agrolik_embedded_" << i << ", "
      << streams[i].size << "u}, " << streams[i].decoded << "u},\n";
  s << "};\n\nconstexpr EmbeddedFileTable kTable{kFiles};\n\n}  // namespace\n\n"
       "const EmbeddedFileTable& compiledInFiles() { return kTable; }\n";
  if (icon) {
    s << "\nconst WindowIcon kWindowIcon = {";
    for (std::size_t i = 0; i < icon->size(); ++i)
      s << (i % 16 ? " " : "\n    ") << static_cast<unsigned>(static_cast<unsigned char>((*icon)[i])) << ",";
    s << "\n};\n";
  }
  s << "\n}  // namespace agrolik\n";
  return s.str();
}

[[noreturn]] void usage() {
  std::cerr << "usage: agrolik-embed --www DIR --out DIR [--window-icon FILE.rgba] [--quality 0-11]\n";
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path www, out, iconFile;
  int quality = agrolik::kBrotliQuality;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--www" && i + 1 < argc) www = argv[++i];
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--window-icon" && i + 1 < argc) iconFile = argv[++i];
    else if (a == "--quality" && i + 1 < argc) {
      char* end = nullptr;
      const long q = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || q < 0 || q > 11) usage();
      quality = static_cast<int>(q);
    }
    else usage();
  }
  if (www.empty() || out.empty()) usage();
  try {
    const fs::path dir = out / "streams";
    fs::create_directories(dir);
    // The sounds compress beside the page rather than after it.
    const std::vector<PageFile> files = agrolik::listPageFolder(www);
    std::vector<Stream> streams(files.size());
    agrolik::inParallel(files.size(), [&](std::size_t i) { streams[i] = compressCached(files[i], dir, quality); });
    const auto pictures = std::count_if(streams.begin(), streams.end(), [](const Stream& s) {
      return s.made && s.path.starts_with("/ikony/");
    });
    if (pictures > 0) std::cerr << "agrolik-embed: " << pictures << " item pictures compressed\n";
    writeIfChanged(out / "embedded_files.S", assemblySource(streams));
    std::string icon;
    if (!iconFile.empty()) {
      icon = agrolik::readFile(iconFile);
      if (icon.size() != 16 * 16 * 4)
        throw std::runtime_error(iconFile.string() + ": expected 1024 bytes of 16 x 16 RGBA, got " +
                                 std::to_string(icon.size()));
    }
    writeIfChanged(out / "embedded_table.cpp", tableSource(streams, iconFile.empty() ? nullptr : &icon));
  } catch (const std::exception& e) {
    std::cerr << "agrolik-embed: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
