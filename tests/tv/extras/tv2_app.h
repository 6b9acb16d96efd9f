#ifndef TESTS_TV2_TV2_APP_H
#define TESTS_TV2_TV2_APP_H

// An application on the headless device for the tests of help windows and
// file dialogs. Its palette is the standard colour palette followed by the
// eight help window colours, as a program that shows help provides.

#define Uses_TApplication
#include <tvision/tv.h>
#include <tvision/headless.h>

class TestApp : public TApplication {
  public:
    TestApp()
        : TProgInit(&TApplication::initStatusLine, &TApplication::initMenuBar,
                    &TApplication::initDeskTop)
    {
    }

    TPalette &getPalette() const override
    {
        static TPalette colours(cpAppColor "\x37\x3F\x3A\x13\x13\x30\x3E\x1E", 71);
        return colours;
    }
};

#endif
