// The Windows shell's decisions, run under wine: window geometry at a given scale,
// which links leave the window, the title bar during an alarm, how a response
// reaches WebView2, which messages end the program, finding the runtime, our COM
// objects' manners, one copy per player, the texts of the watch kept with the
// window closed, and what a failed webview process brings.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include "app/app_context.h"
#include "assets/compiled_in_files.h"
#include "shell/win32/com_objects.h"
#include "shell/win32/dpi.h"
#include "shell/win32/page_recovery.h"
#include "shell/win32/runtime_locator.h"
#include "shell/win32/shell_logic.h"
#include "shell/win32/single_instance.h"
#include "shell/win32/text.h"
#include "shell/win32/watch_text.h"

#include <sddl.h>  // after windows.h, which it needs

namespace agrolik::win32 {
namespace {

// The single origin that the link, title and fired-list checks compare URIs against. It has no
// trailing slash, while the URIs under test vary in case, port, scheme and suffix.
constexpr std::wstring_view kOrigin = L"http://agrolik.localhost";

// One monitor DPI with the client width and height expected at that DPI for the 1280×860 size at
// 96 DPI.
struct ScaleCase {
  UINT dpi;
  int width, height;
};

// scaleToDpi grows a 96-DPI length in proportion to the DPI. At 120 DPI, 1280·120/96 = 1600 and
// 860·120/96 = 1075. At 144 DPI, 1.5× gives 1920 and 1290. Every value here divides evenly, so
// rounding is not exercised.
TEST(Geometry, ClientAreaFollowsTheMonitorScale) {
  for (const ScaleCase& c : {ScaleCase{96, 1280, 860}, ScaleCase{120, 1600, 1075}, ScaleCase{144, 1920, 1290},
                             ScaleCase{192, 2560, 1720}}) {
    // Labels any failure inside the loop with the DPI of the case that produced it.
    SCOPED_TRACE(c.dpi);
    EXPECT_EQ(scaleToDpi(1280, c.dpi), c.width);
    EXPECT_EQ(scaleToDpi(860, c.dpi), c.height);
  }
  // Two more lengths at 1.5×: 900 becomes 1350 and 600 becomes 900.
  EXPECT_EQ(scaleToDpi(900, 144), 1350);
  EXPECT_EQ(scaleToDpi(600, 144), 900);
}

// Each offset is half the spare room, rounded down and added to the area's origin. For example,
// (1920−1296)/2 = 312 and (1040−899)/2 = 70.5, which becomes 70. When the window is wider or
// taller than the area, that axis starts at the area's edge, and it overflows right or down. The
// last case is a monitor at negative coordinates: left is clamped to −1280 because 1296 > 1280,
// while top still centres at (984−899)/2 = 42.
TEST(Geometry, CentredOnTheWorkAreaAndNeverAboveOrLeftOfIt) {
  // A work area, the outer window size to place, and the window rectangle expected back.
  struct Case {
    RECT area;
    int w, h;
    RECT want;
  };
  const Case cases[] = {
      // a 1080p screen with the taskbar at the bottom
      {{0, 0, 1920, 1040}, 1296, 899, {312, 70, 1608, 969}},
      // a second monitor to the right, taskbar at its top
      {{1920, 40, 4480, 1440}, 1936, 1329, {2232, 75, 4168, 1404}},
      // larger than the work area: the title bar stays reachable
      {{0, 0, 1366, 728}, 1936, 1329, {0, 0, 1936, 1329}},
      {{-1280, 0, 0, 984}, 1296, 899, {-1280, 42, 16, 941}},
  };
  // RECT has no equality operator, so each edge is compared on its own. A failure then names the
  // edge that differs.
  for (const Case& c : cases) {
    const RECT r = centredIn(c.area, c.w, c.h);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
}

// The frame size depends on the system's metrics, so only relative bounds are checked. There must
// be some border, more than 10 units of caption, and a frame at 144 DPI at least as wide as at 96.
TEST(Geometry, TheFrameIsAddedAroundTheClientArea) {
  const SIZE at96 = outerSizeFor(1280, 860, WS_OVERLAPPEDWINDOW, 0, 96);
  EXPECT_GT(at96.cx, 1280);
  EXPECT_GT(at96.cy, 860 + 10);  // at least a caption
  const SIZE at144 = outerSizeFor(1920, 1290, WS_OVERLAPPEDWINDOW, 0, 144);
  EXPECT_GE(at144.cx - 1920, at96.cx - 1280);
}

// The scheme and host are matched without regard to case, while the host, port and scheme must all
// match exactly. A longer host such as agrolik.localhost.example is a different origin. Only http
// and https addresses off the origin go to the browser. blob, data, about and mailto URIs are
// neither counted as the origin nor handed to the browser, even a blob URI that embeds the origin.
TEST(Links, OnlyHttpElsewhereLeavesForTheBrowser) {
  struct Case {
    const wchar_t* uri;
    bool own, browser;
  };
  const Case cases[] = {
      {L"http://agrolik.localhost/index.html", true, false},
      {L"http://agrolik.localhost", true, false},
      {L"http://agrolik.localhost?x=1", true, false},
      {L"HTTP://Agrolik.LocalHost/dzwieki/kogut.mp3", true, false},
      {L"http://agrolik.localhost.example/", false, true},
      {L"http://agrolik.localhost:8080/", false, true},
      {L"https://agrolik.localhost/", false, true},  // another scheme is another origin
      {L"https://agrolik.example/", false, true},
      {L"http://www.farmerama.pl/", false, true},
      {L"blob:http://agrolik.localhost/0b1c", false, false},
      {L"data:text/calendar,BEGIN", false, false},
      {L"about:blank", false, false},
      {L"mailto:someone@agrolik.example", false, false},
  };
  for (const Case& c : cases) {
    // The case is identified by its expected flag and the URI's length, not by the wide string
    // itself.
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.own) << " " << std::wstring(c.uri).size());
    EXPECT_EQ(isOnOrigin(c.uri, kOrigin), c.own);
    EXPECT_EQ(opensInDefaultBrowser(c.uri, kOrigin), c.browser);
  }
}

// The page title is taken only when it begins with the bell, U+1F514, which is a surrogate pair in
// UTF-16. The bell alone passes. A bell at the end, an ordinary title or an empty title all give
// the window's own title.
TEST(Title, OnlyAnAlarmTitleReachesTheTitleBar) {
  const std::wstring own = L"Agrolik 2.0";
  EXPECT_EQ(windowTitleFor(L"\U0001F514 Pszenica — gotowe!", own), L"\U0001F514 Pszenica — gotowe!");
  EXPECT_EQ(windowTitleFor(L"\U0001F514", own), L"\U0001F514");
  EXPECT_EQ(windowTitleFor(L"Agrolik 2.0 — kalkulator", own), own);
  EXPECT_EQ(windowTitleFor(L"Pszenica \U0001F514", own), own);
  EXPECT_EQ(windowTitleFor(L"", own), own);
  // half a surrogate pair is not the bell
  EXPECT_EQ(windowTitleFor(std::wstring(1, L'\xD83D') + L" x", own), own);
}

// endingFor maps a window message and its wParam to what the shell must do. WM_QUERYENDSESSION
// only agrees to the session ending. WM_ENDSESSION with TRUE closes the webview first, as WM_CLOSE
// does. WM_DESTROY and unrelated messages such as WM_SIZE give None.
TEST(Ending, EveryWayOfEndingClosesTheWebViewFirstAndNoneHoldsUpALogout) {
  struct Case {
    UINT message;
    WPARAM wParam;
    Ending want;
  };
  const Case cases[] = {
      {WM_CLOSE, 0, Ending::CloseWebViewFirst},
      {WM_QUERYENDSESSION, 0, Ending::AllowSessionEnd},
      {WM_ENDSESSION, TRUE, Ending::CloseWebViewFirst},
      // another program called the logout off: the window stays as it is
      {WM_ENDSESSION, FALSE, Ending::None},
      {WM_DESTROY, 0, Ending::None},
      {WM_SIZE, 0, Ending::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(endingFor(c.message, c.wParam), c.want);
  }
}

// millisecondsLeft(now, deadline) is the time remaining before the deadline, floored at zero. From
// 3999 to 4000 gives 1, and an equal pair gives 0. At 9000 against 4000, an unsigned subtraction
// would wrap to a value near four billion, so the function must return 0 instead.
TEST(Ending, TheWaitForTheBrowserProcessIsBounded) {
  EXPECT_LE(kBrowserExitWaitMs, 3000u);
  EXPECT_EQ(millisecondsLeft(1000, 1000 + kBrowserExitWaitMs), kBrowserExitWaitMs);
  EXPECT_EQ(millisecondsLeft(3999, 4000), 1u);
  EXPECT_EQ(millisecondsLeft(4000, 4000), 0u);
  EXPECT_EQ(millisecondsLeft(9000, 4000), 0u);  // never a huge wait from an unsigned wrap
}

// Every path gets 200, including "/" and a name with no embedded file. The Content-Type comes from
// the path's extension alone: audio/mpeg for .mp3, text/html for the rest. headerBlock joins
// headers with CRLF and adds none after the last one. Because the body is handed over already
// decompressed, no Content-Encoding header may appear.
TEST(Responses, EmbeddedFilesReachWebView2DecompressedWithTheirTwoHeaders) {
  const std::string origin = "http://agrolik.localhost";
  for (const char* path : {"/", "/index.html", "/dzwieki/kogut.mp3", "/dzwieki/krowa.mp3", "/nie-ma.txt"}) {
    SCOPED_TRACE(path);
    const Response r = answer(origin + path, origin);
    ASSERT_EQ(r.status, 200);
    const std::wstring block = headerBlock(r);
    const std::wstring type = std::string_view(path).ends_with(".mp3") ? L"audio/mpeg" : L"text/html";
    EXPECT_EQ(block, L"Content-Type: " + type + L"\r\nAccess-Control-Allow-Origin: http://agrolik.localhost");
    EXPECT_EQ(block.find(L"Content-Encoding"), std::wstring::npos);
    EXPECT_STREQ(reasonPhrase(r.status), L"OK");
  }
  // A decompressed page starts with its doctype. A body that was still compressed would fail this
  // check.
  const Response page = answer(origin + "/index.html", origin);
  EXPECT_TRUE(page.body.starts_with("<!DOCTYPE html>"));
}

// headerBlock keeps the order the headers are given in and converts their UTF-8 to UTF-16. The
// Polish letters must come out as the same characters, not one unit per byte.
TEST(Responses, HeaderValuesKeepTheirUtf8) {
  Response r;
  r.status = 500;
  r.headers = {{"Access-Control-Allow-Origin", "http://agrolik.localhost"}, {"X-Nazwa", "źdźbło"}};
  EXPECT_EQ(headerBlock(r), L"Access-Control-Allow-Origin: http://agrolik.localhost\r\nX-Nazwa: źdźbło");
  EXPECT_STREQ(reasonPhrase(500), L"Internal Server Error");
}

// Versions compare part by part as numbers, so 9 < 39 even though "9" sorts after "39" as text. A
// missing trailing part counts as 0, so 101.0.1210 equals 101.0.1210.0. An empty version, or one
// with a non-numeric or empty part, ranks below a well-formed one, even below 0.0.0.1.
TEST(Runtime, VersionsCompareNumerically) {
  struct Case {
    const wchar_t *a, *b;
    int sign;
  };
  const Case cases[] = {
      {L"120.0.2210.91", L"101.0.1210.39", 1}, {L"101.0.1210.39", L"101.0.1210.39", 0},
      {L"101.0.1210.9", L"101.0.1210.39", -1}, {L"99.0.1150.30", L"101.0.1210.39", -1},
      {L"101.0.1210", L"101.0.1210.0", 0},     {L"", L"1.0", -1},
      {L"1.x.0", L"0.0.0.1", -1},              {L"1..2", L"1.0.2", -1},
  };
  for (const Case& c : cases) {
    const int got = compareVersions(c.a, c.b);
    // Only the sign of the result matters, so any positive or negative return passes. Lengths are
    // printed to tell the cases apart.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << std::wstring(c.a).size() << " vs " << std::wstring(c.b).size();
  }
}

// Two install roots, one per machine and one per user, as the registrations under test name them.
const std::wstring kAppFolder = L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application";
const std::wstring kUserFolder = L"C:\\Users\\u\\AppData\\Local\\Microsoft\\EdgeWebView\\Application";

// The DLL path chooseRuntime is expected to probe: folder, then version, then EBWebView, then the
// architecture folder, then the DLL name.
std::wstring dllIn(const std::wstring& location, const std::wstring& version) {
  return location + L"\\" + version + L"\\EBWebView\\" + runtimeArchFolder() + L"\\EmbeddedBrowserWebView.dll";
}

// Runs the choice with a file check that looks only in the given set. Returns the StartError
// message, or an empty string if a runtime was chosen.
std::string failureOf(const std::vector<RuntimeRegistration>& found, const std::set<std::wstring>& files) {
  try {
    chooseRuntime(found, [&](const std::wstring& f) { return files.count(f) > 0; });
  } catch (const StartError& e) {
    return e.what();
  }
  return "";
}

// The newer version wins even though it is listed second. Its folder ends in a backslash, yet the
// expected path has no doubled separator, so chooseRuntime must drop the trailing one before
// joining.
TEST(Runtime, TheNewestUsableRegistrationWins) {
  const std::vector<RuntimeRegistration> found = {
      {L"HKLM", L"120.0.2210.91", {kAppFolder}},
      {L"HKCU", L"121.0.2277.83", {kUserFolder + L"\\"}},
  };
  const std::set<std::wstring> both = {dllIn(kAppFolder, L"120.0.2210.91"), dllIn(kUserFolder, L"121.0.2277.83")};
  const RuntimeChoice best = chooseRuntime(found, [&](const std::wstring& f) { return both.count(f) > 0; });
  EXPECT_EQ(best.version, L"121.0.2277.83");
  EXPECT_EQ(best.dllPath, dllIn(kUserFolder, L"121.0.2277.83"));
  // The tests are built for x64, so the architecture folder is expected to be x64.
  EXPECT_EQ(runtimeArchFolder(), std::wstring(L"x64"));

  // the newer one's files are gone: the older one still serves
  const std::set<std::wstring> older = {dllIn(kAppFolder, L"120.0.2210.91")};
  // When the newer registration's DLL is absent, the choice falls back to the older registration.
  EXPECT_EQ(chooseRuntime(found, [&](const std::wstring& f) { return older.count(f) > 0; }).version,
            L"120.0.2210.91");
}

// With no registrations, the message names the missing runtime and includes the identifier checked
// for here. A version below the minimum reports both versions. Folders without the DLL report "not
// usable" and name each probed path as missing. A registration with no folders reports that it has
// no install location.
TEST(Runtime, EachWayOfNotHavingOneIsNamed) {
  EXPECT_NE(failureOf({}, {}).find("no Microsoft Edge WebView2 runtime is installed"), std::string::npos);
  EXPECT_NE(failureOf({}, {}).find("{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"), std::string::npos);

  const std::string old = failureOf({{L"HKLM", L"99.0.1150.30", {kAppFolder}}}, {dllIn(kAppFolder, L"99.0.1150.30")});
  EXPECT_NE(old.find("too old (99.0.1150.30, at least 101.0.1210.39"), std::string::npos) << old;

  const std::string missing = failureOf({{L"HKCU", L"120.0.2210.91", {kUserFolder, kAppFolder}}}, {});
  EXPECT_NE(missing.find("not usable"), std::string::npos) << missing;
  // every folder tried is named
  EXPECT_NE(missing.find(toUtf8(dllIn(kUserFolder, L"120.0.2210.91")) + " is missing"), std::string::npos) << missing;
  EXPECT_NE(missing.find(toUtf8(dllIn(kAppFolder, L"120.0.2210.91")) + " is missing"), std::string::npos) << missing;

  const std::string noPlace = failureOf({{L"HKCU", L"120.0.2210.91", {}}}, {});
  EXPECT_NE(noPlace.find("no install location"), std::string::npos) << noPlace;
}

// A registration's first folder may be stale (a moved or half-removed install):
// each candidate is tried until one holds the DLL.
TEST(Runtime, EveryCandidateFolderIsTriedInOrder) {
  const std::wstring stale = L"D:\\stare\\EdgeWebView\\Application";
  // The folders are tried in the listed order: the stale one, then an empty entry, then the two
  // real roots.
  const std::vector<RuntimeRegistration> found = {{L"HKLM", L"120.0.2210.91", {stale, L"", kAppFolder, kUserFolder}}};
  std::vector<std::wstring> asked;
  const std::set<std::wstring> files = {dllIn(kAppFolder, L"120.0.2210.91"), dllIn(kUserFolder, L"120.0.2210.91")};
  const RuntimeChoice choice = chooseRuntime(found, [&](const std::wstring& f) {
    asked.push_back(f);
    return files.count(f) > 0;
  });
  EXPECT_EQ(choice.dllPath, dllIn(kAppFolder, L"120.0.2210.91"));
  // The stale folder is probed first. The empty entry is skipped without a probe, and probing
  // stops at the first hit, so the user folder is never asked about.
  EXPECT_EQ(asked, (std::vector<std::wstring>{dllIn(stale, L"120.0.2210.91"), dllIn(kAppFolder, L"120.0.2210.91")}));
}

// The object starts with one reference from new. Each string getter returns memory the caller
// frees with CoTaskMemFree. The language has three distinct states: unset, where the getter writes
// null; set to text; and set to the empty string. Clearing it with null returns it to the unset
// state.
TEST(ComObjects, OptionsAnswerWhatEnvironmentCreationAsks) {
  // The target version is passed in as kMinimumRuntimeVersion, which is the same 101.0.1210.39
  // that the runtime checks treat as the oldest usable one.
  auto* options = new EnvironmentOptionsObject(L"--autoplay-policy=no-user-gesture-required", kMinimumRuntimeVersion);
  LPWSTR text = nullptr;
  ASSERT_EQ(options->get_AdditionalBrowserArguments(&text), S_OK);
  EXPECT_STREQ(text, L"--autoplay-policy=no-user-gesture-required");
  CoTaskMemFree(text);
  ASSERT_EQ(options->get_TargetCompatibleBrowserVersion(&text), S_OK);
  EXPECT_STREQ(text, L"101.0.1210.39");
  CoTaskMemFree(text);
  // Not set: null, so that the runtime takes the system's language.
  text = reinterpret_cast<LPWSTR>(1);
  ASSERT_EQ(options->get_Language(&text), S_OK);
  EXPECT_EQ(text, nullptr);
  ASSERT_EQ(options->put_Language(L"pl-PL"), S_OK);
  ASSERT_EQ(options->get_Language(&text), S_OK);
  EXPECT_STREQ(text, L"pl-PL");
  CoTaskMemFree(text);
  ASSERT_EQ(options->put_Language(nullptr), S_OK);
  ASSERT_EQ(options->get_Language(&text), S_OK);
  EXPECT_EQ(text, nullptr);
  ASSERT_EQ(options->put_Language(L""), S_OK);  // set, to nothing
  ASSERT_EQ(options->get_Language(&text), S_OK);
  EXPECT_STREQ(text, L"");
  CoTaskMemFree(text);
  // A null out-pointer is refused with E_POINTER instead of being written through.
  EXPECT_EQ(options->get_Language(nullptr), E_POINTER);
  BOOL sso = TRUE;
  EXPECT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&sso), S_OK);
  EXPECT_FALSE(sso);

