// The small COM objects that we hand to WebView2: completion and event handlers
// wrapping a lambda, and the environment options.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <atomic>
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

// A handler interface with one Invoke(A, B), answered by `fn`.
template <class Interface, class A, class B>
class Handler final : public ComObject<Handler<Interface, A, B>, Interface> {
 public:
  Handler(const GUID& iid, std::function<HRESULT(A, B)> fn)
      : ComObject<Handler, Interface>(iid), fn_(std::move(fn)) {}

  HRESULT STDMETHODCALLTYPE Invoke(A a, B b) override { return fn_(a, b); }

 private:
  std::function<HRESULT(A, B)> fn_;
};

// A copy of `s` in memory that the receiver frees with CoTaskMemFree.
inline HRESULT taskMemString(const std::wstring& s, LPWSTR* out) {
  if (!out) return E_POINTER;
  const std::size_t bytes = (s.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::copy(s.c_str(), s.c_str() + s.size() + 1, *out);
  return S_OK;
}

// What environment creation asks of the application: browser arguments, language
// (the system's), the runtime version this shell was written against, and no
// single sign-on with the Windows account.
class EnvironmentOptionsObject final
    : public ComObject<EnvironmentOptionsObject, wv2::EnvironmentOptions> {
 public:
  EnvironmentOptionsObject(std::wstring browserArguments, std::wstring targetVersion)
      : ComObject(wv2::IID_EnvironmentOptions),
        arguments_(std::move(browserArguments)),
        target_(std::move(targetVersion)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return taskMemString(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    arguments_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return taskMemString(language_, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return taskMemString(target_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    target_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }

 private:
  std::wstring arguments_, language_, target_;
};

}  // namespace agrolik::win32
