// kxterminal: the GUI program.
#include "app/Startup.h"

int main(int argc, char **argv)
{
    return app::runKxterminal(argc, argv);
}