  void* same = nullptr;
  EXPECT_EQ(options->QueryInterface(wv2::IID_EnvironmentOptions, &same), S_OK);
  // The pointer is compared after casting to the interface, because with several bases the
  // interface subobject may sit at a different address from the object.
  EXPECT_EQ(same, static_cast<void*>(static_cast<wv2::EnvironmentOptions*>(options)));
  void* other = reinterpret_cast<void*>(1);
  // A refused QueryInterface must also clear its out-pointer, which the value of 1 set beforehand
  // makes visible.
  EXPECT_EQ(options->QueryInterface(wv2::IID_Controller, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(options->Release(), 1u);  // the reference QueryInterface added
  EXPECT_EQ(options->Release(), 0u);
}

// The handler answers QueryInterface for IUnknown and for the IID it was built with, and refuses
// any other. Its count starts at 1, and the two successful queries add 2, so three releases count
// down 2, 1, 0. Invoke passes its arguments to the function and returns the function's result,
// here S_OK even for a failing HRESULT argument.
TEST(ComObjects, HandlersAnswerTheirOwnInterfaceAndCallTheirFunction) {
  int calls = 0;
  HRESULT seen = S_OK;
  auto* handler = new Handler<wv2::EnvironmentCompletedHandler, HRESULT, wv2::Environment*>(
      wv2::IID_EnvironmentCompletedHandler, [&](HRESULT hr, wv2::Environment*) {
        ++calls;
        seen = hr;
        return S_OK;
      });
  void* p = nullptr;
  EXPECT_EQ(handler->QueryInterface(IID_IUnknown, &p), S_OK);
  EXPECT_EQ(handler->QueryInterface(wv2::IID_EnvironmentCompletedHandler, &p), S_OK);
  EXPECT_EQ(handler->QueryInterface(wv2::IID_ControllerCompletedHandler, &p), E_NOINTERFACE);
  auto* asInterface = static_cast<wv2::EnvironmentCompletedHandler*>(handler);
  EXPECT_EQ(asInterface->Invoke(E_ACCESSDENIED, nullptr), S_OK);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, E_ACCESSDENIED);
  EXPECT_EQ(handler->Release(), 2u);
  EXPECT_EQ(handler->Release(), 1u);
  EXPECT_EQ(handler->Release(), 0u);
}

// Nothing a handler's function throws leaves Invoke: it is reported to the sink
// and the runtime gets a failure code.
TEST(ComObjects, HandlersStopEveryExceptionAtInvoke) {
  // Collects what the sink is told, in the order the handlers fail.
  std::vector<std::string> reports;
  const FailureSink sink = [&](const std::string& what) { reports.push_back(what); };
  using EnvHandler = Handler<wv2::EnvironmentCompletedHandler, HRESULT, wv2::Environment*>;
  // One thrower each for a std::exception with a message, a thrown int, and std::bad_alloc.
  const std::function<HRESULT(HRESULT, wv2::Environment*)> throwers[] = {
      [](HRESULT, wv2::Environment*) -> HRESULT { throw std::runtime_error("zepsute"); },
      [](HRESULT, wv2::Environment*) -> HRESULT { throw 7; },
      [](HRESULT, wv2::Environment*) -> HRESULT { throw std::bad_alloc(); },
  };
  for (const auto& fn : throwers) {
    auto* handler = new EnvHandler(wv2::IID_EnvironmentCompletedHandler, fn, sink);
    EXPECT_EQ(static_cast<wv2::EnvironmentCompletedHandler*>(handler)->Invoke(S_OK, nullptr), E_FAIL);
    handler->Release();
  }
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0], "zepsute");
  EXPECT_EQ(reports[1], "an exception that is not a std::exception");
  // The text of bad_alloc's what() is left to the library, so only its presence is checked.
  EXPECT_FALSE(reports[2].empty());

  // A sink that throws itself, or none at all, changes nothing for the runtime.
  auto* noisy = new EnvHandler(wv2::IID_EnvironmentCompletedHandler, throwers[0],
                               [](const std::string&) { throw std::runtime_error("sink"); });
  EXPECT_EQ(static_cast<wv2::EnvironmentCompletedHandler*>(noisy)->Invoke(S_OK, nullptr), E_FAIL);
  noisy->Release();
  // Built without a sink, the handler still returns E_FAIL, and the report has nowhere to go.
  auto* silent = new EnvHandler(wv2::IID_EnvironmentCompletedHandler, throwers[1]);
  EXPECT_EQ(static_cast<wv2::EnvironmentCompletedHandler*>(silent)->Invoke(S_OK, nullptr), E_FAIL);
  silent->Release();
}

