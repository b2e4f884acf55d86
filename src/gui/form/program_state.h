#pragma once

#include "core/rules/rate_math.h"

// Program-wide values that live for the whole run, beside the parameter image.
struct ProgramState
{
    int xtal = RateMath::DefaultXtal; // the radio's crystal, from the settings store
    bool multiBuild = true;           // point-to-multipoint system (PC settings panel)
    bool ntFamily = false;            // Windows NT family: RTS/CTS follows the RTS line
    bool settingsReady = false;       // the PC settings panel applies nothing before this
    int timeoutMinimum = 0;           // lower bound of the interface time-out, 0.5 ms units
};
