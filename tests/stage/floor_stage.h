// A hand-made stage of `width` × `height` blocks with nothing but a solid floor on row
// `floorRow` and no time limit: the stage tests place their characters on it.
#pragma once

#include <cstdint>

#include "data/project/stage_record.h"
#include "stage/actors/game_object.h"
#include "stage/collision/block_map.h"

inline void LayFloorStage(cEdStage& st, int width, int height, int floorRow) {
    st.SetDefaults();
    st.nWidth = width;
    st.nHeight = height;
    st.nExtentX = width * kBlockDots;
    st.nExtentY = height * kBlockDots;
    st.bTimeLimit = 0;
    for (int x = 0; x < width; ++x) {
        cEdBlock floor;
        floor.nGraphic = 1;
        floor.nHitType = kHitSolid;
        floor.nPlaceX = static_cast<std::int16_t>(x);
        floor.nPlaceY = static_cast<std::int16_t>(floorRow);
        st.vecBlock.push_back(floor);
    }
}
