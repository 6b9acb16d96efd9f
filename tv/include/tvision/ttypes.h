#ifndef TVISION_TTYPES_H
#define TVISION_TTYPES_H

// The framework's basic types. Every layer of the program may include this
// header on its own without depending on the rest of the framework.

#include <cstdint>

typedef unsigned char uchar;
typedef unsigned short ushort;
typedef unsigned long ulong;

// Boolean, True and False (16 bits wide, as in the classic framework) come
// from the program's own types header, which the layers below the screen
// share.
#include "platform/types.h"

#endif
