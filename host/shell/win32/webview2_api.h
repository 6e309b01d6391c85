// The part of the WebView2 COM interface that this shell talks to, declared by hand
// from Microsoft's public WebView2 Win32 reference: no SDK header or loader library
// is used. COM calls go through the vtable by slot, so every interface lists all of
// its methods in the documented order up to the last one we call; methods that we
// never call keep their slot with loosely typed (void*) arguments.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <unknwn.h>

#include <cstdint>

namespace agrolik::wv2 {

// Each add_ method writes one of these through its out parameter, and the matching remove_ method
// takes it back by value to detach that handler. It has a single 64-bit field so that its layout
// matches what the runtime writes.
struct EventToken {
  std::int64_t value;
};

// Enumerations, as the reference numbers them.
enum PermissionKind : int {
  // These values cross the COM boundary as plain ints (get_PermissionKind fills an int*), so each
  // number must stay exactly as given. A kind read from the args is compared against them.
  kPermissionUnknown = 0,
  kPermissionMicrophone = 1,
  kPermissionCamera = 2,
  kPermissionGeolocation = 3,
  kPermissionNotifications = 4,
};
// put_State takes a plain int, so a decision is written as one of these numbers: for example,
// put_State(kPermissionDeny) sends 2.
enum PermissionState : int { kPermissionDefault = 0, kPermissionAllow = 1, kPermissionDeny = 2 };
// Only the all-contexts value is declared. A filter added with it through
// AddWebResourceRequestedFilter therefore matches the URI for every kind of resource.
enum WebResourceContext : int { kResourceContextAll = 0 };
// MoveFocus takes its reason as an int, so this is the number passed when focus is moved from
// code.
enum MoveFocusReason : int { kMoveFocusProgrammatic = 0 };
// Which process failed; only the first three matter to us, the rest are helpers the
// runtime starts again itself.
enum ProcessFailedKind : int {
  // get_ProcessFailedKind can report numbers beyond these three, so code that switches on the kind
  // needs a branch for values with no name here.
  kBrowserProcessExited = 0,
  kRenderProcessExited = 1,
  kRenderProcessUnresponsive = 2,
};

// Interface identifiers.
inline constexpr GUID IID_Environment = {0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
// Ask for this with QueryInterface on an Environment, and use the result only if the call
// succeeds. Casting an Environment* straight to Environment5* would call slots that an older
// runtime's object may not have.
inline constexpr GUID IID_Environment5 = {0x319e423d, 0xe0d7, 0x4b8d, {0x92, 0x54, 0xae, 0x94, 0x75, 0xde, 0x9b, 0x17}};
// EnvironmentOptions is implemented on our side, so its QueryInterface must answer this identifier
// as well as IUnknown's.
inline constexpr GUID IID_EnvironmentOptions = {0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
inline constexpr GUID IID_Controller = {0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
// As with Environment5, a Controller4 pointer comes only from QueryInterface on a Controller with
// this identifier. It is never obtained by a cast.
inline constexpr GUID IID_Controller4 = {0x97d418d5, 0xa426, 0x4e49, {0xa1, 0x51, 0xe1, 0xa1, 0x0f, 0x32, 0x7d, 0x9e}};
inline constexpr GUID IID_WebView = {0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
inline constexpr GUID IID_Settings = {0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
// Each handler we implement answers QueryInterface for its own identifier from this group, besides
// IUnknown.
inline constexpr GUID IID_EnvironmentCompletedHandler = {0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
inline constexpr GUID IID_ControllerCompletedHandler = {0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr GUID IID_NavigationStartingEventHandler = {0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
inline constexpr GUID IID_NewWindowRequestedEventHandler = {0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
inline constexpr GUID IID_DocumentTitleChangedEventHandler = {0xf5f2b923, 0x953e, 0x4042, {0x9f, 0x95, 0xf3, 0xa1, 0x18, 0xe1, 0xaf, 0xd4}};
inline constexpr GUID IID_WebResourceRequestedEventHandler = {0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
inline constexpr GUID IID_PermissionRequestedEventHandler = {0x15e1c6a3, 0xc72a, 0x4df3, {0x91, 0xd7, 0xd0, 0x97, 0xfb, 0xec, 0x6b, 0xfd}};
inline constexpr GUID IID_WebMessageReceivedEventHandler = {0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
inline constexpr GUID IID_BrowserProcessExitedEventHandler = {0xfa504257, 0xa216, 0x4911, {0xa8, 0x60, 0xfe, 0x88, 0x25, 0x71, 0x28, 0x61}};
inline constexpr GUID IID_ProcessFailedEventHandler = {0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
// The identifier of the args object passed to ProcessFailedEventHandler::Invoke.
inline constexpr GUID IID_ProcessFailedEventArgs = {0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};

// These forward declarations are needed because the interfaces refer to each other before they are
// defined. For example, Environment creates a Controller through a ControllerCompletedHandler, and
// that handler's Invoke receives a Controller*.
struct WebView;
struct Controller;
struct Environment;

// ---- objects the runtime hands us -------------------------------------------------

struct Settings : IUnknown {
  // Slots count on from IUnknown's three methods (QueryInterface, AddRef and Release). So
  // get_IsScriptEnabled is slot 3 and put_IsZoomControlEnabled is slot 18. Moving, dropping or
  // inserting any pair shifts every later call.
  virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) = 0;
};

// Strings returned through an LPWSTR* are allocated by the runtime with the COM task allocator, so
// the caller frees them with CoTaskMemFree.
struct WebResourceRequest : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
};

// No method is called on a response. It is only created by Environment::CreateWebResourceResponse
// and handed to put_Response, so IUnknown's slots are all it needs.
struct WebResourceResponse : IUnknown {};

struct WebResourceRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Request(WebResourceRequest** request) = 0;
  // get_Response keeps its slot between the other two, so that put_Response lands at slot 5.
  virtual HRESULT STDMETHODCALLTYPE get_Response(WebResourceResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Response(WebResourceResponse* response) = 0;
};

// put_Cancel is the sixth method, at slot 8. The five before it keep their places only so that it
// is reached correctly.
struct NavigationStartingEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(void** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
};

// put_Handled sits at slot 6, after the two NewWindow accessors.
struct NewWindowRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(WebView* newWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(WebView** newWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

struct ProcessFailedEventArgs : IUnknown {
  // This writes an int that is compared against the ProcessFailedKind values.
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(int* kind) = 0;
};

// put_State is at slot 7. Writing a PermissionState number there settles the request.
struct PermissionRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PermissionKind(int* kind) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(int* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_State(int state) = 0;
};

// What the page posted with window.chrome.webview.postMessage: its origin and the text.
struct WebMessageReceivedEventArgs : IUnknown {
  // get_Source gives the origin of the document that posted the message. Callers can compare it
  // before trusting the text.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) = 0;
};

// ---- handlers we implement (each has one Invoke) ------------------------------------

struct EnvironmentCompletedHandler : IUnknown {
  // Invoke carries the creation's HRESULT alongside the object, so result is checked before the
  // environment pointer is used.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, Environment* environment) = 0;
};
struct ControllerCompletedHandler : IUnknown {
  // This is the completion of Environment::CreateCoreWebView2Controller. Here too, result is
  // checked before the controller is used.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, Controller* controller) = 0;
};
struct NavigationStartingEventHandler : IUnknown {
  // The same handler type is accepted by add_NavigationStarting and by
  // add_FrameNavigationStarting, so one implementation can serve both the top-level document and
  // its frames.
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, NavigationStartingEventArgs* args) = 0;
};
struct NewWindowRequestedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, NewWindowRequestedEventArgs* args) = 0;
};
struct DocumentTitleChangedEventHandler : IUnknown {
  // The args carry nothing we read. The new title is fetched from sender with get_DocumentTitle.
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, IUnknown* args) = 0;
};
struct WebResourceRequestedEventHandler : IUnknown {
  // The request is read with get_Request. A reply is built with
  // Environment::CreateWebResourceResponse and set with put_Response before Invoke returns.
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, WebResourceRequestedEventArgs* args) = 0;
};
struct PermissionRequestedEventHandler : IUnknown {
  // Invoke decides a permission through args->put_State. A kind that nothing recognises can be
  // left at its default.
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, PermissionRequestedEventArgs* args) = 0;
};
struct WebMessageReceivedEventHandler : IUnknown {
  // Invoke reads the sender's origin and the message from args. Every registered handler gets
  // every posted message.
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, WebMessageReceivedEventArgs* args) = 0;
};
struct ProcessFailedEventHandler : IUnknown {
  // Invoke gets the failure kind through the args. The sender is the WebView whose process failed.
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, ProcessFailedEventArgs* args) = 0;
};
// The arguments (exit kind and process id) are of no use to us: left untyped.
struct BrowserProcessExitedEventHandler : IUnknown {
  // Unlike the other handlers, the sender here is the Environment. The handler can only be
  // registered through Environment5::add_BrowserProcessExited.
  virtual HRESULT STDMETHODCALLTYPE Invoke(Environment* sender, IUnknown* args) = 0;
};

// The options object that environment creation reads: we implement it.
struct EnvironmentOptions : IUnknown {
  // The runtime calls these by slot, so all eight must be implemented, in this order, even the
  // setters. Strings handed out through the LPWSTR* getters must come from CoTaskMemAlloc, because
  // the caller frees them.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  // This pair is the last one declared. An options object that answers only IID_EnvironmentOptions
  // exposes nothing beyond these eight slots.
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// ---- the three main objects ---------------------------------------------------------

struct Environment : IUnknown {
  // Creation completes asynchronously. The controller arrives later through the handler's Invoke,
  // not through this call.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parentWindow,
                                                                 ControllerCompletedHandler* handler) = 0;
  // The status code, reason phrase and headers are given separately from the body stream. The
  // headers go in as a single string.
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode,
                                                              LPCWSTR reasonPhrase, LPCWSTR headers,
                                                              WebResourceResponse** response) = 0;
  // These three are never called. They keep the slots so that Environment5's methods land after
  // slot 7.
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventToken token) = 0;
};

// Environment2 to Environment4 only add methods (one, two and one); Environment5
// (SDK 1.0.992.28) tells when the browser process, and every process it started,
// has ended and let go of the user-data folder.
struct Environment5 : Environment {
  // Environment5 inherits Environment's slots 3 to 7. The four methods from Environment2 to
  // Environment4 take slots 8 to 11, which puts add_BrowserProcessExited at 12 and
  // remove_BrowserProcessExited at 13.
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData,
                                                             LPCWSTR headers, void** request) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(HWND parentWindow, void* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(void** pointerInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAutomationProviderForWindow(HWND hwnd, IUnknown** provider) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(BrowserProcessExitedEventHandler* handler,
                                                             EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventToken token) = 0;
};

// Slots run from get_IsVisible at 3 to get_CoreWebView2 at 25. Controller4 continues from 26.
struct Controller : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) = 0;
  // put_IsVisible and put_Bounds are how the webview follows the host window's visibility and
  // client area.
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) = 0;
  // The reason is passed as an int, for example kMoveFocusProgrammatic.
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(int reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  // Close belongs to the Controller. The WebView obtained from it is reached through
  // get_CoreWebView2.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  // This is slot 25, the last one in Controller. It yields the WebView on which navigation,
  // messages and events are handled.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(WebView** coreWebView2) = 0;
};

// Controller2 and Controller3 only add methods; Controller4 (SDK 1.0.1185.39, for
// runtime 100.0.1185.39 and later) brings the switch for drops from outside the
// webview.
struct Controller4 : Controller {
  // Controller2's pair and Controller3's eight methods fill slots 26 to 35. They are listed only
  // to hold the positions.
  virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(void* color) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(std::uint32_t color) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BoundsMode(int* boundsMode) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BoundsMode(int boundsMode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* value) = 0;
  // put_AllowExternalDrop lands at slot 37. It is valid only on a pointer obtained with
  // IID_Controller4.
  virtual HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) = 0;
};

// The 55 methods take slots 3 to 57. For example, add_WebMessageReceived is slot 34,
// add_NewWindowRequested is 44, add_WebResourceRequested is 55 and AddWebResourceRequestedFilter
// is 57.
struct WebView : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Settings(Settings** settings) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) = 0;
  // Registering returns an EventToken, which is kept if the handler must later be removed.
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(NavigationStartingEventHandler* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(NavigationStartingEventHandler* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(PermissionRequestedEventHandler* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ProcessFailedEventHandler* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR javaScript, void* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
  // The completion handler is typed void*, so it is passed as null when the script's result is not
  // needed.
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript, void* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CapturePreview(int imageFormat, IStream* imageStream, void* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
  // PostWebMessageAsJson hands the page parsed JSON, while PostWebMessageAsString hands it the
  // text as is.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(WebMessageReceivedEventHandler* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson, void* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) = 0;
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR eventName, void** receiver) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(NewWindowRequestedEventHandler* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(DocumentTitleChangedEventHandler* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(void* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* value) = 0;
  // Requests reach this handler only when they match a filter added with
  // AddWebResourceRequestedFilter. Registering the handler alone delivers nothing.
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(WebResourceRequestedEventHandler* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) = 0;
  // The pattern and a WebResourceContext number (for example kResourceContextAll) select the
  // requests that are raised to WebResourceRequested.
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int resourceContext) = 0;
};

// The export of EmbeddedBrowserWebView.dll that Microsoft's loader calls once it has
// found the runtime. Not documented by Microsoft: the shape (a flag, the runtime
// kind, the user-data folder, the options and the completion handler) is the one
// that the open reimplementations of the loader agree on.
using CreateEnvironmentInternal = HRESULT(STDMETHODCALLTYPE*)(BOOL checkRunningInstance, int runtimeType,
                                                              LPCWSTR userDataFolder,
                                                              IUnknown* environmentOptions,
                                                              EnvironmentCompletedHandler* handler);
// This is passed as runtimeType, the second argument of CreateEnvironmentInternal. That alias only
// gives the call its shape, so the function's address has to be looked up in the DLL's exports
// before it is called.
inline constexpr int kRuntimeInstalled = 0;  // the Evergreen runtime, as opposed to a fixed-version folder

}  // namespace agrolik::wv2
