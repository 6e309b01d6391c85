// The small COM objects that we hand to WebView2: completion and event handlers
// wrapping a lambda, and the environment options.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "shell/win32/webview2_api.h"

namespace agrolik::win32 {

// Owns one reference to a COM object.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() { reset(); }
  void reset(T* p = nullptr) {
    if (p_) p_->Release();
    p_ = p;
  }
  // Takes a reference of its own.
  void share(T* p) {
    if (p) p->AddRef();
    reset(p);
  }
  T** put() {
    reset();
    return &p_;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// IUnknown for an object that implements one interface besides IUnknown. It starts
// with one reference, which the creator gives up after handing the object over. The
// derived class is deleted through its own type (no virtual destructor), so the
// interface's method table stays exactly as declared.
template <class Derived, class Interface>
class ComObject : public Interface {
 public:
  explicit ComObject(const GUID& iid) : iid_(iid) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 private:
  std::atomic<ULONG> refs_{1};
  GUID iid_;
};

// Told what went wrong when a handler caught an exception: the runtime that calls
// us is not C++ and must never see one unwind into it.
using FailureSink = std::function<void(const std::string& what)>;

// A handler interface with one Invoke(A, B), answered by `fn`. Whatever `fn`
// throws stops at Invoke: it goes to `onFailure` and the runtime gets E_FAIL.
template <class Interface, class A, class B>
class Handler final : public ComObject<Handler<Interface, A, B>, Interface> {
 public:
  Handler(const GUID& iid, std::function<HRESULT(A, B)> fn, FailureSink onFailure = {})
      : ComObject<Handler, Interface>(iid), fn_(std::move(fn)), onFailure_(std::move(onFailure)) {}

  HRESULT STDMETHODCALLTYPE Invoke(A a, B b) override {
    try {
      return fn_(a, b);
    } catch (const std::exception& e) {
      report(e.what());
    } catch (...) {
      report("an exception that is not a std::exception");
    }
    return E_FAIL;
  }

 private:
  void report(const char* what) noexcept {
    try {
      if (onFailure_) onFailure_(what);
    } catch (...) {
      // Nothing is left to tell: the report itself failed (out of memory).
    }
  }

  std::function<HRESULT(A, B)> fn_;
  FailureSink onFailure_;
};

// A copy of `s` in memory that the receiver frees with CoTaskMemFree.
inline HRESULT taskMemString(const std::wstring& s, LPWSTR* out) noexcept {
  if (!out) return E_POINTER;
  const std::size_t bytes = (s.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::copy(s.c_str(), s.c_str() + s.size() + 1, *out);
  return S_OK;
}

// A string option: null when it was never set (or set to null), so that the
// runtime applies its own default rather than an empty value.
class OptionalString {
 public:
  OptionalString() = default;
  explicit OptionalString(std::wstring s) : value_(std::move(s)), set_(true) {}
  HRESULT get(LPWSTR* out) const noexcept {
    if (!out) return E_POINTER;
    if (!set_) {
      *out = nullptr;
      return S_OK;
    }
    return taskMemString(value_, out);
  }
  HRESULT put(LPCWSTR value) noexcept {
    try {
      value_ = value ? value : L"";
      set_ = value != nullptr;
      return S_OK;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }

 private:
  std::wstring value_;
  bool set_ = false;
};

// What environment creation asks of the application: browser arguments, language
// (not set: the system's), the runtime version this shell was written against, and
// no single sign-on with the Windows account.
class EnvironmentOptionsObject final
    : public ComObject<EnvironmentOptionsObject, wv2::EnvironmentOptions> {
 public:
  EnvironmentOptionsObject(std::wstring browserArguments, std::wstring targetVersion)
      : ComObject(wv2::IID_EnvironmentOptions),
        arguments_(std::move(browserArguments)),
        target_(std::move(targetVersion)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return arguments_.get(value); }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return arguments_.put(value); }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return language_.get(value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return language_.put(value); }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override { return target_.get(value); }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override { return target_.put(value); }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }

 private:
  OptionalString arguments_, language_, target_;
};

}  // namespace agrolik::win32
