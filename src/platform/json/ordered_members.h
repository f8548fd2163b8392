#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvo {

// The members of a JSON object in the order they arrived, for `Json`. A plain vector of (name, value)
// pairs whose names are not const, so that growing the vector moves the members instead of copying every
// one of them (with all they hold) each time it reallocates.
//
// Look-ups walk the members in order (objects here are small). The readers ask for many names a record
// does not have, so the object also keeps a 64-bit summary of its names: a name whose bit is not set is
// answered as absent without walking. Every way of adding a member below sets its bit; removing one
// leaves the bit set, which only costs a walk.
template <class Key, class T, class IgnoredLess = std::less<Key>, class IgnoredAllocator = void>
struct OrderedMembers : std::vector<std::pair<Key, T>> {
  using key_type = Key;
  using mapped_type = T;
  using Container = std::vector<std::pair<Key, T>>;
  using iterator = typename Container::iterator;
  using const_iterator = typename Container::const_iterator;
  using size_type = typename Container::size_type;
  using value_type = typename Container::value_type;
  using key_compare = std::equal_to<>;

  template <class KeyType>
  static constexpr bool kUsableKey =
      nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value;

  OrderedMembers() noexcept = default;
  template <class It>
  OrderedMembers(It first, It last) : Container(first, last) {
    summarizeAll();
  }
  OrderedMembers(std::initializer_list<value_type> init) : Container(init) { summarizeAll(); }

  template <class KeyType>
  iterator find(const KeyType& key) {
    if (!mayHold(key)) return this->end();
    return std::find_if(this->begin(), this->end(), [&](const value_type& member) { return named(member, key); });
  }
  template <class KeyType>
  const_iterator find(const KeyType& key) const {
    if (!mayHold(key)) return this->end();
    return std::find_if(this->begin(), this->end(), [&](const value_type& member) { return named(member, key); });
  }

  std::pair<iterator, bool> emplace(const key_type& key, T&& value) { return add(key, std::move(value)); }
  std::pair<iterator, bool> emplace(key_type&& key, T&& value) { return add(std::move(key), std::move(value)); }
  template <class KeyType, std::enable_if_t<kUsableKey<KeyType>, int> = 0>
  std::pair<iterator, bool> emplace(KeyType&& key, T&& value) {
    return add(std::forward<KeyType>(key), std::move(value));
  }

  T& operator[](const key_type& key) { return emplace(key, T{}).first->second; }
  template <class KeyType, std::enable_if_t<kUsableKey<KeyType>, int> = 0>
  T& operator[](KeyType&& key) {
    return emplace(std::forward<KeyType>(key), T{}).first->second;
  }
  const T& operator[](const key_type& key) const { return at(key); }
  template <class KeyType, std::enable_if_t<kUsableKey<KeyType>, int> = 0>
  const T& operator[](KeyType&& key) const {
    return at(key);
  }

  T& at(const key_type& key) { return valueAt(*this, key); }
  template <class KeyType, std::enable_if_t<kUsableKey<KeyType>, int> = 0>
  T& at(KeyType&& key) {
    return valueAt(*this, key);
  }
  const T& at(const key_type& key) const { return valueAt(*this, key); }
  template <class KeyType, std::enable_if_t<kUsableKey<KeyType>, int> = 0>
  const T& at(KeyType&& key) const {
    return valueAt(*this, key);
  }

  size_type erase(const key_type& key) { return eraseKey(key); }
  template <class KeyType, std::enable_if_t<kUsableKey<KeyType>, int> = 0>
  size_type erase(KeyType&& key) {
    return eraseKey(key);
  }
  iterator erase(iterator pos) { return Container::erase(pos); }
  iterator erase(iterator first, iterator last) { return Container::erase(first, last); }

  size_type count(const key_type& key) const { return find(key) == this->end() ? 0 : 1; }
  template <class KeyType, std::enable_if_t<kUsableKey<KeyType>, int> = 0>
  size_type count(KeyType&& key) const {
    return find(key) == this->end() ? 0 : 1;
  }

  std::pair<iterator, bool> insert(value_type&& value) { return add(std::move(value.first), std::move(value.second)); }
  std::pair<iterator, bool> insert(const value_type& value) { return add(value.first, T(value.second)); }
  template <typename InputIt,
            typename = std::enable_if_t<std::is_convertible_v<
                typename std::iterator_traits<InputIt>::iterator_category, std::input_iterator_tag>>>
  void insert(InputIt first, InputIt last) {
    for (auto it = first; it != last; ++it) insert(*it);
  }

 private:
  static constexpr bool kStringLike = std::is_convertible_v<const Key&, std::string_view>;

  template <class KeyType>
  static constexpr bool isText() {
    return kStringLike && std::is_convertible_v<const KeyType&, std::string_view>;
  }

  static std::uint64_t bitOf(std::string_view name) {
    if (name.empty()) return 1;
    const auto front = static_cast<unsigned char>(name.front());
    const auto back = static_cast<unsigned char>(name.back());
    const auto middle = static_cast<unsigned char>(name[name.size() / 2]);
    return std::uint64_t(1) << ((name.size() * 7 + front * 3 + middle * 5 + back * 11) & 63);
  }

  template <class KeyType>
  bool mayHold(const KeyType& key) const {
    if constexpr (isText<KeyType>()) {
      return (names_ & bitOf(std::string_view(key))) != 0;
    } else {
      return true;
    }
  }

  void summarize(const Key& name) {
    if constexpr (kStringLike) names_ |= bitOf(std::string_view(name));
  }
  void summarizeAll() {
    for (const value_type& member : *this) summarize(member.first);
  }

  // Most names differ in length or in their first letter; only the rest are compared whole.
  template <class KeyType>
  static bool named(const value_type& member, const KeyType& key) {
    if constexpr (isText<KeyType>()) {
      const std::string_view name(member.first);
      const std::string_view wanted(key);
      return name.size() == wanted.size() &&
             (wanted.empty() || (name.front() == wanted.front() && name.compare(wanted) == 0));
    } else {
      return member.first == key;
    }
  }

  template <class KeyType>
  std::pair<iterator, bool> add(KeyType&& key, T&& value) {
    if (auto at = find(key); at != this->end()) return {at, false};
    Container::emplace_back(std::forward<KeyType>(key), std::move(value));
    summarize(this->back().first);
    return {std::prev(this->end()), true};
  }

  template <class Self, class KeyType>
  static auto& valueAt(Self& self, const KeyType& key) {
    const auto at = self.find(key);
    if (at == self.end()) throw std::out_of_range("key not found");
    return at->second;
  }

  template <class KeyType>
  size_type eraseKey(const KeyType& key) {
    const auto at = find(key);
    if (at == this->end()) return 0;
    Container::erase(at);
    return 1;
  }

  std::uint64_t names_ = 0;
};

}  // namespace orvo
