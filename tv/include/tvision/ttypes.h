#ifndef TVISION_TTYPES_H
#define TVISION_TTYPES_H

// The framework's basic types. Every layer of the program may include this
// header on its own without depending on the rest of the framework.

#include <cstdint>

typedef unsigned char uchar;
typedef unsigned short ushort;
typedef unsigned long ulong;

// 16 bits wide, as in the classic framework, so that a Boolean field of a
// dialog's data record takes two bytes.
typedef int16_t Boolean;
const Boolean False = 0;
const Boolean True = 1;

#endif
