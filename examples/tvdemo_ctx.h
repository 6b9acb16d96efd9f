#ifndef EXAMPLES_TVDEMO_CTX_H
#define EXAMPLES_TVDEMO_CTX_H

// Help contexts of the demo, shared by its code and its help source.

#include <tvision/ttypes.h>

const ushort hcDemo = 0;
const ushort hcControls = 1000;
const ushort hcName = 1001;
const ushort hcSpeed = 1010;
const ushort hcSpeed_1 = 1011;
const ushort hcSpeed_2 = 1012;
const ushort hcOptions = 1020;
const ushort hcOptions_1 = 1021;
const ushort hcOKButton = 1030;
const ushort hcCancelButton = 1031;

#endif
