// Under the leak checker (sanitizer builds), the desktop's window, audio and font libraries keep
// process-lifetime allocations that are not the game's; they are named here so that a real leak
// of ours still stops the run. Outside sanitizer builds nothing calls this.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libxcb\nleak:libXext\nleak:libXi\nleak:libXrandr\nleak:libXcursor\n"
           "leak:libXfixes\nleak:libXss\nleak:libxkbcommon\nleak:libSDL2\nleak:libdbus\n"
           "leak:libfontconfig\nleak:libasound\nleak:libpulse\nleak:swrast_dri\nleak:libGLX_mesa\n"
           "leak:libLLVM\nleak:libdrm\n";
}