// The name is "Local\" plus the id, a dot and the user's SID, which puts one mutex in each session
// for each user. An empty SID drops the dot as well. currentUserSid returns the textual SID form.
TEST(SingleInstance, OneMutexNamePerUserInTheSessionNamespace) {
  EXPECT_EQ(instanceMutexName(L"pl.agrolik.kalkulator", L"S-1-5-21-1-2-3-1001"),
            L"Local\\pl.agrolik.kalkulator.S-1-5-21-1-2-3-1001");
  EXPECT_EQ(instanceMutexName(L"pl.agrolik.kalkulator", L""), L"Local\\pl.agrolik.kalkulator");
  EXPECT_TRUE(currentUserSid().starts_with(L"S-1-")) << toUtf8(currentUserSid());
}

// While one claim holds the mutex, the next looks for the running copy's window;
// with none to answer it gives up after its patience; once the holder has gone the
// next claim runs. (The hand-over to a real window is run end to end against the
// stand-in runtime, where there is a display.)
TEST(SingleInstance, TheMutexIsHeldUntilItsHolderEnds) {
  using namespace std::chrono_literals;
  // The process id in the name keeps concurrent test runs from sharing one mutex.
  const std::wstring id = L"pl.agrolik.test." + std::to_wstring(GetCurrentProcessId());
  {
    const SingleInstance first(id, L"AgrolikNoSuchWindowClass", 0ms);
    EXPECT_EQ(first.start(), Start::First);
    const ULONGLONG before = GetTickCount64();
    // No window of that class exists, so the second claim keeps looking for its 300 ms patience
    // and then reports Unreachable.
    const SingleInstance second(id, L"AgrolikNoSuchWindowClass", 300ms);
    EXPECT_EQ(second.start(), Start::Unreachable);
    // The 250 ms lower bound leaves room for the tick count's coarse resolution.
    EXPECT_GE(GetTickCount64() - before, 250u);
  }
  // The two earlier objects have gone out of scope, which must release the mutex, so a new claim
  // is first again.
  const SingleInstance after(id, L"AgrolikNoSuchWindowClass", 0ms);
  EXPECT_EQ(after.start(), Start::First);
}

