#ifndef PLATFORM_TYPES_H
#define PLATFORM_TYPES_H

// The flag type of the whole program: the serial layer and the radio link
// use it without knowing the screen framework, whose own basic types header
// takes it from here.

#include <cstdint>

// 16 bits wide, so that a flag in a dialog's data record takes two bytes.
typedef int16_t Boolean;
const Boolean False = 0;
const Boolean True = 1;

#endif
