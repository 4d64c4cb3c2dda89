// The player's six display configurations, as System.ini chooses them, in one table that the
// tests, their golden files and the benchmarks all name them by. Plain data, so that the
// benchmark programs (which link no test framework) share it with the tests.
#pragma once

struct DisplayConfig {
    const char* name;     // in test, golden-file and benchmark names
    const char* gfxName;  // the same in the drawing layer's tests and goldens, which call the
                          // 32-bit Direct3D window plain "D3D32"
    int direct3D;         // System.ini's Direct3D: 1 Direct3D, 0 DirectDraw
    int windowMode;       // 1 in a window at the desktop's depth, 0 full screen
    int bpp;
};

inline constexpr DisplayConfig kD3D32Window{"D3D32Window", "D3D32", 1, 1, 32};
inline constexpr DisplayConfig kD3D16Window{"D3D16Window", "D3D16Window", 1, 1, 16};
inline constexpr DisplayConfig kD3D16Full{"D3D16Full", "D3D16Full", 1, 0, 16};
inline constexpr DisplayConfig kDD32Window{"DD32Window", "DD32Window", 0, 1, 32};
inline constexpr DisplayConfig kDD16Full{"DD16Full", "DD16Full", 0, 0, 16};
inline constexpr DisplayConfig kDD8Full{"DD8Full", "DD8Full", 0, 0, 8};

inline constexpr DisplayConfig kDisplayConfigs[] = {kD3D32Window, kD3D16Window, kD3D16Full,
                                                    kDD32Window,  kDD16Full,    kDD8Full};

// The five a desktop of 32 bits per pixel shows: a window takes the desktop's depth, so the
// 16-bit window needs a 16-bit desktop.
inline constexpr DisplayConfig kDesktop32Configs[] = {kD3D32Window, kD3D16Full, kDD32Window,
                                                      kDD16Full, kDD8Full};
