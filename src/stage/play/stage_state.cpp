/*
 * Defines the single StageState object that every use of Stage refers to.
 */
#include "stage/play/stage_state.h"

StageState Stage;
