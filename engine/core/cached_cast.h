#pragma once
// dynamic_cast of a pointer to a polymorphic base, remembered per dynamic type.
//
// An object's class alone decides whether it is a T and where its T part sits, so the answer of
// the first cast of each class is kept in a small table: later casts of that class read the table
// instead of walking the class hierarchy (whose type-name comparisons made component and system
// look-ups the most expensive part of a frame). The answer is always the one dynamic_cast gives.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <typeinfo>

namespace engine {

namespace detail {
inline std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
}  // namespace detail

template <typename T, typename Base>
T* CachedCast(Base* p) {
  static_assert(std::is_polymorphic_v<Base>);
  if constexpr (std::is_base_of_v<T, Base>) {
    return p;  // an upcast
  } else {
    if (!p) return nullptr;
    // One slot per class seen, found by a hash of its type_info's address and up to three slots
    // after it; when all four hold other classes, the first is taken over.
    static constexpr int kBits = 8, kWays = 4;
    static constexpr std::ptrdiff_t kNot = std::numeric_limits<std::ptrdiff_t>::min();
    struct Slot {
      const std::type_info* type = nullptr;
      std::ptrdiff_t offset = kNot;
    };
    static thread_local Slot slots[(1 << kBits) + kWays - 1];
    const std::type_info* type = &typeid(*p);
    Slot* first = &slots[(detail::Address(type) * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
    Slot* hit = nullptr;
    for (Slot* s = first; s < first + kWays; ++s)
      if (s->type == type || !s->type) {
        hit = s;
        break;
      }
    if (!hit || hit->type != type) {
      T* t = dynamic_cast<T*>(p);
      Slot& s = hit ? *hit : *first;
      s.type = type;
      s.offset = t ? static_cast<std::ptrdiff_t>(detail::Address(t) - detail::Address(p)) : kNot;
      return t;
    }
    const Slot& s = *hit;
    if (s.offset == kNot) return nullptr;
    return reinterpret_cast<T*>(detail::Address(p) + static_cast<std::uintptr_t>(s.offset));
  }
}

}  // namespace engine
