// Bounded copies and appends into fixed character buffers: the only string helpers the
// program uses, so no buffer is ever overrun whatever the settings hold.
#pragma once

#include <cstddef>
#include <cstring>

// Copies at most size - 1 characters of src and terminates.
inline void CopyText(char* dest, std::size_t size, char const* src)
{
    if (size == 0)
        return;
    std::size_t n = std::strlen(src);
    if (n > size - 1)
        n = size - 1;
    std::memmove(dest, src, n);
    dest[n] = '\0';
}

// Appends as much of src as fits, cutting at the end.
inline void AppendText(char* dest, std::size_t size, char const* src)
{
    std::size_t used = strnlen(dest, size);
    if (used >= size)
        return;
    CopyText(dest + used, size - used, src);
}

template<std::size_t N>
inline void CopyText(char (&dest)[N], char const* src) { CopyText(dest, N, src); }
template<std::size_t N>
inline void AppendText(char (&dest)[N], char const* src) { AppendText(dest, N, src); }
