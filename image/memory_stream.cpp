/*
 * Implements a stream buffer over one block, where the write position marks the end of what can be
 * read.
 */
#include "image/memory_stream.h"

#include <new>

fixedBuffer::fixedBuffer(std::size_t capacity) : storage(new (std::nothrow) char[capacity])
{
    char *begin = storage.get();
    // A failed allocation gives an empty put area, so writing fails.
    setp(begin, begin != nullptr ? begin + capacity : begin);
    setg(begin, begin, begin);
}

// What has been written so far is what can be read.
fixedBuffer::int_type fixedBuffer::underflow()
{
    if (gptr() < pptr()) {
        setg(eback(), gptr(), pptr());
        return traits_type::to_int_type(*gptr());
    }
    return traits_type::eof();
}

fixedBuffer::pos_type fixedBuffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    std::streamoff offset = position;
    // Requiring exactly in refuses requests that would move the write position.
    if (which != std::ios_base::in || offset < 0 || offset > pptr() - pbase())
        return pos_type(std::streamoff(-1));
    setg(eback(), eback() + offset, pptr());
    return position;
}
