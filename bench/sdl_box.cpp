// sdl_box: the smallest program that shows the game's close question through SDL alone, started
// fresh for each box: the yardstick of bench/game_box.sh. Shows the box, then ends.
#include <SDL.h>

int main(int, char**)
{
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "确定"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "取消"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, "Varunel Quindle", "确定要结束游戏？      ", 2, buttons,
                                 nullptr};
    int chosen = 0;
    return SDL_ShowMessageBox(&box, &chosen) == 0 ? 0 : 1;
}
