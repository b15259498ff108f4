// Short texts: a length and at most N single-byte characters of code page 1252.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kolva {

// Invariant: len_ <= N; bytes past len_ are unspecified. Assigning a longer value keeps its first N
// bytes without notice. Texts order byte by byte over the shorter length; where one is a prefix of
// the other, the shorter orders first (unsigned bytes, so umlauts order after ASCII).
template <std::size_t N>
class ShortText {
  static_assert(N >= 1 && N <= 255, "a short text holds 1 to 255 characters");

 public:
  static constexpr std::size_t kMax = N;

  constexpr ShortText() = default;
  ShortText(std::string_view s) { assign(s); }  // NOLINT: implicit, as the system's texts
  ShortText(const char* s) { assign(std::string_view(s)); }
  ShortText(const std::string& s) { assign(std::string_view(s)); }
  template <std::size_t M>
  ShortText(const ShortText<M>& o) {
    assign(o.view());
  }

  ShortText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  ShortText& operator=(const char* s) {
    assign(std::string_view(s));
    return *this;
  }
  ShortText& operator=(const std::string& s) {
    assign(std::string_view(s));
    return *this;
  }
  template <std::size_t M>
  ShortText& operator=(const ShortText<M>& o) {
    assign(o.view());
    return *this;
  }

  void assign(std::string_view s) {
    len_ = static_cast<std::uint8_t>(std::min(s.size(), N));
    std::memmove(chars_.data(), s.data(), len_);
  }
  // Appends what still fits; the rest is cut.
  ShortText& operator+=(std::string_view s) {
    std::size_t n = std::min(s.size(), N - len_);
    std::memmove(chars_.data() + len_, s.data(), n);
    len_ = static_cast<std::uint8_t>(len_ + n);
    return *this;
  }
  template <std::size_t M>
  ShortText& operator+=(const ShortText<M>& o) {
    return *this += o.view();
  }

  std::size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  const char* data() const { return chars_.data(); }
  char operator[](std::size_t i) const { return chars_[i]; }
  std::string_view view() const { return {chars_.data(), len_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  // The first n characters (all when n exceeds the length).
  ShortText head(std::size_t n) const { return ShortText(view().substr(0, n)); }

  // Stored form: a length byte followed by N character bytes (unused ones zero).
  void store(std::uint8_t* out) const {
    out[0] = len_;
    std::memcpy(out + 1, chars_.data(), len_);
    std::memset(out + 1 + len_, 0, N - len_);
  }
  // Reads the stored form; a length byte above N is read as N.
  void load(const std::uint8_t* in) {
    len_ = static_cast<std::uint8_t>(std::min<std::size_t>(in[0], N));
    std::memcpy(chars_.data(), in + 1, len_);
  }

 private:
  std::uint8_t len_ = 0;
  std::array<char, N> chars_{};
};

// Byte-wise order with the shorter prefix first, as the system compares versions and keys.
inline int CompareText(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

template <std::size_t N, std::size_t M>
bool operator==(const ShortText<N>& a, const ShortText<M>& b) {
  return a.view() == b.view();
}
template <std::size_t N>
bool operator==(const ShortText<N>& a, std::string_view b) {
  return a.view() == b;
}
template <std::size_t N>
bool operator==(const ShortText<N>& a, const char* b) {
  return a.view() == std::string_view(b);
}
template <std::size_t N, std::size_t M>
std::strong_ordering operator<=>(const ShortText<N>& a, const ShortText<M>& b) {
  return CompareText(a.view(), b.view()) <=> 0;
}
template <std::size_t N>
std::strong_ordering operator<=>(const ShortText<N>& a, std::string_view b) {
  return CompareText(a.view(), b) <=> 0;
}
template <std::size_t N>
std::strong_ordering operator<=>(const ShortText<N>& a, const char* b) {
  return CompareText(a.view(), std::string_view(b)) <=> 0;
}

// The system's general text of at most 255 characters.
using Text = ShortText<255>;

}  // namespace kolva
