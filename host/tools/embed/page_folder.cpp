/*
 * Builds the table of files the page is served from. listPageFolder decides which files from the
 * page folder go in and in what order. readFile and compressForEmbedding turn each file into one
 * Brotli stream. packPageFolder spreads that read-and-compress work over threads with inParallel,
 * then adds the results to an OwnedFileTable one by one in list order, so the table order is the
 * listing order whichever thread finished first. The table keeps the path and stream strings alive
 * while its entries only point into them.
 */
#include "tools/embed/page_folder.h"

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace agrolik {

std::vector<PageFile> listPageFolder(const fs::path& www) {
  const fs::path page = www / "index.html";
  if (!fs::is_regular_file(page))
    throw std::runtime_error("the page folder has no index.html: " + page.string());

  std::vector<PageFile> files;
  // With this error code, is_directory reports false instead of throwing, so an unreadable or
  // absent folder reads as no folder.
  std::error_code ec;
  const fs::path sounds = www / "dzwieki";
  if (fs::is_directory(sounds, ec)) {
    for (const fs::directory_entry& e : fs::directory_iterator(sounds)) {
      const std::string name = e.path().filename().string();
      // The size test excludes a file named exactly ".mp3", which has no name before its
      // extension.
      if (e.is_regular_file() && name.size() > 4 && name.ends_with(".mp3"))
        files.push_back({"/dzwieki/" + name, e.path()});
    }
  }
  // The sounds are sorted descending by table path, and the page is appended only after this sort,
  // so it always follows every sound.
  std::sort(files.begin(), files.end(),
            [](const PageFile& a, const PageFile& b) { return a.path > b.path; });
  files.push_back({"/index.html", page});

  // The item pictures stand beside the page, each asked for when a row shows it, so
  // a large catalog's pictures are not part of the document the engine parses.
  const std::size_t firstPicture = files.size();
  const fs::path pictures = www / "ikony";
  if (fs::is_directory(pictures, ec)) {
    for (const fs::directory_entry& e : fs::directory_iterator(pictures)) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file() && name.size() > 4 && name.ends_with(".png"))
        files.push_back({"/ikony/" + name, e.path()});
    }
  }
  std::sort(files.begin() + static_cast<std::ptrdiff_t>(firstPicture), files.end(),
            [](const PageFile& a, const PageFile& b) { return a.path < b.path; });
  return files;
}

// Finds the size by seeking to the end, then reads exactly that many bytes. A failed tellg (-1) or
// a short read throws instead of returning partial contents.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::string bytes;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size < 0) throw std::runtime_error("cannot read " + file.string());
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return bytes;
}

// The output buffer is sized to Brotli's worst case plus slack, so one pass always suffices. The
// loop runs FINISH until the encoder reports completion, and running out of output space before
// then counts as failure rather than growing the buffer. The final resize drops the unused tail: a
// 1000-byte buffer with 700 bytes left over yields a 300-byte stream.
std::string compressForEmbedding(std::string_view bytes, int quality) {
  // The streaming encoder keeps the window we ask for even for tiny inputs, so
  // every stream declares the same 2^22-byte window.
  BrotliEncoderState* enc = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
  if (!enc) throw std::runtime_error("cannot create the Brotli encoder");
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_QUALITY, static_cast<std::uint32_t>(quality));
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_LGWIN, kBrotliWindowBits);
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_SIZE_HINT,
                            static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), 1u << 30)));

  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64, '\0');
  std::size_t availIn = bytes.size();
  const auto* nextIn = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t availOut = out.size();
  auto* nextOut = reinterpret_cast<std::uint8_t*>(out.data());
  bool ok = true;
  while (ok && !BrotliEncoderIsFinished(enc)) {
    ok = BrotliEncoderCompressStream(enc, BROTLI_OPERATION_FINISH, &availIn, &nextIn, &availOut,
                                     &nextOut, nullptr) &&
         (availOut > 0 || BrotliEncoderIsFinished(enc));
  }
  BrotliEncoderDestroyInstance(enc);
  if (!ok) throw std::runtime_error("Brotli compression failed");
  out.resize(out.size() - availOut);
  return out;
}

// paths_ and streams_ are deques, so later additions never move the strings p and s refer to, and
// each entry's path and span stay valid. entries_ may reallocate, but it only holds those views.
void OwnedFileTable::add(std::string path, std::string stream, std::size_t size) {
  const std::string& p = paths_.emplace_back(std::move(path));
  const std::string& s = streams_.emplace_back(std::move(stream));
  entries_.push_back(EmbeddedFile{
      p, std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()), size});
}

void inParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
  // hardware_concurrency may report 0, so at least 2 is assumed, and never more threads than
  // items. For example, 2000 pictures on 4 cores give 4 workers; 1 item gives 1.
  const std::size_t threads = std::min<std::size_t>(count, std::max(2u, std::thread::hardware_concurrency()));
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto worker = [&] {
    // The atomic post-increment hands each index to exactly one worker, in ascending order, so
    // earlier-listed files start first. With count 0 the loop never runs.
    for (std::size_t i; (i = next++) < count;) {
      try {
        work(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureLock);
        // Only the first exception is kept, and later ones are dropped. The worker keeps taking
        // indices, so every item is still attempted.
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> pool;
  // The calling thread is itself one of the workers, so only threads - 1 extra threads are
  // started.
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

OwnedFileTable packPageFolder(const fs::path& www, int quality) {
  // The page, the sounds and the pictures compress side by side, which halves the
  // wait on a two-core machine (quality 11 on the page dominates start-up); the
  // page is listed before the pictures, so it starts first.
  const std::vector<PageFile> files = listPageFolder(www);
  struct Packed {
    std::string stream;
    std::size_t size = 0;
  };
  // Each index writes only its own preallocated slot, so the workers need no lock for their
  // results.
  std::vector<Packed> streams(files.size());
  inParallel(files.size(), [&](std::size_t i) {
    const std::string bytes = readFile(files[i].source);
    streams[i] = Packed{compressForEmbedding(bytes, quality), bytes.size()};
  });
  OwnedFileTable table;
  // The table is filled on this thread after all work has ended, in listing order.
  for (std::size_t i = 0; i < files.size(); ++i) table.add(files[i].path, std::move(streams[i].stream), streams[i].size);
  return table;
}

}  // namespace agrolik
