// Bounded copies and appends into fixed character buffers: the only string helpers the
// program uses, so no buffer is ever overrun whatever the settings hold.
#pragma once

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
template<std::size_t N, typename Source>
inline void CopyText(char (&dest)[N], Source const& src)
{
    if constexpr (std::is_array_v<Source>)
        CopyText(dest, N, src, std::extent_v<Source>);
    else
        CopyText(dest, N, static_cast<char const*>(src));
}
template<std::size_t N>
inline void AppendText(char (&dest)[N], char const* src) { AppendText(dest, N, src); }
