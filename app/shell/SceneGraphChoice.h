#pragma once

#include <QString>

// Which scene graph draws the window. Qt Quick's OpenGL renderer redraws the
// whole window for every frame; on a machine whose only OpenGL is a software
// rasterizer (no GPU, or Mesa told to draw in software) that costs the CPU a
// game needs, and the rasterizer's libraries and buffers cost memory. Qt's own
// software scene graph repaints only what changed, so it is chosen there,
// unless the user picked a scene graph himself.
class SceneGraphChoice {
public:
    struct Facts {
        // QT_QUICK_BACKEND or QSG_RHI_BACKEND set: the user's word stands.
        bool chosenByUser = false;
        // LIBGL_ALWAYS_SOFTWARE, or GALLIUM_DRIVER naming a software rasterizer.
        bool openGlForcedToSoftware = false;
        // A device node a GPU driver would draw through (DRM or NVIDIA's).
        bool gpuDevice = false;
    };

    static bool softwareWanted(const Facts& facts);
    // The facts of this process's environment and of this machine's devices
    // under deviceRoot ("/dev").
    static Facts readFacts(const QString& deviceRoot = QStringLiteral("/dev"));
    // Sets the software scene graph when wanted; before any window exists.
    static void apply();
};
