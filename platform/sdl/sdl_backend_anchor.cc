// Keeps the platform_sdl library non-empty while the backend has no sources of its own.
namespace platform::sdl { int backend_anchor = 0; }
