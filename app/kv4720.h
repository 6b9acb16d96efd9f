#ifndef APP_KV4720_H
#define APP_KV4720_H

// The application object: menus, status line, the programming data set
// the dealer works on, and every command of the program. Construction
// restores the previous run (the default data file and the serial port);
// destruction stores both again.

#define Uses_TApplication
#define Uses_TEvent
#define Uses_TRect
#define Uses_TPalette
#define Uses_TStatusLine
#define Uses_TMenuBar
#define Uses_TDialog
#include <tvision/tv.h>

#include "records/prg_data.h"

class TMyApp : public TApplication {
  public:
    TMyApp();
    ~TMyApp() override;

    void getEvent(TEvent &event) override;
    void handleEvent(TEvent &event) override;
    TPalette &getPalette() const override;
    void idle() override;
    void outOfMemory() override;

    static TStatusLine *initStatusLine(TRect r);
    static TMenuBar *initMenuBar(TRect r);

    // Configuration file: the serial port between runs. Each returns True
    // when the file could not be opened (read) or created (save).
    Boolean saveParameters();
    Boolean readParameters();

    // Data files and the File menu.
    void init_data();
    void newFile();
    void openFile();
    void saveAsFile();
    void saveFile(const char *aFileName);
    void loadFile(const char *aFileName);

    // The radio.
    void writeRadio();
    void loadRadio();
    void verifyRadio();
    void setupDialog();

    // Printer, About box and command shell.
    void print();
    void myAboutBox();
    void shell();

    // The three editors.
    void featureDialog();
    void systemDialog();
    void callDialog();

    short Port;
    char FileName[80];
    Boolean DataSaved;
    featureData FeatureData;
    systemData SystemData[SystemCount];
    callData CallData[CallCount];

  private:
    void testMode(Boolean on);
    void runEditor(TDialog *editor, ushort aHelpCtx, void *rec);
    bool fileDialog(const char *title, ushort option, ushort aHelpCtx, char *chosen);
    void setFileName(const char *aFileName);
};

#endif
