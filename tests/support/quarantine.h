#pragma once

// Memory for objects whose owners go while a call of theirs is still out: scribbled over when released and
// given back only when the quarantine goes. A call that still reaches into a released object reads the
// scribble and fails at once, instead of finding what happened to be left there and passing by luck.
//
//   const auto quarantine = std::make_shared<Quarantine>();
//   auto repository = makeQuarantined<SomeRepository>(quarantine, database);
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace orvo::test {

class Quarantine {
public:
  Quarantine() = default;
  Quarantine(const Quarantine&) = delete;
  Quarantine& operator=(const Quarantine&) = delete;
  ~Quarantine() {
    for (void* block : kept_) ::operator delete(block);
  }

  void keep(void* block, std::size_t bytes) {
    std::memset(block, 0xA5, bytes);
    kept_.push_back(block);
  }

private:
  std::vector<void*> kept_;
};

template <typename T>
struct QuarantinedAllocator {
  using value_type = T;

  explicit QuarantinedAllocator(std::shared_ptr<Quarantine> q) : quarantine(std::move(q)) {}
  template <typename U>
  QuarantinedAllocator(const QuarantinedAllocator<U>& other) : quarantine(other.quarantine) {}

  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) { quarantine->keep(block, n * sizeof(T)); }
  template <typename U>
  bool operator==(const QuarantinedAllocator<U>& other) const {
    return quarantine == other.quarantine;
  }

  std::shared_ptr<Quarantine> quarantine;
};

// std::make_shared, with the object's memory quarantined once the last owner and observer let go of it.
template <typename T, typename... Args>
std::shared_ptr<T> makeQuarantined(const std::shared_ptr<Quarantine>& quarantine, Args&&... args) {
  return std::allocate_shared<T>(QuarantinedAllocator<T>(quarantine), std::forward<Args>(args)...);
}

}  // namespace orvo::test
