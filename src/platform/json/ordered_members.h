#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvo {

// The members of a JSON object in the order they arrived, for `Json` below. A plain vector of
// (name, value) pairs whose names are not const, so that growing the vector moves the members instead
// of copying every one of them (with all they hold) each time it reallocates. Look-ups walk the
// members in order; objects here are small.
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
  OrderedMembers(It first, It last) : Container(first, last) {}
  OrderedMembers(std::initializer_list<value_type> init) : Container(init) {}

  template <class KeyType>
  iterator find(const KeyType& key) {
    return std::find_if(this->begin(), this->end(), [&](const value_type& member) { return member.first == key; });
  }
  template <class KeyType>
  const_iterator find(const KeyType& key) const {
    return std::find_if(this->begin(), this->end(), [&](const value_type& member) { return member.first == key; });
  }

  std::pair<iterator, bool> emplace(const key_type& key, T&& value) {
    if (auto at = find(key); at != this->end()) return {at, false};
    Container::emplace_back(key, std::move(value));
    return {std::prev(this->end()), true};
  }
  std::pair<iterator, bool> emplace(key_type&& key, T&& value) {
    if (auto at = find(key); at != this->end()) return {at, false};
    Container::emplace_back(std::move(key), std::move(value));
    return {std::prev(this->end()), true};
  }
  template <class KeyType, std::enable_if_t<kUsableKey<KeyType>, int> = 0>
  std::pair<iterator, bool> emplace(KeyType&& key, T&& value) {
    if (auto at = find(key); at != this->end()) return {at, false};
    Container::emplace_back(std::forward<KeyType>(key), std::move(value));
    return {std::prev(this->end()), true};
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

  std::pair<iterator, bool> insert(value_type&& value) { return emplace(std::move(value.first), std::move(value.second)); }
  std::pair<iterator, bool> insert(const value_type& value) {
    if (auto at = find(value.first); at != this->end()) return {at, false};
    Container::push_back(value);
    return {std::prev(this->end()), true};
  }
  template <typename InputIt,
            typename = std::enable_if_t<std::is_convertible_v<
                typename std::iterator_traits<InputIt>::iterator_category, std::input_iterator_tag>>>
  void insert(InputIt first, InputIt last) {
    for (auto it = first; it != last; ++it) insert(*it);
  }

 private:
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
};

}  // namespace orvo
