#ifndef IMAGE_MEMORY_STREAM_H
#define IMAGE_MEMORY_STREAM_H

// A stream over a buffer of fixed size, for the record text sent to the
// radio and the dump received from it. It accepts no character beyond its
// buffer (the writing stream then goes bad) and reads back what was
// written. Only rewinding the reading side is supported.

#include <cstddef>
#include <memory>
#include <streambuf>

class fixedBuffer : public std::streambuf {
  public:
    // Allocates `capacity` characters; allocated() tells whether that worked.
    explicit fixedBuffer(std::size_t capacity);
    bool allocated() const { return storage != nullptr; }

  protected:
    int_type underflow() override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

  private:
    std::unique_ptr<char[]> storage;
};

#endif
