// Intrusive reference counting for objects that several owners share: cached fonts, and the
// picture and thumbnail entries of the media lists. The count is a plain integer.
// Thread: one thread per object (the UI thread for every user in this program).
#pragma once

#include <utility>

class CRefObject {
 public:
  CRefObject() = default;
  virtual ~CRefObject() = default;
  CRefObject(const CRefObject&) = delete;
  CRefObject& operator=(const CRefObject&) = delete;

  void AddRef() { ++m_refCount; }
  // Deletes the object when the last reference goes. (Destructors are noexcept, so there is
  // no exception of the destructor to catch here.)
  void Release() {
    if (--m_refCount <= 0) delete this;
  }
  int RefCount() const { return m_refCount; }

 private:
  int m_refCount = 0;
};

// Holds one reference to a T (derived from CRefObject) for as long as it points at it.
template <typename T>
class CRefPtr {
 public:
  CRefPtr() = default;
  CRefPtr(T* object) : m_object(object) {  // NOLINT: taking a pointer is the point
    if (m_object) m_object->AddRef();
  }
  CRefPtr(const CRefPtr& other) : CRefPtr(other.m_object) {}
  CRefPtr(CRefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  ~CRefPtr() {
    if (m_object) m_object->Release();
  }
  CRefPtr& operator=(CRefPtr other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
  }

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  T* m_object = nullptr;
};
