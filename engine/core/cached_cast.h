#pragma once
// dynamic_cast of a pointer to a polymorphic base, remembered per dynamic type.
//
// An object's class alone decides whether it is a T and where its T part sits, so the answer of
// the first cast of each class is kept in a small table: later casts of that class read the table
// instead of walking the class hierarchy (whose type-name comparisons made component and system
// look-ups the most expensive part of a frame). The answer is always the one dynamic_cast gives.
// (That needs classes without virtual bases, as all of ours are: with one, a cast made while an
// object is being built or torn down could remember an offset that holds only inside a larger
// class.)
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <typeinfo>

namespace engine {

namespace detail {

inline std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

struct CastSlot {
  const std::type_info* type = nullptr;
  std::ptrdiff_t offset = 0;  // from the base part to the T part; kNotA when the class is no T
};
inline constexpr std::ptrdiff_t kNotA = std::numeric_limits<std::ptrdiff_t>::min();
// One slot per class seen, found by a hash of its type_info's address, or one of the three after
// it; when all four hold other classes, the first is taken over.
inline constexpr int kCastBits = 8, kCastWays = 4;

template <typename T>
CastSlot* CastSlots() {
  static thread_local CastSlot slots[(1 << kCastBits) + kCastWays - 1];
  return slots;
}

inline CastSlot* FirstSlot(CastSlot* slots, const std::type_info* type) {
  return slots + ((Address(type) * 0x9E3779B97F4A7C15ull) >> (64 - kCastBits));
}

template <typename T, typename Base>
[[gnu::noinline]] T* CastAndRemember(Base* p, CastSlot* first) {
  const std::type_info* type = &typeid(*p);
  // Slots are never emptied, so a class is in the first slot it found empty.
  CastSlot* slot = first;
  for (CastSlot* s = first; s < first + kCastWays; ++s) {
    if (s->type == type)
      return s->offset == kNotA ? nullptr : reinterpret_cast<T*>(Address(p) + static_cast<std::uintptr_t>(s->offset));
    if (!s->type) {
      slot = s;
      break;
    }
  }
  T* t = dynamic_cast<T*>(p);
  slot->type = type;
  slot->offset = t ? static_cast<std::ptrdiff_t>(Address(t) - Address(p)) : kNotA;
  return t;
}

}  // namespace detail

template <typename T, typename Base>
T* CachedCast(Base* p) {
  static_assert(std::is_polymorphic_v<Base>);
  if constexpr (std::is_base_of_v<T, Base>) {
    return p;  // an upcast
  } else {
    if (!p) return nullptr;
    const std::type_info* type = &typeid(*p);
    detail::CastSlot* first = detail::FirstSlot(detail::CastSlots<T>(), type);
    const detail::CastSlot* s = first;
    if (s->type != type) {
      s = first + 1;
      if (s->type != type) return detail::CastAndRemember<T>(p, first);
    }
    if (s->offset == detail::kNotA) return nullptr;
    return reinterpret_cast<T*>(detail::Address(p) + static_cast<std::uintptr_t>(s->offset));
  }
}

}  // namespace engine
