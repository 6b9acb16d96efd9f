// The framework's demo on the terminal.

#include "tvdemo_app.h"

#include <memory>

int main()
{
    std::unique_ptr<TApplication> app(newDemoApp());
    app->run();
    return 0;
}
