// Bounded copies and appends into fixed character buffers: the only string helpers the
// program uses, so no buffer is ever overrun whatever the settings hold.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <type_traits>

// Copies at most size - 1 characters of src, and never more than src_size of them, and
// terminates: a field of the settings record may hold no terminator at all.
inline void CopyText(char* dest, std::size_t size, char const* src, std::size_t src_size)
{
    if (size == 0)
        return;
    std::size_t n = strnlen(src, src_size);
    if (n > size - 1)
        n = size - 1;
    std::memmove(dest, src, n);
    dest[n] = '\0';
}

// Copies at most size - 1 characters of src and terminates.
inline void CopyText(char* dest, std::size_t size, char const* src) { CopyText(dest, size, src, size); }

// Appends as much of src as fits, cutting at the end.
inline void AppendText(char* dest, std::size_t size, char const* src)
{
    std::size_t used = strnlen(dest, size);
    if (used >= size)
        return;
    CopyText(dest + used, size - used, src);
}

// Into a fixed buffer. From a fixed field (a text of the settings record, a literal) the copy
// reads no further than the field, terminated or not.
template <std::size_t N, typename Source> inline void CopyText(char (&dest)[N], Source const& src)
{
    if constexpr (std::is_array_v<Source>)
        CopyText(dest, N, src, std::extent_v<Source>);
    else
        CopyText(dest, N, static_cast<char const*>(src));
}
template <std::size_t N> inline void AppendText(char (&dest)[N], char const* src) { AppendText(dest, N, src); }

// Numbers written without printf, byte for byte as printf writes them. Each writes at out and
// returns the end; nothing is terminated.

// value in decimal, zeros before it up to width characters (the sign counts), as "%0*lld".
inline char* FormatDecimal(char* out, long long value, int width = 0)
{
    char digits[24];
    char const* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    char const* first = digits;
    if (*first == '-') {
        *out++ = *first++;
        --width;
    }
    for (auto pad = width - (end - first); pad > 0; --pad)
        *out++ = '0';
    return std::copy(first, end, out);
}

// count / 2^shift with no decimal or with one, as "%.0f" or "%.1f" writes that quotient: the
// quotient of a power of two has a finite decimal expansion, so integers give it exactly, and
// an exact tie rounds to the even neighbour, as printf rounds it.
inline char* FormatScaled(char* out, unsigned long count, unsigned shift, bool one_decimal)
{
    unsigned long long scaled = one_decimal ? 10ull * count : count;
    unsigned long long q = scaled >> shift;
    if (shift > 0) {
        unsigned long long rest = scaled & ((1ull << shift) - 1);
        unsigned long long half = 1ull << (shift - 1);
        if (rest > half || (rest == half && (q & 1)))
            ++q;
    }
    if (!one_decimal)
        return FormatDecimal(out, static_cast<long long>(q));
    out = FormatDecimal(out, static_cast<long long>(q / 10));
    *out++ = '.';
    *out++ = static_cast<char>('0' + q % 10);
    return out;
}