// Builds a SYSTEMTIME from the calendar fields the watch texts read. Seconds, milliseconds and day
// of week stay zero.
SYSTEMTIME at(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  return t;
}

// The day is judged by calendar date. An alarm earlier today still reads "o 14:35" even though
// 22:00 has passed. The next date reads "jutro", which holds across the year's end, and any later
// date reads as DD.MM.
TEST(WatchText, TheTooltipNamesTheNextAlarmAndItsDay) {
  const SYSTEMTIME today = at(2026, 12, 31, 22, 0);
  struct Case {
    SYSTEMTIME due;
    const wchar_t* want;
  };
  const Case cases[] = {
      {at(2026, 12, 31, 14, 35), L"Agrolik \u2014 Pszenica o 14:35"},
      {at(2026, 12, 31, 23, 5), L"Agrolik \u2014 Pszenica o 23:05"},
      {at(2027, 1, 1, 9, 0), L"Agrolik \u2014 Pszenica jutro o 09:00"},  // across the year's end
      {at(2027, 1, 2, 9, 0), L"Agrolik \u2014 Pszenica 02.01 o 09:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(trayTooltip(L"Pszenica", c.due, today), c.want);

  // A long name gives way to the time; the tooltip fits the notification area's 127 units.
  const std::wstring tip = trayTooltip(std::wstring(300, L'x'), at(2026, 12, 31, 14, 35), today);
  EXPECT_EQ(tip.size(), 127u);
  EXPECT_TRUE(tip.ends_with(L"x\u2026 o 14:35"));
  // Control and direction characters cannot garble or cut it: shown as the page shows them.
  EXPECT_EQ(trayTooltip(std::wstring(L"A\u202Eb\nc\x7f\0d", 8), at(2026, 12, 31, 14, 35), today),
            L"Agrolik \u2014 A\\u202Eb\\nc\\u007F\\u0000d o 14:35");
}

// cutTo(s, n) keeps s if it fits in n units. Otherwise it keeps as many leading units as leave
// room for the one-unit ellipsis. For "abcd" with n = 3 that is "ab…". If the last kept unit would
// be half of a surrogate pair, the pair is dropped whole, so n = 3 gives "a…" at only two units. n
// = 0 leaves no room even for the ellipsis.
TEST(WatchText, CutsNeverSplitACharacter) {
  const std::wstring ear = L"\U0001F33E";  // two UTF-16 units
  EXPECT_EQ(cutTo(L"abc", 3), L"abc");
  EXPECT_EQ(cutTo(L"abcd", 3), L"ab\u2026");
  EXPECT_EQ(cutTo(L"a" + ear + L"bc", 3), L"a\u2026");  // not half of the ear
  EXPECT_EQ(cutTo(L"a" + ear + L"bc", 4), L"a" + ear + L"\u2026");
  EXPECT_EQ(cutTo(L"abc", 0), L"");
}

// Each alarm is shown as its name and, in brackets, its time, with "jutro" for the next day, and
// the entries are separated by commas. Names are escaped as in the tooltip.
TEST(WatchText, TheQuestionBeforeEndingListsWhatWouldNotRing) {
  const SYSTEMTIME today = at(2026, 12, 17, 10, 0);
  EXPECT_EQ(quitQuestion({{L"Pszenica", at(2026, 12, 17, 14, 35)}, {L"Kukurydza", at(2026, 12, 18, 9, 10)}}, today),
            L"Zakończyć? Alarmy przestaną dzwonić: Pszenica (14:35), Kukurydza (jutro 09:10).");
  EXPECT_EQ(quitQuestion({{std::wstring(L"Len\0\u2029x", 6), at(2026, 12, 17, 14, 35)}}, today),
            L"Zakończyć? Alarmy przestaną dzwonić: Len\\u0000\\u2029x (14:35).");
  // With 12 alarms, the text lists 10 and ends by counting the remaining 2.
  std::vector<PendingAlarm> many(12, PendingAlarm{L"Len", at(2026, 12, 17, 11, 0)});
  const std::wstring text = quitQuestion(many, today);
  EXPECT_TRUE(text.ends_with(L"Len (11:00) i 2 więcej.")) << toUtf8(text);
}

// Only the exact path /host/wystrzelone.json on the origin matches. A query string is allowed, and
// the scheme and host may be in any case. A longer name, a missing extension, another path, a
// longer host or a foreign host does not match.
TEST(WatchText, OnlyTheFiredListAddressAsksForIt) {
  struct Case {
    const wchar_t* uri;
    bool fired;
  };
  const Case cases[] = {
      {L"http://agrolik.localhost/host/wystrzelone.json", true},
      {L"http://agrolik.localhost/host/wystrzelone.json?t=1", true},
      {L"HTTP://AGROLIK.LOCALHOST/host/wystrzelone.json", true},
      {L"http://agrolik.localhost/host/wystrzelone.jsonx", false},
      {L"http://agrolik.localhost/host/wystrzelone", false},
      {L"http://agrolik.localhost/index.html", false},
      {L"http://agrolik.localhost.example/host/wystrzelone.json", false},
      {L"http://example.com/host/wystrzelone.json", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isFiredListRequest(c.uri, kOrigin), c.fired) << toUtf8(c.uri);
}

// The extension is chosen from the leading bytes of the sound's content. A prefix shorter than its
// kind's full signature, text, or empty content gives an empty extension.
TEST(WatchText, AnOwnSoundIsStoredUnderTheExtensionOfItsKind) {
  struct Case {
    std::string bytes;
    const wchar_t* ext;
  };
  const Case cases[] = {
      {"ID3\x04\x00", L".mp3"},
      {std::string("\xFF\xFB\x90\x00", 4), L".mp3"},
      {std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16), L".wav"},
      {"OggS\x00\x02", L".ogg"},
      {"fLaC\x00", L".flac"},
      {std::string("\x00\x00\x00\x20" "ftypM4A ", 12), L".m4a"},
      {"RIFF", L""},
      {"tekst", L""},
      {"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(soundExtension(c.bytes), c.ext) << c.bytes.size();
}

// fileTimeOf converts Unix milliseconds to a FILETIME. Zero must land on 1970-01-01 once the
// system decodes it. unixMsNow is checked only against a lower bound, because the real clock
// cannot be pinned down.
TEST(WatchText, UnixTimeAndTheSystemClockAgree) {
  const FILETIME ft = fileTimeOf(0);
  SYSTEMTIME t{};
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &t));
  EXPECT_EQ(t.wYear, 1970);
  EXPECT_EQ(t.wMonth, 1);
  EXPECT_EQ(t.wDay, 1);
  // 2026-12-17 02:00:00 UTC
  const FILETIME later = fileTimeOf(1'797'472'800'000);
  ASSERT_TRUE(FileTimeToSystemTime(&later, &t));
  EXPECT_EQ(t.wYear, 2026);
  EXPECT_EQ(t.wMonth, 12);
  EXPECT_EQ(t.wDay, 17);
  EXPECT_EQ(t.wHour, 2);
  EXPECT_GT(unixMsNow(), 1'700'000'000'000);
}

// Each class name is a fixed prefix, a dot and the SID, so two users in one session do not find
// each other's windows.
TEST(SingleInstance, OneWindowClassPerUser) {
  EXPECT_EQ(mainWindowClass(L"S-1-5-21-1-2-3-1001"), L"AgrolikMainWindow.S-1-5-21-1-2-3-1001");
  EXPECT_NE(mainWindowClass(L"S-1-5-21-1-2-3-1001"), mainWindowClass(L"S-1-5-21-1-2-3-1002"));
  EXPECT_EQ(watchWindowClass(L"S-1-5-21-1-2-3-1001"), L"AgrolikWatch.S-1-5-21-1-2-3-1001");
  EXPECT_NE(watchWindowClass(L"S-1-5-21-1-2-3-1001"), watchWindowClass(L"S-1-5-21-1-2-3-1002"));
}

// A copy run as administrator makes the mutex so that a normal start may only wait
// on it: CreateMutexW then fails with ERROR_ACCESS_DENIED, which is a copy running,
// never "no other copy".
TEST(SingleInstance, AMutexThisUserMayNotTakeIsACopyRunning) {
  using namespace std::chrono_literals;
  const std::wstring id = L"pl.agrolik.test.denied." + std::to_wstring(GetCurrentProcessId());
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100000;;;WD)", SDDL_REVISION_1,
                                                                   &descriptor, nullptr));  // SYNCHRONIZE only
  // The descriptor is made non-inheritable, and it is needed only for the create call, which is
  // why it is freed right after.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  HANDLE elevated = CreateMutexW(&attributes, FALSE, instanceMutexName(id, currentUserSid()).c_str());
  LocalFree(descriptor);
  ASSERT_NE(elevated, nullptr);
  // Clearing the last error first means the check below sees only what this CreateMutexW set.
  SetLastError(0);
  // Opening the existing mutex asks for access the descriptor does not grant, which yields null
  // and ERROR_ACCESS_DENIED.
  HANDLE plain = CreateMutexW(nullptr, FALSE, instanceMutexName(id, currentUserSid()).c_str());
  EXPECT_EQ(plain, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "the case under test";
  // A handle is closed only if the denied case did not arise, so a failure here leaks nothing.
  if (plain) CloseHandle(plain);

  // SingleInstance must read the denial as a copy already running. It then finds no window and
  // reports Unreachable rather than First.
  const SingleInstance second(id, L"AgrolikNoSuchWindowClass", 200ms);
  EXPECT_EQ(second.start(), Start::Unreachable);
  // Closing the only handle removes the named mutex, so the next claim is first.
  CloseHandle(elevated);
  const SingleInstance after(id, L"AgrolikNoSuchWindowClass", 0ms);
  EXPECT_EQ(after.start(), Start::First);
}

