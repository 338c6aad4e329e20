/*
 * Fills a table of SDL2 function pointers from the shared library, all or nothing but for one
 * optional entry.
 */
#include "console/terminal/sdl_audio_library.h"

#include <dlfcn.h>

namespace testoria {

namespace {

template <typename Function>
bool take(void* handle, const char* name, Function& into) {
    into = reinterpret_cast<Function>(dlsym(handle, name));
    return into != nullptr;
}

}  // namespace

std::unique_ptr<SdlAudioLibrary> SdlAudioLibrary::load(const std::string& name) {
    // RTLD_NOW makes unresolved functions fail here, not at a later call; RTLD_LOCAL keeps SDL's
    // symbols from libraries loaded afterwards.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    auto lib = std::make_unique<SdlAudioLibrary>();
    bool whole =
        take(handle, "SDL_SetHint", lib->setHint) && take(handle, "SDL_InitSubSystem", lib->initSubSystem) &&
        take(handle, "SDL_QuitSubSystem", lib->quitSubSystem) && take(handle, "SDL_Quit", lib->quit) &&
        take(handle, "SDL_OpenAudioDevice", lib->openAudioDevice) &&
        take(handle, "SDL_CloseAudioDevice", lib->closeAudioDevice) &&
        take(handle, "SDL_PauseAudioDevice", lib->pauseAudioDevice);
    if (!whole) {
        // Nothing of SDL has been called yet, so it can still be unloaded.
        dlclose(handle);
        return nullptr;
    }
    // Its result is ignored: tlsCleanup may stay null, so test it before calling.
    take(handle, "SDL_TLSCleanup", lib->tlsCleanup);
    return lib;
}

}  // namespace testoria
