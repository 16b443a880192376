// C streams made in memory: a served file's text, and a text-mode view of a file that reads
// CR LF as LF. Each owns what it reads from until fclose.
#include "base/streams.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace base {

namespace {

    // Builds FILE streams with fopencookie, whose callbacks get their state through the cookie
    // pointer. A memory stream's cookie is this record with a private copy of the data, so it can
    // seek; a folding stream's cookie is the underlying FILE itself, read one character at a time.
    // In both, fclose reaches the close callback, which releases the source.
    struct MemoryCookie {
        char* data;
        std::size_t size;
        std::size_t position;
    };

    ssize_t memory_read(void* cookie, char* buffer, std::size_t size)
    {
        auto* memory = static_cast<MemoryCookie*>(cookie);
        // The position never passes the size, so the subtraction can't wrap; at the end it gives
        // 0, which means end of file.
        std::size_t n = std::min(size, memory->size - memory->position);
        std::memcpy(buffer, memory->data + memory->position, n);
        memory->position += n;
        return static_cast<ssize_t>(n);
    }

    int memory_seek(void* cookie, off64_t* offset, int whence)
    {
        auto* memory = static_cast<MemoryCookie*>(cookie);
        off64_t base = whence == SEEK_SET ? 0
            : whence == SEEK_CUR          ? static_cast<off64_t>(memory->position)
                                          : static_cast<off64_t>(memory->size);
        off64_t target = base + *offset;
        // The end itself is a valid target. With 10 bytes, SEEK_END and -3 lead to 7, while -11
        // fails and leaves the position alone.
        if (target < 0 || target > static_cast<off64_t>(memory->size))
            return -1;
        memory->position = static_cast<std::size_t>(target);
        *offset = target;
        return 0;
    }

    int memory_close(void* cookie)
    {
        auto* memory = static_cast<MemoryCookie*>(cookie);
        std::free(memory->data);
        std::free(memory);
        return 0;
    }

    // Folds CR LF to LF while reading; a lone CR is kept.
    ssize_t folding_read(void* cookie, char* buffer, std::size_t size)
    {
        auto* file = static_cast<FILE*>(cookie);
        std::size_t n = 0;
        while (n < size) {
            int c = getc_unlocked(file);
            if (c == EOF)
                break;
            if (c == '\r') {
                // Looks one character ahead in the file, not in the buffer, so a pair is folded
                // even where a read ends between its halves. In CR CR LF the second CR is pushed
                // back, and the result is CR LF.
                int next = getc_unlocked(file);
                if (next == '\n')
                    c = '\n';
                else if (next != EOF)
                    ungetc(next, file);
            }
            buffer[n++] = static_cast<char>(c);
        }
        // Characters read before an error are still delivered; only an empty read reports it.
        if (n == 0 && ferror(file))
            return -1;
        return static_cast<ssize_t>(n);
    }

    int folding_close(void* cookie) { return std::fclose(static_cast<FILE*>(cookie)); }

}

FILE* open_memory_stream(char const* data, std::size_t size)
{
    auto* memory = static_cast<MemoryCookie*>(std::calloc(1, sizeof(MemoryCookie)));
    if (!memory)
        return nullptr;
    // At least one byte is asked for, so a null result means failure even for empty data.
    memory->data = static_cast<char*>(std::malloc(size ? size : 1));
    if (!memory->data) {
        std::free(memory);
        return nullptr;
    }
    if (size)
        std::memcpy(memory->data, data, size);
    memory->size = size;
    cookie_io_functions_t functions {};
    functions.read = memory_read;
    functions.seek = memory_seek;
    functions.close = memory_close;
    FILE* stream = fopencookie(memory, "r", functions);
    // Without a stream no fclose will come, so the copy is freed here.
    if (!stream)
        memory_close(memory);
    return stream;
}

FILE* open_folding_stream(FILE* binary)
{
    if (!binary)
        return nullptr;
    // No seek callback is set, so this stream can't be repositioned.
    cookie_io_functions_t functions {};
    functions.read = folding_read;
    functions.close = folding_close;
    FILE* stream = fopencookie(binary, "r", functions);
    // The caller gives up binary with the call, even when it fails.
    if (!stream)
        std::fclose(binary);
    return stream;
}

}
