/*
 * Tests how answer() turns a URL into a response from a table of compressed files. The URL's path
 * under the origin is percent-decoded and turned into candidate keys. The first candidate whose
 * stream decodes is served, and /index.html is the last fallback. The request namespace's steps
 * (wanted, firstPresentKey, examine, percentDecode, keyOf, contentType) are tested on their own,
 * and several cases check that they agree with answer(). The last test serves the table compiled
 * into the build and compares it with the folder named by AGROLIK_WWW.
 */
#include "assets/request_handler.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "assets/asset_lookup.h"
#include "assets/compiled_in_files.h"
#include "fixture.h"

namespace agrolik {
namespace {

using test::kKogut;
using test::kKrowa;
using test::kPage;

constexpr std::string_view kOrigin = "agrolik://localhost";

struct Case {
  const char* url;
  const std::string* body;   // the file that must be served
  const char* type;
};

// Lets gtest print a failing parameter as its URL rather than as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.url << '"'; }

// Extra files show the order of the look-up candidates (name, name.html,
// name/index.html, the page).
const std::string kPomoc = "<!DOCTYPE html><p>pomoc</p>";
const std::string kFolderIndex = "<!doctype HTML><p>folder</p>";

// Holds both pomoc.html and folder/index.html, so /pomoc and /folder each reach a different later
// candidate.
OwnedFileTable richTable() {
  return test::tableOf({{"/dzwieki/krowa.mp3", kKrowa},
                        {"/dzwieki/kogut.mp3", kKogut},
                        {"/pomoc.html", kPomoc},
                        {"/folder/index.html", kFolderIndex},
                        {"/index.html", kPage}});
}

class Requests : public ::testing::TestWithParam<Case> {};

TEST_P(Requests, ServeTheRightFileWithTwoHeaders) {
  // Static, so it is built once and shared by every instance of the parameterised test.
  static const OwnedFileTable table = richTable();
  const Case& c = GetParam();
  const Response r = answer(table.table(), c.url, kOrigin);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, *c.body);
  // A success carries exactly Content-Type and the origin header; a miss without the page carries
  // only the origin header.
  ASSERT_EQ(r.headers.size(), 2u);
  EXPECT_EQ(r.header("Content-Type"), c.type);
  EXPECT_EQ(r.header("Access-Control-Allow-Origin"), kOrigin);
}

// Escaped %2F and %5C, and a plain backslash, all act as separators. Doubled slashes, "." and a
// trailing slash are dropped. Names must match case exactly. ".." stays a segment, so it finds
// nothing and gets the page.
INSTANTIATE_TEST_SUITE_P(
    Urls, Requests,
    ::testing::Values(
        // the origin's root, with and without its slash
        Case{"agrolik://localhost", &kPage, "text/html"},
        Case{"agrolik://localhost/", &kPage, "text/html"},
        Case{"agrolik://localhost/?x=1#y", &kPage, "text/html"},
        // the page with a query, a fragment, a trailing slash
        Case{"agrolik://localhost/index.html?profil=2&a=%ZZ", &kPage, "text/html"},
        Case{"agrolik://localhost/index.html#alarmy", &kPage, "text/html"},
        Case{"agrolik://localhost/index.html/", &kPage, "text/html"},
        // the sounds, and the ways their path may be written
        Case{"agrolik://localhost/dzwieki/kogut.mp3", &kKogut, "audio/mpeg"},
        Case{"agrolik://localhost/dzwieki/krowa.mp3?t=3", &kKrowa, "audio/mpeg"},
        Case{"agrolik://localhost/dzwieki%2Fkogut.mp3", &kKogut, "audio/mpeg"},
        Case{"agrolik://localhost/dzwieki%5Ckogut.mp3", &kKogut, "audio/mpeg"},
        Case{"agrolik://localhost/dzwieki%5ckrowa.mp3", &kKrowa, "audio/mpeg"},
        Case{"agrolik://localhost/dzwieki\\kogut.mp3", &kKogut, "audio/mpeg"},
        Case{"agrolik://localhost//dzwieki//./kogut.mp3/", &kKogut, "audio/mpeg"},
        Case{"agrolik://localhost/%64zwieki/kogut%2Emp3", &kKogut, "audio/mpeg"},
        // a wrongly cased or unknown sound is the page, not an error
        Case{"agrolik://localhost/dzwieki/Kogut.mp3", &kPage, "text/html"},
        Case{"agrolik://localhost/DZWIEKI/kogut.mp3", &kPage, "text/html"},
        Case{"agrolik://localhost/dzwieki/owca.mp3", &kPage, "text/html"},
        Case{"agrolik://localhost/dzwieki/", &kPage, "text/html"},
        Case{"agrolik://localhost/../dzwieki/kogut.mp3", &kPage, "text/html"},
        // the other candidates: name.html, then name/index.html
        Case{"agrolik://localhost/pomoc", &kPomoc, "text/html"},
        Case{"agrolik://localhost/folder", &kFolderIndex, "text/html"},
        Case{"agrolik://localhost/folder/", &kFolderIndex, "text/html"},
        // invalid UTF-8 and odd URLs
        Case{"agrolik://localhost/%FF%FE", &kPage, "text/html"},
        Case{"agrolik://localhost/dzwieki/kogut.mp3%C0", &kPage, "text/html"},
        Case{"agrolik://localhost/%", &kPage, "text/html"},
        Case{"agrolik://localhost/%4", &kPage, "text/html"},
        Case{"agrolik://localhost/%00", &kPage, "text/html"},
        Case{"agrolik://localhost//", &kPage, "text/html"},
        Case{"agrolik://localhost/.", &kPage, "text/html"},
        Case{"", &kPage, "text/html"},
        // outside the origin: an empty path, so the page
        Case{"http://127.0.0.1:8080/dzwieki/kogut.mp3", &kPage, "text/html"},
        Case{"agrolik://localhost.example/dzwieki/kogut.mp3", &kPage, "text/html"},
        Case{"agrolik://localhostdzwieki/kogut.mp3", &kPage, "text/html"},
        Case{"blob:agrolik://localhost/dzwieki/kogut.mp3", &kPage, "text/html"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // "03_index_html_profil_2_a__ZZ": readable, and unique by the index.
      std::string name = (info.index < 10 ? "0" : "") + std::to_string(info.index) + "_";
      // Pads the index to two digits and turns every other character into '_'. For example, case 6
      // (".../dzwieki/kogut.mp3") becomes "06__dzwieki_kogut_mp3", and the empty URL at index 29
      // becomes "29_".
      std::string_view url = info.param.url;
      // URLs outside the origin keep their whole text, scheme included, in the name.
      if (url.starts_with(kOrigin)) url.remove_prefix(kOrigin.size());
      for (char c : url) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The origin is whatever the caller passes in; it is matched and echoed back unchanged.
TEST(Answer, OriginIsEchoedVerbatim) {
  const OwnedFileTable table = test::standardTable();
  const Response r = answer(table.table(), "http://127.0.0.1:4000/dzwieki/krowa.mp3",
                            "http://127.0.0.1:4000");
  EXPECT_EQ(r.body, kKrowa);
  EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "http://127.0.0.1:4000");
  // A longer port that merely starts with the origin is another origin.
  EXPECT_EQ(answer(table.table(), "http://127.0.0.1:40001/dzwieki/krowa.mp3", "http://127.0.0.1:4000").body,
            kPage);
}

// With no /index.html to fall back on, a miss is a 500. The body names the decoded path without
// its leading slash, with the query and trailing slash gone, %5C kept as a backslash and %FF
// replaced by U+FFFD. The root is named as index.html.
TEST(Answer, WithoutThePageEveryMissIsA500NamingTheName) {
  const OwnedFileTable table = test::tableOf({{"/dzwieki/kogut.mp3", kKogut}});
  struct {
    const char* url;
    const char* body;
  } cases[] = {
      {"agrolik://localhost/", "asset not found: index.html"},
      {"agrolik://localhost/dzwieki/owca.mp3?x", "asset not found: dzwieki/owca.mp3"},
      {"agrolik://localhost/a%5Cb/", "asset not found: a\\b"},
      {"agrolik://localhost/%FFx", "asset not found: \xEF\xBF\xBDx"},
  };
  for (const auto& c : cases) {
    const Response r = answer(table.table(), c.url, kOrigin);
    EXPECT_EQ(r.status, 500) << c.url;
    EXPECT_EQ(r.body, c.body) << c.url;
    // An error carries no Content-Type, only the origin header.
    ASSERT_EQ(r.headers.size(), 1u) << c.url;
    EXPECT_EQ(r.header("Access-Control-Allow-Origin"), kOrigin);
  }
  // A file that is present is still served from the same table.
  EXPECT_EQ(answer(table.table(), "agrolik://localhost/dzwieki/kogut.mp3", kOrigin).body, kKogut);
}

// A stream cut in half, or garbage, fails to decode, and lookup moves on instead of failing.
TEST(Answer, ACorruptedStreamFallsThroughToTheNextCandidate) {
  OwnedFileTable good = test::standardTable();
  std::string kogut = compressForEmbedding(kKogut);
  std::string pomoc = compressForEmbedding(kPomoc);
  std::string page = compressForEmbedding(kPage);
  OwnedFileTable broken;
  // add takes the key, the compressed bytes and the size the decoded file must have.
  broken.add("/dzwieki/kogut.mp3", kogut.substr(0, kogut.size() / 2), kKogut.size());  // cut short
  broken.add("/pomoc", "\x1b\xff\xff\xff garbage", 7);                                  // malformed
  broken.add("/pomoc.html", pomoc, kPomoc.size());
  broken.add("/index.html", page, kPage.size());
  // The cut kogut stream has no later sound candidate, so the page is served.
  EXPECT_EQ(answer(broken.table(), "agrolik://localhost/dzwieki/kogut.mp3", kOrigin).body, kPage);
  // The garbage under "/pomoc" is skipped and "/pomoc.html" is served, which shows that name is
  // tried before name.html.
  EXPECT_EQ(answer(broken.table(), "agrolik://localhost/pomoc", kOrigin).body, kPomoc);

  // A whole stream is malformed too when the table gives it another size.
  OwnedFileTable wrongSize;
  wrongSize.add("/dzwieki/kogut.mp3", kogut, kKogut.size() - 1);
  wrongSize.add("/dzwieki/krowa.mp3", compressForEmbedding(kKrowa), kKrowa.size() + 1);
  wrongSize.add("/index.html", page, kPage.size());
  EXPECT_EQ(answer(wrongSize.table(), "agrolik://localhost/dzwieki/kogut.mp3", kOrigin).body, kPage);
  EXPECT_EQ(answer(wrongSize.table(), "agrolik://localhost/dzwieki/krowa.mp3", kOrigin).body, kPage);

  OwnedFileTable allBroken;
  // When the page itself is cut short, no candidate is left, so the result is the 500 naming
  // index.html.
  allBroken.add("/index.html", page.substr(0, page.size() - 1), kPage.size());
  const Response r = answer(allBroken.table(), "agrolik://localhost/", kOrigin);
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, "asset not found: index.html");
}

TEST(Answer, HtmlIsServedAsValidUtf8AndSoundsByteForByte) {
  // "\xC3(" is a lead byte with no follower, and "\xED\xA0\x80" encodes a surrogate.
  const std::string badPage = "<!DOCTYPE html><p>a\xC3(b\xED\xA0\x80</p>";
  const OwnedFileTable table =
      test::tableOf({{"/index.html", badPage}, {"/dzwieki/kogut.mp3", kKogut}});
  // The lone lead byte becomes one U+FFFD and the surrogate becomes three, one per byte; "("
  // survives. Sound bytes are never rewritten.
  EXPECT_EQ(answer(table.table(), "agrolik://localhost/", kOrigin).body,
            "<!DOCTYPE html><p>a\xEF\xBF\xBD(b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD</p>");
  EXPECT_EQ(answer(table.table(), "agrolik://localhost/dzwieki/kogut.mp3", kOrigin).body, kKogut);
}

// A sender that decodes as it sends learns from examine() what answer() would do
// with each file: whether it is served at all, as what, and whether as decoded.
TEST(Answer, ExamineAgreesWithAnswer) {
  // The invalid byte means answer() sends a repaired copy, so /stara.html decodes but is not
  // served as decoded.
  const std::string badPage = "<!DOCTYPE html><p>a\xC3(b</p>";
  OwnedFileTable table = test::tableOf({{"/dzwieki/kogut.mp3", kKogut}, {"/stara.html", badPage},
                                        {"/pomoc.html", kPomoc}, {"/index.html", kPage}});
  const std::string krowa = compressForEmbedding(kKrowa);
  // One byte short, so krowa does not decode, and examine gives it an empty type.
  table.add("/dzwieki/krowa.mp3", krowa.substr(0, krowa.size() - 1), kKrowa.size());
  struct {
    const char* path;
    bool decodes;
    const char* type;
    bool asDecoded;
  } cases[] = {
      {"/dzwieki/kogut.mp3", true, "audio/mpeg", true},
      {"/stara.html", true, "text/html", false},
      {"/pomoc.html", true, "text/html", true},
      {"/index.html", true, "text/html", true},
      {"/dzwieki/krowa.mp3", false, "", true},
  };
  for (const auto& c : cases) {
    // Dereferences the entry found by key; every path in the cases is in the table.
    const request::FileFacts f = request::examine(*table.table().find(c.path));
    EXPECT_EQ(f.decodes, c.decodes) << c.path;
    EXPECT_EQ(f.type, c.type) << c.path;
    EXPECT_EQ(f.asDecoded, c.asDecoded) << c.path;
    const Response r = answer(table.table(), std::string(kOrigin) + c.path, kOrigin);
    // The type is compared only for files that decode, and the body only for those also served as
    // decoded.
    if (c.decodes) EXPECT_EQ(r.header("Content-Type"), c.type) << c.path;
    if (c.asDecoded && c.decodes) EXPECT_EQ(r.body, lookUpAsset(table.table(), c.path)) << c.path;
  }
}

// A shell that answers the entry document from a copy decoded beforehand picks it by
// the first key the table holds: that must be the file answer() serves.
TEST(Answer, FirstPresentKeyIsTheFileServed) {
  // Starts with the PNG signature, so contentType gives image/png whatever the extension.
  const std::string png = "\x89PNG\r\n\x1A\nwheat";
  const OwnedFileTable table = test::tableOf(
      {{"/dzwieki/kogut.mp3", kKogut}, {"/index.html", kPage}, {"/ikony/wheat.png", png}, {"/pomoc.html", kPomoc}});
  const struct {
    const char* url;
    const char* key;
  } cases[] = {
      {"agrolik://localhost/", "/index.html"},
      {"agrolik://localhost/index.html?x#y", "/index.html"},
      {"agrolik://localhost/ikony/wheat.png", "/ikony/wheat.png"},
      {"agrolik://localhost/ikony/Wheat.png", "/index.html"},
      {"agrolik://localhost/ikony/nie-ma.png", "/index.html"},
      {"agrolik://localhost/dzwieki%2Fkogut.mp3", "/dzwieki/kogut.mp3"},
      {"agrolik://localhost/pomoc", "/pomoc.html"},
      {"http://elsewhere/ikony/wheat.png", "/index.html"},
  };
  for (const auto& c : cases) {
    // wanted turns the URL into candidates and firstPresentKey returns the first one the table
    // holds. A miss falls to /index.html, and /pomoc resolves to /pomoc.html.
    const std::string key = request::firstPresentKey(table.table(), request::wanted(c.url, kOrigin));
    EXPECT_EQ(key, c.key) << c.url;
    EXPECT_EQ(answer(table.table(), c.url, kOrigin).body, lookUpAsset(table.table(), key)) << c.url;
  }
  // When neither the name nor the page is in the table, the key is the empty string.
  EXPECT_EQ(request::firstPresentKey(test::tableOf({{"/a.txt", "a"}}).table(), request::wanted("agrolik://localhost/b", kOrigin)), "");
}

TEST(Answer, EveryRequestDecodesAfreshAndGivesTheSameBody) {
  const OwnedFileTable table = test::standardTable();
  const Response a = answer(table.table(), "agrolik://localhost/", kOrigin);
  const Response b = answer(table.table(), "agrolik://localhost/", kOrigin);
  EXPECT_EQ(a.body, b.body);
  // Different buffers show that each request decodes its own copy; no decoded body is cached and
  // shared.
  EXPECT_NE(a.body.data(), b.body.data());
}

// A truncated sequence gives one U+FFFD, an overlong C0 AF gives two, a surrogate gives three, and
// F4 90 80 80 (above U+10FFFF) gives four. Malformed escapes such as %zz, %4 and a trailing % stay
// as written.
TEST(RequestSteps, PercentDecodingReplacesInvalidUtf8) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/a%2Fb%5cc", "/a/b\\c"},
      {"/%C5%BC%C3%B3%C5%82w", "/\xC5\xBC\xC3\xB3\xC5\x82w"},  // "żółw"
      {"/%F0%9F%94%94", "/\xF0\x9F\x94\x94"},                  // the bell
      {"/%ff", "/\xEF\xBF\xBD"},
      {"/%E2%82", "/\xEF\xBF\xBD"},                            // cut short: one U+FFFD
      {"/%C0%AF", "/\xEF\xBF\xBD\xEF\xBF\xBD"},                // overlong
      {"/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
      {"/%F4%90%80%80x", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},
      {"/%zz%4%", "/%zz%4%"},
      {"/50%", "/50%"},
  };
  for (const auto& c : cases) EXPECT_EQ(request::percentDecode(c.in), c.out) << c.in;
}

// Backslashes become slashes, empty and "." segments are dropped, ".." is kept and a leading slash
// is added. An empty name gives "/".
TEST(RequestSteps, KeysJoinSegments) {
  struct {
    const char* name;
    const char* key;
  } cases[] = {
      {"dzwieki/kogut.mp3", "/dzwieki/kogut.mp3"},
      {"dzwieki\\kogut.mp3", "/dzwieki/kogut.mp3"},
      {"/./dzwieki//kogut.mp3/.", "/dzwieki/kogut.mp3"},
      {"../x", "/../x"},
      {"index.html", "/index.html"},
      {"", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(request::keyOf(c.name), c.key) << c.name;
}

// A signature wins over the extension: a .txt holding a doctype is HTML. A BOM and whitespace
// before <html> still read as HTML. ID3 or an FF FB frame start gives audio/mpeg.
TEST(RequestSteps, ContentTypeBySignatureThenExtension) {
  struct {
    const char* key;
    std::string bytes;
    const char* type;
  } cases[] = {
      {"/notatka.txt", "<!DOCTYPE html><p>", "text/html"},
      {"/x", "\xEF\xBB\xBF\n <html>", "text/html"},
      {"/dzwiek.bin", "ID3\x04", "audio/mpeg"},
      {"/bez-tagu.dat", "\xFF\xFB\x90\x00", "audio/mpeg"},
      {"/obraz", "\x89PNG\r\n\x1A\n....", "image/png"},
      {"/dzwieki/cichy.mp3", "no tag", "audio/mpeg"},
      {"/styl.CSS", "body{}", "text/css"},
      {"/skrypt.js", "let a", "text/javascript"},
      {"/kat.v1/plik", "zzz", "application/octet-stream"},
      {"/nieznane.xyz", "", "application/octet-stream"},
  };
  // Without a signature the extension decides, in any case (.CSS). A dot in a folder name such as
  // "kat.v1" is not an extension.
  for (const auto& c : cases) EXPECT_EQ(request::contentType(c.key, c.bytes), c.type) << c.key;
}

// The table compiled into this very build serves the files of the page folder
// byte for byte, whatever the page build wrote there today.
TEST(CompiledInTable, ServesThePageFolderByteForByte) {
  namespace fs = std::filesystem;
  // AGROLIK_WWW is a path set by the build; the built-in table must hold exactly as many files as
  // listPageFolder finds there.
  const fs::path www = AGROLIK_WWW;
  const std::vector<PageFile> files = listPageFolder(www);
  ASSERT_EQ(compiledInFiles().files.size(), files.size());
  for (const PageFile& f : files) {
    // Called without a table, answer() serves from the built-in table whose size was just checked.
    const Response r = answer("agrolik://localhost" + f.path, "agrolik://localhost");
    EXPECT_EQ(r.status, 200) << f.path;
    EXPECT_EQ(r.body, readFile(f.source)) << f.path;
    // Only sounds, pictures and HTML pages are listed, so the extension alone gives the expected
    // type.
    EXPECT_EQ(r.header("Content-Type"), f.path.ends_with(".mp3")   ? "audio/mpeg"
                                         : f.path.ends_with(".png") ? "image/png"
                                                                    : "text/html");
  }
  EXPECT_EQ(answer("agrolik://localhost/", "agrolik://localhost").body, readFile(www / "index.html"));
}

}  // namespace
}  // namespace agrolik