// The running copy's window while its webview starts answers "still starting": the
// second start waits for it (its patience for that), rather than ending at once.
int startingAnswersLeft = 0;
LRESULT CALLBACK startingWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the bring-to-front message is answered here, and every other message gets default
  // handling.
  if (message == bringToFrontMessage()) {
    if (startingAnswersLeft > 0) {
      --startingAnswersLeft;
      return kStillStarting;
    }
    return kBroughtToFront;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(SingleInstance, ACopyStillStartingIsWaitedFor) {
  using namespace std::chrono_literals;
  const std::wstring id = L"pl.agrolik.test.starting." + std::to_wstring(GetCurrentProcessId());
  const wchar_t* windowClass = L"AgrolikTestStartingWindow";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = startingWindow;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = windowClass;
  ASSERT_TRUE(RegisterClassExW(&wc));
  HWND window = CreateWindowExW(0, windowClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  if (!window) {
    // wine without a display makes no windows; tests/windows/run drives the same
    // wait end to end against the stand-in runtime under Xvfb.
    UnregisterClassW(windowClass, wc.hInstance);
    GTEST_SKIP() << "no window can be made here (no display)";
  }
  // The first claim holds the mutex for the whole loop, so every later claim finds a running copy.
  const SingleInstance first(id, L"AgrolikNoSuchWindowClass", 0ms);
  ASSERT_EQ(first.start(), Start::First);
  struct Case {
    int stillStarting;
    std::chrono::milliseconds startingPatience;
    Start expected;
  };
  // The fourth argument is the patience for a copy still starting, separate from the 0 ms patience
  // for finding a window. With no "still starting" answers, the hand-over is immediate. Three such
  // answers within 5 s are waited out. One answer with 0 ms of patience gives up as Unreachable.
  for (const Case& c : {Case{0, 0ms, Start::HandedOver}, Case{3, 5000ms, Start::HandedOver},
                        Case{1, 0ms, Start::Unreachable}}) {
    // The counter is reset before each case, because an earlier case may have left answers unused.
    startingAnswersLeft = c.stillStarting;
    const SingleInstance second(id, windowClass, 0ms, c.startingPatience);
    EXPECT_EQ(second.start(), c.expected) << c.stillStarting << " answers of still starting";
  }
  DestroyWindow(window);
  UnregisterClassW(windowClass, wc.hInstance);
}

// Only a browser process that has exited remakes the webview, and only a renderer that has exited
// reloads the page. An unresponsive renderer, and every kind value from 3 to 9, leaves the page as
// it is.
TEST(PageRecovery, TheRendererIsReloadedTheBrowserProcessRemadeTheRestLeft) {
  EXPECT_EQ(recoveryFor(wv2::kBrowserProcessExited), Recovery::NewWebView);
  EXPECT_EQ(recoveryFor(wv2::kRenderProcessExited), Recovery::ReloadPage);
  EXPECT_EQ(recoveryFor(wv2::kRenderProcessUnresponsive), Recovery::None);
  for (int helper = 3; helper <= 9; ++helper) EXPECT_EQ(recoveryFor(helper), Recovery::None) << helper;
}

}  // namespace
}  // namespace agrolik::win32
