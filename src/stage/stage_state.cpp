/*
 * Defines the one global StageState object, named Stage.
 */
#include "stage/stage_state.h"

StageState Stage;
