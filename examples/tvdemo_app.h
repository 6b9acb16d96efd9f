#ifndef EXAMPLES_TVDEMO_APP_H
#define EXAMPLES_TVDEMO_APP_H

// The framework's demo as an application object, so that the program and
// the headless tests run the same thing.

#define Uses_TApplication
#include <tvision/tv.h>

TApplication *newDemoApp();

#endif
