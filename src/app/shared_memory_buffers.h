#pragma once

namespace wordlark {

// Keeps Qt's Wayland windows on shared-memory buffers, away from OpenGL.
// Wordlark's windows are raster widgets, yet Qt 6.4 sets up its OpenGL
// buffer integration (Mesa's EGL, and with software rendering LLVM: some
// 50 MiB that stay resident) the first time any window is shown, only to ask
// whether it may draw the window's decorations itself. Without the
// integration Qt draws none: where the compositor draws them (sway, KWin)
// nothing is missed, and elsewhere (mutter) Wordlark's windows draw their own
// title bars. Qt reads its choice from
// QT_WAYLAND_CLIENT_BUFFER_INTEGRATION once, when it first needs it; the
// variable goes again once Qt has chosen, so that it never reaches the
// programs Wordlark starts. A value the user set is left alone.
class SharedMemoryBuffers {
public:
    // Before the QApplication exists: asks Qt for no buffer integration,
    // unless the user chose one. Nothing asked for when `wanted` is false.
    explicit SharedMemoryBuffers(bool wanted = false);
    // Takes the variable out again if settle() never ran.
    ~SharedMemoryBuffers();
    SharedMemoryBuffers(SharedMemoryBuffers&& other) noexcept;
    SharedMemoryBuffers& operator=(SharedMemoryBuffers&& other) noexcept;
    SharedMemoryBuffers(const SharedMemoryBuffers&) = delete;
    SharedMemoryBuffers& operator=(const SharedMemoryBuffers&) = delete;

    // Once the QApplication exists: has Qt's Wayland platform make its choice
    // now, then takes the variable out of the environment. True when Qt's
    // Wayland windows are on shared memory, without Qt's decorations: asked
    // for here, or by the user's own "none".
    bool settle();

private:
    // Set while the variable Wordlark set is in the environment.
    bool m_inEnvironment = false;
};

} // namespace wordlark
