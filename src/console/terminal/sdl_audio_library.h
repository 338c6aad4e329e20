// SDL2's audio functions, taken from its shared library at run time, so the
// station needs none of SDL's libraries (X11, Wayland, PulseAudio, ...) to
// start, and a machine without them is simply silent.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace testoria {

struct SdlAudioLibrary {
    decltype(&SDL_SetHint) setHint = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_Quit) quit = nullptr;
    decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
    // Frees what SDL keeps for the calling thread; absent before SDL 2.0.16.
    decltype(&SDL_TLSCleanup) tlsCleanup = nullptr;

    // Opens the library `name` (such as "libSDL2-2.0.so.0"); null when it
    // cannot be opened or lacks a function. The library stays loaded for the
    // rest of the process: audio libraries under it keep threads and exit
    // handlers of their own.
    static std::unique_ptr<SdlAudioLibrary> load(const std::string& name);
};

}  // namespace testoria
