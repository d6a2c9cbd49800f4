#pragma once
// A weak handle to a component or a game object, for callbacks that may run after their target is gone
// (asset loads, native replies, routines of another object). It is empty once the target is destroyed
// (its OnDestroy ran) or freed; check it before every use:
//   auto self = engine::Weak(this);
//   service.Load(name, [self](...) { if (!self) return; self->Apply(...); });
#include <memory>
#include <type_traits>

namespace engine {

/// The life of one component or object: handles watch it; it ends when the owner is freed. The token
/// is made on the first watch, so objects nobody watches pay nothing.
class Life {
 public:
  Life() = default;
  Life(const Life&) = delete;
  Life& operator=(const Life&) = delete;
  std::weak_ptr<const void> Watch() const {
    if (!m_Token) m_Token = std::make_shared<char>(0);
    return m_Token;
  }

 private:
  mutable std::shared_ptr<const void> m_Token;
};

template <typename T>
class WeakHandle {
 public:
  WeakHandle() = default;
  WeakHandle(T* target, const Life& life) : m_Target(target), m_Life(target ? life.Watch() : std::weak_ptr<const void>{}) {}
  /// A handle to a derived class is a handle to its base.
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  WeakHandle(const WeakHandle<U>& other) : m_Target(other.m_Target), m_Life(other.m_Life) {}

  /// The target while it lives, nullptr once it is destroyed or freed.
  T* Get() const { return !m_Life.expired() && !m_Target->IsDestroyed() ? m_Target : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  /// Only after checking the handle.
  T* operator->() const { return m_Target; }
  T& operator*() const { return *m_Target; }

 private:
  template <typename U>
  friend class WeakHandle;
  T* m_Target = nullptr;
  std::weak_ptr<const void> m_Life;
};

/// A weak handle to `target` (a Component or GameObject, or a class derived from one).
template <typename T>
WeakHandle<T> Weak(T* target) {
  return target ? WeakHandle<T>(target, target->GetLife()) : WeakHandle<T>();
}

}  // namespace engine
