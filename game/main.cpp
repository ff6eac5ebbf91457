// The game executable's entry.
#include "game/GameMain.h"
#include "platform/host/sdl/BoxProcess.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The executable started again to show one message box for the game does only that.
    host::ServeBoxRequest();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return GameMain(arguments);
}
