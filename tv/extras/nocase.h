#ifndef TV_EXTRAS_NOCASE_H
#define TV_EXTRAS_NOCASE_H

// Comparison of names without regard to case, for file names and list
// searches. Only the ASCII letters fold; other bytes compare as they are,
// so names in any encoding (or none) are safe to compare.

#include <cstddef>

inline char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Like strncmp, comparing at most n characters, ASCII letters folded.
inline int compareNoCase(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = (unsigned char)foldCase(a[i]), y = (unsigned char)foldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
    return 0;
}

#endif
