// The display configurations as GoogleTest parameters: printed and named by their names.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/display_configs.h"

inline void PrintTo(const DisplayConfig& c, std::ostream* os) {
    *os << c.name;
}

inline std::string ConfigName(const ::testing::TestParamInfo<DisplayConfig>& info) {
    return info.param.name;
}

// The drawing layer's suites, whose test and golden names say "D3D32" for the 32-bit
// Direct3D window.
inline std::string GfxConfigName(const ::testing::TestParamInfo<DisplayConfig>& info) {
    return info.param.gfxName;
}
